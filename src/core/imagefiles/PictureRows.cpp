#include "imagefiles/PictureRows.h"

#include "imagefiles/PictureRowsAvx2.h"
#include "platform/Processor.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

#if defined(__SSE2__)

template <bool Stream> void PutBgrQuad(float* target, __m128i v)
{
    if constexpr (Stream)
        _mm_stream_ps(target, _mm_cvtepi32_ps(v));
    else
        _mm_storeu_ps(target, _mm_cvtepi32_ps(v));
}

// Sixteen bytes as floats.
template <bool Stream> void PutBgrBytes(float* target, __m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(v, zero);
    const __m128i hi = _mm_unpackhi_epi8(v, zero);
    PutBgrQuad<Stream>(target, _mm_unpacklo_epi16(lo, zero));
    PutBgrQuad<Stream>(target + 4, _mm_unpackhi_epi16(lo, zero));
    PutBgrQuad<Stream>(target + 8, _mm_unpacklo_epi16(hi, zero));
    PutBgrQuad<Stream>(target + 12, _mm_unpackhi_epi16(hi, zero));
}

// One round of the three-way byte shuffle: with the 48 bytes as six halves
// a0 a1 b0 b1 c0 c1, the registers become zip(a0, b1), zip(a1, c0) and
// zip(b0, c1). Four rounds leave every third byte in one register: the
// first, second and third samples of the 16 pixels.
void BgrShuffleRound(__m128i& a, __m128i& b, __m128i& c)
{
    const __m128i na = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
    const __m128i nb = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
    const __m128i nc = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
    a = na;
    b = nb;
    c = nc;
}

// The whole blocks of 16 pixels; the number of pixels done. Differences
// between the samples of a pixel are gathered into Spread.
template <bool Stream>
int32_t BgrBlocks(const uint8_t* bgr, int32_t n, float* blue, float* green, float* red, bool& spread)
{
    __m128i diff = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(bgr + 3 * x);
        __m128i b = _mm_loadu_si128(in);
        __m128i g = _mm_loadu_si128(in + 1);
        __m128i r = _mm_loadu_si128(in + 2);
        for (int round = 0; round < 4; ++round)
            BgrShuffleRound(b, g, r);
        diff = _mm_or_si128(diff, _mm_or_si128(_mm_xor_si128(b, g), _mm_xor_si128(g, r)));
        PutBgrBytes<Stream>(blue + x, b);
        PutBgrBytes<Stream>(green + x, g);
        PutBgrBytes<Stream>(red + x, r);
    }
    spread = _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
    if constexpr (Stream) _mm_sfence();
    return x;
}

bool AreBgrTargetsAligned(const float* blue, const float* green, const float* red, uintptr_t bytes)
{
    const auto misaligned = [bytes](const float* p) {
        return (reinterpret_cast<uintptr_t>(p) & (bytes - 1)) != 0;
    };
    return !misaligned(blue) && !misaligned(green) && !misaligned(red);
}

// The AVX2 blocks where the processor has them, the rest (and everything
// elsewhere) in SSE2 blocks.
int32_t BgrVector(const uint8_t* bgr, int32_t n, float* blue, float* green, float* red, bool stream,
                  bool& spread)
{
    static const bool avx2 = platform::CPUHasAVX2();
    int32_t x = 0;
    bool wide = false;
    if (avx2)
        x = BgrBlocksAvx2(bgr, n, blue, green, red, stream && AreBgrTargetsAligned(blue, green, red, 32),
                          wide);
    const bool streamRest = stream && AreBgrTargetsAligned(blue + x, green + x, red + x, 16);
    const int32_t rest = streamRest
                             ? BgrBlocks<true>(bgr + 3 * x, n - x, blue + x, green + x, red + x, spread)
                             : BgrBlocks<false>(bgr + 3 * x, n - x, blue + x, green + x, red + x, spread);
    spread = spread || wide;
    return x + rest;
}

#else

int32_t BgrVector(const uint8_t*, int32_t, float*, float*, float*, bool, bool& spread)
{
    spread = false;
    return 0;
}

#endif

} // namespace

bool BgrRowToPlanes(const uint8_t* bgr, int32_t n, float* blue, float* green, float* red,
                    TSampleStores stores)
{
    bool color = false;
    int32_t x = BgrVector(bgr, n, blue, green, red, stores == TSampleStores::Streamed, color);
    unsigned diff = 0;
    for (; x < n; ++x) {
        const uint8_t* p = bgr + 3 * x;
        blue[x] = p[0];
        green[x] = p[1];
        red[x] = p[2];
        diff |= static_cast<unsigned>(p[0] ^ p[1]) | static_cast<unsigned>(p[1] ^ p[2]);
    }
    return color || diff != 0;
}

} // namespace ov
