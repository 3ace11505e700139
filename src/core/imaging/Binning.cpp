#include "imaging/Binning.h"

#include "base/image/TAImage.h"
#include "imaging/RowBands.h"

#include <cstdint>

namespace ov {

namespace {

constexpr int32_t kTwoThirds = 1;
constexpr int32_t kMaxFactor = 8;

// The 2/3 reduction: the weights of the four destination pixels of a 2 x 2
// group over the 3 x 3 source block of the group, rows from the one below
// the centre row (lower y) up, each row from the lower x. Each totals 9.
constexpr float kTwoThirdsKernels[4][9] = {
    {4, 2, 0, 2, 1, 0, 0, 0, 0}, // (2m, 2p)
    {0, 2, 4, 0, 1, 2, 0, 0, 0}, // (2m + 1, 2p)
    {0, 0, 0, 2, 1, 0, 4, 2, 0}, // (2m, 2p + 1)
    {0, 0, 0, 0, 1, 2, 0, 2, 4}, // (2m + 1, 2p + 1)
};

bool IsBinningFactor(int32_t factor)
{
    return factor >= kTwoThirds && factor <= kMaxFactor;
}

double BinningScale(int32_t factor)
{
    return factor == kTwoThirds ? 1.5 : factor;
}

// Below this many destination pixels a frame bins faster on one thread than
// it takes to hand bands to the pool (guide and focus subframes).
constexpr int64_t kParallelBinPixels = 1 << 18;

// Row(y) for every destination row; rows of a large destination go over
// the parallel-for, each computed alone.
template <class RowFn> void ForEachBinnedRow(const TBWImage& dest, RowFn&& row)
{
    if (int64_t{dest.Width} * dest.Height < kParallelBinPixels) {
        for (int32_t y = 0; y < dest.Height; ++y)
            row(y);
        return;
    }
    ForEachRowInBands(dest.Height, kGeometryBandRows, row);
}

void Bin2x2(TBWImage& dest, const TBWImage& source, float k)
{
    // Every block of a destination pixel lies inside the source, as Sum2x2
    // would place it.
    const bool inside = 2 * dest.Width <= source.Width && 2 * dest.Height <= source.Height;
    ForEachBinnedRow(dest, [&](int32_t y) {
        float* out = dest.PixelPtr(0, y);
        if (!inside) {
            for (int32_t x = 0; x < dest.Width; ++x)
                out[x] = source.Sum2x2(2 * x, 2 * y) * k;
            return;
        }
        const float* a = source.PixelPtr(0, 2 * y);
        const float* b = a + source.Width;
        for (int32_t x = 0; x < dest.Width; ++x)
            out[x] = (a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) * k;
    });
}

void BinTwoThirds(TBWImage& dest, const TBWImage& source, bool mean)
{
    const float k = mean ? 1.0f / 9.0f : 0.25f;
    for (int32_t p = 0; 2 * p < dest.Height; ++p) {
        for (int32_t m = 0; 2 * m < dest.Width; ++m) {
            const int32_t cx = 3 * m + 1;
            const int32_t cy = 3 * p + 1;
            for (int32_t q = 0; q < 4; ++q)
                dest.SetPixel(2 * m + (q & 1), 2 * p + (q >> 1),
                              source.Convolve3x3At(cx, cy, kTwoThirdsKernels[q]) * k);
        }
    }
}

} // namespace

void BinPlane(TBWImage& dest, const TBWImage& source, int32_t factor, bool mean)
{
    if (!IsBinningFactor(factor) || !dest.IsAllocated() || !source.IsAllocated()) return;
    if (factor == kTwoThirds) {
        BinTwoThirds(dest, source, mean);
        return;
    }
    if (factor == 2) {
        Bin2x2(dest, source, mean ? 0.25f : 1.0f);
        return;
    }
    const float k = mean ? static_cast<float>(1.0 / (factor * factor)) : 1.0f;
    ForEachBinnedRow(dest, [&](int32_t y) {
        float* out = dest.PixelPtr(0, y);
        for (int32_t x = 0; x < dest.Width; ++x)
            out[x] = source.SumBlock(factor * x, factor * y, factor) * k;
    });
}

void BinnedSize(const TAImage& image, int32_t factor, int32_t& width, int32_t& height)
{
    width = image.Width();
    height = image.Height();
    if (factor == kTwoThirds) {
        width = width * 2 / 3;
        height = height * 2 / 3;
    } else if (IsBinningFactor(factor)) {
        width /= factor;
        height /= factor;
    }
}

void TAImage::BinInto(const TAImage& source, int32_t factor, bool mean)
{
    if (!IsBinningFactor(factor) || &source == this) return;
    BinPlane(*Main, *source.Main, factor, mean);
    if (source.IsColor() && IsColor()) {
        BinPlane(*Red, *source.Red, factor, mean);
        BinPlane(*Blue, *source.Blue, factor, mean);
    }
    if (source.HasActiveMask()) {
        // Allocated to be filled: every value is written.
        Mask.Allocate();
        Mask.ResizeFrom(source.Mask);
        Mask.UpdateBounds();
    }
    const double d = BinningScale(factor);
    source.CopyInfoTo(*this, false, true, false);
    RescaleWcs(1.0 / d, 1.0 / d, (d - 1.0) / 2.0, (d - 1.0) / 2.0);
}

void TAImage::ScaleLevelsForBinning(int32_t factor)
{
    if (!IsBinningFactor(factor)) return;
    const double d2 = BinningScale(factor) * BinningScale(factor);
    SetLevels(static_cast<float>(BlackLevel() * d2), static_cast<float>(WhiteLevel() * d2), CurveKind());
}

} // namespace ov
