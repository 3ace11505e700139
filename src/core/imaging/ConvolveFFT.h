#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Convolutions of a plane with a kernel plane, tile by tile in the frequency
// domain (FFT.h). The kernel's origin is its centre pixel ((w - 1)/2,
// (h - 1)/2); the source is read mirrored about its edge pixels. The source
// and destination of a plane driver are different planes of one size (others
// change nothing).

// ---- 128 x 128 tiles in double precision: convolution, correlation and the
// Wiener filter ----
//
// Kernels up to 85 x 85 (a larger kernel plane is read in its first 85 rows
// and columns, origin (42, 42), while its sum still covers it whole). Direct:
// out(p) = sum A(d) src(p - d); else the correlation out(p) = sum A(d) src(p +
// d). The result is divided by the kernel's sum (1 when that is 0). Wiener:
// the kernel's rows are read bottom-up and the filter is the regularised
// inverse of its spectrum at the level of that sum, tapered to a disc of
// radius 49 in space and normalised by its own sum; with Direct false it
// undoes the blur of the direct convolution Conv15Filter applies with the
// same grid.
//
// Progress: (tiles x 8, finished tiles x 8) per plane; a cancel stops the
// workers after their current tile and answers false. Rows of tiles that
// miss the selection's rows are skipped; the result is blended through the
// mask over the selection's rows widened by 128 (also after a cancel).
bool ConvolveFFT128BW(TBWImage& dest, const TBWImage& source, TBWImage& kernel, bool direct, bool wiener);
// Main, then red and blue while the planes complete, then the wait window is
// closed. Without Source (or given Dest itself) the image is filtered in
// place from a copy.
bool ConvolveFFT128(TAImage& dest, const TAImage* source, TBWImage& kernel, bool direct, bool wiener);

// ---- 64 x 64 tiles in single precision: the engine of the low-pass and
// high-pass filters ----
//
// Square kernels up to 41 x 41, already scaled to sum 1/16384 (as
// ConvolveFFT64 does); a kernel that is not square leaves the result out, but
// the blend still runs. Transparency A percent keeps d = A/100 of the source:
// res + c (src - res) with c = clamp(d, 0, 1). Adaptive > 0 mixes by the
// local structure instead: with e the spread between the 20th and 80th
// percentiles of the source (1 .. 1e25) and G the sum of four differences
// across each pixel, w = min(sum of G over 3 x 3 / ((e / 1.1) Adaptive), 1 -
// d), plus d for the low-pass; the low-pass gives res + w (src - res) (edges
// keep the source), the high-pass src + w (res - src) (edges take the
// result). The source is blended back outside the selection (its rows
// widened by 64 and everything beyond). No progress.
void ConvolveFFT64BW(TBWImage& dest, const TBWImage& source, const TBWImage& kernel, int32_t adaptive,
                     int32_t transparency, bool lanes, bool highpass);
// Scales Kernel in place to sum 1/16384 (its sum taken as 1 when 0), then
// the red, blue and main planes; from Source, or without one in place from a
// copy of each plane. The four-lane tile forms serve large images when the
// vector switch is on. Raises "Out of memory" when the copy cannot be had.
void ConvolveFFT64(TAImage& dest, const TAImage* source, TBWImage& kernel, int32_t adaptive,
                   int32_t transparency, bool highpass);

} // namespace ov
