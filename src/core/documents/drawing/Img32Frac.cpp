#include "documents/drawing/Img32Frac.h"

#include "base/Rounding.h"
#include "documents/drawing/TImg32.h"

#include <emmintrin.h>

namespace ov {

namespace {

constexpr uint32_t kEvenBytes = 0x00FF00FFu;

// One pair with a 7-bit weight, bytes 0 and 2 and bytes 1 and 3 each in one
// multiply: no product exceeds 16 bits.
uint32_t Blend128(uint32_t p0, uint32_t p1, uint32_t w)
{
    const uint32_t even = (((p0 & kEvenBytes) * (128 - w) + (p1 & kEvenBytes) * w) >> 7) & kEvenBytes;
    const uint32_t odd =
        ((((p0 >> 8) & kEvenBytes) * (128 - w) + ((p1 >> 8) & kEvenBytes) * w) << 1) & ~kEvenBytes;
    return even | odd;
}

// Bytes of P in the low four 16-bit lanes.
__m128i Widen(uint32_t p)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(p)), _mm_setzero_si128());
}

// (p0 * 256 + w * (p1 - p0)) shr 8 per lane; the wrap-around of the 16-bit
// lanes leaves the exact result, which lies within 0..65280.
__m128i BlendLanes(__m128i p0, __m128i p1, __m128i w)
{
    const __m128i scaled = _mm_slli_epi16(p0, 8);
    return _mm_srli_epi16(_mm_add_epi16(scaled, _mm_mullo_epi16(_mm_sub_epi16(p1, p0), w)), 8);
}

} // namespace

uint32_t BilinearPixel128(uint32_t lower0, uint32_t lower1, uint32_t upper0, uint32_t upper1, int32_t wx,
                          int32_t wy)
{
    const uint32_t hx = static_cast<uint32_t>(wx) >> 1, hy = static_cast<uint32_t>(wy) >> 1;
    return Blend128(Blend128(lower0, lower1, hx), Blend128(upper0, upper1, hx), hy);
}

uint32_t BilinearPixelSse(uint32_t lower0, uint32_t lower1, uint32_t upper0, uint32_t upper1, int32_t wx,
                          int32_t wy)
{
    const __m128i vx = _mm_set1_epi16(static_cast<int16_t>(wx));
    const __m128i vy = _mm_set1_epi16(static_cast<int16_t>(wy));
    const __m128i lower = BlendLanes(Widen(lower0), Widen(lower1), vx);
    const __m128i upper = BlendLanes(Widen(upper0), Widen(upper1), vx);
    const __m128i r = BlendLanes(lower, upper, vy);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
}

uint32_t TImg32::SampleBilinear(float x, float y, bool clampOutside, bool sse) const
{
    const int32_t gx = RoundClamped(256.0 * x - 0.5);
    const int32_t gy = RoundClamped(256.0 * y - 0.5);
    const int32_t ix = gx >> 8, iy = gy >> 8;
    const int32_t wx = gx & 255, wy = gy & 255;
    uint32_t p00, p10, p01, p11;
    if (ix >= 0 && ix < Width - 1 && iy >= 0 && iy < Height - 1) {
        const uint32_t* lower = PixelPtr(ix, iy);
        const uint32_t* upper = PixelPtr(ix, iy + 1);
        p00 = lower[0];
        p10 = lower[1];
        p01 = upper[0];
        p11 = upper[1];
    } else if (clampOutside) {
        p00 = GetPixelClamped(ix, iy);
        p10 = GetPixelClamped(ix + 1, iy);
        p01 = GetPixelClamped(ix, iy + 1);
        p11 = GetPixelClamped(ix + 1, iy + 1);
    } else {
        p00 = GetPixel(ix, iy);
        p10 = GetPixel(ix + 1, iy);
        p01 = GetPixel(ix, iy + 1);
        p11 = GetPixel(ix + 1, iy + 1);
    }
    return sse ? BilinearPixelSse(p00, p10, p01, p11, wx, wy) : BilinearPixel128(p00, p10, p01, p11, wx, wy);
}

} // namespace ov
