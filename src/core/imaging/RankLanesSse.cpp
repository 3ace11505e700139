#include "imaging/RankLanes.h"

#include <immintrin.h>

namespace ov::rank {

namespace {

// Four neighbouring pixels in the lanes of SSE registers.
struct TLanes4
{
    using T = __m128;
    using M = __m128;
    static constexpr int N = 4;
    static T LoadU(const float* p) { return _mm_loadu_ps(p); }
    static void StoreU(float* p, T v) { _mm_storeu_ps(p, v); }
    static T Set(float v) { return _mm_set1_ps(v); }
    static T Min(T a, T b) { return _mm_min_ps(a, b); }
    static T Max(T a, T b) { return _mm_max_ps(a, b); }
    static T Add(T a, T b) { return _mm_add_ps(a, b); }
    static T Sub(T a, T b) { return _mm_sub_ps(a, b); }
    static T Mul(T a, T b) { return _mm_mul_ps(a, b); }
    static T Div(T a, T b) { return _mm_div_ps(a, b); }
    static T Abs(T a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    static M Greater(T a, T b) { return _mm_cmpgt_ps(a, b); }
    static M LessEqual(T a, T b) { return _mm_cmple_ps(a, b); }
    static M And(M a, M b) { return _mm_and_ps(a, b); }
    static T Select(M m, T a, T b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    static T Keep(M m, T v) { return _mm_and_ps(m, v); }
    static M GreaterScaled(T a, T b, float f)
    {
        const __m128d fd = _mm_set1_pd(f);
        const __m128d lo = _mm_cmpgt_pd(_mm_cvtps_pd(a), _mm_mul_pd(_mm_cvtps_pd(b), fd));
        const __m128d hi = _mm_cmpgt_pd(_mm_cvtps_pd(_mm_movehl_ps(a, a)),
                                        _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(b, b)), fd));
        return _mm_shuffle_ps(_mm_castpd_ps(lo), _mm_castpd_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
    }
};

} // namespace

} // namespace ov::rank

#include "imaging/RankLines.h"

namespace ov::rank {

const TRankKernels& SseRankKernels()
{
    return KernelsOf<TLanes4>();
}

} // namespace ov::rank
