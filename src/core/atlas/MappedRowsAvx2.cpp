#include "atlas/MappedRows.h"

#include "platform/Avx2Target.h"

#include <algorithm>
#include <cstdint>
#include <immintrin.h>

// Only called on processors that have AVX2; every header comes in before the
// target switch, so no shared inline function is compiled for AVX2.

OV_AVX2_BEGIN

namespace ov::mapped_rows {

namespace {

constexpr int32_t kMarkMask = static_cast<int32_t>(0xFF000000u);

// The samplers' grid position, 256 (position) - 0.5 rounded halves to even,
// from a fixed-point position: a tie exactly when its low 7 bits are 0.
__m256i SampleGrid8(__m256i f)
{
    const __m256i tie =
        _mm256_cmpeq_epi32(_mm256_and_si256(f, _mm256_set1_epi32(127)), _mm256_setzero_si256());
    return _mm256_andnot_si256(_mm256_and_si256(tie, _mm256_set1_epi32(1)), _mm256_srai_epi32(f, 7));
}

__m128i SampleGrid4(__m128i f)
{
    const __m128i tie = _mm_cmpeq_epi32(_mm_and_si128(f, _mm_set1_epi32(127)), _mm_setzero_si128());
    return _mm_andnot_si128(_mm_and_si128(tie, _mm_set1_epi32(1)), _mm_srai_epi32(f, 7));
}

// The positions of N lanes F, F + D, F + 2 D ... in 32-bit lanes.
__m256i Lanes8(int64_t f, int64_t d)
{
    return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(f)),
                            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                               _mm256_set1_epi32(static_cast<int32_t>(d))));
}

__m128i Lanes4(int64_t f, int64_t d)
{
    return _mm_add_epi32(
        _mm_set1_epi32(static_cast<int32_t>(f)),
        _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int32_t>(d))));
}

// Weights in 16-bit lanes, those of pixels A and B of four in the low and the
// high 128 bits, for blends of one pixel's four channels.
__m256i PixelWeights(__m128i w, int32_t a, int32_t b)
{
    const __m256i pair = _mm256_castsi128_si256(_mm_or_si128(w, _mm_slli_epi32(w, 16)));
    return _mm256_permutevar8x32_epi32(pair, _mm256_setr_epi32(a, a, a, a, b, b, b, b));
}

// (P0 256 + W (P1 - P0)) shr 8 in 16-bit lanes, as the colour samplers blend.
__m256i Blend16(__m256i p0, __m256i p1, __m256i w)
{
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_slli_epi16(p0, 8), _mm256_mullo_epi16(_mm256_sub_epi16(p1, p0), w)), 8);
}

} // namespace

int32_t GreyRowAvx2(const uint8_t* pixels, int64_t width, int64_t height, const TSpanSteps& steps,
                    uint32_t* row, int32_t left, int32_t right, uint32_t red, uint32_t green, uint32_t blue,
                    uint32_t mark)
{
    __m256i u = Lanes8(steps.U, steps.DU), v = Lanes8(steps.V, steps.DV);
    const __m256i du = _mm256_set1_epi32(static_cast<int32_t>(8 * steps.DU));
    const __m256i dv = _mm256_set1_epi32(static_cast<int32_t>(8 * steps.DV));
    const __m256i widthK = _mm256_set1_epi32(static_cast<int32_t>(width));
    const __m256i byte = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256);
    const __m256i markMask = _mm256_set1_epi32(kMarkMask);
    const __m256i ownMark = _mm256_set1_epi32(static_cast<int32_t>(mark)), dark = _mm256_set1_epi32(4);
    const __m256i redK = _mm256_set1_epi32(static_cast<int32_t>(red));
    const __m256i greenK = _mm256_set1_epi32(static_cast<int32_t>(green));
    const __m256i blueK = _mm256_set1_epi32(static_cast<int32_t>(blue));
    // Each lane reads its block's lower pair as the first two bytes of four,
    // its upper pair as the last two of four: neither read leaves the texture.
    const auto* lowerBase = reinterpret_cast<const int*>(pixels);
    const auto* upperBase = reinterpret_cast<const int*>(pixels + width - 2);
    // The texture rows are read far apart, one pair a chart row: the next
    // chart row's pixels are asked for while this one is drawn.
    const int64_t lastBlock = width * (height - 1) - 1;
    int64_t aheadU = steps.U + steps.RowU, aheadV = steps.V + steps.RowV;
    int32_t x = left;
    for (; x + 7 <= right; x += 8, u = _mm256_add_epi32(u, du), v = _mm256_add_epi32(v, dv)) {
        const int64_t ahead = std::clamp((aheadV >> 15) * width + (aheadU >> 15), int64_t{0}, lastBlock);
        _mm_prefetch(reinterpret_cast<const char*>(pixels + ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(pixels + ahead + width), _MM_HINT_T0);
        aheadU += 8 * steps.DU;
        aheadV += 8 * steps.DV;
        const __m256i gx = SampleGrid8(u), gy = SampleGrid8(v);
        const __m256i at =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(gy, 8), widthK), _mm256_srai_epi32(gx, 8));
        const __m256i lower = _mm256_i32gather_epi32(lowerBase, at, 1);
        const __m256i upper = _mm256_i32gather_epi32(upperBase, at, 1);
        // Each pair as two 16-bit lanes, the first pixel low.
        const __m256i lowerPair =
            _mm256_or_si256(_mm256_and_si256(lower, byte),
                            _mm256_slli_epi32(_mm256_and_si256(lower, _mm256_set1_epi32(0xFF00)), 8));
        const __m256i upperPair = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(upper, 16), byte),
                                                  _mm256_slli_epi32(_mm256_srli_epi32(upper, 24), 16));
        const __m256i wx = _mm256_and_si256(gx, byte);
        const __m256i wxPair = _mm256_or_si256(_mm256_sub_epi32(full, wx), _mm256_slli_epi32(wx, 16));
        const __m256i hp = _mm256_madd_epi16(lowerPair, wxPair);
        const __m256i hq = _mm256_madd_epi16(upperPair, wxPair);
        const __m256i wy = _mm256_and_si256(gy, byte);
        const __m256i blend =
            _mm256_add_epi32(_mm256_mullo_epi32(hq, wy), _mm256_mullo_epi32(hp, _mm256_sub_epi32(full, wy)));
        const __m256i g = _mm256_srli_epi32(blend, 16);
        // Products below 2^16 in the low halves of the lanes.
        const auto scaled = [&](__m256i k) { return _mm256_srli_epi32(_mm256_mullo_epi16(g, k), 8); };
        const __m256i colour =
            _mm256_or_si256(_mm256_or_si256(ownMark, _mm256_slli_epi32(scaled(redK), 16)),
                            _mm256_or_si256(_mm256_slli_epi32(scaled(greenK), 8), scaled(blueK)));
        auto* out = reinterpret_cast<__m256i*>(row + x);
        const __m256i old = _mm256_loadu_si256(out);
        const __m256i own = _mm256_cmpeq_epi32(_mm256_and_si256(old, markMask), ownMark);
        const __m256i write = _mm256_andnot_si256(own, _mm256_cmpgt_epi32(g, dark));
        _mm256_storeu_si256(out, _mm256_blendv_epi8(old, colour, write));
    }
    return x - left;
}

int32_t ColourRowAvx2(const uint32_t* pixels, int64_t width, int64_t height, const TSpanSteps& steps,
                      uint32_t* row, int32_t left, int32_t right, uint32_t scale, uint32_t mark)
{
    __m128i u = Lanes4(steps.U, steps.DU), v = Lanes4(steps.V, steps.DV);
    const __m128i du = _mm_set1_epi32(static_cast<int32_t>(4 * steps.DU));
    const __m128i dv = _mm_set1_epi32(static_cast<int32_t>(4 * steps.DV));
    const __m128i widthK = _mm_set1_epi32(static_cast<int32_t>(width));
    const __m128i byte = _mm_set1_epi32(255);
    const __m256i scaleK = _mm256_set1_epi16(static_cast<int16_t>(scale));
    const __m256i zero = _mm256_setzero_si256();
    const __m128i markMask = _mm_set1_epi32(kMarkMask), ownMark = _mm_set1_epi32(static_cast<int32_t>(mark));
    const __m128i colourMask = _mm_set1_epi32(0xFFFFFF);
    const auto* lowerBase = reinterpret_cast<const long long*>(pixels);
    const auto* upperBase = reinterpret_cast<const long long*>(pixels + width);
    const int64_t lastBlock = width * (height - 1) - 1;
    int64_t aheadU = steps.U + steps.RowU, aheadV = steps.V + steps.RowV;
    int32_t x = left;
    for (; x + 3 <= right; x += 4, u = _mm_add_epi32(u, du), v = _mm_add_epi32(v, dv)) {
        const int64_t ahead = std::clamp((aheadV >> 15) * width + (aheadU >> 15), int64_t{0}, lastBlock);
        _mm_prefetch(reinterpret_cast<const char*>(pixels + ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(pixels + ahead + width), _MM_HINT_T0);
        aheadU += 4 * steps.DU;
        aheadV += 4 * steps.DV;
        const __m128i gx = SampleGrid4(u), gy = SampleGrid4(v);
        const __m128i at =
            _mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(gy, 8), widthK), _mm_srai_epi32(gx, 8));
        // Each 64-bit lane holds a block's pair of pixels on one row.
        const __m256i lower = _mm256_i32gather_epi64(lowerBase, at, 4);
        const __m256i upper = _mm256_i32gather_epi64(upperBase, at, 4);
        // Pixels 0 and 2 (low and high 128 bits), then 1 and 3, widened.
        const __m256i lowerA = _mm256_unpacklo_epi8(lower, zero), lowerB = _mm256_unpackhi_epi8(lower, zero);
        const __m256i upperA = _mm256_unpacklo_epi8(upper, zero), upperB = _mm256_unpackhi_epi8(upper, zero);
        const __m128i wx = _mm_and_si128(gx, byte), wy = _mm_and_si128(gy, byte);
        // Along both rows at once, then between them.
        const auto sample = [&](__m256i lowerRow, __m256i upperRow, int32_t a, int32_t b) {
            const __m256i across = Blend16(_mm256_unpacklo_epi64(lowerRow, upperRow),
                                           _mm256_unpackhi_epi64(lowerRow, upperRow), PixelWeights(wx, a, b));
            return Blend16(across, _mm256_unpackhi_epi64(across, across), PixelWeights(wy, a, b));
        };
        const __m256i even = sample(lowerA, upperA, 0, 2), odd = sample(lowerB, upperB, 1, 3);
        const __m256i scaled =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi64(even, odd), scaleK), 8);
        const __m256i packed = _mm256_packus_epi16(scaled, scaled);
        const __m128i colour = _mm_or_si128(
            ownMark,
            _mm_and_si128(_mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0))),
                          colourMask));
        auto* out = reinterpret_cast<__m128i*>(row + x);
        const __m128i old = _mm_loadu_si128(out);
        const __m128i own = _mm_cmpeq_epi32(_mm_and_si128(old, markMask), ownMark);
        _mm_storeu_si128(out, _mm_blendv_epi8(colour, old, own));
    }
    return x - left;
}

} // namespace ov::mapped_rows

OV_AVX2_END
