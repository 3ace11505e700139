#include "documents/view/ViewportBlit.h"

#include "base/ParallelFor.h"
#include "vcl/TBitmap.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ov {

namespace {

constexpr int64_t kUnit = 960;
// Area averages over more bitmap pixels than this share the work out.
constexpr int64_t kParallelPixels = int64_t{1} << 20;
// Screen rows a worker takes at once.
constexpr int32_t kRowsPerItem = 8;

// The screen offsets along one axis that show bitmap pixels, and for each
// the first bitmap pixel and, for averages, the one after its box.
struct TAxis
{
    int32_t First = 0; // screen offset of Start[0]
    std::vector<int32_t> Start;
    std::vector<int32_t> End;

    int32_t Count() const { return static_cast<int32_t>(Start.size()); }
};

// Offsets Lo .. Hi - 1 along an axis whose offset i shows bitmap pixel
// Base + i x 960 div Scale of Size; with Boxes the box up to the next
// offset's pixel, clipped to the bitmap. The offsets that show something
// are contiguous since the mapping only grows.
TAxis MakeAxis(int64_t base, int32_t scale, int32_t lo, int32_t hi, int32_t size, bool boxes)
{
    TAxis axis;
    for (int32_t i = lo; i < hi; ++i) {
        const int64_t a = base + i * kUnit / scale;
        const int64_t b = boxes ? base + (i + 1) * kUnit / scale : a + 1;
        if (b <= 0 || a >= size) {
            if (!axis.Start.empty()) break;
            continue;
        }
        if (axis.Start.empty()) axis.First = i;
        axis.Start.push_back(static_cast<int32_t>(std::max<int64_t>(a, 0)));
        axis.End.push_back(static_cast<int32_t>(std::min<int64_t>(b, size)));
    }
    return axis;
}

uint32_t* TargetRow(const TBlitTarget& target, int32_t y)
{
    return target.Pixels + static_cast<ptrdiff_t>(y) * target.Stride;
}

void CopyRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t orMask)
{
    const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(orMask));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), mask));
    for (; i < n; ++i)
        dst[i] = src[i] | orMask;
}

void GatherRow(uint32_t* dst, const uint32_t* src, const int32_t* columns, int32_t n, uint32_t orMask)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[columns[i]] | orMask;
}

// What the row loops share.
struct TBlit
{
    const vcl::TBitmap& Source;
    const TBlitTarget& Target;
    TAxis Cols;
    TAxis Rows;
    // Screen position of Cols.First, Rows.First.
    int32_t X0 = 0;
    int32_t Y0 = 0;

    const uint32_t* SourceRow(int32_t topDownRow) const
    {
        return Source.Pixels32FromBottom(Source.Height() - 1 - topDownRow);
    }
    uint32_t* DestRow(int32_t k) const { return TargetRow(Target, Y0 + k) + X0; }
};

void BlitNearest(const TBlit& blit)
{
    const int32_t n = blit.Cols.Count();
    const int32_t c0 = blit.Cols.Start.front();
    // One bitmap column per screen column, side by side: a plain copy.
    const bool contiguous = blit.Cols.Start.back() - c0 == n - 1;
    for (int32_t k = 0; k < blit.Rows.Count(); ++k) {
        uint32_t* dst = blit.DestRow(k);
        const int32_t row = blit.Rows.Start[static_cast<size_t>(k)];
        if (k > 0 && row == blit.Rows.Start[static_cast<size_t>(k - 1)]) {
            // Zoomed in, screen rows repeat their bitmap row.
            std::memcpy(dst, blit.DestRow(k - 1), static_cast<size_t>(n) * sizeof(uint32_t));
            continue;
        }
        const uint32_t* src = blit.SourceRow(row);
        if (contiguous)
            CopyRow(dst, src + c0, n, blit.Target.OrMask);
        else
            GatherRow(dst, src, blit.Cols.Start.data(), n, blit.Target.OrMask);
    }
}

// Sums the bytes of bitmap rows R0 .. R1 - 1 over Count pixels from column
// C0 into Acc, four 16-bit sums per pixel. A box is at most 54 rows high, so
// the sums stay below 2^16.
void SumRows(const TBlit& blit, int32_t r0, int32_t r1, int32_t c0, int32_t count, uint16_t* acc)
{
    const __m128i zero = _mm_setzero_si128();
    for (int32_t r = r0; r < r1; ++r) {
        const uint8_t* src = reinterpret_cast<const uint8_t*>(blit.SourceRow(r) + c0);
        const bool first = r == r0;
        int32_t p = 0;
        for (; p + 4 <= count; p += 4) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * p));
            __m128i lo = _mm_unpacklo_epi8(px, zero);
            __m128i hi = _mm_unpackhi_epi8(px, zero);
            auto* a = reinterpret_cast<__m128i*>(acc + 4 * p);
            if (!first) {
                lo = _mm_add_epi16(lo, _mm_loadu_si128(a));
                hi = _mm_add_epi16(hi, _mm_loadu_si128(a + 1));
            }
            _mm_storeu_si128(a, lo);
            _mm_storeu_si128(a + 1, hi);
        }
        for (; p < count; ++p)
            for (int32_t b = 0; b < 4; ++b)
                acc[4 * p + b] = static_cast<uint16_t>((first ? 0 : acc[4 * p + b]) + src[4 * p + b]);
    }
}

// Screen rows K0 .. K1 - 1 of an area average.
void AverageRows(const TBlit& blit, int32_t k0, int32_t k1, std::vector<uint16_t>& acc)
{
    const int32_t c0 = blit.Cols.Start.front();
    const int32_t span = blit.Cols.End.back() - c0;
    acc.resize(static_cast<size_t>(span) * 4);
    const int32_t n = blit.Cols.Count();
    const __m128i zero = _mm_setzero_si128();
    const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(blit.Target.OrMask));
    for (int32_t k = k0; k < k1; ++k) {
        const int32_t r0 = blit.Rows.Start[static_cast<size_t>(k)];
        const int32_t r1 = blit.Rows.End[static_cast<size_t>(k)];
        SumRows(blit, r0, r1, c0, span, acc.data());
        const float rowWeight = 1.0f / static_cast<float>(r1 - r0);
        uint32_t* dst = blit.DestRow(k);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t a = blit.Cols.Start[static_cast<size_t>(i)] - c0;
            const int32_t b = blit.Cols.End[static_cast<size_t>(i)] - c0;
            __m128i sum = zero;
            for (int32_t c = a; c < b; ++c)
                sum = _mm_add_epi32(
                    sum, _mm_unpacklo_epi16(
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(acc.data() + 4 * c)), zero));
            const __m128 weight = _mm_set1_ps(rowWeight / static_cast<float>(b - a));
            __m128i v = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), weight));
            v = _mm_packs_epi32(v, v);
            v = _mm_packus_epi16(v, v);
            dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(v, mask)));
        }
    }
}

void BlitAverage(const TBlit& blit)
{
    const int64_t pixels = int64_t{blit.Cols.End.back() - blit.Cols.Start.front()} *
                           (blit.Rows.End.back() - blit.Rows.Start.front());
    const int32_t rows = blit.Rows.Count();
    if (pixels < kParallelPixels) {
        std::vector<uint16_t> acc;
        AverageRows(blit, 0, rows, acc);
        return;
    }
    const int32_t items = (rows + kRowsPerItem - 1) / kRowsPerItem;
    TSyncCounter counter(std::min(ThreadCount(), items));
    TSyncCounter::ParCall(counter, [&] {
        std::vector<uint16_t> acc;
        for (int32_t item = counter.NextIndex(); item < items; item = counter.NextIndex())
            AverageRows(blit, item * kRowsPerItem, std::min(rows, (item + 1) * kRowsPerItem), acc);
    });
}

} // namespace

void BlitZoomed(const vcl::TBitmap& source, int32_t srcX, int32_t srcTop, int32_t scale,
                TBlitSampling sampling, const TBlitTarget& target, int32_t destX, int32_t destY,
                int32_t width, int32_t height)
{
    if (source.PixelFormat() != vcl::TPixelFormat::pf32bit || scale < 1 || !target.Pixels) return;
    // Screen offsets inside the target.
    const int32_t iLo = std::max(0, -destX);
    const int32_t iHi = static_cast<int32_t>(std::min<int64_t>(width, int64_t{target.Width} - destX));
    const int32_t jLo = std::max(0, -destY);
    const int32_t jHi = static_cast<int32_t>(std::min<int64_t>(height, int64_t{target.Height} - destY));
    if (iLo >= iHi || jLo >= jHi) return;
    const bool boxes = sampling == TBlitSampling::AreaAverage && scale < kUnit;
    TBlit blit{source, target, MakeAxis(srcX, scale, iLo, iHi, source.Width(), boxes),
               MakeAxis(srcTop, scale, jLo, jHi, source.Height(), boxes)};
    if (blit.Cols.Count() == 0 || blit.Rows.Count() == 0) return;
    blit.X0 = destX + blit.Cols.First;
    blit.Y0 = destY + blit.Rows.First;
    if (boxes)
        BlitAverage(blit);
    else
        BlitNearest(blit);
}

} // namespace ov
