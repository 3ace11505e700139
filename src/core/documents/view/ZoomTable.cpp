/*
 * Converts between zoom indexes, scales and percentages. Zooming in reads a table, while zooming
 * out adds the negative index to 960. The percent and fit searches try indexes one by one through
 * these conversions.
 */
#include "documents/view/ZoomTable.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

constexpr std::array<int32_t, kMaxZoomIndex + 1> kZoomInScales = {960,   1920,  2880,  3840,  5760, 7680,
                                                                  11520, 15360, 19200, 24000, 28800};

} // namespace

int32_t ClampZoomIndex(int32_t index)
{
    return std::clamp(index, kMinZoomIndex, kMaxZoomIndex);
}

int32_t ZoomIndexToScale(int32_t index)
{
    index = ClampZoomIndex(index);
    return index >= 0 ? kZoomInScales[static_cast<size_t>(index)] : kZoomUnit + index;
}

double ZoomIndexToPercent(int32_t index)
{
    return ZoomIndexToScale(index) * 100.0 / kZoomUnit;
}

int32_t ScaleToZoomIndex(int32_t scale)
{
    if (scale < kZoomUnit) return std::max(scale - kZoomUnit, kMinZoomIndex);
    int32_t index = 0;
    while (index < kMaxZoomIndex && kZoomInScales[static_cast<size_t>(index + 1)] <= scale)
        ++index;
    return index;
}

int32_t PercentToZoomIndex(double percent)
{
    const double wanted = percent * 0.9998;
    // Percentages rise with the index, so the first hit is the smallest: 50 asks for 49.99, index
    // -481 gives 49.896 and -480 gives 50.
    for (int32_t index = kMinZoomIndex; index < kMaxZoomIndex; ++index)
        if (ZoomIndexToPercent(index) >= wanted) return index;
    return kMaxZoomIndex;
}

int32_t FitZoomOutIndex(int32_t w, int32_t h, int32_t areaW, int32_t areaH, int32_t marginW, int32_t marginH)
{
    // A 1920 x 1080 image without margins in 960 x 600 stops at -480, where it measures 960 x 540.
    for (int32_t index = 0; index > kMinZoomIndex; --index) {
        const double s = ZoomIndexToScale(index);
        if (areaW >= marginW + w * s / kZoomUnit && areaH >= marginH + h * s / kZoomUnit) return index;
    }
    return kMinZoomIndex;
}

} // namespace ov
