/*
 * Computes a run of interior convolution pixels eight at a time with 256-bit instructions, so the
 * caller must have checked the processor first. For each used grid row, float sums are built for a
 * block of neighbouring pixels and added to the double accumulators; once all rows are in, the
 * totals are scaled and written as floats.
 */
#include "imaging/Conv15Lanes.h"
#include "platform/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>
#include <utility>

OV_AVX2_BEGIN

namespace ov::conv15 {

namespace {

// Acc[i .. i + 8 kBlocks - 1] += the row sums of one grid row: independent
// sums in flight hide the latency of each pixel's chain of additions (the
// blocks unrolled so that the sums stay in registers).
template <int... kBlock>
inline void AddRowSums(std::integer_sequence<int, kBlock...>, const float* p, const float* w, int32_t k0,
                       int32_t k1, double* acc)
{
    __m256 s[sizeof...(kBlock)];
    ((s[kBlock] = _mm256_setzero_ps()), ...);
    for (int32_t k = k0; k <= k1; ++k) {
        // One weight serves all the pixels of the block, as neighbouring pixels have windows
        // shifted by one column.
        const __m256 wk = _mm256_set1_ps(w[k]);
        ((s[kBlock] = _mm256_add_ps(s[kBlock], _mm256_mul_ps(wk, _mm256_loadu_ps(p + 8 * kBlock + k)))), ...);
    }
    auto add = [acc](int b, __m256 sum) {
        double* a = acc + 8 * b;
        // The eight float sums are widened to double in two halves, the lower four here and the
        // upper four next.
        _mm256_storeu_pd(a, _mm256_add_pd(_mm256_loadu_pd(a), _mm256_cvtps_pd(_mm256_castps256_ps128(sum))));
        _mm256_storeu_pd(
            a + 4, _mm256_add_pd(_mm256_loadu_pd(a + 4), _mm256_cvtps_pd(_mm256_extractf128_ps(sum, 1))));
    };
    (add(kBlock, s[kBlock]), ...);
}

} // namespace

int32_t InteriorRowAvx2(const float* window, int64_t stride, int32_t count, const TGridRows& g, double* acc,
                        float* out)
{
    // Only whole groups of eight are done: a count of 45 gives n = 40, one block of 32 and one of
    // 8, and the return value leaves the last 5 to the caller.
    const int32_t n = count / 8 * 8;
    // acc is added to below, so values from an earlier run must be cleared; it needs room for n
    // doubles.
    for (int32_t i = 0; i < n; i += 4)
        _mm256_storeu_pd(acc + i, _mm256_setzero_pd());
    for (int32_t r = 0; r < g.RowCount; ++r) {
        const int32_t j = g.Rows[r];
        const float* w = g.Weights + j * 15;
        const float* p = window + j * stride;
        int32_t i = 0;
        for (; i + 32 <= n; i += 32)
            AddRowSums(std::make_integer_sequence<int, 4>(), p + i, w, g.FirstColumn, g.LastColumn, acc + i);
        for (; i < n; i += 8)
            AddRowSums(std::make_integer_sequence<int, 1>(), p + i, w, g.FirstColumn, g.LastColumn, acc + i);
    }
    const __m256d inv = _mm256_set1_pd(g.InvSum);
    for (int32_t i = 0; i < n; i += 8) {
        const __m128 a = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_loadu_pd(acc + i), inv));
        const __m128 b = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_loadu_pd(acc + i + 4), inv));
        _mm256_storeu_ps(out + i, _mm256_set_m128(b, a));
    }
    return n;
}

} // namespace ov::conv15

OV_AVX2_END
