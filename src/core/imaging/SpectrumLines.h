#pragma once

#include <cstdint>

namespace ov {

// The one-dimensional transforms of the spectrum images (SpectrumImages.h):
// unitary discrete Fourier transforms of a line of any length, computed as
// direct sums in single precision. The powers of a bin's unit root come from
// repeated rotation by the root (its sine and cosine from SinCosSafe), and
// four bins or samples are summed at a time in the lanes of SSE registers.
//
// A line transform of another method (a fast transform for the lengths it
// supports) may take the place of any of these three: the plane passes only
// rely on the contracts below.

// The half spectrum of the real line V[0 .. N - 1], N even and at least 2:
// bins k = 0 .. N / 2, X_k = (1 / sqrt N) sum V[n] e^(-2 pi i k n / N), real
// parts into Re, imaginary parts into Im (N / 2 + 1 each). The sums pair V[n]
// with V[N - n], as the input is real.
void RealLineSpectrum(const float* v, int32_t n, float* re, float* im);

// The transform of the complex line (Zr, Zi)[0 .. W - 1], W at least 1:
// (1 / sqrt W) sum z[x] e^(-+2 pi i u x / W) for u = 0 .. W - 1, the negative
// exponent forward, the positive one with Inverse. For even W the bins u and
// u + W / 2 come from the same sums over the even and the odd x. Out may not
// share memory with Z.
void ComplexLineSpectrum(const float* zr, const float* zi, int32_t w, bool inverse, float* outRe,
                         float* outIm);

// The real line Out[0 .. N - 1] of the half spectrum Re, Im[0 .. N / 2] (N
// even, at least 2): x[n] = (1 / sqrt N) (Re X_0 + sum_k 2 Re(X_k e^(2 pi i k
// n / N)) + Re X_(N/2) cos(pi n)); the imaginary parts of X_0 and X_(N/2) are
// not used.
void RealLineFromSpectrum(const float* re, const float* im, int32_t n, float* out);

} // namespace ov
