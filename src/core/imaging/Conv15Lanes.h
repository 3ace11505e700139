#pragma once

#include <cstdint>

// The interior rows of the 15 x 15 grid convolution (Conv15Filter.cpp) in
// vector lanes: four at a time in SSE2 registers, eight in AVX2 registers
// (Conv15FilterAvx2.cpp). Every output value takes the same operations in the
// same order as one computed alone, so the lane count only changes the speed.
namespace ov::conv15 {

// The grid as the inner loops read it.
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

// Out[i] for Count output pixels whose window's first pixel (grid row 0,
// column 0) is at Window + i in a plane of row length Stride: per grid row
// the sum of weight x pixel in float, over the rows in double, times InvSum.
// The grid rows are taken one after the other over the whole run, each
// source row read once from left to right (the rows of a window lie a plane
// row apart and would fight over the same cache sets), the row sums gathered
// in Acc (Count doubles). Returns how many it computed (a multiple of its lane
// count); the caller computes the rest alone.
int32_t InteriorRowAvx2(const float* window, int64_t stride, int32_t count, const TGridRows& grid,
                        double* acc, float* out);

} // namespace ov::conv15
