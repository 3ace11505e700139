#pragma once

#include <cstdint>

// The radix-4 steps of the double engine (FFT.cpp) in AVX2 registers, two
// complex values to a register (FFTAvx2.cpp), for processors that have AVX2.
// They take the same operations in the same order as the SSE2 steps of
// FFT.cpp, so both give bit-identical transforms.
namespace ov::fft {

// Both engines take their AVX2 forms: the processor has AVX2 and the switch
// of SetFFTAvx2 is on.
bool Avx2Enabled();

// Count blocks of 4L values from A (L >= 2), block indices KFirst on.
void ForwardStepAvx2(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w);
void InverseStepAvx2(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w);
// Pairs x 2 blocks of four values (L = 1) from A, block indices KFirst > 0 on.
void ForwardPairsAvx2(double* a, int32_t kFirst, int32_t pairs, const double* w);
void InversePairsAvx2(double* a, int32_t kFirst, int32_t pairs, const double* w);

// The split between the complex transform of N/2 values and the spectrum of N
// reals, forward or back: for each k = 1 .. N/4 - 1 the bins k and N/2 - k,
// A = z(k) and B = z(N/2 - k), with the root e^(+-2 pi i k / N) read from
// pair rev(k) of the table W:
//
//   h1 = (A + conj B) / 2,  h2 = -+i (A - conj B) / 2,  t = root x h2,
//   A <- h1 + t,  B <- conj(h1 - t)
//
// Rev(k) over the bits of N/4 is Table[l] * 2^Hi + rev_Hi(h) for k = h *
// 2^Lo + l, Table holding the reversals over Lo bits.
void SplitRealSpectrumAvx2(int32_t n, bool forward, double* d, const double* w, const int32_t* table,
                           int32_t lo, int32_t hi);

} // namespace ov::fft
