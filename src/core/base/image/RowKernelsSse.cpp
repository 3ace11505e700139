#include "base/image/RowKernels.h"

#include "base/NumericHelpers.h"
#include "base/image/RepairLanes.h"

#include <emmintrin.h>

// The row kernels written with SSE2, which every x86-64 processor has: the
// block forms, and the range stretch whose four-lane loop ends in the scalar
// steps for the last values. Loads and stores are unaligned: on aligned plane
// data they cost the same, and runs that start inside a row stay legal.

namespace ov {

namespace {

float HorizontalMin(__m128 v)
{
    v = _mm_min_ps(v, _mm_movehl_ps(v, v));
    v = _mm_min_ss(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}

float HorizontalMax(__m128 v)
{
    v = _mm_max_ps(v, _mm_movehl_ps(v, v));
    v = _mm_max_ss(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}

double HorizontalSum(__m128d v)
{
    return _mm_cvtsd_f64(_mm_add_sd(v, _mm_unpackhi_pd(v, v)));
}

__m128 SseSelect(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

struct TStretch
{
    double Lo;
    double Inv;
    float Lo32;
    float Hi32;
};

float StretchOne(float s, const TStretch& p)
{
    const float t = static_cast<float>((static_cast<double>(s) - p.Lo) * p.Inv);
    return (p.Lo32 < s && s < p.Hi32) ? RowTransferCurve(t) : t;
}

float UnstretchOne(float t, double lo, double range)
{
    const float u = (0.0f < t && t < 1.0f) ? RowInverseCurve(t) : t;
    return static_cast<float>(static_cast<double>(u) * range + lo);
}

// Four lanes of UnstretchOne, step for step in the same precision. The root
// is taken in single precision: for a float argument it equals the double root
// rounded to float (double carries more than twice the bits of float), and
// the inverse curve's result is a float.
__m128 UnstretchQuad(__m128 t, __m128d lo, __m128d range)
{
    const __m128d k = _mm_set1_pd(12.92), knee = _mm_set1_pd(kInverseKnee);
    const __m128d d0 = _mm_cvtps_pd(t), d1 = _mm_cvtps_pd(_mm_movehl_ps(t, t));
    const __m128 linear = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(d0, k)), _mm_cvtpd_ps(_mm_mul_pd(d1, k)));
    const __m128 below = _mm_shuffle_ps(_mm_castpd_ps(_mm_cmplt_pd(d0, knee)),
                                        _mm_castpd_ps(_mm_cmplt_pd(d1, knee)), _MM_SHUFFLE(2, 0, 2, 0));
    // Lanes below 0 take a NaN root here, but those lanes are not inside.
    const __m128 curve = SseSelect(below, linear, _mm_sqrt_ps(t));
    const __m128 inside = _mm_and_ps(_mm_cmplt_ps(_mm_setzero_ps(), t), _mm_cmplt_ps(t, _mm_set1_ps(1.0f)));
    const __m128 u = SseSelect(inside, curve, t);
    const __m128d r0 = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(u), range), lo);
    const __m128d r1 = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(u, u)), range), lo);
    return _mm_movelh_ps(_mm_cvtpd_ps(r0), _mm_cvtpd_ps(r1));
}

template <bool Round> void MinMaxRepairVec(float* a, int32_t n, float& min, float& max)
{
    if (n <= 0) {
        min = 1e25f;
        max = -1e25f;
        return;
    }
    __m128 lo0 = _mm_set1_ps(kRepairedLaneStart), lo1 = lo0;
    __m128 hi0 = _mm_set1_ps(-kRepairedLaneStart), hi1 = hi0;
    const int32_t blocks = (n + 7) / 8;
    for (int32_t b = 0; b < blocks; ++b) {
        float* p = a + 8 * static_cast<int64_t>(b);
        const __m128 v0 = RepairLanes<Round>(_mm_loadu_ps(p));
        const __m128 v1 = RepairLanes<Round>(_mm_loadu_ps(p + 4));
        _mm_storeu_ps(p, v0);
        _mm_storeu_ps(p + 4, v1);
        lo0 = _mm_min_ps(lo0, v0);
        lo1 = _mm_min_ps(lo1, v1);
        hi0 = _mm_max_ps(hi0, v0);
        hi1 = _mm_max_ps(hi1, v1);
    }
    // Adding +0 reports a zero extreme as +0, as the plain loop does.
    min = HorizontalMin(_mm_min_ps(lo0, lo1)) + 0.0f;
    max = HorizontalMax(_mm_max_ps(hi0, hi1)) + 0.0f;
}

} // namespace

void RowStretchRange(float* dst, const float* src, int32_t n, double lo, double hi)
{
    const TStretch p{lo, 1.0 / ClampReal(hi - lo, 1e-6, 1e12), static_cast<float>(lo),
                     static_cast<float>(hi)};
    const __m128d loD = _mm_set1_pd(p.Lo), inv = _mm_set1_pd(p.Inv);
    const __m128 lo32 = _mm_set1_ps(p.Lo32), hi32 = _mm_set1_ps(p.Hi32), knee = _mm_set1_ps(kTransferKnee);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 s = _mm_loadu_ps(src + i);
        const __m128d t0 = _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(s), loD), inv);
        const __m128d t1 = _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(s, s)), loD), inv);
        const __m128 t = _mm_movelh_ps(_mm_cvtpd_ps(t0), _mm_cvtpd_ps(t1));
        const __m128 curve = SseSelect(_mm_cmplt_ps(t, knee), _mm_mul_ps(t, knee), _mm_mul_ps(t, t));
        const __m128 inside = _mm_and_ps(_mm_cmplt_ps(lo32, s), _mm_cmplt_ps(s, hi32));
        _mm_storeu_ps(dst + i, SseSelect(inside, curve, t));
    }
    for (; i < n; ++i)
        dst[i] = StretchOne(src[i], p);
}

void RowUnstretchRange(float* dst, const float* src, int32_t n, double lo, double hi)
{
    const double range = ClampReal(hi - lo, 1e-6, 1e12);
    const __m128d loD = _mm_set1_pd(lo), rangeD = _mm_set1_pd(range);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, UnstretchQuad(_mm_loadu_ps(src + i), loD, rangeD));
    for (; i < n; ++i)
        dst[i] = UnstretchOne(src[i], lo, range);
}

double RowSumVec(const float* a, int32_t n)
{
    if (n <= 0) return 0.0;
    // Lanes 0-1, 2-3 of the first half-block and 4-5, 6-7 of the second.
    __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    const int32_t blocks = (n + 17) / 8;
    for (int32_t b = 0; b < blocks; ++b) {
        const float* p = a + 8 * static_cast<int64_t>(b);
        const __m128 v0 = _mm_loadu_ps(p), v1 = _mm_loadu_ps(p + 4);
        s0 = _mm_add_pd(s0, _mm_cvtps_pd(v0));
        s1 = _mm_add_pd(s1, _mm_cvtps_pd(_mm_movehl_ps(v0, v0)));
        s2 = _mm_add_pd(s2, _mm_cvtps_pd(v1));
        s3 = _mm_add_pd(s3, _mm_cvtps_pd(_mm_movehl_ps(v1, v1)));
    }
    return HorizontalSum(_mm_add_pd(_mm_add_pd(s0, s2), _mm_add_pd(s1, s3)));
}

void RowSumSquaresVec(const float* a, int32_t n, double& sum, double& sumSquares)
{
    if (n <= 0) {
        sum = 0.0;
        sumSquares = 0.0;
        return;
    }
    __m128d s0 = _mm_setzero_pd(), s1 = s0, q0 = s0, q1 = s0;
    const int32_t blocks = (n + 13) / 4;
    for (int32_t b = 0; b < blocks; ++b) {
        const __m128 v = _mm_loadu_ps(a + 4 * static_cast<int64_t>(b));
        const __m128d d0 = _mm_cvtps_pd(v), d1 = _mm_cvtps_pd(_mm_movehl_ps(v, v));
        s0 = _mm_add_pd(s0, d0);
        s1 = _mm_add_pd(s1, d1);
        q0 = _mm_add_pd(q0, _mm_mul_pd(d0, d0));
        q1 = _mm_add_pd(q1, _mm_mul_pd(d1, d1));
    }
    sum = HorizontalSum(_mm_add_pd(s0, s1));
    sumSquares = HorizontalSum(_mm_add_pd(q0, q1));
}

void RowMinMaxVec(float* a, int32_t n, float& min, float& max)
{
    MinMaxRepairVec<false>(a, n, min, max);
}

void RowMinMaxRoundedVec(float* a, int32_t n, float& min, float& max)
{
    MinMaxRepairVec<true>(a, n, min, max);
}

void RowRoundVec(float* a, int32_t n)
{
    if (n <= 0) return;
    const int32_t blocks = (n + 25) / 16;
    for (int32_t b = 0; b < blocks; ++b) {
        float* p = a + 16 * static_cast<int64_t>(b);
        for (int32_t k = 0; k < 16; k += 4)
            _mm_storeu_ps(p + k, RoundSmallLanes(_mm_loadu_ps(p + k)));
    }
}

void RowHistogramVec(const float* a, uint32_t* bins, int32_t n, const TRowHistogramParams& params)
{
    const __m128 scale = _mm_set1_ps(params.Scale);
    const __m128 lo = _mm_set1_ps(params.Lo), hi = _mm_set1_ps(params.Hi);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // MAXPS gives its second operand when the first is NaN: NaN counts as Lo.
        const __m128 x = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(a + i), lo), hi);
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), _mm_cvtps_epi32(_mm_mul_ps(_mm_sub_ps(x, lo), scale)));
        ++bins[k[0]];
        ++bins[k[1]];
        ++bins[k[2]];
        ++bins[k[3]];
    }
    // The plain loop computes the same float steps for the last few values.
    RowHistogram(a + i, bins, n - i, params.Scale, params.Lo, params.Hi);
}

void RowHistogramPacked(const float* a, uint32_t* bins, int32_t n, float scale, float lo, float hi)
{
    RowHistogramVec(a, bins, n, TRowHistogramParams{scale, lo, hi});
}

} // namespace ov
