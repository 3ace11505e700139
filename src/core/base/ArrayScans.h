#pragma once

#include <cstdint>

namespace ov {

// Single-pass scans and small statistics over plain arrays: extremes, sums and
// means, the largest step between neighbours, and the interpolation, smoothing
// and ramp filling used on profiles and histogram curves. None allocates.

// Smallest and largest of V[0..N-1]. When the array holds no comparable value
// (N <= 0, or only NaN) Min is 1e25 and Max is -1e25.
void MinMaxSingles(const float* v, int32_t n, float& min, float& max);
void MinMaxFloats(const double* v, int32_t n, double& min, double& max);

// Index of the smallest, largest element of V[0..N-1], the first one on ties;
// -1 for an empty array.
int32_t IndexOfMinSingle(const float* v, int32_t n);
int32_t IndexOfMaxSingle(const float* v, int32_t n);
// Index of the largest integer, compared after conversion to single (so values
// that convert alike tie), the first one on ties; -1 for an empty array.
int32_t IndexOfMaxInt(const int32_t* v, int32_t n);

// Sum of V[0..N-1] accumulated in single precision.
float SumSingles(const float* v, int32_t n);

// Mean of V[First..Last] accumulated in double; Last below First counts as
// First.
double MeanRangeSingles(const float* v, int32_t first, int32_t last);

// Mean of V[0..N-1] without the elements at Skip1 and Skip2, accumulated in
// double; 0 when no element is left.
float MeanExcluding2(const float* v, int32_t n, int32_t skip1, int32_t skip2);

// The index i (0 <= i <= N-2) with the largest abs(V[i] - V[i+1]), the first
// one on ties; 0 when N < 2 or all neighbours are equal.
int32_t IndexOfMaxJump(const float* v, int32_t n);

// The value at the fractional position X of V[0..Last], linear between
// neighbours, held at V[0] and V[Last] beyond the ends; 0 when Last < 0.
float InterpolateArray(const float* v, int32_t last, double x);

// Passes of the 0.3, 0.4, 0.3 smoothing over the inner elements of
// V[First..Last], each pass computed from the values before it; V[First] and
// V[Last] keep their values. Nothing when Last - First < 2.
void SmoothSingles3(float* v, int32_t passes, int32_t first, int32_t last);

// Replaces each run of equal values in V[First..Last] by a linear ramp from
// the start of the run to the first differing value; a run reaching Last stays.
void RampSteps(float* v, int32_t first, int32_t last);

} // namespace ov
