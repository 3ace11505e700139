#pragma once

#include <array>
#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// How sharp the star of the focus window's frame is. The frame is the display
// image of the focus window (binned, dark subtracted); the methods are those of
// the focuser options' MethodIndex:
//   0..3 star quality by width, radius, large disc, small disc: 0..1000
//   4    sum of the five brightest pixels about the peak, tens above 1000
//   5    symmetry of a Bahtinov-mask pattern: 0..1000
//   6    peak of a spectrum's reference line: a pixel value
//   7    sharpness of that line: 0..3000
struct TFocusMeasure
{
    // Larger is sharper.
    int32_t Value = 0;
    // The star's widths at half height in tenths of a pixel, 0..99; 10 (one
    // pixel) for the methods that measure no star (5 to 7).
    int32_t X = 10;
    int32_t Y = 10;
    // Method 5: the six spike ends, pixels of the frame, for the overlay.
    std::array<double, 6> SpikeX{};
    std::array<double, 6> SpikeY{};
};

inline constexpr int32_t kFocusMethodCount = 8;
// The Bahtinov pattern's circle lies at this fraction of the frame's mean
// half side, plus the focus window's offset (-0.5..0.5).
inline constexpr double kBahtinovRadiusFactor = 0.6;

// The figure of Method for the image. Method 5 marks the spike ends into the
// main plane.
TFocusMeasure FocusMeasure(TAImage& image, int32_t method, double bahtinovOffset);
// With the method of focuser 1's options.
TFocusMeasure FocusMeasure(TAImage& image, double bahtinovOffset);

// The light centroid above the local background in the 5 x 5 box about the
// brightest pixel.
void PeakCentroid(const TBWImage& plane, double& x, double& y);
// Each column smoothed in place: downwards from the second row, each pixel
// the mean of itself and the row before (already smoothed), then upwards from
// the second-last row the same with the row after.
void SmoothColumns(TBWImage& plane);
// A synthetic Bahtinov pattern for the focuser simulator: a bright 7 x 7
// core at 40 % of both sides and three fading lines through it, the middle
// one shifted with the focuser's distance from 10000 (by up to 8 % of the
// height, reached at 8000 and 12000).
void DrawBahtinovTestPattern(TBWImage& plane, int32_t position);

// The parts, for the tests and the focus window's overlay.

// The sum of the five brightest of the 3 x 3 pixels about the rounded
// position, each raised to Level first, less 5 Level; never below 0.
int32_t PeakSum(const TBWImage& plane, double x, double y, double level);
// The largest pixel of the middle row (Height div 2) and its column.
void MiddleRowPeak(const TBWImage& plane, double& peak, int32_t& column);
// The middle row's peak averaged with its brighter neighbour.
double SpectrumLinePeak(const TBWImage& plane);
// How much of the light across the middle row's line falls in its middle
// pixel: 0..3000.
int32_t SpectrumLineSharpness(const TBWImage& plane);
// Adds 10000 - 50 i bilinearly at the points i = 0..100 pixels from (X, Y)
// along Angle (radians), both ways: (X, Y) itself gets 20000.
void DrawFadingLine(TBWImage& plane, double x, double y, double angle);

} // namespace ov
