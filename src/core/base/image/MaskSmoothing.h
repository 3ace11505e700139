#pragma once

#include <cstdint>

namespace ov {

class TAMask;

// The line kernels of mask smoothing and the disc erosion/dilation (the
// smoothing itself is TAMask::GaussSmooth).

// K[0..N] of a symmetric Gauss kernel of Sigma (K[0] the centre): weights
// below 1/512 are 0 and K[0] + 2 (K[1] + ... + K[N]) = 1. Sigma 0 gives the
// identity kernel.
void GaussKernel1D(double sigma, float* k, int32_t n);

// K[0] L[c] + sum over i = 1..10 of K[i] (L[c - i] + L[c + i]).
float Convolve21Taps(const float* line, int32_t centre, const float* k);
// The same for i = 1..20.
float Convolve41Taps(const float* line, int32_t centre, const float* k);
// The same in groups of four taps, at most N div 4 groups, stopping after a
// group whose last weight is 0.
float ConvolveNTaps(const float* line, int32_t centre, const float* k, int32_t n);

// Disc erosion (minimum, Erode) or dilation (maximum) of Source into Target
// with the disc of radius Size div 2, over Source's selection bounds widened
// by Size; Target's other values are not written (callers pass a copy of
// Source). Rows run in parallel. Raises "Mask Erosion Size" when the sizes
// differ; clears Target's BoundsValid.
void AMaskErosionDilation(TAMask& source, TAMask& target, int32_t size, bool erode);

} // namespace ov
