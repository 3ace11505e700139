#pragma once

#include "imaging/ConvolutionLanes.h"
#include "imaging/FloatLanes.h"

#include <cstdint>
#include <emmintrin.h>
#include <utility>

// The runs of ConvolutionLanes.h written once over a lane type L (four SSE2
// or eight AVX2 lanes; see Conv15Filter.cpp and ConvolutionLanesAvx2.cpp):
//
//   L::T, L::N, Set(f), Load(p), Store(p, v), Add, Mul (as in FloatLanes.h),
//   Zero(), Div,
//   AddToDoubles(a, v): a[0 .. N-1] += v in double,
//   FromDoubles(a, s): the floats of a[0 .. N-1] x s.
//
// Internal linkage: each file compiles them for its own instruction set.
namespace ov::convlanes {

namespace {

// Blocks of L::N pixels per round: independent sums in flight hide the
// latency of each pixel's chain of additions (the means' chains run over
// whole window rows, so they take more).
constexpr int kBlocks = 4;
constexpr int kMeanBlocks = 8;

// The row sums of one grid row added into Acc for kBlocks x N pixels.
template <class L, int... kB>
inline void GridRowSums(std::integer_sequence<int, kB...>, const float* p, const float* w, int32_t k0,
                        int32_t k1, double* acc)
{
    typename L::T s[sizeof...(kB)];
    ((s[kB] = L::Zero()), ...);
    for (int32_t k = k0; k <= k1; ++k) {
        const typename L::T wk = L::Set(w[k]);
        ((s[kB] = L::Add(s[kB], L::Mul(wk, L::Load(p + L::N * kB + k)))), ...);
    }
    (L::AddToDoubles(acc + L::N * kB, s[kB]), ...);
}

template <class L>
int32_t GridRun(const float* window, int64_t stride, int32_t count, const TGridRows& g, double* acc,
                float* out)
{
    const int32_t n = count / L::N * L::N;
    for (int32_t i = 0; i < n; ++i)
        acc[i] = 0.0;
    for (int32_t r = 0; r < g.RowCount; ++r) {
        const int32_t j = g.Rows[r];
        const float* w = g.Weights + j * 15;
        const float* p = window + j * stride;
        int32_t i = 0;
        for (; i + kBlocks * L::N <= n; i += kBlocks * L::N)
            GridRowSums<L>(std::make_integer_sequence<int, kBlocks>(), p + i, w, g.FirstColumn, g.LastColumn,
                           acc + i);
        for (; i < n; i += L::N)
            GridRowSums<L>(std::make_integer_sequence<int, 1>(), p + i, w, g.FirstColumn, g.LastColumn,
                           acc + i);
    }
    for (int32_t i = 0; i < n; i += L::N)
        L::Store(out + i, L::FromDoubles(acc + i, g.InvSum));
    return n;
}

// One window row added into the running sums Acc of kBlocks x N pixels.
template <class L, bool kSquare, int... kB>
inline void MeanRowSums(std::integer_sequence<int, kB...>, const float* p, const float* k, int32_t n,
                        float* acc)
{
    typename L::T s[sizeof...(kB)];
    ((s[kB] = L::Load(acc + L::N * kB)), ...);
    for (int32_t i = 0; i < n; ++i) {
        if (kSquare) {
            ((s[kB] = L::Add(s[kB], L::Load(p + L::N * kB + i))), ...);
        } else {
            const typename L::T wi = L::Set(k[i]);
            ((s[kB] = L::Add(s[kB], L::Mul(wi, L::Load(p + L::N * kB + i)))), ...);
        }
    }
    (L::Store(acc + L::N * kB, s[kB]), ...);
}

template <class L, bool kSquare>
int32_t MeanRunOf(const float* window, int64_t stride, int32_t count, int32_t n, const float* k, float* acc,
                  float* out)
{
    const int32_t m = count / L::N * L::N;
    for (int32_t i = 0; i < m; ++i)
        acc[i] = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
        const float* p = window + j * stride;
        const float* kj = kSquare ? nullptr : k + j * n;
        int32_t i = 0;
        for (; i + kMeanBlocks * L::N <= m; i += kMeanBlocks * L::N)
            MeanRowSums<L, kSquare>(std::make_integer_sequence<int, kMeanBlocks>(), p + i, kj, n, acc + i);
        for (; i < m; i += L::N)
            MeanRowSums<L, kSquare>(std::make_integer_sequence<int, 1>(), p + i, kj, n, acc + i);
    }
    const typename L::T area = L::Set(static_cast<float>(n * n));
    for (int32_t i = 0; i < m; i += L::N)
        L::Store(out + i, L::Div(L::Load(acc + i), area));
    return m;
}

template <class L>
int32_t MeanRun(const float* window, int64_t stride, int32_t count, int32_t n, const float* k, float* acc,
                float* out)
{
    return k == nullptr ? MeanRunOf<L, true>(window, stride, count, n, k, acc, out)
                        : MeanRunOf<L, false>(window, stride, count, n, k, acc, out);
}

// Four values at a time in SSE2 registers: the lane type of the builds that
// run anywhere (Conv15Filter.cpp, AverageFilter.cpp).
struct TLanes4 : lanes::TFourLanes
{
    static T Zero() { return _mm_setzero_ps(); }
    static T Div(T a, T b) { return _mm_div_ps(a, b); }
    static void AddToDoubles(double* a, T v)
    {
        _mm_storeu_pd(a, _mm_add_pd(_mm_loadu_pd(a), _mm_cvtps_pd(v)));
        _mm_storeu_pd(a + 2, _mm_add_pd(_mm_loadu_pd(a + 2), _mm_cvtps_pd(_mm_movehl_ps(v, v))));
    }
    static T FromDoubles(const double* a, double scale)
    {
        const __m128d s = _mm_set1_pd(scale);
        return _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(a), s)),
                             _mm_cvtpd_ps(_mm_mul_pd(_mm_loadu_pd(a + 2), s)));
    }
};

} // namespace

} // namespace ov::convlanes
