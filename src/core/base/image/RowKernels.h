#pragma once

#include <cstdint>

namespace ov {

// The innermost loops of whole-plane operations: the display transfer curve
// and range stretch, sums, extremes with clean-up of unusable values, rounding
// and histogram counting. Each works on a run of N consecutive floats (a row,
// or a whole plane since rows are stored without gaps). None allocates, raises
// or keeps state; any thread may call them on its own rows.
//
// Forms ending in "Vec" use SSE2 and process whole blocks of values. They read,
// and the in-place ones write, up to kRowGuardFloats floats past the last
// value, so the caller must provide that many floats after the run and fill
// them before the call (a plane's guard area is exactly this):
//   - with 0 for the sums (RowSumVec, RowSumSquaresVec),
//   - with copies of the last value for all other block forms.
// The block forms need no particular alignment. The histogram and stretch
// kernels handle exactly N values and touch no guard.
//
// Where a kernel has a plain and a block form, both give bit-identical results
// (the sums have only the block form).

// Floats after the last value that the block forms may read and write.
inline constexpr int32_t kRowGuardFloats = 41;

// The knee of the transfer curve: the float32 value of 1/12.92.
inline constexpr float kTransferKnee = 0.07739938f;
// The knee of the inverse curve: kTransferKnee squared.
inline constexpr double kInverseKnee = 0.005990664148990214;

// Bit pattern (sign cleared) of 2^63. A value whose pattern is this or above,
// which takes in both infinities and every NaN, is unusable: the min/max
// kernels replace it by +0.
inline constexpr uint32_t kUnusableBits = 0x5F000000u;
// Bit pattern of 2^23, from which on every float is a whole number.
inline constexpr uint32_t kWholeFloatBits = 0x4B000000u;

// ---- Transfer curve and range stretch

// X * kTransferKnee when X < kTransferKnee, else X^2 (gamma 2 with a linear
// toe), in float arithmetic.
float RowTransferCurve(float x);

// Y * 12.92 when Y < kInverseKnee, else sqrt(Y), evaluated in double.
float RowInverseCurve(float y);

// Maps Src onto 0..1 over [Lo, Hi]: Range = clamp(Hi - Lo, 1e-6, 1e12),
// t = (s - Lo) / Range; values strictly between Lo and Hi (compared as float)
// pass through RowTransferCurve, the others stay linear (below 0 or above 1).
// Dst may be Src; the runs must not overlap otherwise.
void RowStretchRange(float* dst, const float* src, int32_t n, double lo, double hi);

// The inverse of RowStretchRange: t strictly between 0 and 1 becomes
// RowInverseCurve(t) * Range + Lo, any other t becomes t * Range + Lo.
// Dst may be Src; the runs must not overlap otherwise.
void RowUnstretchRange(float* dst, const float* src, int32_t n, double lo, double hi);

// ---- Sums (block forms; guard filled with 0)

// Sum of A[0..N-1] in double: (N + 17) div 8 blocks of 8, eight partial sums.
// 0 for N <= 0.
double RowSumVec(const float* a, int32_t n);

// Sum and sum of squares of A[0..N-1] in double: (N + 13) div 4 blocks of 4.
// Both 0 for N <= 0.
void RowSumSquaresVec(const float* a, int32_t n, double& sum, double& sumSquares);

// ---- Extremes that repair the run in place
//
// Unusable values (kUnusableBits and above: |v| >= 2^63, infinities, NaN) are
// set to +0 first; Min and Max are then taken over all N values. A zero
// extreme is reported as +0 whatever the sign of the zeros in the run, so the
// order in which values are compared never shows in the result. For N <= 0
// nothing is touched and the result is (1e25, -1e25).

void RowMinMax(float* a, int32_t n, float& min, float& max);
// Block form: (N + 7) div 8 blocks of 8.
void RowMinMaxVec(float* a, int32_t n, float& min, float& max);

// As RowMinMax, and besides, values with |v| <= 2^23 are rounded in place to
// whole numbers (halves to even; a value rounding to zero becomes +0). Min and
// Max are taken over the rounded values.
void RowMinMaxRounded(float* a, int32_t n, float& min, float& max);
// Block form: (N + 7) div 8 blocks of 8.
void RowMinMaxRoundedVec(float* a, int32_t n, float& min, float& max);

// The AVX2 forms of RowMinMaxVec and RowMinMaxRoundedVec: the same blocks and
// bit-identical results; blocks they leave unchanged are not written. Only on
// processors with AVX2 (platform::CPUHasAVX2).
void RowMinMaxAvx2(float* a, int32_t n, float& min, float& max);
void RowMinMaxRoundedAvx2(float* a, int32_t n, float& min, float& max);

// The plain loops under the names the plane operations call.
inline void RowMinMaxInt(float* a, int32_t n, float& min, float& max)
{
    RowMinMax(a, n, min, max);
}
inline void RowMinMaxRoundedInt(float* a, int32_t n, float& min, float& max)
{
    RowMinMaxRounded(a, n, min, max);
}

// ---- Rounding in place

// Every value with |v| <= 2^23 is rounded to a whole number (halves to even; a
// value rounding to zero becomes +0). Larger values, infinities and NaN stay.
void RowRound(float* a, int32_t n);
// Block form of RowRound: (N + 25) div 16 blocks of 16. Nothing for N <= 0.
void RowRoundVec(float* a, int32_t n);
inline void RowRoundFast(float* a, int32_t n)
{
    RowRoundVec(a, n);
}

// ---- Histogram
//
// For each value: x = min(max(v, Lo), Hi), NaN counting as Lo; then
// Bins[round((x - Lo) * Scale)] += 1, computed in float, halves to even.
// The caller passes Lo <= Hi and Scale >= 0 and sizes Bins so that index
// round((Hi - Lo) * Scale) exists.

struct TRowHistogramParams
{
    float Scale;
    float Lo;
    float Hi;
};

void RowHistogram(const float* a, uint32_t* bins, int32_t n, float scale, float lo, float hi);
void RowHistogramVec(const float* a, uint32_t* bins, int32_t n, const TRowHistogramParams& params);
// Packs Scale, Lo and Hi and calls RowHistogramVec.
void RowHistogramPacked(const float* a, uint32_t* bins, int32_t n, float scale, float lo, float hi);

} // namespace ov
