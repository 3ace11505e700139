/*
 * Resamples frames onto a finer grid and keeps the bookkeeping that evens out the result.
 * DrizzleNewBW hands each destination row to DrizzleRow, which overwrites the pixels but adds to
 * the weight plane, so weights build up over successive frames. Upsample2x is the other route:
 * source pixels are spread onto the even places of a doubled grid and then shifted there.
 * DrizzleWeights and BalanceQuadrants share one cell order, (y mod 2) * 2 + (x mod 2), and the
 * balancing belongs after the last frame has been counted.
 */
#include "imaging/Drizzle.h"

#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "imaging/ImageShift.h"
#include "imaging/RowBands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov {

namespace {

// The drop weight of a destination pixel whose position misses the source,
// unless the outside flag makes it 0.
constexpr float kOutsideWeight = 0.25f;
// A negative shift is moved this far up; a whole number of pixels keeps the
// fraction that matters.
constexpr double kShiftWrap = 10.0;
// Beyond this a shift is wrapped in one step rather than by repeated adds.
constexpr double kWrapStepsLimit = 1e6;

void DrizzleRow(TBWImage& dest, const TBWImage& source, TBWImage* weights, int32_t y, float dx, float dy,
                float sn, float cs, float outsideWeight)
{
    const float row = static_cast<float>(y);
    float* out = dest.PixelPtr(0, y);
    float* w = weights != nullptr ? weights->PixelPtr(0, y) : nullptr;
    for (int32_t x = 0; x < dest.Width; ++x) {
        const float col = static_cast<float>(x);
        const TBWImage::TTentSample t =
            source.GetPixelTent(dx + cs * col + sn * row, dy - sn * col + cs * row, outsideWeight);
        out[x] = t.Value;
        // Added rather than stored, so the caller has to clear the plane before the first frame.
        if (w != nullptr) w[x] += t.Weight;
    }
}

// D moved up by 10 while negative, as many times as it takes.
double WrapShift(double d)
{
    // Leaves a value within 0 .. 10 at once. For a huge negative D, adding 10 can be lost to
    // rounding and the loop below would never end.
    if (d < -kWrapStepsLimit) return d - kShiftWrap * std::floor(d / kShiftWrap);
    // For example -3.25 becomes 6.75, which is as far from a whole pixel as before.
    while (d < 0.0)
        d += kShiftWrap;
    return d;
}

// The distance of D from the nearest whole pixel in fine pixels: 0 .. 1.
double FineOffset(double d)
{
    // Needs D >= 0, which WrapShift provides, since trunc would leave a negative fraction. 0.3
    // gives 0.6; 0.75 gives 1.5, folded back to 0.5.
    double e = 2.0 * (d - std::trunc(d));
    if (e > 1.0) e = 2.0 - e;
    return e;
}

} // namespace

void DrizzleNewBW(TBWImage& dest, const TBWImage& source, TBWImage* weights, float dx, float dy, float s,
                  float c, bool outside)
{
    // The zero width would divide by zero below, and a shared plane would be read after being
    // partly overwritten.
    if (!dest.IsAllocated() || !source.IsAllocated() || dest.Width == 0 || &dest == &source) return;
    // A weight plane of another size has no rows to match.
    if (weights != nullptr && (!weights->SameSize(dest) || !weights->IsAllocated())) weights = nullptr;
    // The width ratio scales both axes: a source 1000 wide on a destination 2000 wide gives 0.5,
    // so without rotation column 10 reads at DX + 5.
    const float r = static_cast<float>(source.Width) / static_cast<float>(dest.Width);
    const float cs = c * r;
    const float sn = s * r;
    const float outsideWeight = outside ? 0.0f : kOutsideWeight;
    ForEachRowInBands(
        dest.Height, kGeometryBandRows, [] { return 0; },
        [&](int, int32_t y) { DrizzleRow(dest, source, weights, y, dx, dy, sn, cs, outsideWeight); });
}

void DrizzleWeights(double dx, double dy, float (&accumulators)[4])
{
    // A NaN or infinite shift would turn the running sums into NaN for all later frames.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    const double e = FineOffset(WrapShift(dx));
    const double f = FineOffset(WrapShift(dy));
    // The four shares add up to 1 per frame. DX = 0.25, DY = 0 gives e = 0.5, f = 0 and adds 0.5,
    // 0.5, 0, 0.
    accumulators[0] += static_cast<float>((1.0 - e) * (1.0 - f));
    accumulators[1] += static_cast<float>(e * (1.0 - f));
    accumulators[2] += static_cast<float>((1.0 - e) * f);
    accumulators[3] += static_cast<float>(e * f);
}

// Only one place in four receives a value, so the factor 4 keeps the mean level of the plane.
void TBWImage::UpsampleSparse(const TBWImage& source)
{
    if (&source == this) return;
    for (int32_t y = 0; y < Height; ++y) {
        float* out = PixelPtr(0, y);
        for (int32_t x = 0; x < Width; ++x)
            out[x] = (x % 2 == 0 && y % 2 == 0) ? 4.0f * source.GetPixel(x / 2, y / 2) : 0.0f;
    }
}

void TBWImage::UpsampleSparseFast(const TBWImage& source)
{
    // The loops below write exactly two rows and two columns per source pixel, so other sizes take
    // the general form. So does a plane given itself, where UpsampleSparse returns at once.
    if (Width != 2 * source.Width || Height != 2 * source.Height) {
        UpsampleSparse(source);
        return;
    }
    for (int32_t j = 0; j < source.Height; ++j) {
        const float* in = source.PixelPtr(0, j);
        float* even = PixelPtr(0, 2 * j);
        float* odd = PixelPtr(0, 2 * j + 1);
        for (int32_t i = 0; i < source.Width; ++i) {
            even[2 * i] = 4.0f * in[i];
            even[2 * i + 1] = 0.0f;
        }
        std::fill(odd, odd + Width, 0.0f);
    }
}

void TBWImage::BalanceQuadrants(const float (&a)[4])
{
    // Each place is scaled to the mean coverage; an uncovered one counts as a tenth of it, which
    // limits its factor to 10. Coverage 1, 0.5, 0.5, 0 has mean 0.5 and factors 0.5, 1, 1, 10. The
    // negated test also stops on NaN.
    const float m = (a[0] + a[1] + a[2] + a[3]) / 4.0f;
    if (!(m > 0.0f)) return;
    float factor[4];
    for (int32_t k = 0; k < 4; ++k)
        factor[k] = m / (a[k] > 0.0f ? a[k] : m / 10.0f);
    for (int32_t y = 0; y < Height; ++y) {
        float* row = PixelPtr(0, y);
        const float* f = factor + (y % 2) * 2;
        for (int32_t x = 0; x < Width; ++x)
            row[x] *= f[x % 2];
    }
}

void TAImage::Drizzle(const TAImage& source, TBWImage* weights, float dx, float dy, float s, float c,
                      bool outside)
{
    // Weights go with the main plane only: the colour planes use the same shift and rotation, and
    // passing them again would count the frame three times.
    DrizzleNewBW(*Main, *source.Main, weights, dx, dy, s, c, outside);
    if (IsColor()) {
        DrizzleNewBW(*Red, source.RedPlane(), nullptr, dx, dy, s, c, outside);
        DrizzleNewBW(*Blue, source.BluePlane(), nullptr, dx, dy, s, c, outside);
    }
}

void TAImage::Upsample2x(const TAImage& source, double dx, double dy)
{
    if (&source == this) return;
    Main->UpsampleSparseFast(*source.Main);
    if (IsColor()) {
        Red->UpsampleSparseFast(source.RedPlane());
        Blue->UpsampleSparseFast(source.BluePlane());
    }
    // The shift is given in source pixels, and one of those is two pixels on the doubled grid.
    ShiftSelf(*this, 2.0 * dx, 2.0 * dy, false, false);
}

void TAImage::BalanceQuadrants(const float (&a)[4])
{
    Main->BalanceQuadrants(a);
    if (IsColor()) {
        Red->BalanceQuadrants(a);
        Blue->BalanceQuadrants(a);
    }
}

} // namespace ov
