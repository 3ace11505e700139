#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;
class TMultiScaleImage;

// The low-pass, high-pass and multiscale low-pass filters (filter manager
// operations 25, 24 and 79) on the 64-tile convolution (ConvolveFFT64). Each
// works from Source, or without one in place; Kernel is a scratch plane that
// is resized and overwritten. Strength S <= 0 copies Source's pixels into
// Dest (nothing without a source). Transparency T percent keeps that share of
// the source (the dialogs pass 100 - opacity); Adaptive > 0 mixes by the local
// structure instead (see ConvolveFFT64BW).

// The decaying exponential e^(-k q), q the distance from the centre, k =
// 0.35 / (S / 100) (divided by 0.78 with Adaptive > 0), scaled to 1000 at the
// centre, cut below 1 and outside the disc of radius r + 0.5 with r =
// round(ln 1000 / k) limited to 3 .. 15: a (2r + 1) x (2r + 1) plane. S > 0.
void MakeLowpassKernel(TBWImage& kernel, int32_t s, int32_t adaptive);
// 7 x 7: the eight neighbours -900 (beside) and -485.79 (diagonal) scaled to
// add up to -1, the centre 1.15 - (m - 5 e^(-5 S / 100)) with m rising from 0
// at S = 100 to 0.13 at 200. The filter divides by the sum, centre - 1, so it
// passes the mean and amplifies the differences by 1 / (centre - 1).
void MakeHighpassKernel(TBWImage& kernel, int32_t s);

void LowpassFilter(TAImage& dest, const TAImage* source, TBWImage& kernel, int32_t s, int32_t adaptive,
                   int32_t transparency);
// Adaptive > 0 becomes round(b + 3 (b / 100)^3 + 1).
void HighpassFilter(TAImage& dest, const TAImage* source, TBWImage& kernel, int32_t s, int32_t adaptive,
                    int32_t transparency);
// The low-pass on three pyramid levels, coarsest first, each pushed into the
// next finer one: level 2 with strength S2 and adaptive 50, level 1 with S1
// and 71, the image with S0 and 100. Pyramid: the dialog's, kept between
// previews (allocated here for Dest when it does not hold three levels of
// Dest's size), or null for one of this call.
void MultiscaleLowpassFilter(TAImage& dest, const TAImage* source, TMultiScaleImage* pyramid,
                             TBWImage& kernel, int32_t s0, int32_t s1, int32_t s2, int32_t transparency);

} // namespace ov
