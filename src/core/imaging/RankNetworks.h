#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Compare-exchange networks of the rank-order filters (median, adaptive median,
// hot-pixel repair), built at compile time. A network is a fixed list of
// steps on numbered wires; each step leaves the smaller of its two values on
// wire A and the larger on wire B, exactly as "swap when A > B" does, so the
// branch-free evaluation (a minimum and a maximum per step) and the swapping
// one give the same values, bit for bit.
//
// A network needed for a few outputs only is pruned: steps no output depends
// on are dropped, and a step whose smaller (larger) value nothing reads keeps
// only its maximum (minimum).
namespace ov::rank {

inline constexpr int32_t kMaxWires = 32;
inline constexpr int32_t kMaxSteps = 160;

struct TNetStep
{
    int8_t A = 0;
    int8_t B = 0;
    // Wire A receives the minimum.
    bool Lo = true;
    // Wire B receives the maximum.
    bool Hi = true;
};

struct TNetwork
{
    std::array<TNetStep, kMaxSteps> Steps{};
    int32_t Count = 0;
    int32_t Wires = 0;
    // The wire of a selection network's result.
    int32_t Output = 0;

    constexpr void Add(int32_t a, int32_t b)
    {
        Steps[Count++] = TNetStep{static_cast<int8_t>(a), static_cast<int8_t>(b), true, true};
    }
};

// A network given as its list of wire pairs.
template <std::size_t S>
constexpr TNetwork NetworkOf(int32_t wires, const std::array<std::array<int8_t, 2>, S>& pairs)
{
    TNetwork net;
    net.Wires = wires;
    for (const auto& p : pairs)
        net.Add(p[0], p[1]);
    return net;
}

// Net with only the steps that the wires in the bit set Outputs depend on.
constexpr TNetwork Pruned(const TNetwork& net, uint32_t outputs)
{
    std::array<TNetStep, kMaxSteps> kept{};
    int32_t n = 0;
    uint32_t needed = outputs;
    for (int32_t i = net.Count - 1; i >= 0; --i) {
        TNetStep s = net.Steps[i];
        s.Lo = (needed >> s.A) & 1u;
        s.Hi = (needed >> s.B) & 1u;
        if (!s.Lo && !s.Hi) continue;
        kept[n++] = s;
        needed |= (1u << s.A) | (1u << s.B);
    }
    TNetwork out;
    out.Wires = net.Wires;
    out.Output = net.Output;
    for (int32_t i = n - 1; i >= 0; --i)
        out.Steps[out.Count++] = kept[i];
    return out;
}

// Net on V[0 .. Wires - 1] one step after another, swapping where A > B
// (every step in full, pruned or not).
inline void ApplySwaps(const TNetwork& net, float* v)
{
    for (int32_t i = 0; i < net.Count; ++i) {
        const TNetStep& s = net.Steps[i];
        if (v[s.A] > v[s.B]) {
            const float t = v[s.A];
            v[s.A] = v[s.B];
            v[s.B] = t;
        }
    }
}

// ---- Medians of windows whose columns arrive sorted ----

// Wires in ascending order of their values.
struct TWireList
{
    std::array<int8_t, kMaxWires> W{};
    int32_t N = 0;

    constexpr void Push(int32_t w) { W[N++] = static_cast<int8_t>(w); }
    // Every second wire from First.
    constexpr TWireList Every2(int32_t first) const
    {
        TWireList r;
        for (int32_t i = first; i < N; i += 2)
            r.Push(W[i]);
        return r;
    }
};

// Batcher's odd-even merge of two sorted wire lists of any lengths: the
// even-numbered and odd-numbered elements are merged separately, then
// neighbours of the two results are compared once.
constexpr TWireList MergeSorted(const TWireList& a, const TWireList& b, TNetwork& net)
{
    if (a.N == 0) return b;
    if (b.N == 0) return a;
    TWireList r;
    if (a.N == 1 && b.N == 1) {
        net.Add(a.W[0], b.W[0]);
        r.Push(a.W[0]);
        r.Push(b.W[0]);
        return r;
    }
    const TWireList even = MergeSorted(a.Every2(0), b.Every2(0), net);
    const TWireList odd = MergeSorted(a.Every2(1), b.Every2(1), net);
    r.Push(even.W[0]);
    for (int32_t i = 0; i < odd.N || i + 1 < even.N; ++i) {
        if (i < odd.N && i + 1 < even.N) {
            net.Add(odd.W[i], even.W[i + 1]);
            r.Push(odd.W[i]);
            r.Push(even.W[i + 1]);
        } else if (i < odd.N) {
            r.Push(odd.W[i]);
        } else {
            r.Push(even.W[i + 1]);
        }
    }
    return r;
}

// The median of a window of C columns, column c holding Heights[c] wires
// (numbered column after column) already sorted ascending. The columns are
// merged group by group as Merges says ({i, j}: group j joins group i), then
// the network is pruned to the middle wire of the whole.
template <std::size_t C, std::size_t M>
constexpr TNetwork PresortedMedian(const std::array<int32_t, C>& heights,
                                   const std::array<std::array<int32_t, 2>, M>& merges)
{
    TNetwork net;
    std::array<TWireList, C> groups{};
    for (std::size_t c = 0; c < C; ++c) {
        for (int32_t r = 0; r < heights[c]; ++r)
            groups[c].Push(net.Wires++);
    }
    for (const auto& m : merges) {
        groups[m[0]] = MergeSorted(groups[m[0]], groups[m[1]], net);
        groups[m[1]] = TWireList{};
    }
    net.Output = groups[merges[M - 1][0]].W[net.Wires / 2];
    return Pruned(net, 1u << net.Output);
}

// 5 x 5: the columns 0 .. 4 merged as (0 1) and ((2 3) 4), then together.
inline constexpr TNetwork kSquare5Median =
    PresortedMedian<5, 4>({5, 5, 5, 5, 5}, {{{0, 1}, {2, 3}, {2, 4}, {0, 2}}});

// The 21-pixel disc of the median of size 5: columns of 3, 5, 5, 5, 3.
inline constexpr TNetwork kDisc5Median =
    PresortedMedian<5, 4>({3, 5, 5, 5, 3}, {{{1, 3}, {0, 4}, {0, 2}, {1, 0}}});

// ---- Sorting networks of small sets ----

inline constexpr TNetwork kSort3 = NetworkOf<3>(3, {{{0, 1}, {1, 2}, {0, 1}}});
inline constexpr TNetwork kSort4 = NetworkOf<5>(4, {{{0, 1}, {2, 3}, {1, 3}, {0, 2}, {1, 2}}});
inline constexpr TNetwork kSort5 =
    NetworkOf<9>(5, {{{0, 1}, {3, 4}, {2, 4}, {2, 3}, {1, 4}, {0, 3}, {0, 2}, {1, 3}, {1, 2}}});

// The nine values of a 3 x 3 window, sorted in 25 steps.
inline constexpr TNetwork kSort9 =
    NetworkOf<25>(9, {{{0, 1}, {3, 4}, {6, 7}, {1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7},
                       {2, 5}, {0, 3}, {1, 4}, {5, 8}, {3, 6}, {4, 7}, {2, 5}, {0, 3}, {1, 4},
                       {5, 7}, {2, 6}, {1, 3}, {4, 6}, {2, 4}, {5, 6}, {2, 3}}});

// The eight neighbours of a pixel: the first 7 steps bring the largest to
// wire 7, the other 12 sort the rest.
inline constexpr TNetwork kMax8 = NetworkOf<7>(8, {{{2, 3}, {4, 5}, {0, 1}, {6, 7}, {1, 3}, {5, 7}, {3, 7}}});
inline constexpr TNetwork kSortBelowMax8 = NetworkOf<12>(
    8, {{{0, 2}, {4, 6}, {1, 2}, {5, 6}, {0, 4}, {1, 5}, {2, 6}, {1, 4}, {3, 6}, {2, 4}, {3, 5}, {3, 4}}});

// Both of them, pruned to q1, q4, q6 and q7 (the hot-pixel test).
constexpr TNetwork Concatenated(const TNetwork& a, const TNetwork& b)
{
    TNetwork net = a;
    for (int32_t i = 0; i < b.Count; ++i)
        net.Steps[net.Count++] = b.Steps[i];
    return net;
}
inline constexpr TNetwork kHotPixel8 =
    Pruned(Concatenated(kMax8, kSortBelowMax8), (1u << 1) | (1u << 4) | (1u << 6) | (1u << 7));

// The 3 x 3 sort pruned to w1, w4 and w7 (the adaptive median's test).
inline constexpr TNetwork kAdaptive9 = Pruned(kSort9, (1u << 1) | (1u << 4) | (1u << 7));

} // namespace ov::rank
