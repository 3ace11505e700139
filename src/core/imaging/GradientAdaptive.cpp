/*
 * Models a slowly varying background as the median of a sparse, turned disc of samples about each
 * pixel, blurs that model and takes it out of the image by subtraction or division. The median
 * rows are spread over threads and written to Dest; the blur and the correction then run over the
 * same plane. Dest therefore holds first the model and then the result, while Source must keep its
 * pixels until the correction has read them. Samples that fall beyond the edges are made up by
 * GetPixelExtrapolated.
 */
#include "imaging/GradientAdaptive.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/Random.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "imaging/GaussFilter.h"
#include "imaging/OperationFrame.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace ov {

namespace {

constexpr int32_t kAdaptiveMinSide = 16;
constexpr int32_t kCircleRowSeedStep = 12345;
constexpr int32_t kCircleRowSeed = 7416301;
constexpr int32_t kCircleAttempts = 15;
constexpr int32_t kCircleLateAttempt = 12;
constexpr uint16_t kCircleMaskedAbove = 32000;
constexpr double kCircleDivideFloor = -0.99999;

int32_t CircleGrid(int32_t radius)
{
    // The limits are tested from the largest down, so the first that holds decides: radius 800
    // fails 900, passes 700 and gives 9.
    if (radius > 900) return 7;
    if (radius > 700) return 9;
    if (radius > 500) return 11;
    if (radius > 300) return 13;
    return 15;
}

// The samples of one row's pattern and the extent of its offsets.
struct TCircleRow
{
    TSampleOffset Offsets[kCircleSampleMax];
    ptrdiff_t Deltas[kCircleSampleMax];
    int32_t Count = 0;
    int32_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;

    // Width must be that of the plane the samples are read from, since Deltas are steps in its
    // pixel array: at width 1000 the offset (-3, 2) becomes 1997. The extents start at 0, so they
    // take in the centre too.
    void Prepare(int32_t row, int32_t radius, int32_t width)
    {
        Count = CircleSamplePattern(row, radius, Offsets);
        MinX = MaxX = MinY = MaxY = 0;
        for (int32_t i = 0; i < Count; ++i) {
            MinX = std::min(MinX, Offsets[i].DX);
            MaxX = std::max(MaxX, Offsets[i].DX);
            MinY = std::min(MinY, Offsets[i].DY);
            MaxY = std::max(MaxY, Offsets[i].DY);
            Deltas[i] = static_cast<ptrdiff_t>(Offsets[i].DY) * width + Offsets[i].DX;
        }
    }
};

// The median of the pattern about (X, Y + T), every sample counted.
float CircleMedianAt(const TBWImage& source, const TCircleRow& row, int32_t x, int32_t y, float* values,
                     float* scratch)
{
    const int32_t n = row.Count;
    // One test of the extents covers the whole pattern, so the first branch can read without
    // checking each sample. As MinY <= 0 <= MaxY, a centre that T has moved to row -1 or Height
    // fails it as well.
    if (x + row.MinX >= 0 && x + row.MaxX < source.Width && y + row.MinY >= 0 &&
        y + row.MaxY < source.Height) {
        const float* centre = source.PixelPtr(x, y);
        for (int32_t i = 0; i < n; ++i)
            values[i] = centre[row.Deltas[i]];
    } else {
        for (int32_t i = 0; i < n; ++i)
            values[i] = source.GetPixelExtrapolated(x + row.Offsets[i].DX, y + row.Offsets[i].DY);
    }
    return MedianWithScratch(values, scratch, n);
}

// The median of the unmasked samples about (X, Y + T), the pattern widened
// until enough are found.
float CircleMaskedMedianAt(const TBWImage& source, const TAMask& mask, const TCircleRow& row, int32_t x,
                           int32_t y, int32_t t, float* values, float* scratch)
{
    // With 177 samples, 177 >> 3 is 22 and setting the low bit makes 23; pixels whose coordinates
    // share their parity need 25.
    int32_t needed = (row.Count >> 3) | 1;
    if ((x & 1) == (y & 1)) needed += 2;
    double g = 1.0;
    int32_t found = 0;
    for (int32_t attempt = 1; attempt <= kCircleAttempts; ++attempt) {
        found = 0;
        for (int32_t i = 0; i < row.Count; ++i) {
            const int32_t sx = x + RoundClamped(row.Offsets[i].DX * g);
            const int32_t sy = y + RoundClamped(row.Offsets[i].DY * g) + t;
            if (attempt == kCircleAttempts || mask.GetValue(sx, sy) <= kCircleMaskedAbove)
                values[found++] = source.GetPixelExtrapolated(sx, sy);
        }
        if (found >= needed) break;
        // G grows from 1 by 0.2 eleven times, then by 0.4 three times, so the last attempt spans
        // 4.4 times the pattern. That attempt ignores the mask, so the median has samples even
        // where everything is masked.
        g += attempt >= kCircleLateAttempt ? 0.4 : 0.2;
    }
    return MedianWithScratch(values, scratch, found);
}

} // namespace

float TBWImage::GetPixelExtrapolated(int32_t x, int32_t y) const
{
    const bool columnOut = x < 0 || x >= Width;
    const bool rowOut = y < 0 || y >= Height;
    if (!columnOut && !rowOut) return GetPixelFast(x, y);
    // The other coordinate drawn in towards the plane, slowly with the
    // distance beyond its edge.
    const auto drawIn = [](int32_t c, int32_t n) {
        // 64 bits keep abs and the subtraction from overflowing. With n = 100, c = -8 gives 2 + 4
        // = 6 and c = 107 gives 100 - 3 - 5 = 92.
        const int64_t v = c;
        if (v <= 3) return static_cast<int32_t>((std::abs(v) >> 2) + 4);
        if (v > n - 5) return static_cast<int32_t>(n - ((v - n + 5) >> 2) - 5);
        return c;
    };
    const float m = GetPixelMirrored(x, y);
    float fromRows = 0.0f;
    float fromColumns = 0.0f;
    if (rowOut) fromRows = 2.0f * GetPixelMirrored(drawIn(x, Width), y < 0 ? 4 : Height - 5) - m;
    if (columnOut) fromColumns = 2.0f * GetPixelMirrored(x < 0 ? 4 : Width - 5, drawIn(y, Height)) - m;
    // M is taken off in both estimates, so their mean is the row pivot plus the column pivot minus
    // M.
    if (rowOut && columnOut) return (fromRows + fromColumns) / 2.0f;
    return rowOut ? fromRows : fromColumns;
}

int32_t CircleSamplePattern(int32_t row, int32_t radius, TSampleOffset (&out)[kCircleSampleMax])
{
    const int32_t f = CircleGrid(radius);
    // Unsigned arithmetic lets large rows wrap instead of overflowing. The seed depends on the row
    // alone, so a row gets the same pattern whichever thread takes it.
    int32_t seed = static_cast<int32_t>(static_cast<uint32_t>(row) * kCircleRowSeedStep + kCircleRowSeed);
    // The value is dropped, but the draw moves the seed on; without it the angles would change.
    RandomLCG(radius / (4 * f), seed);
    const double angle = (RandomLCG(800, seed) + 50) / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const int32_t e = f / 2;
    const double step = static_cast<double>(radius) / e;
    const double reach = radius + static_cast<double>(radius) / f;
    const int64_t limit = RoundClamped(reach * reach);
    int32_t n = 0;
    for (int32_t j = -e; j <= e; ++j) {
        // The limit on N guards Out: at radius 0 all 225 grid points fall on the centre and pass
        // the disc test, but only 200 fit.
        for (int32_t k = -e; k <= e && n < kCircleSampleMax; ++k) {
            const int64_t p = RoundClamped(k * step);
            const int64_t q = RoundClamped(j * step);
            if (p * p + q * q > limit) continue;
            out[n++] = {RoundClamped(p * c + q * s), RoundClamped(q * c - p * s)};
        }
    }
    std::stable_sort(out, out + n,
                     [](const TSampleOffset& a, const TSampleOffset& b) { return a.DY < b.DY; });
    return n;
}

bool CircleMedianFilterBW(TBWImage& dest, const TBWImage& source, int32_t radius, bool masked)
{
    if (!dest.SameSize(source) || !source.IsAllocated()) return false;
    const TAMask* mask = masked ? dest.ActiveMask() : nullptr;
    const TMaskRect all{0, 0, dest.Width - 1, dest.Height - 1};
    const TRowProgress report(dest, true);
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        // Declared inside the parallel call so that each worker fills its own pattern and buffers.
        TCircleRow pattern;
        float values[kCircleSampleMax];
        float scratch[kCircleSampleMax];
        RowWorkerLoop(all, counter, report, [&](int32_t y, int32_t left, int32_t right) {
            pattern.Prepare(y, radius, source.Width);
            float* out = dest.PixelPtr(0, y);
            int32_t t = -1;
            for (int32_t x = left; x <= right; ++x) {
                out[x] = mask != nullptr
                             ? CircleMaskedMedianAt(source, *mask, pattern, x, y, t, values, scratch)
                             : CircleMedianAt(source, pattern, x, y + t, values, scratch);
                t = t == 1 ? -1 : t + 1;
            }
        });
    });
    return ProgressHookFull();
}

bool RemoveGradientAdaptiveBW(TBWImage& dest, const TBWImage& source, double strength, bool divide,
                              bool masked, bool fourLane)
{
    const double s = ClampReal(strength / 100.0, 0.0, 1.0);
    // With a shorter side of 2000, strength 100 gives radius 666 and strength 0 still gives 33, so
    // no strength switches the correction off by itself.
    const int32_t radius = TruncSafe(std::min(dest.Width, dest.Height) / 3.0 * (s * 0.95 + 0.05));
    if (!CircleMedianFilterBW(dest, source, radius, masked)) return false;
    GaussFilterBW(dest, nullptr, radius / 30.0 + 0.5, fourLane, ThreadCount());
    if (divide) {
        // The mean has to be taken before the loop, which replaces the model by the result. For v
        // = 999, g = 999 and m = 500 a pixel becomes 1000 x 500 / 1000 - 1 = 499.
        const double m = dest.Mean();
        for (int32_t i = 0; i < dest.Count; ++i) {
            const double g = dest.Data[i];
            if (g > kCircleDivideFloor)
                dest.Data[i] = static_cast<float>((source.Data[i] + 1.0) * m / (g + 1.0) - 1.0);
        }
    } else {
        // Also read while Dest still holds the model. For v = 1200, g = 300 and b = 250 a pixel
        // becomes 1150.
        const float b = dest.EstimateBackground();
        for (int32_t i = 0; i < dest.Count; ++i)
            dest.Data[i] = std::max(source.Data[i] - dest.Data[i] + b, 0.0f);
    }
    return true;
}

bool RemoveGradientAdaptive(TAImage& dest, const TAImage* source, double strength, bool divide)
{
    // Too small counts as done, not as cancelled, hence true. From 16 pixels up the
    // extrapolation's pivots, 4 and n - 5, lie inside the plane.
    if (dest.Width() < kAdaptiveMinSide || dest.Height() < kAdaptiveMinSide) return true;
    const bool masked = dest.HasActiveMask();
    const bool fourLane = UseFourLanes(source != nullptr ? *source : dest);
    return RunPlanesInTurn(dest, source, [&](TBWImage& d, const TBWImage& s) {
        return RemoveGradientAdaptiveBW(d, s, strength, divide, masked, fourLane);
    });
}

} // namespace ov
