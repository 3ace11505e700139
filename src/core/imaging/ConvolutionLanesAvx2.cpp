/*
 * Instantiates the shared run templates with an eight-lane AVX type behind two plain functions.
 * Grid rows accumulate in doubles through AddToDoubles and FromDoubles, while means stay in float
 * throughout.
 */
#include "imaging/ConvolutionLanes.h"
#include "imaging/FloatLanes.h"
#include "platform/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>
#include <utility>

// Eight values at a time in AVX registers, only called on processors that
// have AVX2. The runs themselves (ConvolutionLines.h) have internal linkage.

OV_AVX2_BEGIN

#include "imaging/ConvolutionLines.h"

namespace ov::convlanes {

namespace {

struct TLanes8
{
    using T = __m256;
    static constexpr int N = 8;
    static T Zero() { return _mm256_setzero_ps(); }
    static T Set(float v) { return _mm256_set1_ps(v); }
    // Unaligned, because the window slides one pixel per column.
    static T Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, T v) { _mm256_storeu_ps(p, v); }
    static T Add(T a, T b) { return _mm256_add_ps(a, b); }
    // Kept apart from Add: a fused multiply-add would round once instead of twice and could change
    // results.
    static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
    static T Div(T a, T b) { return _mm256_div_ps(a, b); }
    static void AddToDoubles(double* a, T v)
    {
        // Four doubles fill a register, so lanes 0 .. 3 widen here and 4 .. 7 next.
        _mm256_storeu_pd(a, _mm256_add_pd(_mm256_loadu_pd(a), _mm256_cvtps_pd(_mm256_castps256_ps128(v))));
        _mm256_storeu_pd(a + 4,
                         _mm256_add_pd(_mm256_loadu_pd(a + 4), _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1))));
    }
    static T FromDoubles(const double* a, double scale)
    {
        const __m256d s = _mm256_set1_pd(scale);
        const __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_loadu_pd(a), s));
        const __m128 hi = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_loadu_pd(a + 4), s));
        // The high half comes first; swapping would exchange pixels 0 .. 3 with 4 .. 7.
        return _mm256_set_m128(hi, lo);
    }
};

} // namespace

// A count of 1021 yields 1016; below 8 nothing is written.
int32_t GridRunAvx2(const float* window, int64_t stride, int32_t count, const TGridRows& grid, double* acc,
                    float* out)
{
    return GridRun<TLanes8>(window, stride, count, grid, acc, out);
}

// Weighted sums are also divided by n x n, not by the weights' sum.
int32_t MeanRunAvx2(const float* window, int64_t stride, int32_t count, int32_t n, const float* k, float* acc,
                    float* out)
{
    return MeanRun<TLanes8>(window, stride, count, n, k, acc, out);
}

} // namespace ov::convlanes

OV_AVX2_END
