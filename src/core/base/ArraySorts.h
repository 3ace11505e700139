#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov {

// In-place sorts of plain arrays of singles and 32-bit integers, ascending.
// None of them allocates; they run on worker threads on each thread's own
// array. The float sorts expect arrays without NaN: for NaN the order is
// undefined, but no element outside the given range is ever read or written.
//
// Quicksorts recurse on the smaller part of each partition and loop on the
// larger one, so the stack stays within log2(N) frames whatever the data.

// Sorts N singles: a coarse quicksort pass above 50 elements, then an
// insertion sort of the whole array. When no element has its sign bit set the
// comparisons use the bit patterns as integers. Nothing for N < 2.
void SortSingles(float* v, int32_t n);

// Quicksort of V[Lo..Hi] that leaves every range of up to 40 elements unsorted
// for a following insertion sort.
void QuickSortSinglesCoarse(float* v, int32_t lo, int32_t hi);
// The same, comparing the bit patterns as signed 32-bit integers: the right
// order only when no value carries the sign bit.
void QuickSortSinglesCoarseBits(float* v, int32_t lo, int32_t hi);

// Straight (stable) insertion sort of V[0..N-1], by float comparison or by
// comparison of the bit patterns as signed 32-bit integers.
void InsertionSortSingles(float* v, int32_t n);
void InsertionSortSinglesBits(float* v, int32_t n);

// No element of V[0..N-1] has its sign bit set (-0.0 counts as negative);
// true for N <= 0.
bool AllNonNegativeSingles(const float* v, int32_t n);

// Complete quicksort of V[Lo..Hi].
void QuickSortSingles(float* v, int32_t lo, int32_t hi);
// The same on V, applying every exchange to the companion array W as well.
void QuickSortSinglesPaired(float* v, float* w, int32_t lo, int32_t hi);

// Sorts N integers: insertion sort below 70 elements, else the hybrid
// quicksort on 0..N-1.
void SortInts(int32_t* v, int32_t n);
// Complete quicksort of V[Lo..Hi].
void QuickSortInts(int32_t* v, int32_t lo, int32_t hi);
// Quicksort of V[Lo..Hi] that hands every part of up to 46 elements to the
// insertion sort.
void QuickSortIntsHybrid(int32_t* v, int32_t lo, int32_t hi);
// Straight insertion sort of V[0..N-1].
void InsertionSortInts(int32_t* v, int32_t n);

// False when some V[i] > V[i + 1]; true for N < 2.
bool IsSortedSingles(const float* v, int32_t n);

// The values a full ascending sort of V would put at chosen positions, found
// by selection in linear time; V is reordered, never sorted whole. Each
// answer fixes its position, and later ones select only between the fixed
// positions around them, so a few quantiles cost about one pass. The values
// equal a sort's (as values: -0.0 and 0.0 may trade places). V must hold no
// NaN and outlive this.
//
//   TSortedSingles sorted(samples);
//   const float median = sorted.At(samples.size() / 2);
class TSortedSingles
{
public:
    explicit TSortedSingles(std::vector<float>& v) : v_(v) {}
    // The value at sorted position K (0 .. size - 1).
    float At(std::size_t k);

private:
    std::vector<float>& v_;
    // Positions already holding their sorted value, ascending.
    std::vector<std::size_t> fixed_;
};

inline void SwapSingle(float& a, float& b)
{
    const float t = a;
    a = b;
    b = t;
}

} // namespace ov
