#pragma once

#include <atomic>
#include <cstdint>

namespace ov {

// The combine methods of TSigmaMan::Calculate.
inline constexpr int32_t kCombineMedian = 0;
inline constexpr int32_t kCombineSigmaMean = 1;
inline constexpr int32_t kCombineSigmaSum = 2;

// How many values a combine looked at and how many it replaced; shared by
// the workers of one combine.
struct TCombineCounters
{
    std::atomic<int64_t> Seen{0};
    std::atomic<int64_t> Rejected{0};
};

// The combined value of one pixel from the N values the frames give
// (Values are reordered; Weights, one a frame, are not; N at most 2000).
// - N = 1: the value; N = 2: the sum, halved for the median.
// - The median: the middle value, or of an even N the two middle ones
//   added and halved in integers (truncated).
// - The clipped methods with N = 3 (a <= b <= c): a + b + c while each of the
//   gaps |b - a| + 1 and |c - b| + 1 is below 2 Kappa times the other, else
//   3 b with two values rejected; weights are not used.
// - The clipped methods with N >= 4: from the sorted values at positions
//   round((N - 1) / 3) and round(2 (N - 1) / 3) the centre c (their truncated
//   mean) and the half-width h = round((q2 - q1 + 2) Kappa); a value outside
//   c - h .. c + h counts as c with weight 1 and as rejected; the result is
//   sum(value weight) N / sum(weight).
// The caller scales the clipped mean by 1 / N.
double CombinePixelValues(int32_t* values, const float* weights, int32_t n, int32_t method, double kappa,
                          TCombineCounters& counters);
// The same for real-valued frames: the centre and the even median are the
// exact halves, and the half-width is not rounded. NaN values are left out:
// the rest give the median, or the clipped result scaled from their count
// to N; each NaN counts as seen and rejected where values are counted (the
// clipped methods with N >= 3); a pixel of NaN only gives 0.
double CombinePixelValues(float* values, const float* weights, int32_t n, int32_t method, double kappa,
                          TCombineCounters& counters);

// CombinePixelValues of Count pixels at once, into Out[0 .. Count - 1]:
// pixel i's value of frame k is Tile[k * Stride + i]. Up to 64 frames the
// pixels are sorted eight or sixteen at a time by a branch-free network (a
// group that holds a NaN goes one pixel at a time); the results are those
// of CombinePixelValues, bit for bit.
void CombinePixelRun(const int32_t* tile, int32_t stride, int32_t count, const float* weights, int32_t n,
                     int32_t method, double kappa, TCombineCounters& counters, double* out);
void CombinePixelRun(const float* tile, int32_t stride, int32_t count, const float* weights, int32_t n,
                     int32_t method, double kappa, TCombineCounters& counters, double* out);

} // namespace ov
