#include "imaging/BilinearRuns.h"

#include "base/image/PlaneSampling.h"
#include "base/image/TBWImage.h"
#include "platform/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>

// Four bilinear reads at a time in AVX registers, only called on processors
// that have AVX2: the cell and fractions of GetBilinear from the float
// positions widened to double, the two pixel pairs of each cell loaded, the
// blend in double in the order of BilinearBlend, then narrowed to float.

OV_AVX2_BEGIN

namespace ov::bilinear {

namespace {

// The blend of four cells: Below[k] and Above[k] point at the lower-left
// pixel of cell k on its lower and its upper row.
__m128 BlendCells(const float* const (&below)[4], const float* const (&above)[4], __m256d fx, __m256d fy)
{
    const auto pair = [](const float* p) { return reinterpret_cast<const __m64*>(p); };
    const __m128 zero = _mm_setzero_ps();
    const __m128 low01 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(below[0])), pair(below[1]));
    const __m128 low23 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(below[2])), pair(below[3]));
    const __m128 up01 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(above[0])), pair(above[1]));
    const __m128 up23 = _mm_loadh_pi(_mm_loadl_pi(zero, pair(above[2])), pair(above[3]));
    const __m256d a = _mm256_cvtps_pd(_mm_shuffle_ps(low01, low23, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256d b = _mm256_cvtps_pd(_mm_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m256d c = _mm256_cvtps_pd(_mm_shuffle_ps(up01, up23, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256d d = _mm256_cvtps_pd(_mm_shuffle_ps(up01, up23, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d gx = _mm256_sub_pd(one, fx);
    const __m256d gy = _mm256_sub_pd(one, fy);
    __m256d v =
        _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(gx, gy), a), _mm256_mul_pd(_mm256_mul_pd(fx, gy), b));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(gx, fy), c));
    v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(fx, fy), d));
    return _mm256_cvtpd_ps(v);
}

// Any of the four cells (1 .. Last) outside.
bool AnyOutside(__m128i cells, __m128i last)
{
    const __m128i outside =
        _mm_or_si128(_mm_cmplt_epi32(cells, _mm_set1_epi32(1)), _mm_cmpgt_epi32(cells, last));
    return !_mm_testz_si128(outside, outside);
}

} // namespace

int32_t RunAvx2(const TBWImage& plane, const float* xs, const float* ys, float* out, int32_t n)
{
    const int32_t w = plane.Width;
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m128i lastX = _mm_set1_epi32(plane.Width - 1);
    const __m128i lastY = _mm_set1_epi32(plane.Height - 1);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d px = _mm256_cvtps_pd(_mm_loadu_ps(xs + i));
        const __m256d py = _mm256_cvtps_pd(_mm_loadu_ps(ys + i));
        // Rounded in the current mode (halves to even); a position beyond
        // the int32 range or NaN gives INT32_MIN and so counts as outside.
        const __m128i c = _mm256_cvtpd_epi32(_mm256_add_pd(px, half));
        const __m128i r = _mm256_cvtpd_epi32(_mm256_add_pd(py, half));
        if (AnyOutside(c, lastX) || AnyOutside(r, lastY)) {
            for (int32_t k = i; k < i + 4; ++k)
                out[k] = BilinearAt(plane, xs[k], ys[k]);
            continue;
        }
        alignas(16) int32_t cx[4];
        alignas(16) int32_t cy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cx), c);
        _mm_store_si128(reinterpret_cast<__m128i*>(cy), r);
        const float* below[4];
        const float* above[4];
        for (int32_t k = 0; k < 4; ++k) {
            below[k] = plane.PixelPtr(cx[k] - 1, cy[k] - 1);
            above[k] = below[k] + w;
        }
        const __m256d fx = _mm256_sub_pd(_mm256_add_pd(px, one), _mm256_cvtepi32_pd(c));
        const __m256d fy = _mm256_sub_pd(_mm256_add_pd(py, one), _mm256_cvtepi32_pd(r));
        _mm_storeu_ps(out + i, BlendCells(below, above, fx, fy));
    }
    return i;
}

int32_t RowRunAvx2(const TBWImage& plane, const TBilinearColumns& columns, int32_t r, double fy, float y,
                   float* out)
{
    const int32_t n = columns.Count();
    const int32_t* cells = columns.Cell();
    const float* lower = plane.PixelPtr(0, r - 1) - 1;
    const float* upper = plane.PixelPtr(0, r) - 1;
    const __m256d fyv = _mm256_set1_pd(fy);
    const __m128i lastX = _mm_set1_epi32(plane.Width - 1);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        if (AnyOutside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), lastX)) {
            for (int32_t k = i; k < i + 4; ++k)
                out[k] = BilinearAt(plane, columns.X()[k], y);
            continue;
        }
        const float* const below[4] = {lower + cells[i], lower + cells[i + 1], lower + cells[i + 2],
                                       lower + cells[i + 3]};
        const float* const above[4] = {upper + cells[i], upper + cells[i + 1], upper + cells[i + 2],
                                       upper + cells[i + 3]};
        _mm_storeu_ps(out + i, BlendCells(below, above, _mm256_loadu_pd(columns.Fraction() + i), fyv));
    }
    return i;
}

} // namespace ov::bilinear

OV_AVX2_END
