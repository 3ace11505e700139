/*
 * Finds peaks and measures level and noise around a position, on a single plane or on the gray of
 * an image. The measures share one pattern: they gather values into a fixed array on the stack and
 * reduce them to a median or robust mean, so the array sizes and the limits on box, ring and
 * ellipse belong together. Box and disc read whole rows through ReadRowMirrored, while the noise
 * measure draws random points and the ring reads pixel by pixel.
 */
#include "base/image/LocalMeasures.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/Random.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace ov {

namespace {

// Must hold the largest box, 99 * 99 = 9801 values; raising the limit in OddBoxSize means raising
// this too.
constexpr int32_t kBoxValues = 10001;
// Must stay even: each accepted point writes two values after a single check of n.
constexpr int32_t kNoiseValues = 150;
// The median takes the first 147 of the 150 values, an odd number with a true middle.
constexpr int32_t kNoiseUsed = 147;
// Reached when the corner squares have sides of 50 pixels: 4 * 50 * 50 values.
constexpr int32_t kRingValues = 10000;
constexpr int32_t kEllipseValues = 5000;
// Every call draws the same positions.
constexpr int32_t kNoiseSeed = 13245562;
// The second differences of a flat Gaussian field, divided by this, give
// about its standard deviation.
constexpr float kNoiseScale = 1.414f;
// A ring whose points are all but unreachable stops drawing here.
constexpr int64_t kNoiseMaxDraws = 1000000;

// Size or 1 (odd) limited to 1..99.
int32_t OddBoxSize(int32_t size)
{
    // Setting the lowest bit makes an even size the next odd one: 4 becomes 5, 0 becomes 1, and
    // 100 becomes 101 and is then limited to 99.
    return ClampInt(size | 1, 1, 99);
}

// Reflects a row number about the first or last row without repeating that row: for h = 100, -3
// gives 3 and 100 gives 98. Rows too far out for one reflection, such as 250, end at row 0. The
// 64-bit type also holds the absolute value of the lowest int32.
int32_t MirrorRow(int32_t y, int32_t h)
{
    int64_t m = std::llabs(static_cast<int64_t>(y));
    if (m >= h) m = 2 * static_cast<int64_t>(h) - m - 2;
    return m < 0 ? 0 : static_cast<int32_t>(m);
}

} // namespace

// The strict comparison lets the first of equal maxima win, in row order. x and y stay untouched
// when no pixel exceeds the start value, as on an empty plane, so callers should set them first.
void TBWImage::FindMaxPixel(int32_t& x, int32_t& y) const
{
    float best = -1e35f;
    for (int32_t j = 0; j < Height; ++j) {
        const float* row = PixelPtr(0, j);
        for (int32_t i = 0; i < Width; ++i) {
            if (row[i] > best) {
                best = row[i];
                x = i;
                y = j;
            }
        }
    }
}

void TAImage::FindMaxPixel(int32_t& x, int32_t& y) const
{
    float best = -1e35f;
    for (int32_t j = 0; j < Height(); ++j) {
        for (int32_t i = 0; i < Width(); ++i) {
            const float v = GetPixelGray(i, j);
            if (v > best) {
                best = v;
                x = i;
                y = j;
            }
        }
    }
}

void TAImage::FindMax2x2(int32_t& x, int32_t& y) const
{
    float best = -1e35f;
    for (int32_t j = 0; j + 1 < Height(); ++j) {
        for (int32_t i = 0; i + 1 < Width(); ++i) {
            // Halfway between four pixels the bilinear value is their mean. Unlike the plane
            // version, this one reports the block's first corner, not its brightest pixel.
            const float v = GetBilinearGray(i + 0.5f, j + 0.5f);
            if (v > best) {
                best = v;
                x = i;
                y = j;
            }
        }
    }
}

// Works in two passes: first the 2 x 2 block with the largest sum, then the brightest pixel within
// it. A lone hot pixel thus tends to lose against a star that spreads over its neighbours.
void TBWImage::FindMax2x2(int32_t& x, int32_t& y) const
{
    int32_t bx = 0, by = 0;
    float best = -1e30f;
    for (int32_t j = 0; j + 1 < Height; ++j) {
        for (int32_t i = 0; i + 1 < Width; ++i) {
            const float s = Sum2x2(i, j);
            if (s > best) {
                best = s;
                bx = i;
                by = j;
            }
        }
    }
    best = -1e30f;
    for (int32_t j = by; j <= by + 1; ++j) {
        for (int32_t i = bx; i <= bx + 1; ++i) {
            const float v = GetPixel(i, j);
            if (v > best) {
                best = v;
                x = i;
                y = j;
            }
        }
    }
}

void TBWImage::ReadRowMirrored(int32_t x0, int32_t y, int32_t n, float* out) const
{
    if (n <= 0) return;
    if (Data == nullptr) {
        std::fill(out, out + n, OutValue);
        return;
    }
    const int32_t row = MirrorRow(y, Height);
    // The plain copy serves runs wholly inside the row. The sum is formed in 64 bits, since x0 + n
    // could overflow near the int32 limit.
    if (x0 >= 0 && static_cast<int64_t>(x0) + n < Width) {
        std::memcpy(out, PixelPtr(x0, row), static_cast<size_t>(n) * sizeof(float));
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        out[i] = GetPixelMirrored(static_cast<int32_t>(static_cast<int64_t>(x0) + i), row);
}

float TBWImage::MeanOnEllipse(double cx, double cy, int32_t rx, int32_t ry)
{
    const float saved = OutValue;
    // With zero as the outside value, points beyond the plane fall to the 1e-6 test below instead
    // of entering the mean. The plane is changed for the duration of the call, so no other thread
    // may use it meanwhile, and OutValue must be restored before returning.
    OutValue = 0.0f;
    std::array<float, kEllipseValues + 1> values;
    // About one point per pixel along a circle of the larger radius: 10 gives 63 points.
    const int32_t n = std::min(kEllipseValues, RoundClamped(std::max(rx, ry) * 2.0 * std::numbers::pi));
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        const float v =
            GetBilinear(static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a)));
        if (v >= 1e-6f) values[kept++] = v;
    }
    OutValue = saved;
    double spread = 0.0;
    return static_cast<float>(RobustMeanTercile(values.data(), kept, spread));
}

float PlaneMedianAt(const TBWImage& plane, int32_t x, int32_t y, int32_t size)
{
    const int32_t s = OddBoxSize(size);
    if (s == 1) return plane.GetPixel(x, y);
    const int32_t h = s / 2;
    std::array<float, kBoxValues> values;
    for (int32_t j = 0; j < s; ++j)
        plane.ReadRowMirrored(x - h, y - h + j, s, values.data() + j * s);
    return QuickSelectMedian(values.data(), s * s);
}

float PlaneDiscMedianAt(const TBWImage& plane, int32_t x, int32_t y, int32_t size)
{
    const int32_t s = OddBoxSize(size);
    if (s == 1) return plane.GetPixel(x, y);
    const int32_t r = s / 2;
    // The extra 0.25 keeps the outermost rows from shrinking to one pixel. For r = 2 the rows hold
    // 3, 5, 5, 5 and 3 pixels, 21 in all.
    const double c = 1.0 / (r + 0.25);
    std::array<float, kBoxValues> values;
    int32_t n = 0;
    for (int32_t dy = -r; dy <= r; ++dy) {
        const double t = std::abs(dy) * c;
        const int32_t g = RoundClamped(r * std::sqrt(1.0 - t * t));
        plane.ReadRowMirrored(x - g, y + dy, 2 * g + 1, values.data() + n);
        n += 2 * g + 1;
    }
    return QuickSelectMedian(values.data(), n);
}

float PlaneLocalNoiseAt(const TBWImage& plane, int32_t x, int32_t y, int32_t r0, int32_t dr)
{
    const int64_t r = static_cast<int64_t>(r0) + dr;
    // A ring that holds no point would be searched for ever; (R, 0) lies on
    // every other ring.
    if (r < 0 || r > (1 << 29) || static_cast<int64_t>(r0) * r0 > r * r) return 0.0f;
    int32_t seed = kNoiseSeed;
    std::array<float, kNoiseValues> values;
    int32_t n = 0;
    const int32_t span = static_cast<int32_t>(2 * r);
    for (int64_t draw = 0; n < kNoiseValues; ++draw) {
        if (draw >= kNoiseMaxDraws) return 0.0f;
        const int64_t dx = r - RandomLCG(span, seed);
        const int64_t dy = r - RandomLCG(span, seed);
        const int64_t d2 = dx * dx + dy * dy;
        // Draws fall in a square around the position; those outside the ring are thrown away,
        // which leaves the kept points evenly spread over it.
        if (d2 < static_cast<int64_t>(r0) * r0 || d2 > r * r) continue;
        const int32_t px = static_cast<int32_t>(x + dx);
        const int32_t py = static_cast<int32_t>(y + dy);
        const float v = plane.GetPixelMirrored(px, py);
        // A steady slope cancels in the second difference: 10, 12, 14 gives 24 - 10 - 14 = 0, so
        // gradients do not count as noise.
        values[n++] =
            std::fabs(2.0f * v - plane.GetPixelMirrored(px - 1, py) - plane.GetPixelMirrored(px + 1, py));
        values[n++] =
            std::fabs(2.0f * v - plane.GetPixelMirrored(px, py - 1) - plane.GetPixelMirrored(px, py + 1));
    }
    return QuickSelectMedian(values.data(), kNoiseUsed) / kNoiseScale;
}

float PlaneRingLevelAt(const TBWImage& plane, int32_t x, int32_t y, int32_t outer, int32_t inner)
{
    const int32_t ho = outer / 2;
    const int32_t hi = inner / 2;
    std::array<float, kRingValues> values;
    int32_t n = 0;
    for (int32_t dy = -ho; dy <= ho && n < kRingValues; ++dy) {
        // Skipping the middle rows and, below, the middle columns leaves only the corners. Outer
        // 15 and inner 7 keep offsets 4 to 7 on each side, 64 values.
        if (std::abs(dy) <= hi) continue;
        for (int32_t dx = -ho; dx <= ho && n < kRingValues; ++dx)
            if (std::abs(dx) > hi) values[n++] = plane.GetPixel(x + dx, y + dy);
    }
    if (n == 0) return plane.OutValue;
    return QuickSelectMedian(values.data(), n);
}

} // namespace ov
