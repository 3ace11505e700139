#pragma once

#include "base/image/TBWImage.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ov {

class TAImage;
struct TMarkedStar;

namespace vcl {
class TBitmap;
}

// The engine's offset of a frame whose alignment failed.
inline constexpr double kConfirmAlignFailed = 9999.0;
// The centroid box of the confirmation window: 1..999 pixels, 5 at start.
inline constexpr int32_t kCentroidSizeMin = 1;
inline constexpr int32_t kCentroidSizeMax = 999;
inline constexpr int32_t kCentroidSizeStart = 5;

// The alignment text of a frame: "-" without a shift, the shift the frame
// is moved by (-dx, -dy), or the upper-case error for a failed alignment.
std::string ConfirmAlignText(double dx, double dy);
// The status text: "OK " or "- " (failed), replaced by the scaled-dark
// factors when either is set, and by the Skip verdict for a rejected frame.
std::string ConfirmStatusText(double dx, double darkFactor, double flatDarkFactor, bool rejected);

// The gauge (0..1000) after frame Index of Count; the last tenth is left to
// the combine when the frames are stored.
int32_t ConfirmGauge(int32_t index, int32_t count, bool stored);
// The gauge while the stored frames combine, from its thousandths.
int32_t CombineProgressGauge(int32_t perMille);
// Shows the gauge on the task-bar button, in percent.
void ConfirmTaskbarProgress(int32_t gauge);

// The centroid size one step larger (Direction +1) or smaller (-1): steps
// of 2 below 99, of 10 from 99 on, within 1..999.
int32_t StepCentroidSize(int32_t size, int32_t direction);
// "Centroid: n pixels".
std::string CentroidSizeText(int32_t size);
// A mark outside a frame of Width x Height goes to (Width div 2, Height - 20).
TPoint KeepMarkOnFrame(TPoint mark, int32_t width, int32_t height);
// The centroid confirmed at the mark: the mark itself for size 1; else over
// a box of the size made odd, above the local background (small boxes) or
// the frame's background.
TBWImage::TCentroid ConfirmedCentroid(TAImage& image, TPoint mark, int32_t size);

// The radius of the drawn mark for a centroid box of Size at the panel's
// scale, and the corner cut of its eight-sided outline.
int32_t MarkRadius(int32_t size, double scale);
inline int32_t MarkCornerCut(int32_t radius)
{
    return (2 * radius + 2) / 4;
}
// The red cross of the star last marked by hand in an image window: its
// image position and half-size on a frame of Width x Height, or none (from
// the second frame shown on, without a star, or for a frame of another
// size). Half-size 5 at zoom index 0 or below, else 5 x sqrt(zoom / 100 %)
// rounded.
struct TMarkedStarCross
{
    double X = 0.0;
    double Y = 0.0;
    int32_t HalfSize = 5;
};
std::optional<TMarkedStarCross> MarkedStarCross(const TMarkedStar& star, int32_t framesShown, int32_t width,
                                                int32_t height, int32_t zoomIndex, double zoomPercent);
// The skipped frame's picture dimmed: every byte x 170 / 256.
void DimSkippedBitmap(vcl::TBitmap& bitmap);

} // namespace ov
