#include "imaging/GaussLanes.h"

#include <cstdint>

namespace ov::gauss {

namespace {

// Floats rounded up to whole 64-byte lines, so that every part of a block
// starts aligned.
int64_t Lines(int64_t floats)
{
    return (floats + 15) & ~int64_t{15};
}

} // namespace

TFloatBlock::TFloatBlock(int64_t floats) : block_(new float[static_cast<size_t>(floats + 16)])
{
    const auto address = reinterpret_cast<uintptr_t>(block_.get());
    data_ = reinterpret_cast<float*>((address + 63) & ~static_cast<uintptr_t>(63));
}

namespace {

struct TLineLayout
{
    int64_t Line, Out, Half, Coarse, Fine;
    int64_t Total() const { return Line + Out + Half + Coarse + Fine; }
};

TLineLayout LineLayout(int32_t length, int32_t lanes)
{
    const int64_t half = length / 2;
    return {Lines((length + 2 * int64_t{kLineMargin}) * lanes), Lines(int64_t{length} * lanes),
            Lines((half + 1 + 2 * int64_t{kHalfMargin}) * lanes), Lines((half + 1) * lanes),
            Lines((int64_t{length} + 2) * lanes)};
}

// One cache line more than a row needs: the column kernels read the same
// place of a hundred rows at once, which at a stride of a power of two would
// all compete for one set of the first-level cache.
int32_t RowStride(int32_t width)
{
    return static_cast<int32_t>(Lines(width) + 16);
}

} // namespace

TLineScratch::TLineScratch(int32_t length, int32_t lanes) : block_(LineLayout(length, lanes).Total())
{
    const TLineLayout layout = LineLayout(length, lanes);
    float* p = block_.Data();
    line_ = p + int64_t{kLineMargin} * lanes;
    p += layout.Line;
    out_ = p;
    p += layout.Out;
    half_ = p + int64_t{kHalfMargin} * lanes;
    p += layout.Half;
    coarse_ = p;
    p += layout.Coarse;
    fine_ = p + lanes;
}

namespace {

// The band's source line: its margin, then the row and the margin after it.
int64_t BandLineFloats(int32_t width, int32_t taps)
{
    return Lines(taps) + Lines(int64_t{width} + taps);
}

} // namespace

TBandScratch::TBandScratch(int32_t width, int32_t taps, bool inPlace)
    : stride_(RowStride(width)), ringRows_(2 * taps + kBandGroup),
      block_(BandLineFloats(width, taps) + (2 * ringRows_ + (inPlace ? taps + 1 : 0)) * int64_t{stride_})
{
    // Sample 0 of the line on a 64-byte boundary.
    line_ = block_.Data() + Lines(taps);
    ring_ = block_.Data() + BandLineFloats(width, taps);
    below_ = inPlace ? ring_ + 2 * ringRows_ * int64_t{stride_} : nullptr;
}

THalfBandScratch::THalfBandScratch(int32_t width, int32_t lanes, int32_t taps, bool inPlace)
    : row_(width, lanes), stride_(RowStride(width)), lineSlots_(lanes + 4),
      halfRows_(2 * taps + kBandGroup / 2 + 4),
      block_(int64_t{stride_} *
             (lineSlots_ + 2 * halfRows_ + (inPlace ? taps + 1 : 0) + kBandGroup / 2 + 2 + kBandGroup + 2))
{
    lines_ = block_.Data();
    halves_ = lines_ + int64_t{stride_} * lineSlots_;
    coarse_ = halves_ + int64_t{stride_} * 2 * halfRows_;
    fine_ = coarse_ + int64_t{stride_} * (kBandGroup / 2 + 2);
    below_ = inPlace ? fine_ + int64_t{stride_} * (kBandGroup + 2) : nullptr;
}

namespace {

// Phase elements 0 .. reduced width + 1 in whole blocks of four.
int32_t PhaseStride(int32_t width)
{
    const int32_t reducedWidth = width / 4 + 1;
    return static_cast<int32_t>(Lines(4 * int64_t{(reducedWidth + 2 + 3) / 4}));
}

} // namespace

TReduceScratch::TReduceScratch(int32_t width)
    : stride_(PhaseStride(width)), block_(Lines(4 * int64_t{stride_} + 16) + 28 * int64_t{stride_})
{
    line_ = block_.Data() + 16;
    phases_ = block_.Data() + Lines(4 * int64_t{stride_} + 16);
}

TEnlargeScratch::TEnlargeScratch(int32_t reducedWidth)
    : stride_(static_cast<int32_t>(Lines(4 * int64_t{reducedWidth} + 32))),
      block_(Lines(int64_t{reducedWidth} + 32) + 3 * int64_t{stride_})
{
    coarse_ = block_.Data();
    rows_ = block_.Data() + Lines(int64_t{reducedWidth} + 32);
}

} // namespace ov::gauss
