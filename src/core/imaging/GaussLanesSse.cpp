/*
 * Runs the blur passes on four floats per SSE register and returns their kernel table. TLanes4
 * keeps no state; TGaussLines loads registers through it, combines them and stores them back.
 */
#include "imaging/GaussLanes.h"

#include "base/image/RepairLanes.h"
#include "base/image/TBWImage.h"

#include <immintrin.h>

namespace ov::gauss {

namespace {

// Four lines at a time in the lanes of SSE registers.
struct TLanes4
{
    using T = __m128;
    static constexpr int N = 4;
    static T Load(const float* p) { return _mm_load_ps(p); }
    static T LoadU(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, T v) { _mm_store_ps(p, v); }
    static void StoreU(float* p, T v) { _mm_storeu_ps(p, v); }
    static T Set(float v) { return _mm_set1_ps(v); }
    static T Add(T a, T b) { return _mm_add_ps(a, b); }
    // Product and sum round separately; a fused multiply-add would round once and could change the
    // last bits against the other lane types.
    static T Mul(T a, T b) { return _mm_mul_ps(a, b); }
    static void Transpose(T (&r)[4]) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }
    static void Interleave4(T e0, T e1, T e2, T e3, float* out)
    {
        // Transposes the by-value parameters in place: e1 then holds lane 1 of all four inputs,
        // which becomes out[4] to out[7].
        _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
        _mm_storeu_ps(out, e0);
        _mm_storeu_ps(out + 4, e1);
        _mm_storeu_ps(out + 8, e2);
        _mm_storeu_ps(out + 12, e3);
    }
    template <bool Round> static T Repair(T v) { return RepairLanes<Round>(v); }
    static T Min(T a, T b) { return _mm_min_ps(a, b); }
    static T Max(T a, T b) { return _mm_max_ps(a, b); }
    static float Lowest(T v)
    {
        v = _mm_min_ps(v, _mm_movehl_ps(v, v));
        return _mm_cvtss_f32(_mm_min_ss(v, _mm_shuffle_ps(v, v, 1)));
    }
    static float Highest(T v)
    {
        // Lanes 4 9 2 7 are compared with 2 7 from the upper pair, leaving 4 9 below, and the last
        // step gives 9.
        v = _mm_max_ps(v, _mm_movehl_ps(v, v));
        return _mm_cvtss_f32(_mm_max_ss(v, _mm_shuffle_ps(v, v, 1)));
    }
};

} // namespace

} // namespace ov::gauss

#include "imaging/GaussLines.h"

namespace ov::gauss {

const TLaneKernels& SseLaneKernels()
{
    return TGaussLines<TLanes4>::Kernels();
}

} // namespace ov::gauss
