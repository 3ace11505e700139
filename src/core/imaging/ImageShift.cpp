/*
 * Shifts image planes by fractions of a pixel, either in place through the planes' own Shift or
 * from a separate source with bilinear weights. The fraction is the same for every pixel, so
 * ShiftFast2BW works out one cell offset and four weights, and each row is split into border
 * pixels read one by one and an inner run read through pointers. TAImage::ShiftInto picks the
 * path; both paths finish by moving the WCS solution to match the pixels.
 */
#include "imaging/ImageShift.h"

#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "imaging/RowBands.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

// The read offset -D of a shift by D as a cell and a fraction in (0, 1].
struct TShiftSplit
{
    int32_t Cell;
    float Fraction;
};

// A shift of 0.25 reads at x - 0.25, which is cell -1 with fraction 0.75; a whole shift of 2 gives
// cell -3 with fraction 1.
TShiftSplit SplitShift(double d)
{
    int64_t cell;
    double fraction;
    TBWImage::SplitCell(-d, cell, fraction);
    // Cells far outside any plane read nothing either way.
    return {static_cast<int32_t>(std::clamp<int64_t>(cell, -2000000000, 2000000000)),
            static_cast<float>(fraction)};
}

// W0 a[i] + W1 a[i + 1] + W2 b[i] + W3 b[i + 1] for i in 0 .. N - 1: the
// inner case of TBWImage::Interpolate2x2, same operations in the same order.
void Interpolate2x2Run(float* out, const float* a, const float* b, int32_t n, const float (&w)[4])
{
    // Both loops read one element past the run, so a[n] and b[n] must exist. With n = 10 the
    // vector loop covers 0 to 7 and the scalar loop the last two.
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 w0 = _mm_set1_ps(w[0]);
    const __m128 w1 = _mm_set1_ps(w[1]);
    const __m128 w2 = _mm_set1_ps(w[2]);
    const __m128 w3 = _mm_set1_ps(w[3]);
    for (; i + 4 <= n; i += 4) {
        __m128 v = _mm_add_ps(_mm_mul_ps(w0, _mm_loadu_ps(a + i)), _mm_mul_ps(w1, _mm_loadu_ps(a + i + 1)));
        v = _mm_add_ps(v, _mm_mul_ps(w2, _mm_loadu_ps(b + i)));
        v = _mm_add_ps(v, _mm_mul_ps(w3, _mm_loadu_ps(b + i + 1)));
        _mm_storeu_ps(out + i, v);
    }
#endif
    for (; i < n; ++i)
        out[i] = w[0] * a[i] + w[1] * a[i + 1] + w[2] * b[i] + w[3] * b[i + 1];
}

void ShiftBilinearRow(TBWImage& dest, const TBWImage& source, int32_t y, TShiftSplit sx, TShiftSplit sy,
                      const float (&w)[4])
{
    float* out = dest.PixelPtr(0, y);
    const int64_t row = static_cast<int64_t>(sy.Cell) + y;
    // The columns whose 2 x 2 block lies inside the source.
    int64_t first = dest.Width;
    // Together with first = Width this is an empty inner run: unless the row and the one below it
    // lie in the source, the border loop takes the whole row.
    int64_t last = dest.Width - 1;
    if (row >= 0 && row <= source.Height - 2) {
        first = std::clamp<int64_t>(-static_cast<int64_t>(sx.Cell), 0, dest.Width);
        // With both planes 100 wide, cell 3 gives first 0 and last 95, whose block reads columns
        // 98 and 99. The lower bound first - 1 marks an empty run.
        last =
            std::clamp<int64_t>(static_cast<int64_t>(source.Width) - 2 - sx.Cell, first - 1, dest.Width - 1);
    }
    const int32_t r = static_cast<int32_t>(std::clamp<int64_t>(row, -2000000000, 2000000000));
    for (int64_t x = 0; x < first; ++x)
        out[x] = source.Interpolate2x2(sx.Cell + static_cast<int32_t>(x), r, w);
    if (last >= first) {
        const float* a = source.PixelPtr(static_cast<int32_t>(sx.Cell + first), r);
        Interpolate2x2Run(out + first, a, a + source.Width, static_cast<int32_t>(last - first + 1), w);
    }
    for (int64_t x = std::max(first, last + 1); x < dest.Width; ++x)
        out[x] = source.Interpolate2x2(sx.Cell + static_cast<int32_t>(x), r, w);
}

} // namespace

void ShiftFast2BW(TBWImage& dest, const TBWImage& source, double dx, double dy)
{
    // In place, rows already written would be read again as source by later rows, so the same
    // plane is refused.
    if (&dest == &source || !dest.IsAllocated() || !std::isfinite(dx) || !std::isfinite(dy)) return;
    const TShiftSplit sx = SplitShift(dx);
    const TShiftSplit sy = SplitShift(dy);
    const float fx = sx.Fraction;
    const float fy = sy.Fraction;
    // Ordered upper left, upper right, lower left, lower right, with sum 1: fx 0.75 and fy 0.5
    // give 0.125, 0.375, 0.125, 0.375.
    const float w[4] = {(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy};
    ForEachRowInBands(
        dest.Height, kGeometryBandRows, [] { return 0; },
        [&](int, int32_t y) { ShiftBilinearRow(dest, source, y, sx, sy, w); });
}

void ShiftSelf(TAImage& image, double dx, double dy, bool whole, bool withWcs)
{
    // The planes refuse a shift they cannot make; the solution must too.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    // The solution follows the shift the pixels make: whole pixels with Whole.
    if (whole) {
        dx = RoundFloatSafe(dx);
        dy = RoundFloatSafe(dy);
    }
    TSyncRGB sync(image.UseColorThreads());
    TSyncRGB::ParCall3(
        sync, image.IsColor(), [&] { image.Main->Shift(dx, dy, whole); },
        [&] { image.Red->Shift(dx, dy, whole); }, [&] { image.Blue->Shift(dx, dy, whole); });
    if (image.HasWcs && withWcs) image.RescaleWcs(1.0, 1.0, -dx, -dy);
}

void TAImage::ShiftInto(const TAImage* source, double dx, double dy, bool whole, bool withWcs)
{
    if (std::fabs(dx) < TBWImage::kShiftTolerance && std::fabs(dy) < TBWImage::kShiftTolerance) return;
    // This path moves the image's own pixels and never reads source, so the image must already
    // hold the picture to be shifted.
    if ((TBWImage::IsWholeShift(dx) && TBWImage::IsWholeShift(dy)) || whole || source == nullptr ||
        source == this) {
        ShiftSelf(*this, dx, dy, whole, withWcs);
        return;
    }
    // A NaN gets past the tolerance test, as its comparisons are false. Without this return the
    // planes would stay put while the solution moved.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    ShiftFast2BW(*Main, *source->Main, dx, dy);
    if (IsColor()) {
        ShiftFast2BW(*Red, source->RedPlane(), dx, dy);
        ShiftFast2BW(*Blue, source->BluePlane(), dx, dy);
    }
    if (HasWcs && withWcs) RescaleWcs(1.0, 1.0, -dx, -dy);
}

} // namespace ov
