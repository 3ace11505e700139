#pragma once

#include <cstdint>

namespace ov {

// Medians and robust means of singles. Each reorders the array it is given
// (MedianWithScratch overwrites it) and allocates nothing.

// Sorts V[0..N-1]; returns the median (the mean of the two middle values for
// even N) and sets Spread to half the distance between the elements at N/3
// and 2N/3. Both are 0 for N < 1.
double MedianAndSpread(float* v, int32_t n, double& spread);

// The median of MedianAndSpread without the spread; 0 for N < 1.
double MedianBySort(float* v, int32_t n);

// Mean of the middle third after outliers beyond one tercile distance have
// been pushed alternately to both ends; Spread is half the tercile distance.
// Below 10 elements: the median and spread of MedianAndSpread.
double RobustMeanTercile(float* v, int32_t n, double& spread);

// The median by selection: the lower middle element for even N, except that
// N = 2 gives the mean of both; V[0] for N = 1 and 0 for N < 1.
float QuickSelectMedian(float* v, int32_t n);

// The value of QuickSelectMedian, several times faster on large arrays of
// unordered values; V and Scratch (N floats) are both overwritten. A NaN
// counts as equal to the pivot it meets.
float MedianWithScratch(float* v, float* scratch, int32_t n);

} // namespace ov
