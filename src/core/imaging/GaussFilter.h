#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;
class TRangeFold;

// The Gaussian blur: the Gauss command and the low-pass step of the unsharp
// mask, the multiscale high-pass and many other filters. One entry point picks
// one of four methods by sigma and plane size, so it stays fast from sigma 0.2
// to several hundred pixels:
//
//   sigma < 0.2                     copy
//   sigma >= 20.2, both sides > 16  4x reduction, blur of the reduced plane at
//                                   sigma / 4 - 0.042, enlargement, 3 x 3 mean
//   sigma <= 10                     separable kernel, 10, 20 or 40 taps a side
//                                   (sigma <= 2.5, <= 5, above)
//   otherwise                       separable kernel on half-resolution lines
//                                   at sc = sigma - 0.088 (20 or 40 taps a side
//                                   for sc <= 10, above)
//
// Sigma is limited to 384. Samples outside the plane are read mirrored about
// the edge pixel (TBWImage::GetPixelMirrored). Sums are taken in float; every
// form (one line at a time, four or eight lines in vector lanes, any number of
// threads, in place or not) gives bit-identical planes.

// Kernel weights k0 .. k40 for Sigma: exp(max(-i^2 / (2 s^2), -20)) with
// s = max(Sigma, 1e-9), taken in double and stored as float, then divided by
// k0 + 2 (k1 + ... + k40) summed in double. Fewer taps than 41 may be
// applied; the normalisation is always over all of them.
void BuildGaussKernel(double sigma, float (&k)[41]);

// Blurs Source (null: Dest itself) into Dest. Nothing when the planes differ
// in size or lack storage; a sigma below 0.2 (or not a number) copies.
// FourLane takes the vector forms. Threads: participants of the parallel-for
// the passes may use on a large plane (TBWImage::IsLargeForThreads); 1 keeps
// the run on the calling thread. Raises "Out of memory" (Dest unchanged) when
// the reduced plane of the reduction cannot be had.
void GaussFilterBW(TBWImage& dest, const TBWImage* source, double sigma, bool fourLane, int32_t threads = 1);

// Every plane of Dest becomes the blur of Source's plane, then, when Source is
// another image and SourceWeight (limited to 0 .. 1) is above 0, blur * (1 -
// SourceWeight) + source * SourceWeight. The planes run at once
// (RunPlanesAtOnce). No mask. Nothing unless the images agree in size and
// colour. Fold (of Dest), when given, takes the rows as the blur writes them,
// unless the blend with the source follows.
void GaussFilterWithoutMask(TAImage& dest, const TAImage& source, double sigma, double sourceWeight,
                            TRangeFold* fold = nullptr);

// The Gauss command: GaussFilterWithoutMask from Source, or without one (or
// given the image itself) from a duplicate of the image, then the mask blend
// against that source: outside the selection the image is the source. The
// dialog passes SourceWeight = 1 - Opacity / 100. Fold (of Image), when
// given, takes the rows as the blur writes them, unless a blend with the
// source or the mask follows.
void GaussFilter(TAImage& image, const TAImage* source, double sigma, double sourceWeight,
                 TRangeFold* fold = nullptr);

// ---- Test and benchmark seams ----

enum class TGaussMethod
{
    Copy,
    Direct,
    HalfResolution,
    Reduction
};

// One choice of GaussFilterBW. Sigma: that of the kernel (Direct), the
// corrected sc (HalfResolution) or the one asked for (Reduction, Copy). Taps
// per side, 0 for Copy and Reduction. Width and Height: the plane's, for
// Reduction the reduced plane's.
struct TGaussChoice
{
    TGaussMethod Method;
    double Sigma;
    int32_t Taps;
    int32_t Width;
    int32_t Height;
};

// Called with every choice GaussFilterBW makes (a reduction's inner blur
// too), on the thread that made it; null removes it.
using TGaussTrace = void (*)(const TGaussChoice& choice);
void SetGaussTrace(TGaussTrace trace);

// The vector forms take eight lanes (AVX2) on processors that have it unless
// this switch is off; then four (SSE).
void SetGaussAvx2(bool on);

} // namespace ov
