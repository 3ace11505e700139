#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <span>

namespace ov {

class TAImage;

namespace vcl {
class TCanvas;
}

// The drawing of a histogram panel into its off-screen bitmap, in this
// order: background, axis, bars, then the transfer curve (and in split view
// the strip curves). Column x of a W-pixel bitmap shows the ADU value
// Low + (x - 1) Range / (W - 2).

// Where DrawTransferCurve drew each user-curve point (for hit tests).
struct TCurveMarkers
{
    std::array<int32_t, 4> X{};
    std::array<int32_t, 4> Y{};
};

// 48 horizontal bands darkening downward, reddish (the stretch dialog) or
// bluish (the histogram window), and the left and top frame lines.
void DrawHistogramBackground(vcl::TCanvas& canvas, int32_t width, int32_t height, bool reddish);
// Grid lines and labels every NiceAxisStep(Range / 6) ADU; Range above 0.
void DrawHistogramAxis(vcl::TCanvas& canvas, int32_t width, int32_t height, double range, double low);
// One log-scaled bar per column from counts binned per column; colour bars
// take their tint from the three channels, split bars stack them in three
// strips. Total is the image's pixel count. Nothing below 3 columns.
void DrawHistogramBars(vcl::TCanvas& canvas, std::span<const uint32_t> main, std::span<const uint32_t> red,
                       std::span<const uint32_t> blue, int64_t total, int32_t bins, int32_t width,
                       int32_t height, bool colour, bool split);
// The image's display curve as anti-aliased lines (every fourth segment
// when Dotted), the user-curve points marked with Marker (11 x 11) and
// their positions stored in Markers.
void DrawTransferCurve(vcl::TCanvas& canvas, const TAImage& image, const QImage& marker, int32_t width,
                       int32_t height, double range, double low, bool dotted, TCurveMarkers& markers);
// The same curve once in each of three strips (split view).
void DrawTransferCurveStrips(vcl::TCanvas& canvas, const TAImage& image, int32_t width, int32_t height,
                             double range, double low);
// The 11 x 11 marker of a user-curve point: a ring on a transparent ground.
QImage MakeCurveMarker();

} // namespace ov
