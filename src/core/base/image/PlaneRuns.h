#pragma once

#include "base/ParallelFor.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ov {

// Element-by-element work over the pixels of planes. The results do not
// depend on how the elements are split: every element is computed alone.
//
// Elements are taken kRunBlock at a time into local arrays: with a fixed
// count and no possible overlap between source and target the compiler turns
// the inner loop into vector instructions, with the same results as the loop
// over single values.

inline constexpr int kRunBlock = 16;
// Elements per work item of the parallel-for.
inline constexpr int64_t kRunLength = 65536;

// Cond ? A : B chosen by bit masks. The compiler keeps a conditional choice
// between results of floating-point operations out of vector code (any of them
// might raise an exception); this form computes both and stays vectorisable.
inline float SelectBits(bool cond, float a, float b)
{
    const uint32_t mask = 0u - static_cast<uint32_t>(cond);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}

// Work(I) for every item I in 0 .. Items - 1: over the parallel-for with
// Threads participants when that is more than one, else in order.
template <typename F> void ForEachItem(int32_t items, int32_t threads, F&& work)
{
    if (threads <= 1) {
        for (int32_t i = 0; i < items; ++i)
            work(i);
        return;
    }
    TSyncCounter counter(threads);
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t i = counter.NextIndex(); i < items; i = counter.NextIndex())
            work(i);
    });
}

// Calls Run(first, n) on runs covering elements 0 .. Count - 1 over Threads
// participants when that is more than one and there are several runs, else
// once.
template <typename R> void ForEachRunWith(int64_t count, int32_t threads, R run)
{
    const int64_t items = (count + kRunLength - 1) / kRunLength;
    if (threads < 2 || items < 2) {
        if (count > 0) run(int64_t{0}, count);
        return;
    }
    ForEachItem(static_cast<int32_t>(items), static_cast<int32_t>(std::min<int64_t>(threads, items)),
                [&](int32_t k) {
                    const int64_t first = k * kRunLength;
                    run(first, std::min(kRunLength, count - first));
                });
}

// The same over the parallel-for's ThreadCount() participants when Parallel.
template <typename R> void ForEachRun(int64_t count, bool parallel, R run)
{
    ForEachRunWith(count, parallel ? ThreadCount() : 1, run);
}

// P[i] = F(P[i]) for I in 0 .. N - 1.
template <typename F> void MapRun(float* p, int64_t n, F f)
{
    int64_t i = 0;
    for (; i + kRunBlock <= n; i += kRunBlock) {
        float v[kRunBlock];
        std::memcpy(v, p + i, sizeof v);
        for (int j = 0; j < kRunBlock; ++j)
            v[j] = f(v[j]);
        std::memcpy(p + i, v, sizeof v);
    }
    for (; i < n; ++i)
        p[i] = f(p[i]);
}

// P[i] = F(P[i], Q[i]); Q may be P.
template <typename F> void MapRunPairs(float* p, const float* q, int64_t n, F f)
{
    int64_t i = 0;
    for (; i + kRunBlock <= n; i += kRunBlock) {
        float v[kRunBlock], w[kRunBlock];
        std::memcpy(v, p + i, sizeof v);
        std::memcpy(w, q + i, sizeof w);
        for (int j = 0; j < kRunBlock; ++j)
            v[j] = f(v[j], w[j]);
        std::memcpy(p + i, v, sizeof v);
    }
    for (; i < n; ++i)
        p[i] = f(p[i], q[i]);
}

} // namespace ov
