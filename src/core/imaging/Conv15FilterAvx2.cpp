#include "imaging/Conv15Lanes.h"
#include "platform/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>

OV_AVX2_BEGIN

namespace ov::conv15 {

int32_t InteriorRowAvx2(const float* window, int64_t stride, int32_t count, const TGridRows& g, float* out)
{
    const __m256d inv = _mm256_set1_pd(g.InvSum);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256d lo = _mm256_setzero_pd(), hi = _mm256_setzero_pd();
        for (int32_t r = 0; r < g.RowCount; ++r) {
            const int32_t j = g.Rows[r];
            const float* w = g.Weights + j * 15;
            const float* p = window + j * stride + i;
            __m256 s = _mm256_setzero_ps();
            for (int32_t k = g.FirstColumn; k <= g.LastColumn; ++k)
                s = _mm256_add_ps(s, _mm256_mul_ps(_mm256_set1_ps(w[k]), _mm256_loadu_ps(p + k)));
            lo = _mm256_add_pd(lo, _mm256_cvtps_pd(_mm256_castps256_ps128(s)));
            hi = _mm256_add_pd(hi, _mm256_cvtps_pd(_mm256_extractf128_ps(s, 1)));
        }
        const __m128 a = _mm256_cvtpd_ps(_mm256_mul_pd(lo, inv));
        const __m128 b = _mm256_cvtpd_ps(_mm256_mul_pd(hi, inv));
        _mm256_storeu_ps(out + i, _mm256_set_m128(b, a));
    }
    return i;
}

} // namespace ov::conv15

OV_AVX2_END
