#include "imagefiles/PictureRowsAvx2.h"

#include "platform/Avx2Target.h"

#include <immintrin.h>

// Only called on processors that have AVX2; every header comes in before the
// target switch, so no shared inline function is compiled for AVX2.

OV_AVX2_BEGIN

namespace ov {

namespace {

// Four pixels (12 bytes) in each half of V: the byte at Lane of each pixel
// widened to 32 bits, eight pixels in order.
__m256i BgrLane(__m256i v, int8_t lane)
{
    const int8_t z = -1;
    const __m256i pick = _mm256_setr_epi8(lane, z, z, z, int8_t(lane + 3), z, z, z, int8_t(lane + 6), z, z, z,
                                          int8_t(lane + 9), z, z, z, lane, z, z, z, int8_t(lane + 3), z, z, z,
                                          int8_t(lane + 6), z, z, z, int8_t(lane + 9), z, z, z);
    return _mm256_shuffle_epi8(v, pick);
}

// Pixels 0-3 from P and 4-7 from P + 12: sixteen bytes are read from each,
// so four bytes past the eight pixels.
__m256i LoadBgr8(const uint8_t* p)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
}

// The blue-green and green-red differences of the eight pixels of V.
__m256i BgrSpread8(__m256i v)
{
    const int8_t o = -1;
    const __m256i pairs = _mm256_setr_epi8(o, o, 0, o, o, 0, o, o, 0, o, o, 0, 0, 0, 0, 0, //
                                           o, o, 0, o, o, 0, o, o, 0, o, o, 0, 0, 0, 0, 0);
    return _mm256_and_si256(_mm256_xor_si256(v, _mm256_srli_si256(v, 1)), pairs);
}

// Both halves of a 16-pixel block of one plane, one after the other, so that
// a streamed line is whole before the next plane's.
template <bool Stream> void PutBgrPlane(float* target, __m256i lo, __m256i hi)
{
    if constexpr (Stream) {
        _mm256_stream_ps(target, _mm256_cvtepi32_ps(lo));
        _mm256_stream_ps(target + 8, _mm256_cvtepi32_ps(hi));
    } else {
        _mm256_storeu_ps(target, _mm256_cvtepi32_ps(lo));
        _mm256_storeu_ps(target + 8, _mm256_cvtepi32_ps(hi));
    }
}

template <bool Stream>
int32_t BgrBlocks(const uint8_t* bgr, int32_t n, float* blue, float* green, float* red, bool& spread)
{
    __m256i diff = _mm256_setzero_si256();
    int32_t x = 0;
    for (; x + 18 <= n; x += 16) {
        const uint8_t* p = bgr + 3 * x;
        const __m256i lo = LoadBgr8(p);
        const __m256i hi = LoadBgr8(p + 24);
        diff = _mm256_or_si256(diff, _mm256_or_si256(BgrSpread8(lo), BgrSpread8(hi)));
        PutBgrPlane<Stream>(blue + x, BgrLane(lo, 0), BgrLane(hi, 0));
        PutBgrPlane<Stream>(green + x, BgrLane(lo, 1), BgrLane(hi, 1));
        PutBgrPlane<Stream>(red + x, BgrLane(lo, 2), BgrLane(hi, 2));
    }
    spread = _mm256_testz_si256(diff, diff) == 0;
    if constexpr (Stream) _mm_sfence();
    return x;
}

} // namespace

int32_t BgrBlocksAvx2(const uint8_t* bgr, int32_t n, float* blue, float* green, float* red, bool stream,
                      bool& spread)
{
    return stream ? BgrBlocks<true>(bgr, n, blue, green, red, spread)
                  : BgrBlocks<false>(bgr, n, blue, green, red, spread);
}

} // namespace ov

OV_AVX2_END
