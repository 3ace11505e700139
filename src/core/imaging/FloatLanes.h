#pragma once

#include <cmath>
#include <cstdint>
#include <immintrin.h>

namespace ov::lanes {

// The two widths of the pixel loops of the local filters: one float at a
// time, or four in an SSE register. A loop is written once as a template on
// the width; both instantiations perform the same float operations in the same
// order, so they give the same bits and the vector switch (UseSSE) only
// changes the speed. Loads and stores need no alignment.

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
};

} // namespace ov::lanes
