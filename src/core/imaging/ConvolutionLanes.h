#pragma once

#include <cstdint>

// The interior runs of the grid convolution (Conv15Filter.cpp) and of the
// box and disc means (AverageFilter.cpp) in vector lanes: four at a time in
// SSE2 registers, eight in AVX2 registers (ConvolutionLanesAvx2.cpp). Every
// output value takes the same operations in the same order as one computed
// alone, so the lane count only changes the speed.
//
// Both work row by row of the window over the whole run, each source row read
// once from left to right, the partial sums gathered in a buffer: the rows of
// a window lie a plane row apart and would otherwise fight over the same
// cache sets. Runs are kept short enough for the buffer to stay in the
// first-level cache.
namespace ov::convlanes {

// Output pixels per run.
inline constexpr int32_t kRun = 1024;

// The 15 x 15 grid as the inner loops read it.
struct TGridRows
{
    // Weights, row-major, 15 a row.
    const float* Weights;
    // The grid rows that count, in order, and how many.
    int32_t Rows[15];
    int32_t RowCount;
    // The columns that count: 3 .. 11 (narrow) or 0 .. 14.
    int32_t FirstColumn;
    int32_t LastColumn;
    double InvSum;
};

// Out[i] for Count (up to kRun) grid-convolved pixels whose window's first
// pixel (grid row 0, column 0) is at Window + i in a plane of row length
// Stride: per grid row the sum of weight x pixel in float, over the rows in
// double (in Acc, kRun doubles), times InvSum. Returns how many it computed
// (a multiple of its lane count); the caller computes the rest alone.
int32_t GridRunAvx2(const float* window, int64_t stride, int32_t count, const TGridRows& grid, double* acc,
                    float* out);

// Out[i] for Count (up to kRun) means over the N x N window whose first pixel
// is at Window + i: the sum in float over the window row by row (weights K,
// row-major, or all 1 when K is null), divided by N^2 (Acc: kRun floats).
// Returns how many it computed, as GridRunAvx2.
int32_t MeanRunAvx2(const float* window, int64_t stride, int32_t count, int32_t n, const float* k, float* acc,
                    float* out);

} // namespace ov::convlanes
