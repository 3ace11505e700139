/*
 * Finds the centre of the signal around a start position as the mean of pixel coordinates weighted
 * by their value above the background. The outputs are set to the start position first and keep it
 * when the plane is not allocated or no pixel rises above the background.
 */
#include "base/image/TBWImage.h"

#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

void TBWImage::SignalCentroid(double x, double y, double radius, double background, double& cx,
                              double& cy) const
{
    cx = x;
    cy = y;
    if (!IsAllocated()) return;
    const double reach = radius + 1.0;
    const double half = radius + 0.499;
    // The clamped bounds keep a NaN or far-off position from looping long:
    // such a position meets no pixel centre within reach.
    const int32_t x0 = RoundClamped(x - half);
    const int32_t x1 = RoundClamped(x + half);
    const int32_t y0 = RoundClamped(y - half);
    const int32_t y1 = RoundClamped(y + half);
    double total = 0.0;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int32_t j = y0; j <= y1; ++j) {
        for (int32_t i = x0; i <= x1; ++i) {
            const double dx = i - x;
            const double dy = j - y;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (!(distance <= reach)) continue;
            // Full weight up to the radius, then a linear fall to 0 one pixel further out: with
            // radius 3, a distance of 3.25 weighs 0.75.
            const double weight = distance <= radius ? 1.0 : 1.0 - (distance - radius);
            const double signal = (GetPixelMirrored(i, j) - background) * weight;
            if (!(signal > 0.0)) continue;
            total += signal;
            sumX += signal * i;
            sumY += signal * j;
        }
    }
    if (!(total > 0.0)) return;
    cx = sumX / total;
    cy = sumY / total;
}

} // namespace ov
