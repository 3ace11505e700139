#include "imaging/FFTTileLanes.h"
#include "platform/Avx2Target.h"

#include <cmath>
#include <cstdint>
#include <immintrin.h>

// Eight sequences at a time in AVX registers, only called on processors that
// have AVX2. The transforms themselves (FFTTileLines.h) have internal linkage.

OV_AVX2_BEGIN

#include "imaging/Avx2Transpose8.h"
#include "imaging/FFTTileLines.h"

namespace ov::tiles {

namespace {

struct TLanes8
{
    using T = __m256;
    static constexpr int32_t N = 8;
    static T Set(float v) { return _mm256_set1_ps(v); }
    static T Add(T a, T b) { return _mm256_add_ps(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_ps(a, b); }
    static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
    static T Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, T v) { _mm256_storeu_ps(p, v); }
    // Lanes 0 .. 7 take the column pairs 0, 1, 4, 5, 2, 3, 6, 7 of the 16
    // floats (the shuffles work within each half); Join puts them back.
    static void Split(const float* p, T& even, T& odd)
    {
        const T a = _mm256_loadu_ps(p), b = _mm256_loadu_ps(p + 8);
        even = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void Join(float* p, T even, T odd)
    {
        _mm256_storeu_ps(p, _mm256_unpacklo_ps(even, odd));
        _mm256_storeu_ps(p + 8, _mm256_unpackhi_ps(even, odd));
    }
    static void Transpose(T (&r)[8]) { Transpose8x8(r); }
};

} // namespace

void ColumnsForwardAvx2(float* p)
{
    ColumnsForward<TLanes8>(p);
}

void ColumnsInverseAvx2(float* p)
{
    ColumnsInverse<TLanes8>(p);
}

void RowsAvx2(float* p, bool forward)
{
    for (int32_t v = 0; v + TLanes8::N < kFreqRows; v += TLanes8::N)
        Rows<TLanes8>(p, v, forward);
}

void MultiplyAvx2(float* p, const float* kernel)
{
    Multiply<TLanes8>(p, kernel);
}

} // namespace ov::tiles

OV_AVX2_END
