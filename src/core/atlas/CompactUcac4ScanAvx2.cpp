#include "atlas/CompactUcac4Scan.h"

#include "atlas/TUcac4CompProvider.h"
#include "platform/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>

// Eight compact records at a time in AVX registers, only called on
// processors that have AVX2; every header comes in before the target switch,
// so no shared inline function is compiled for AVX2.

OV_AVX2_BEGIN

namespace ov {

namespace {

struct TRange8
{
    __m256i Lo;
    __m256i Span;
};

TRange8 Range8(const TCompactScanRanges& r, int k)
{
    return {_mm256_set1_epi32(static_cast<int32_t>(r.Lo[k])),
            _mm256_set1_epi32(static_cast<int32_t>(r.Span[k] ^ 0x80000000u))};
}

// All ones in the lanes outside the range: v - lo <= span unsigned, as a
// signed comparison of both sides less 2^31.
__m256i Outside8(__m256i v, const TRange8& r)
{
    const __m256i bias = _mm256_set1_epi32(static_cast<int32_t>(0x80000000u));
    return _mm256_cmpgt_epi32(_mm256_xor_si256(_mm256_sub_epi32(v, r.Lo), bias), r.Span);
}

// For each mask of passing lanes of four, the lanes that pass in order.
alignas(16) constexpr int32_t kAvx2LaneOrder[16][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0},
    {1, 2, 0, 0}, {0, 1, 2, 0}, {3, 0, 0, 0}, {0, 3, 0, 0}, {1, 3, 0, 0}, {0, 1, 3, 0},
    {2, 3, 0, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}, {0, 1, 2, 3}};
constexpr int32_t kAvx2LaneCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Stores Numbers' passing lanes of a mask of four; answers their count.
int32_t StoreLanes(int32_t* out, __m128i numbers, int mask)
{
    const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kAvx2LaneOrder[mask]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(numbers, lanes));
    return kAvx2LaneCount[mask];
}

// The tests of a scan, with RA's second window tested only where there is
// one (a box across RA 0).
template <bool kTwoRAWindows> class TTests8
{
public:
    explicit TTests8(const TCompactScanRanges& ranges)
        : ra0_(Range8(ranges, 0)), ra1_(Range8(ranges, 1)), dec_(Range8(ranges, 2)), mag_(Range8(ranges, 3))
    {
    }

    // Bit k set for record R + k that passes every test.
    unsigned Passing(const TCompactUcac4Item* r) const
    {
        static_assert(sizeof(TCompactUcac4Item) == 6);
        const auto load = [](const TCompactUcac4Item* p) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        };
        // Words 0 and 1 of each record in one 32-bit lane, word 2 (and the
        // next record's word 0) in another: records 0-3 in the low half,
        // 4-7 in the high.
        const __m128i a = _mm_unpacklo_epi32(load(r), load(r + 1));
        const __m128i b = _mm_unpacklo_epi32(load(r + 2), load(r + 3));
        const __m128i c = _mm_unpacklo_epi32(load(r + 4), load(r + 5));
        const __m128i d = _mm_unpacklo_epi32(load(r + 6), load(r + 7));
        const __m256i ac = _mm256_inserti128_si256(_mm256_castsi128_si256(a), c, 1);
        const __m256i bd = _mm256_inserti128_si256(_mm256_castsi128_si256(b), d, 1);
        const __m256i w01 = _mm256_unpacklo_epi64(ac, bd), w2x = _mm256_unpackhi_epi64(ac, bd);
        const __m256i w0 = _mm256_and_si256(w01, _mm256_set1_epi32(0xFFFF)), w1 = _mm256_srli_epi32(w01, 16);
        const __m256i raOffset =
            _mm256_add_epi32(w0, _mm256_slli_epi32(_mm256_and_si256(w2x, _mm256_set1_epi32(0x3C00)), 6));
        const __m256i decOffset =
            _mm256_add_epi32(w1, _mm256_slli_epi32(_mm256_and_si256(w2x, _mm256_set1_epi32(0x0300)), 8));
        const __m256i magnitude = _mm256_and_si256(w2x, _mm256_set1_epi32(0xFF));
        return Passing(raOffset, decOffset, magnitude);
    }

    // Bit k set for lane k whose values pass every test.
    unsigned Passing(__m256i raOffset, __m256i decOffset, __m256i magnitude) const
    {
        __m256i raFails = Outside8(raOffset, ra0_);
        if constexpr (kTwoRAWindows) raFails = _mm256_and_si256(raFails, Outside8(raOffset, ra1_));
        const __m256i fails =
            _mm256_or_si256(_mm256_or_si256(Outside8(decOffset, dec_), Outside8(magnitude, mag_)), raFails);
        return ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(fails))) & 0xFFu;
    }

private:
    TRange8 ra0_, ra1_, dec_, mag_;
};

template <bool kTwoRAWindows>
int32_t Gather(const TCompactUcac4Item* records, int32_t count, int32_t& first, int32_t base,
               const TCompactScanRanges& ranges, int32_t* out, int32_t room)
{
    const TTests8<kTwoRAWindows> tests(ranges);
    int32_t i = first, n = 0;
    // The item numbers of the first four records of the eight, and the next.
    __m128i numbersLo = _mm_set1_epi32(base + i), numbersHi = _mm_set1_epi32(base + i + 4);
    const __m128i eight = _mm_set1_epi32(8);
    for (; i + 8 < count && n < room - 8; i += 8) {
        const unsigned pass = tests.Passing(records + i);
        n += StoreLanes(out + n, numbersLo, static_cast<int>(pass & 0xFu));
        n += StoreLanes(out + n, numbersHi, static_cast<int>(pass >> 4));
        numbersLo = _mm_add_epi32(numbersLo, eight);
        numbersHi = _mm_add_epi32(numbersHi, eight);
    }
    first = i;
    return n;
}

template <bool kTwoRAWindows>
void Mark(const uint32_t* raOffsets, const uint32_t* decMagnitudes, const int32_t* positions, int32_t first,
          int32_t last, const TCompactScanRanges& ranges, uint64_t* marks)
{
    const TTests8<kTwoRAWindows> tests(ranges);
    // Every record of the eight is marked with its pass bit, set or not: most
    // of a tile the box crosses passes in no order a branch could follow. The
    // last eight may reach past Last, into the next run or the padding:
    // those lanes are cleared.
    for (int32_t i = first; i < last; i += 8) {
        const __m256i decMagnitude = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(decMagnitudes + i));
        unsigned pass = tests.Passing(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(raOffsets + i)),
                                      _mm256_and_si256(decMagnitude, _mm256_set1_epi32(0x3FFFF)),
                                      _mm256_srli_epi32(decMagnitude, 24));
        if (last - i < 8) pass &= (1u << (last - i)) - 1u;
#pragma GCC unroll 8
        for (int32_t k = 0; k < 8; ++k) {
            const uint32_t position = static_cast<uint32_t>(positions[i + k]);
            marks[position >> 6] |= uint64_t{(pass >> k) & 1u} << (position & 63);
        }
    }
}

} // namespace

int32_t GatherCompactUcac4Avx2(const TCompactUcac4Item* records, int32_t count, int32_t& first, int32_t base,
                               const TCompactScanRanges& ranges, int32_t* out, int32_t room)
{
    // An empty window (start 2^31, width 0) holds no record's value.
    const bool twoWindows = ranges.Lo[1] != 0x80000000u || ranges.Span[1] != 0;
    return twoWindows ? Gather<true>(records, count, first, base, ranges, out, room)
                      : Gather<false>(records, count, first, base, ranges, out, room);
}

void MarkCompactUcac4Avx2(const uint32_t* raOffsets, const uint32_t* decMagnitudes, const int32_t* positions,
                          int32_t first, int32_t last, const TCompactScanRanges& ranges, uint64_t* marks)
{
    // An empty window (start 2^31, width 0) holds no record's value.
    const bool twoWindows = ranges.Lo[1] != 0x80000000u || ranges.Span[1] != 0;
    if (twoWindows)
        Mark<true>(raOffsets, decMagnitudes, positions, first, last, ranges, marks);
    else
        Mark<false>(raOffsets, decMagnitudes, positions, first, last, ranges, marks);
}

} // namespace ov

OV_AVX2_END
