/*
 * Estimates the sky level around a star and how far the star rises out of it. AnnulusLevel takes a
 * robust mean over a ring, and StarRadius alternates between that level and a walk outwards from
 * the centre, moving the ring out until it clears the star. StarSizeClass supplies callers with a
 * starting scale that suits the image size.
 */
#include "imaging/StarSky.h"

#include "base/ArrayMedians.h"
#include "base/image/TBWImage.h"
#include "base/stars/TStarItem.h"
#include "vcl/Rounding.h"

#include <array>
#include <cmath>

namespace ov {

namespace {

// Also the size of a stack array. A ring with more pixels is cut off in row order, so its lower
// rows do not count.
constexpr int32_t kAnnulusValues = 3000;

} // namespace

int32_t StarSizeClass(const TBWImage& plane)
{
    const int32_t m = plane.MeanSide();
    if (m >= 2800) return 13;
    if (m >= 2000) return 11;
    if (m >= 1400) return 9;
    if (m < 800) return 5;
    return 7;
}

float AnnulusLevel(const TBWImage& plane, int32_t x, int32_t y, int32_t inner, int32_t gap, int32_t width)
{
    // Inner 7, gap 1 and width 21 give d = 4.75 and outer = 15.25, so the ring takes squared
    // distances above 22 and up to 233.
    const float d = static_cast<float>(inner) / 2.0f + static_cast<float>(gap) + 0.25f;
    const float outer = d + static_cast<float>(width) / 2.0f;
    const double lo = RoundClamped(static_cast<double>(d - 0.05f) * (d - 0.05f));
    const double hi = RoundClamped(static_cast<double>(outer) * outer);
    std::array<float, kAnnulusValues> values;
    int32_t n = 0;
    // The ring lies inside the square of half-side Reach; its even rows and
    // columns start at the even coordinates next to its corner.
    const int64_t reach = static_cast<int64_t>(std::ceil(std::fabs(outer))) + 1;
    // Clearing the lowest bit rounds down to an even number for negative coordinates too: -3
    // becomes -4.
    const int64_t firstY = (static_cast<int64_t>(y) - reach) & ~int64_t{1};
    const int64_t firstX = (static_cast<int64_t>(x) - reach) & ~int64_t{1};
    for (int64_t py = firstY; py <= y + reach && n < kAnnulusValues; py += 2) {
        const double dy2 = static_cast<double>(py - y) * static_cast<double>(py - y);
        if (dy2 > hi) continue;
        for (int64_t px = firstX; px <= x + reach && n < kAnnulusValues; px += 2) {
            const double s = dy2 + static_cast<double>(px - x) * static_cast<double>(px - x);
            if (s > lo && s <= hi)
                values[n++] = plane.GetPixelMirrored(static_cast<int32_t>(px), static_cast<int32_t>(py));
        }
    }
    double spread = 0.0;
    return static_cast<float>(RobustMeanTercile(values.data(), n, spread));
}

TStarRadius StarRadius(const TBWImage& plane, int32_t x0, int32_t y0, int32_t start, int32_t gap,
                       int32_t limit, int32_t stop, float excess)
{
    int32_t l = start;
    for (;;) {
        const float level = AnnulusLevel(plane, x0, y0, l, gap, limit);
        const float threshold = level + excess;
        int32_t k = 1;
        // All four arms must stay bright, so a neighbouring star on one side does not widen the
        // result.
        while (k + 1 <= limit && plane.GetPixel(x0 - k - 1, y0) >= threshold &&
               plane.GetPixel(x0 + k + 1, y0) >= threshold && plane.GetPixel(x0, y0 - k - 1) >= threshold &&
               plane.GetPixel(x0, y0 + k + 1) >= threshold)
            ++k;
        // K = 5 gives 5 + 1 + 2 = 8, so the ring should start from diameter 17. From L = 7 that
        // calls for another round with L = 17; from L = 13 the ring was wide enough and the search
        // ends.
        const int32_t radius = k + (k + 1) / 4 + 2;
        // L only grows between rounds (2 radius + 1 > round(1.5 L) >= L), so
        // Stop ends the search.
        if (RoundClamped(1.5 * l) >= 2 * radius + 1 || l > stop) return {radius, level};
        l = 2 * radius + 1;
    }
}

void StarPixel(const TStarItem& star, int32_t& x, int32_t& y)
{
    x = RoundClamped(star.Xc);
    y = RoundClamped(star.Yc);
}

} // namespace ov
