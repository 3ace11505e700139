#include "imaging/RankLanes.h"

#include "imaging/FloatLanes.h"
#include "imaging/RankNetworks.h"
#include "platform/Avx2Target.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <utility>

// Eight pixels at a time in AVX registers, only called on processors that
// have AVX2. The loops themselves (RankLines.h) have internal linkage; every
// header they use comes in before the target switch, so no shared inline
// function is compiled for AVX2.

OV_AVX2_BEGIN

namespace ov::rank {

namespace {

struct TLanes8
{
    using T = __m256;
    using M = __m256;
    static constexpr int N = 8;
    static T Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, T v) { _mm256_storeu_ps(p, v); }
    static T Set(float v) { return _mm256_set1_ps(v); }
    static T Min(T a, T b) { return _mm256_min_ps(a, b); }
    static T Max(T a, T b) { return _mm256_max_ps(a, b); }
    static T Add(T a, T b) { return _mm256_add_ps(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_ps(a, b); }
    static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
    static T Div(T a, T b) { return _mm256_div_ps(a, b); }
    static T Abs(T a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    static M Greater(T a, T b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static M LessEqual(T a, T b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static M And(M a, M b) { return _mm256_and_ps(a, b); }
    static T Select(M m, T a, T b) { return _mm256_blendv_ps(b, a, m); }
    static T Keep(M m, T v) { return _mm256_and_ps(m, v); }
    static M GreaterScaled(T a, T b, float f)
    {
        const __m256d fd = _mm256_set1_pd(f);
        const __m256d lo =
            _mm256_cmp_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(a)),
                          _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(b)), fd), _CMP_GT_OQ);
        const __m256d hi =
            _mm256_cmp_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(a, 1)),
                          _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(b, 1)), fd), _CMP_GT_OQ);
        // Each 64-bit result to 32 bits: lo0 lo1 hi0 hi1 | lo2 lo3 hi2 hi3,
        // then the middle quarters exchanged.
        const __m256 packed =
            _mm256_shuffle_ps(_mm256_castpd_ps(lo), _mm256_castpd_ps(hi), _MM_SHUFFLE(2, 0, 2, 0));
        return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(packed), _MM_SHUFFLE(3, 1, 2, 0)));
    }
};

} // namespace

} // namespace ov::rank

#include "imaging/RankLines.h"

namespace ov::rank {

const TRankKernels& Avx2RankKernels()
{
    return KernelsOf<TLanes8>();
}

} // namespace ov::rank

OV_AVX2_END
