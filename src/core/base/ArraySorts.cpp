#include "base/ArraySorts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace ov {

namespace {

// Ranges the coarse float pass leaves to the insertion sort: Hi - Lo < 40.
constexpr int32_t kCoarseCutoff = 40;
// Above this many elements SortSingles runs the coarse pass first.
constexpr int32_t kCoarseFrom = 50;
// Integer arrays below this size are insertion-sorted directly.
constexpr int32_t kIntQuickFrom = 70;
// Parts of up to 46 elements (Hi - Lo <= 45) go to the insertion sort.
constexpr int32_t kIntHybridSpan = 45;

// The comparison keys: the value itself, or the bit pattern of a single as a
// signed integer, which orders non-negative singles like their values and
// costs an integer compare.
struct ValueKey
{
    template <typename T> static T Of(T v) { return v; }
};

struct BitsKey
{
    static int32_t Of(float v) { return std::bit_cast<int32_t>(v); }
};

int32_t Middle(int32_t lo, int32_t hi)
{
    return static_cast<int32_t>((int64_t{lo} + hi) / 2);
}

template <typename Key, typename T> void InsertionSort(T* v, int32_t n)
{
    for (int32_t i = 1; i < n; ++i) {
        const T x = v[i];
        const auto key = Key::Of(x);
        if (key < Key::Of(v[0])) {
            // Smaller than everything before it: the whole prefix moves up.
            std::memmove(v + 1, v, sizeof(T) * static_cast<size_t>(i));
            v[0] = x;
            continue;
        }
        // Now V[0] > key is false (it is the negation of the test above, NaN
        // or not), so the scan stops at index 0 at the latest.
        int32_t j = i - 1;
        while (Key::Of(v[j]) > key) {
            v[j + 1] = v[j];
            --j;
        }
        v[j + 1] = x;
    }
}

// Partition that scans from both ends starting outside the range. Every scan
// stops at the latest on an element it or the other scan left behind (the
// pivot at first, then the last exchanged pair); the stop tests are the
// negations of the comparisons, so this holds for NaN too and the scans never
// leave Lo..Hi.
template <typename Key> void CoarseQuickSort(float* v, int32_t lo, int32_t hi)
{
    while (hi - lo >= kCoarseCutoff) {
        const auto p = Key::Of(v[Middle(lo, hi)]);
        int32_t i = lo - 1;
        int32_t j = hi + 1;
        for (;;) {
            do {
                ++i;
            } while (Key::Of(v[i]) < p);
            do {
                --j;
            } while (Key::Of(v[j]) > p);
            if (i >= j) break;
            std::swap(v[i], v[j]);
        }
        // The parts are Lo..j and i..Hi; both are shorter than the range.
        if (j - lo < hi - i) {
            if (j > lo) CoarseQuickSort<Key>(v, lo, j);
            lo = i;
        } else {
            if (i < hi) CoarseQuickSort<Key>(v, i, hi);
            hi = j;
        }
    }
}

// The partition of the complete quicksorts: i and j start on the range ends
// and every exchange moves both past each other's sentinel, so neither scan
// leaves Lo..Hi, NaN or not.
struct Partition
{
    int32_t i;
    int32_t j;
};

template <typename T> Partition PartitionRange(T* v, float* w, int32_t lo, int32_t hi)
{
    const T p = v[Middle(lo, hi)];
    int32_t i = lo;
    int32_t j = hi;
    do {
        while (v[i] < p)
            ++i;
        while (v[j] > p)
            --j;
        if (i <= j) {
            std::swap(v[i], v[j]);
            if (w) std::swap(w[i], w[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    return {i, j};
}

template <typename T> void CompleteQuickSort(T* v, float* w, int32_t lo, int32_t hi)
{
    while (lo < hi) {
        const Partition part = PartitionRange(v, w, lo, hi);
        if (part.j - lo < hi - part.i) {
            if (lo < part.j) CompleteQuickSort(v, w, lo, part.j);
            lo = part.i;
        } else {
            if (part.i < hi) CompleteQuickSort(v, w, part.i, hi);
            hi = part.j;
        }
    }
}

void HybridQuickSort(int32_t* v, int32_t lo, int32_t hi)
{
    while (lo < hi) {
        const Partition part = PartitionRange<int32_t>(v, nullptr, lo, hi);
        const bool leftLong = part.j - lo > kIntHybridSpan;
        const bool rightLong = part.i < hi - kIntHybridSpan;
        if (!leftLong && part.j > lo) InsertionSortInts(v + lo, part.j - lo + 1);
        if (!rightLong && part.i < hi) InsertionSortInts(v + part.i, hi - part.i + 1);
        if (leftLong && rightLong) {
            if (part.j - lo < hi - part.i) {
                HybridQuickSort(v, lo, part.j);
                lo = part.i;
            } else {
                HybridQuickSort(v, part.i, hi);
                hi = part.j;
            }
        } else if (leftLong) {
            hi = part.j;
        } else if (rightLong) {
            lo = part.i;
        } else {
            return;
        }
    }
}

// Moves the elements of [First, Last) that Keep holds for to the front,
// without a branch on the comparison: on noisy samples its outcome is a coin
// toss, which a branch would mispredict half the time. Returns the end of the
// kept part.
template <class F> float* PartitionSinglesBranchless(float* first, float* last, F keep)
{
    float* store = first;
    for (float* p = first; p != last; ++p) {
        const float x = *p;
        const bool kept = keep(x);
        *p = *store;
        *store = x;
        store += kept;
    }
    return store;
}

// Ranges from this size on take their pivots from a sample.
constexpr std::ptrdiff_t kSampledSelectFrom = 2048;
constexpr std::ptrdiff_t kSelectSample = 1024;

// Two values of [First, Last) that bracket the value at Nth with near
// certainty, from an evenly spread sample (the samples of an image come in
// its order, so a run of neighbours would be no fair sample): the sample's
// ranks 2.5 standard deviations either side of Nth's. One split by both then
// leaves a small part of the range around Nth instead of about half. One
// value in 32 is sample enough: a larger sample costs more to select in than
// it saves the split.
std::pair<float, float> SampledBrackets(const float* first, const float* nth, const float* last)
{
    const std::ptrdiff_t n = last - first;
    const std::ptrdiff_t size = std::min(kSelectSample, n / 32);
    std::array<float, kSelectSample> sample;
    for (std::ptrdiff_t j = 0; j < size; ++j)
        sample[static_cast<size_t>(j)] = first[(2 * j + 1) * n / (2 * size)];
    const double p = static_cast<double>(nth - first) / static_cast<double>(n);
    const double at = p * static_cast<double>(size);
    const double spread = 2.5 * std::sqrt(static_cast<double>(size) * p * (1.0 - p)) + 1.0;
    const auto lowRank = static_cast<std::ptrdiff_t>(std::max(0.0, std::floor(at - spread)));
    const auto highRank =
        static_cast<std::ptrdiff_t>(std::min(static_cast<double>(size - 1), std::ceil(at + spread)));
    float* const s = sample.data();
    std::nth_element(s, s + highRank, s + size);
    std::nth_element(s, s + lowRank, s + highRank);
    return {s[lowRank], s[highRank]};
}

// Std::nth_element's contract on [First, Last) at Nth: a large range is first
// split by two sampled values that bracket Nth's; then quickselect with the
// median of three as pivot and a three-way split, so runs of equal values end
// the search. After as many rounds as a balanced search needs twice over it
// leaves the rest to the library.
void SelectSingleRank(float* first, float* nth, float* last)
{
    int32_t rounds = 2 * std::bit_width(static_cast<size_t>(last - first)) + 4;
    while (last - first >= kSampledSelectFrom) {
        if (--rounds < 0) {
            std::nth_element(first, nth, last);
            return;
        }
        const auto [low, high] = SampledBrackets(first, nth, last);
        float* const below = PartitionSinglesBranchless(first, last, [low](float x) { return x < low; });
        float* const within =
            PartitionSinglesBranchless(below, last, [high](float x) { return !(high < x); });
        if (nth < below) {
            last = below;
        } else if (nth >= within) {
            first = within;
        } else {
            // A sample that missed the spread of the range splits nothing.
            if (below == first && within == last) break;
            first = below;
            last = within;
            if (low == high) return;
        }
    }
    while (last - first > 16) {
        if (--rounds < 0) {
            std::nth_element(first, nth, last);
            return;
        }
        const float a = *first, b = first[(last - first) / 2], c = last[-1];
        const float pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        float* const less = PartitionSinglesBranchless(first, last, [pivot](float x) { return x < pivot; });
        float* const equal =
            PartitionSinglesBranchless(less, last, [pivot](float x) { return !(pivot < x); });
        if (nth < less)
            last = less;
        else if (nth >= equal)
            first = equal;
        else
            return;
    }
    std::sort(first, last);
}

} // namespace

void SortSingles(float* v, int32_t n)
{
    if (n < 2) return;
    if (AllNonNegativeSingles(v, n)) {
        if (n > kCoarseFrom) CoarseQuickSort<BitsKey>(v, 0, n - 1);
        InsertionSort<BitsKey>(v, n);
    } else {
        if (n > kCoarseFrom) CoarseQuickSort<ValueKey>(v, 0, n - 1);
        InsertionSort<ValueKey>(v, n);
    }
}

void QuickSortSinglesCoarse(float* v, int32_t lo, int32_t hi)
{
    CoarseQuickSort<ValueKey>(v, lo, hi);
}

void QuickSortSinglesCoarseBits(float* v, int32_t lo, int32_t hi)
{
    CoarseQuickSort<BitsKey>(v, lo, hi);
}

void InsertionSortSingles(float* v, int32_t n)
{
    InsertionSort<ValueKey>(v, n);
}

void InsertionSortSinglesBits(float* v, int32_t n)
{
    InsertionSort<BitsKey>(v, n);
}

bool AllNonNegativeSingles(const float* v, int32_t n)
{
    // OR the patterns in blocks: the inner loop vectorises, and a negative
    // value still ends the scan early.
    constexpr int32_t kBlock = 1024;
    for (int32_t start = 0; start < n; start += kBlock) {
        const int32_t end = n - start > kBlock ? start + kBlock : n;
        uint32_t bits = 0;
        for (int32_t i = start; i < end; ++i)
            bits |= std::bit_cast<uint32_t>(v[i]);
        if (bits & 0x80000000u) return false;
    }
    return true;
}

void QuickSortSingles(float* v, int32_t lo, int32_t hi)
{
    CompleteQuickSort<float>(v, nullptr, lo, hi);
}

void QuickSortSinglesPaired(float* v, float* w, int32_t lo, int32_t hi)
{
    CompleteQuickSort<float>(v, w, lo, hi);
}

void SortInts(int32_t* v, int32_t n)
{
    if (n < kIntQuickFrom)
        InsertionSortInts(v, n);
    else
        HybridQuickSort(v, 0, n - 1);
}

void QuickSortInts(int32_t* v, int32_t lo, int32_t hi)
{
    CompleteQuickSort<int32_t>(v, nullptr, lo, hi);
}

void QuickSortIntsHybrid(int32_t* v, int32_t lo, int32_t hi)
{
    HybridQuickSort(v, lo, hi);
}

void InsertionSortInts(int32_t* v, int32_t n)
{
    InsertionSort<ValueKey>(v, n);
}

bool IsSortedSingles(const float* v, int32_t n)
{
    for (int32_t i = 0; i + 1 < n; ++i)
        if (v[i] > v[i + 1]) return false;
    return true;
}

float TSortedSingles::At(std::size_t k)
{
    const auto at = std::lower_bound(fixed_.begin(), fixed_.end(), k);
    if (at != fixed_.end() && *at == k) return v_[k];
    // Everything left of a fixed position is no greater than it and
    // everything right of it no smaller: the values between two fixed
    // positions are exactly those of the sorted ranks between them.
    const std::size_t lo = at == fixed_.begin() ? 0 : *(at - 1) + 1;
    const std::size_t hi = at == fixed_.end() ? v_.size() : *at;
    const auto begin = v_.begin();
    const auto first = begin + static_cast<std::ptrdiff_t>(lo),
               last = begin + static_cast<std::ptrdiff_t>(hi);
    // A position next to a fixed one holds the least or the greatest value
    // between them: one scan finds it, cheaper than a selection.
    if (k == lo)
        std::iter_swap(first, std::min_element(first, last));
    else if (k + 1 == hi)
        std::iter_swap(last - 1, std::max_element(first, last));
    else
        SelectSingleRank(v_.data() + lo, v_.data() + k, v_.data() + hi);
    fixed_.insert(at, k);
    return v_[k];
}

} // namespace ov
