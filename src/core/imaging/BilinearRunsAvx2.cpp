#include "imaging/BilinearRuns.h"

#include "base/image/PlaneSampling.h"
#include "base/image/TBWImage.h"
#include "platform/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>

// Four bilinear reads at a time in AVX registers, only called on processors
// that have AVX2: the cell and fractions of GetBilinear from the float
// positions widened to double, the four pixels gathered, the blend in double
// in the order of BilinearBlend, then narrowed to float.

OV_AVX2_BEGIN

namespace ov::bilinear {

int32_t RunAvx2(const TBWImage& plane, const float* xs, const float* ys, float* out, int32_t n)
{
    const int32_t w = plane.Width;
    const float* data = plane.Data;
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m128i oneI = _mm_set1_epi32(1);
    const __m128i lastX = _mm_set1_epi32(plane.Width - 1);
    const __m128i lastY = _mm_set1_epi32(plane.Height - 1);
    const __m128i stride = _mm_set1_epi32(w);
    const __m128 zero = _mm_setzero_ps();
    const auto pair = [](const float* p) { return reinterpret_cast<const __m64*>(p); };
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d px = _mm256_cvtps_pd(_mm_loadu_ps(xs + i));
        const __m256d py = _mm256_cvtps_pd(_mm_loadu_ps(ys + i));
        // Rounded in the current mode (halves to even); a position beyond
        // the int32 range or NaN gives INT32_MIN and so fails the test.
        const __m128i c = _mm256_cvtpd_epi32(_mm256_add_pd(px, half));
        const __m128i r = _mm256_cvtpd_epi32(_mm256_add_pd(py, half));
        const __m128i outside =
            _mm_or_si128(_mm_or_si128(_mm_cmplt_epi32(c, oneI), _mm_cmpgt_epi32(c, lastX)),
                         _mm_or_si128(_mm_cmplt_epi32(r, oneI), _mm_cmpgt_epi32(r, lastY)));
        if (!_mm_testz_si128(outside, outside)) {
            for (int32_t k = i; k < i + 4; ++k)
                out[k] = BilinearAt(plane, xs[k], ys[k]);
            continue;
        }
        const __m256d fx = _mm256_sub_pd(_mm256_add_pd(px, one), _mm256_cvtepi32_pd(c));
        const __m256d fy = _mm256_sub_pd(_mm256_add_pd(py, one), _mm256_cvtepi32_pd(r));
        // The two pixels of each row of a cell lie side by side: one 64-bit
        // load each, then the lower and the upper neighbours sorted out.
        alignas(16) int32_t at[4];
        _mm_store_si128(
            reinterpret_cast<__m128i*>(at),
            _mm_add_epi32(_mm_mullo_epi32(_mm_sub_epi32(r, oneI), stride), _mm_sub_epi32(c, oneI)));
        const __m128 low01 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(data + at[0])), pair(data + at[1]));
        const __m128 low23 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(data + at[2])), pair(data + at[3]));
        const __m128 up01 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(data + at[0] + w)), pair(data + at[1] + w));
        const __m128 up23 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(data + at[2] + w)), pair(data + at[3] + w));
        const __m256d a = _mm256_cvtps_pd(_mm_shuffle_ps(low01, low23, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256d b = _mm256_cvtps_pd(_mm_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256d cc = _mm256_cvtps_pd(_mm_shuffle_ps(up01, up23, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256d d = _mm256_cvtps_pd(_mm_shuffle_ps(up01, up23, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256d gx = _mm256_sub_pd(one, fx);
        const __m256d gy = _mm256_sub_pd(one, fy);
        __m256d v =
            _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(gx, gy), a), _mm256_mul_pd(_mm256_mul_pd(fx, gy), b));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(gx, fy), cc));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(fx, fy), d));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(v));
    }
    return i;
}

int32_t RowRunAvx2(const TBWImage& plane, const TBilinearColumns& columns, int32_t r, double fy, float y,
                   float* out)
{
    const int32_t n = columns.Count();
    const int32_t* cells = columns.Cell();
    const double* fractions = columns.Fraction();
    const float* below = plane.PixelPtr(0, r - 1) - 1;
    const float* above = plane.PixelPtr(0, r) - 1;
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d fyv = _mm256_set1_pd(fy);
    const __m256d gyv = _mm256_set1_pd(1.0 - fy);
    const __m128i oneI = _mm_set1_epi32(1);
    const __m128i lastX = _mm_set1_epi32(plane.Width - 1);
    const __m128 zero = _mm_setzero_ps();
    const auto pair = [](const float* p) { return reinterpret_cast<const __m64*>(p); };
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        const __m128i outside = _mm_or_si128(_mm_cmplt_epi32(c, oneI), _mm_cmpgt_epi32(c, lastX));
        if (!_mm_testz_si128(outside, outside)) {
            for (int32_t k = i; k < i + 4; ++k)
                out[k] = BilinearAt(plane, columns.X()[k], y);
            continue;
        }
        const int32_t c0 = cells[i];
        const int32_t c1 = cells[i + 1];
        const int32_t c2 = cells[i + 2];
        const int32_t c3 = cells[i + 3];
        const __m128 low01 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(below + c0)), pair(below + c1));
        const __m128 low23 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(below + c2)), pair(below + c3));
        const __m128 up01 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(above + c0)), pair(above + c1));
        const __m128 up23 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(above + c2)), pair(above + c3));
        const __m256d a = _mm256_cvtps_pd(_mm_shuffle_ps(low01, low23, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256d b = _mm256_cvtps_pd(_mm_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256d cc = _mm256_cvtps_pd(_mm_shuffle_ps(up01, up23, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256d d = _mm256_cvtps_pd(_mm_shuffle_ps(up01, up23, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256d fx = _mm256_loadu_pd(fractions + i);
        const __m256d gx = _mm256_sub_pd(one, fx);
        __m256d v =
            _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(gx, gyv), a), _mm256_mul_pd(_mm256_mul_pd(fx, gyv), b));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(gx, fyv), cc));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(fx, fyv), d));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(v));
    }
    return i;
}

} // namespace ov::bilinear

OV_AVX2_END
