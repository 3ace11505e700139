/*
 * Runs the blur passes of GaussLines.h on eight floats per register and hands out the resulting
 * kernel table. TLanes8 is stateless: TGaussLines calls it as V, so each operation depends on its
 * arguments alone. Shared headers precede OV_AVX2_BEGIN, while the passes are included inside the
 * region because their templates inline these AVX operations.
 */
#include "imaging/GaussLanes.h"

#include "base/image/RepairLanes.h"
#include "base/image/TBWImage.h"
#include "platform/Avx2Target.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// Eight values at a time in AVX registers, only called on processors that
// have AVX2. The passes themselves (GaussLines.h) have internal linkage.

OV_AVX2_BEGIN

#include "base/image/RepairLanesAvx2.h"
#include "imaging/Avx2Transpose8.h"

namespace ov::gauss {

namespace {

struct TLanes8
{
    using T = __m256;
    static constexpr int N = 8;
    // The address must be a multiple of 32 bytes or the load faults, so the passes read image rows
    // with LoadU.
    static T Load(const float* p) { return _mm256_load_ps(p); }
    static T LoadU(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, T v) { _mm256_store_ps(p, v); }
    static void StoreU(float* p, T v) { _mm256_storeu_ps(p, v); }
    static T Set(float v) { return _mm256_set1_ps(v); }
    static T Add(T a, T b) { return _mm256_add_ps(a, b); }
    static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
    static void Transpose(T (&r)[8]) { Transpose8x8(r); }
    static void Interleave4(T e0, T e1, T e2, T e3, float* out)
    {
        const T t0 = _mm256_unpacklo_ps(e0, e1), t1 = _mm256_unpackhi_ps(e0, e1);
        const T t2 = _mm256_unpacklo_ps(e2, e3), t3 = _mm256_unpackhi_ps(e2, e3);
        // Each 128-bit half now holds the four values of one position.
        const T u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        const T u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        const T u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
        const T u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
        // u0 holds positions 0 and 4, u1 holds 1 and 5, u2 holds 2 and 6, u3 holds 3 and 7.
        // Selector 0x20 joins low halves (0, 1, then 2, 3) and 0x31 joins high halves (4, 5, then
        // 6, 7).
        _mm256_storeu_ps(out, _mm256_permute2f128_ps(u0, u1, 0x20));
        _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(u2, u3, 0x20));
        _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(u0, u1, 0x31));
        _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(u2, u3, 0x31));
    }
    template <bool Round> static T Repair(T v) { return RepairLanes<Round>(v); }
    static T Min(T a, T b) { return _mm256_min_ps(a, b); }
    static T Max(T a, T b) { return _mm256_max_ps(a, b); }
    static float Lowest(T v)
    {
        // Halves the candidates three times: lanes 5 3 8 1 and 7 2 6 4 give 5 2 6 1, then 5 1 in
        // the low lanes, then 1.
        __m128 q = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        q = _mm_min_ps(q, _mm_movehl_ps(q, q));
        return _mm_cvtss_f32(_mm_min_ss(q, _mm_shuffle_ps(q, q, 1)));
    }
    static float Highest(T v)
    {
        __m128 q = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        q = _mm_max_ps(q, _mm_movehl_ps(q, q));
        return _mm_cvtss_f32(_mm_max_ss(q, _mm_shuffle_ps(q, q, 1)));
    }
};

} // namespace

} // namespace ov::gauss

#include "imaging/GaussLines.h"

namespace ov::gauss {

const TLaneKernels& Avx2LaneKernels()
{
    return TGaussLines<TLanes8>::Kernels();
}

} // namespace ov::gauss

OV_AVX2_END
