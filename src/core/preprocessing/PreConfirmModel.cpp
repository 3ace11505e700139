/*
 * Holds the calculations and texts behind confirming frames one by one, apart from any window
 * code. Plain values go in and texts, gauge positions, sizes or points come out; nothing is
 * remembered between calls. ConfirmedCentroid and DimSkippedBitmap are the two that work on an
 * object passed in, an image and a bitmap.
 */
#include "preprocessing/PreConfirmModel.h"

#include "base/image/TAImage.h"
#include "base/options/MarkedStar.h"
#include "platform/TaskbarProgress.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Boxes up to this size take the sky round the mark; larger ones the frame's.
constexpr int32_t kConfirmLocalBackgroundLimit = 21;

std::string ScaledDarkText(double factor)
{
    return factor == 0.0 ? std::string("-") : vcl::Format("(SDF) %.4f", {factor});
}

} // namespace

std::string ConfirmAlignText(double dx, double dy)
{
    // Only dx is tested, by its absolute value, so -9999 counts as failed too.
    if (std::fabs(dx) >= kConfirmAlignFailed) return UpperCaseAscii(Translate("Error") + " !");
    if (dx == 0.0 && dy == 0.0) return "-";
    return vcl::Format("dx, dy = %4.2f  %4.2f", {-dx, -dy});
}

std::string ConfirmStatusText(double dx, double darkFactor, double flatDarkFactor, bool rejected)
{
    if (rejected) return Translate("Skip") + " (" + Translate("Reject bad images") + ")";
    // One factor is enough to replace the alignment verdict; the missing one shows as a dash.
    // Factors 0 and 0.5 read "- / (SDF) 0.5000".
    if (darkFactor != 0.0 || flatDarkFactor != 0.0)
        return ScaledDarkText(darkFactor) + (darkFactor != 0.0 ? " " : "") + " / " +
               ScaledDarkText(flatDarkFactor);
    return std::fabs(dx) >= kConfirmAlignFailed ? "- " : "OK ";
}

int32_t ConfirmGauge(int32_t index, int32_t count, bool stored)
{
    const double span = stored ? 900.0 : 1000.0;
    // Adding 1 counts the frame just done: index 4 of 10 gives 450 when storing, else 500. A count
    // of 0 is taken as 1 to avoid dividing by zero.
    return RoundClamped(span * (static_cast<double>(index) + 1.0) / std::max(count, 1));
}

int32_t CombineProgressGauge(int32_t perMille)
{
    // Continues where ConfirmGauge stops for stored frames: 0 gives 900, 500 gives 950 and 1000
    // gives 1000.
    return 900 + RoundClamped(perMille * 0.1);
}

void ConfirmTaskbarProgress(int32_t gauge)
{
    platform::TaskbarProgressValue(gauge / 10);
}

int32_t StepCentroidSize(int32_t size, int32_t direction)
{
    // The size before the step decides: 97 goes up to 99, and 99 goes up to 109 or down to 89.
    const int32_t step = size < 99 ? 2 : 10;
    return std::clamp(size + direction * step, kCentroidSizeMin, kCentroidSizeMax);
}

std::string CentroidSizeText(int32_t size)
{
    return Translate("Centroid") + ": " + std::to_string(size) + " pixels";
}

TPoint KeepMarkOnFrame(TPoint mark, int32_t width, int32_t height)
{
    if (mark.y < 0 || mark.y >= height || mark.x >= width) return {width / 2, height - 20};
    return mark;
}

TBWImage::TCentroid ConfirmedCentroid(TAImage& image, TPoint mark, int32_t size)
{
    if (size <= 1) return {static_cast<double>(mark.x), static_cast<double>(mark.y)};
    // Setting the lowest bit turns 4 into 5 and leaves 5 alone, so box / 2 reaches equally far on
    // both sides of the mark.
    const int32_t box = size | 1;
    float level = 0.0f;
    if (box <= kConfirmLocalBackgroundLimit) {
        level = image.LocalBackground(mark.x, mark.y);
    } else {
        image.UpdateBackground();
        level = image.Background;
    }
    return image.CentroidNear(mark.x, mark.y, box / 2, level);
}

int32_t MarkRadius(int32_t size, double scale)
{
    // Size 5 at scale 2 gives 10, half 5 and radius 6. When half comes out as 0, radius 2 keeps
    // the mark visible.
    const int32_t half = RoundClamped((size | 1) * scale) / 2;
    return half < 1 ? 2 : half + 1;
}

void DimSkippedBitmap(vcl::TBitmap& bitmap)
{
    const int32_t rowBytes = bitmap.Width() * bitmap.BytesPerPixel();
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        uint8_t* bytes = bitmap.ScanLine(row);
        for (int32_t i = 0; i < rowBytes; ++i)
            bytes[i] = static_cast<uint8_t>(bytes[i] * 170 / 256);
    }
}

std::optional<TMarkedStarCross> MarkedStarCross(const TMarkedStar& star, int32_t framesShown, int32_t width,
                                                int32_t height, int32_t zoomIndex, double zoomPercent)
{
    // A coordinate of exactly 0 stands for no marked star.
    if (framesShown >= 2 || star.X == 0.0 || star.Y == 0.0) return std::nullopt;
    if (star.Width != width || star.Height != height) return std::nullopt;
    TMarkedStarCross cross;
    cross.X = star.X;
    cross.Y = star.Y;
    // A zoom of 400 percent doubles the half-size to 10.
    if (zoomIndex > 0) cross.HalfSize = RoundClamped(5.0 * std::sqrt(zoomPercent / 100.0));
    return cross;
}

} // namespace ov
