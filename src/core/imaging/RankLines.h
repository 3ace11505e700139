#pragma once

#include "imaging/FloatLanes.h"
#include "imaging/RankLanes.h"
#include "imaging/RankNetworks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

// The row loops of RankLanes.h written once over a lane type V, for its three
// builds: lanes::TOneLane, lanes::TFourLanes (FloatLanes.h) and the eight
// AVX2 lanes, which has the same members. Each build includes this after its
// target switch. Rows are processed in whole vectors; the pixels left over at
// the end of a row go through the same code one at a time (TOneLane).
// Everything here has internal linkage: a build's code is never shared with
// another's. Min and Max are the x86 minimum and maximum (a < b ? a : b,
// a > b ? a : b), which the networks rely on.

namespace ov::rank {
namespace {

using lanes::TOneLane;

// Body(lane, j) for j = 0, N, 2N, ... over whole vectors of V, then for each
// remaining j with a scalar lane.
template <class V, class Body> inline void ForLanes(int32_t count, Body&& body)
{
    int32_t j = 0;
    if constexpr (V::N > 1) {
        for (; j + V::N <= count; j += V::N)
            body(V{}, j);
    }
    for (; j < count; ++j)
        body(TOneLane{}, j);
}

// F(integral_constant<I>) for I = 0 .. N - 1, unrolled: the values of a
// window stay in registers.
template <int N, class F> inline void Repeat(F&& f)
{
    [&]<int... I>(std::integer_sequence<int, I...>)
    {
        (f(std::integral_constant<int, I>{}), ...);
    }
    (std::make_integer_sequence<int, N>{});
}

// One step: the smaller value to wire A, the larger to wire B. The minimum
// takes B first so that equal values and NaN stay where a swap on A > B
// leaves them.
template <class L, TNetStep S> inline void Exchange(typename L::T* w)
{
    const typename L::T a = w[S.A];
    const typename L::T b = w[S.B];
    if constexpr (S.Lo) w[S.A] = L::Min(b, a);
    if constexpr (S.Hi) w[S.B] = L::Max(a, b);
}

template <class L, const TNetwork& Net, size_t... I>
inline void RunSteps(typename L::T* w, std::index_sequence<I...>)
{
    (Exchange<L, Net.Steps[I]>(w), ...);
}

template <class L, const TNetwork& Net> inline void Run(typename L::T* w)
{
    RunSteps<L, Net>(w, std::make_index_sequence<Net.Count>{});
}

template <class L> inline typename L::T Median3Of(typename L::T a, typename L::T b, typename L::T c)
{
    return L::Max(L::Min(a, b), L::Min(L::Max(a, b), c));
}

// ---- Medians ----

// The three columns of each window sorted, then the largest of the lows,
// the median of the middles and the smallest of the highs: their median is
// the window's median.
template <class V> void Median3Row(const float* const* rows, float* out, int32_t count)
{
    const float* r0 = rows[0];
    const float* r1 = rows[1];
    const float* r2 = rows[2];
    ForLanes<V>(count, [&](auto lane, int32_t j) {
        using L = decltype(lane);
        typename L::T lo[3], mid[3], hi[3];
        Repeat<3>([&](auto d) {
            typename L::T w[3] = {L::Load(r0 + j + d - 1), L::Load(r1 + j + d - 1), L::Load(r2 + j + d - 1)};
            Run<L, kSort3>(w);
            lo[d] = w[0];
            mid[d] = w[1];
            hi[d] = w[2];
        });
        const auto a = L::Max(L::Max(lo[0], lo[1]), lo[2]);
        const auto b = Median3Of<L>(mid[0], mid[1], mid[2]);
        const auto c = L::Min(L::Min(hi[0], hi[1]), hi[2]);
        L::Store(out + j, Median3Of<L>(a, b, c));
    });
}

// Per chunk of columns: the five-row columns (and for the disc the middle
// three rows) sorted once, then a merging network of the presorted columns
// around each pixel.
template <class V>
void Median5Row(const float* const* rows, float* out, int32_t count, bool disc, float* scratch)
{
    constexpr int32_t stride = kMedianChunk + 8;
    float* s5[5];
    float* s3[3];
    for (int32_t r = 0; r < 5; ++r)
        s5[r] = scratch + r * stride;
    for (int32_t r = 0; r < 3; ++r)
        s3[r] = scratch + (5 + r) * stride;
    for (int32_t c0 = 0; c0 < count; c0 += kMedianChunk) {
        const int32_t n = std::min(kMedianChunk, count - c0);
        ForLanes<V>(n + 4, [&](auto lane, int32_t i) {
            using L = decltype(lane);
            const int32_t col = c0 - 2 + i;
            typename L::T w[5];
            Repeat<5>([&](auto r) { w[r] = L::Load(rows[r] + col); });
            if (disc) {
                typename L::T m[3] = {w[1], w[2], w[3]};
                Run<L, kSort3>(m);
                Repeat<3>([&](auto r) { L::Store(s3[r] + i, m[r]); });
            }
            Run<L, kSort5>(w);
            Repeat<5>([&](auto r) { L::Store(s5[r] + i, w[r]); });
        });
        if (disc) {
            ForLanes<V>(n, [&](auto lane, int32_t j) {
                using L = decltype(lane);
                typename L::T w[21];
                Repeat<3>([&](auto r) {
                    w[r] = L::Load(s3[r] + j);
                    w[18 + r] = L::Load(s3[r] + j + 4);
                });
                Repeat<15>([&](auto k) { w[3 + k] = L::Load(s5[k % 5] + j + 1 + k / 5); });
                Run<L, kDisc5Median>(w);
                L::Store(out + c0 + j, w[kDisc5Median.Output]);
            });
        } else {
            ForLanes<V>(n, [&](auto lane, int32_t j) {
                using L = decltype(lane);
                typename L::T w[25];
                Repeat<25>([&](auto k) { w[k] = L::Load(s5[k % 5] + j + k / 5); });
                Run<L, kSquare5Median>(w);
                L::Store(out + c0 + j, w[kSquare5Median.Output]);
            });
        }
    }
}

// ---- Repairs of single pixels ----

template <class V> void AdaptiveMedianRow(const float* const* rows, float* out, int32_t count, float factor)
{
    ForLanes<V>(count, [&](auto lane, int32_t j) {
        using L = decltype(lane);
        typename L::T w[9];
        Repeat<9>([&](auto k) { w[k] = L::Load(rows[k / 3] + j + k % 3 - 1); });
        const auto c = w[4];
        Run<L, kAdaptive9>(w);
        const auto replace = L::GreaterScaled(L::Abs(L::Sub(w[4], c)), L::Sub(w[7], w[1]), factor);
        L::Store(out + j, L::Select(replace, w[4], c));
    });
}

template <class V>
void HotPixelPlainRow(const float* const* rows, float* out, int32_t count, float factor, float top)
{
    ForLanes<V>(count, [&](auto lane, int32_t j) {
        using L = decltype(lane);
        const float* r0 = rows[0] + j;
        const float* r1 = rows[1] + j;
        const float* r2 = rows[2] + j;
        typename L::T q[8] = {L::Load(r0 - 1), L::Load(r0),     L::Load(r0 + 1), L::Load(r1 - 1),
                              L::Load(r1 + 1), L::Load(r2 - 1), L::Load(r2),     L::Load(r2 + 1)};
        const auto p = L::Load(r1);
        if constexpr (L::N == 1) {
            // Almost every pixel is no brighter than its brightest neighbour:
            // seven steps decide it.
            Run<L, kMax8>(q);
            if (!(p > q[7])) {
                L::Store(out + j, p);
                return;
            }
            Run<L, kSortBelowMax8>(q);
        } else {
            Run<L, kHotPixel8>(q);
        }
        const auto r = L::Add(L::Mul(q[7], L::Set(1.0f - top)), L::Mul(q[6], L::Set(top)));
        const auto hot =
            L::And(L::Greater(p, q[7]), L::GreaterScaled(L::Sub(p, q[4]), L::Sub(r, q[1]), factor));
        L::Store(out + j, L::Select(hot, r, p));
    });
}

template <class V>
void HotPixelBayerRow(const float* const* rows, float* out, int32_t count, float factor, bool top, float t)
{
    ForLanes<V>(count, [&](auto lane, int32_t j) {
        using L = decltype(lane);
        const float* centre = rows[2] + j;
        const auto p = L::Load(centre);
        typename L::T a[4] = {L::Load(centre - 2), L::Load(centre + 2), L::Load(rows[0] + j),
                              L::Load(rows[4] + j)};
        const auto d = L::Max(L::Max(L::Max(L::Load(centre - 1), L::Load(centre + 1)), L::Load(rows[1] + j)),
                              L::Load(rows[3] + j));
        Run<L, kSort4>(a);
        if (top) {
            const auto tv = L::Set(t);
            const auto rest = L::Set(1.0f - t);
            a[3] = L::Add(L::Mul(a[2], tv), L::Mul(a[3], rest));
            a[1] = L::Add(L::Mul(a[0], tv), L::Mul(a[1], rest));
        }
        const auto lowered =
            L::Select(L::GreaterScaled(L::Sub(p, a[1]), L::Sub(a[3], a[1]), factor), a[3], p);
        const auto raised = L::Select(L::Greater(d, lowered), d, lowered);
        L::Store(out + j, L::Select(L::And(L::Greater(p, a[3]), L::Greater(p, d)), raised, p));
    });
}

// ---- Selective mean ----

template <class V>
void DenoiseRow(const float* const* rows, const int32_t* halfWidths, int32_t r, float* out, int32_t count,
                float threshold, float opacity)
{
    const bool mix = opacity < 1.0f;
    const float o = std::clamp(opacity, 0.0f, 1.0f);
    ForLanes<V>(count, [&](auto lane, int32_t j) {
        using L = decltype(lane);
        const auto c = L::Load(rows[r] + j);
        const auto t = L::Set(threshold);
        const auto one = L::Set(1.0f);
        auto sum = L::Set(0.0f);
        auto n = L::Set(0.0f);
        for (int32_t k = 0; k <= 2 * r; ++k) {
            const float* row = rows[k] + j;
            const int32_t g = halfWidths[k];
            for (int32_t dx = -g; dx <= g; ++dx) {
                const auto v = L::Load(row + dx);
                const auto near = L::LessEqual(L::Abs(L::Sub(v, c)), t);
                sum = L::Add(sum, L::Keep(near, v));
                n = L::Add(n, L::Keep(near, one));
            }
        }
        auto e = L::Div(sum, n);
        if (mix) e = L::Add(L::Mul(e, L::Set(o)), L::Mul(c, L::Set(1.0f - o)));
        L::Store(out + j, e);
    });
}

// ---- Running extremes ----

template <bool Minimum, class L> inline typename L::T Extreme(typename L::T a, typename L::T b)
{
    if constexpr (Minimum)
        return L::Min(a, b);
    else
        return L::Max(a, b);
}

// Windows up to this half-width are scanned directly; wider ones by the
// block prefix and suffix extremes (van Herk / Gil-Werman): three
// comparisons a pixel whatever the width.
inline constexpr int32_t kDirectExtremeUpTo = 4;

template <class V, bool Minimum>
void RowExtremeT(const float* row, float* out, int32_t count, int32_t g, float* work)
{
    if (g <= kDirectExtremeUpTo) {
        ForLanes<V>(count, [&](auto lane, int32_t j) {
            using L = decltype(lane);
            auto acc = L::Load(row + j - g);
            for (int32_t k = -g + 1; k <= g; ++k)
                acc = Extreme<Minimum, L>(acc, L::Load(row + j + k));
            L::Store(out + j, acc);
        });
        return;
    }
    const int32_t len = count + 2 * g;
    const int32_t w = 2 * g + 1;
    const float* a = row - g;
    float* prefix = work;
    float* suffix = work + len;
    for (int32_t b = 0; b < len; b += w) {
        const int32_t e = std::min(len, b + w) - 1;
        prefix[b] = a[b];
        for (int32_t i = b + 1; i <= e; ++i)
            prefix[i] = Extreme<Minimum, TOneLane>(prefix[i - 1], a[i]);
        suffix[e] = a[e];
        for (int32_t i = e - 1; i >= b; --i)
            suffix[i] = Extreme<Minimum, TOneLane>(suffix[i + 1], a[i]);
    }
    ForLanes<V>(count, [&](auto lane, int32_t j) {
        using L = decltype(lane);
        L::Store(out + j, Extreme<Minimum, L>(L::Load(suffix + j), L::Load(prefix + j + 2 * g)));
    });
}

template <class V>
void RowExtremeRow(const float* row, float* out, int32_t count, int32_t g, bool minimum, float* work)
{
    if (minimum)
        RowExtremeT<V, true>(row, out, count, g, work);
    else
        RowExtremeT<V, false>(row, out, count, g, work);
}

// Columns per pass: each row is then read as one short sequential run, which
// the processor prefetches, while the extremes stay in the first-level cache.
inline constexpr int32_t kColumnChunk = 1024;

template <class V, bool Minimum>
void ColumnExtremeT(const float* const* rows, int32_t n, float* out, int32_t count)
{
    for (int32_t c0 = 0; c0 < count; c0 += kColumnChunk) {
        const int32_t len = std::min(kColumnChunk, count - c0);
        float* o = out + c0;
        const float* first = rows[0] + c0;
        int32_t k = 1;
        if (n == 1) {
            ForLanes<V>(len, [&](auto lane, int32_t j) {
                using L = decltype(lane);
                L::Store(o + j, L::Load(first + j));
            });
        } else {
            const float* second = rows[1] + c0;
            ForLanes<V>(len, [&](auto lane, int32_t j) {
                using L = decltype(lane);
                L::Store(o + j, Extreme<Minimum, L>(L::Load(first + j), L::Load(second + j)));
            });
            k = 2;
        }
        // Two rows a pass halve the passes over the extremes.
        for (; k + 1 < n; k += 2) {
            const float* a = rows[k] + c0;
            const float* b = rows[k + 1] + c0;
            ForLanes<V>(len, [&](auto lane, int32_t j) {
                using L = decltype(lane);
                const auto ab = Extreme<Minimum, L>(L::Load(a + j), L::Load(b + j));
                L::Store(o + j, Extreme<Minimum, L>(L::Load(o + j), ab));
            });
        }
        if (k < n) {
            const float* a = rows[k] + c0;
            ForLanes<V>(len, [&](auto lane, int32_t j) {
                using L = decltype(lane);
                L::Store(o + j, Extreme<Minimum, L>(L::Load(o + j), L::Load(a + j)));
            });
        }
    }
}

template <class V>
void ColumnExtremeRow(const float* const* rows, int32_t n, float* out, int32_t count, bool minimum)
{
    if (minimum)
        ColumnExtremeT<V, true>(rows, n, out, count);
    else
        ColumnExtremeT<V, false>(rows, n, out, count);
}

template <class V> const TRankKernels& KernelsOf()
{
    static const TRankKernels kernels{&Median3Row<V>,       &Median5Row<V>,       &AdaptiveMedianRow<V>,
                                      &HotPixelPlainRow<V>, &HotPixelBayerRow<V>, &DenoiseRow<V>,
                                      &RowExtremeRow<V>,    &ColumnExtremeRow<V>};
    return kernels;
}

} // namespace
} // namespace ov::rank
