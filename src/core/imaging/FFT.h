#pragma once

#include <cstdint>

namespace ov {

class TBWImage;

// The two Fourier engines of the tile convolutions (ConvolveFFT.h). Neither
// keeps state: every worker owns its buffers and tables, so any number of
// threads may transform at once.
//
// ---- The double engine ----
//
// A real sequence of n doubles (n a power of two) transforms in place into the
// packed spectrum
//
//   d[0] = F(0), d[1] = F(n/2), d[2k] = Re F(k), d[2k + 1] = Im F(k) (0 < k < n/2)
//
// with the positive exponent, F(k) = sum_j x[j] e^(+2 pi i jk / n). Both
// transforms read a twiddle table W of nw doubles and a small scratch table IP
// of integers that the caller makes once per worker:
//
//   int32_t ip[kFFTScratchInts];
//   std::vector<double> w(8192);
//   MakeTwiddleTable(8192, ip, w.data());        // serves n up to 16384
//   RealFFT(16384, 1, data, ip, w.data());       // forward
//   SpectrumMultiply(16384, 1.0 / 8192, data, kernelSpectrum);
//   RealFFT(16384, -2, data, ip, w.data());      // 8192 x the inverse
//
// A table of nw doubles serves complex transforms of up to 2 nw points and
// real ones of up to 2 nw values; a smaller table raises "FFT table".

// Integers of the scratch table the callers reserve (enough for n up to 2^18).
inline constexpr int32_t kFFTScratchInts = 401;

// Fills W with the nw / 2 unit roots e^(i pi p / nw), p = 0 .. nw/2 - 1, as
// (cos, sin) pairs in bit-reversed order of p, and records nw in IP[0]. The
// first q pairs of a larger table are the table of 2q doubles. For nw < 3 only
// IP[0] and IP[1] are set.
void MakeTwiddleTable(int32_t nw, int32_t* ip, double* w);

// In-place DFT of M complex values (2M doubles, real then imaginary; M a power
// of two, anything else is left alone). Sign >= 0 takes the positive
// exponent, Sign < 0 the negative one; Sign = -1 also divides by M, any other
// negative Sign leaves the result unscaled. M = 2 uses the same sums for both
// signs and never scales; M = 1 does nothing.
void ComplexFFT(int32_t m, int32_t sign, double* data, int32_t* ip, const double* w);

// Sign >= 0: N real values into their packed spectrum. Sign < 0: a packed
// spectrum back into N values; Sign = -1 is the exact inverse, any other
// negative Sign gives N/2 x the inverse. N a power of two (others are left
// alone).
void RealFFT(int32_t n, int32_t sign, double* data, int32_t* ip, const double* w);

// A = A x B x Scale bin by bin (bins 0 and n/2 real, the others complex).
void SpectrumMultiply(int32_t n, double scale, double* a, const double* b);
// A = A x conj(B) x Scale: in space the correlation with B's sequence.
void SpectrumMultiplyConj(int32_t n, double scale, double* a, const double* b);
// A regularised reciprocal of A with b = max(Level^2 / 100, 1e-6): the inner
// bins become conj(z) / (|z|^2 + b); bin 0 its reciprocal when above 1e-9,
// else unchanged; bin n/2 c / (c^2 + b).
void SpectrumRegularisedInverse(int32_t n, double level, double* a);

// Both engines take AVX2 registers on processors that have it unless this
// switch is off (a test seam: the forms give the same values).
void SetFFTAvx2(bool on);

// ---- The 64-point tile engine ----
//
// A 64 x 64 tile in rows 0 .. 63 of a 64 x 66 float plane transforms in place
// into the 33 frequency rows v = 0 .. 32, row 2v the real and row 2v + 1 the
// imaginary parts, column u the horizontal frequency 0 .. 63:
//
//   S(u, v) = 2 sum_y sum_x t(x, y) e^(-2 pi i (ux + vy) / 64)
//
// The inverse is unscaled (4096 x the inverse DFT), so forward tile x forward
// kernel, transformed back, is 16384 x their circular convolution:
//
//   TileColumnsForward(tile, lanes);    TileRowsTransform(tile, false, lanes);
//   TileSpectrumMultiply(tile, kernelSpectrum, lanes);
//   TileRowsTransform(tile, true, lanes); TileColumnsInverse(tile, lanes);
//
// Lanes takes the four-lane forms, which agree with the others to single
// precision. Planes that are not 64 x 66 are left unchanged.

inline constexpr int32_t kTileSide = 64;
inline constexpr int32_t kTileRows = 66;

// In-place unnormalised DFT of 64 complex floats (128 floats, real then
// imaginary); Forward takes the negative exponent.
void ComplexFFT64(float* data, bool forward);
// The 64 columns into the 33 frequency rows.
void TileColumnsForward(TBWImage& plane, bool lanes);
// Every frequency row pair along the row, forward or inverse.
void TileRowsTransform(TBWImage& plane, bool inverse, bool lanes);
// The 33 frequency rows back into the 64 rows of the tile.
void TileColumnsInverse(TBWImage& plane, bool lanes);
// Plane = plane x kernel for every stored frequency (complex, no conjugate).
void TileSpectrumMultiply(TBWImage& plane, const TBWImage& kernel, bool lanes);

} // namespace ov
