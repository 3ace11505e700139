#pragma once

#include <cmath>
#include <cstdint>
#include <immintrin.h>

namespace ov::lanes {

// The two widths of the pixel loops of the local filters: one float at a
// time, or four in an SSE register. A loop is written once as a template on
// the width; both instantiations perform the same float operations in the same
// order, so they give the same bits and the vector switch (UseSSE) only
// changes the speed. Loads and stores need no alignment. M is the result of a
// comparison, lane by lane.

struct TOneLane
{
    using T = float;
    static constexpr int32_t N = 1;
    static T Load(const float* p) { return *p; }
    static void Store(float* p, T v) { *p = v; }
    static T Set(float v) { return v; }
    static T Add(T a, T b) { return a + b; }
    static T Sub(T a, T b) { return a - b; }
    static T Mul(T a, T b) { return a * b; }
    // A when A > B, else B (so B when either is NaN), as the SSE instruction.
    static T Max(T a, T b) { return a > b ? a : b; }
    static T Min(T a, T b) { return a < b ? a : b; }
    static T Sqrt(T a) { return std::sqrt(a); }
    static T Div(T a, T b) { return a / b; }
    // The sign bit cleared.
    static T Abs(T a) { return std::fabs(a); }
    // To the nearest whole number in the current rounding mode (halves to
    // even by default), as the SSE conversion.
    static T RoundHalfEven(T a) { return std::nearbyint(a); }

    using M = bool;
    static M Greater(T a, T b) { return a > b; }
    static M LessEqual(T a, T b) { return a <= b; }
    static M Less(T a, T b) { return a < b; }
    static M GreaterEqual(T a, T b) { return a >= b; }
    static M Equal(T a, T b) { return a == b; }
    static M And(M a, M b) { return a && b; }
    static M Or(M a, M b) { return a || b; }
    // M ? A : B.
    static T Select(M m, T a, T b) { return m ? a : b; }
    // M ? V : 0.
    static T Keep(M m, T v) { return m ? v : 0.0f; }
    // double(A) > double(B) * double(F), exactly.
    static M GreaterScaled(T a, T b, float f)
    {
        return static_cast<double>(a) > static_cast<double>(b) * static_cast<double>(f);
    }
};

struct TFourLanes
{
    using T = __m128;
    static constexpr int32_t N = 4;
    static T Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, T v) { _mm_storeu_ps(p, v); }
    static T Set(float v) { return _mm_set1_ps(v); }
    static T Add(T a, T b) { return _mm_add_ps(a, b); }
    static T Sub(T a, T b) { return _mm_sub_ps(a, b); }
    static T Mul(T a, T b) { return _mm_mul_ps(a, b); }
    static T Max(T a, T b) { return _mm_max_ps(a, b); }
    static T Min(T a, T b) { return _mm_min_ps(a, b); }
    static T Sqrt(T a) { return _mm_sqrt_ps(a); }
    static T Div(T a, T b) { return _mm_div_ps(a, b); }
    static T Abs(T a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    // Lanes beyond the int32 range are not rounded alike: callers keep them inside.
    static T RoundHalfEven(T a) { return _mm_cvtepi32_ps(_mm_cvtps_epi32(a)); }

    using M = __m128;
    static M Greater(T a, T b) { return _mm_cmpgt_ps(a, b); }
    static M LessEqual(T a, T b) { return _mm_cmple_ps(a, b); }
    static M Less(T a, T b) { return _mm_cmplt_ps(a, b); }
    static M GreaterEqual(T a, T b) { return _mm_cmpge_ps(a, b); }
    static M Equal(T a, T b) { return _mm_cmpeq_ps(a, b); }
    static M And(M a, M b) { return _mm_and_ps(a, b); }
    static M Or(M a, M b) { return _mm_or_ps(a, b); }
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

} // namespace ov::lanes
