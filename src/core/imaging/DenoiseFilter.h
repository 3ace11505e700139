#pragma once

#include <cstdint>
#include <span>

namespace ov {

class TAImage;
class TBWImage;
class TMultiScaleImage;

// The selective-mean denoise: each pixel becomes the mean of the pixels of a
// round window around it whose values lie within a threshold T of its own,
// mixed with the pixel by an opacity. T = (p40 - p10) * Sigma from the
// distinct values of a sample of the source plane, so it follows the image's
// noise; it is at least 1 for planes of whole counts (no float-data flag) and
// never below 0. Window pixels beyond the plane read mirrored.

// The window of kernel K (limited to 1 .. 3): the half-width of each row from
// the top row to the bottom one; radius 4, 7 or 12, 69, 177 or 505 pixels.
std::span<const int32_t> DenoiseWindow(int32_t k);

// The threshold T for Source.
float DenoiseThreshold(const TBWImage& source, float sigma, bool floatData);

// Dest from Source, every column of the rows of Dest's mask rectangle, rows
// in parallel; with MaskBlend the mask blend follows, Source copied outside
// the mask rows. Opacity O (limited to 0 .. 1 where it mixes): O = 0 or
// Sigma = 0 copies Source (no threads, no progress). Progress and cancel only
// with Progress; true unless cancelled (false without a run when the planes
// differ in size).
bool DenoiseFilterBW(TBWImage& dest, const TBWImage& source, float sigma, float opacity, int32_t k,
                     bool floatData, bool maskBlend, bool progress);

// DenoiseFilterBW on every plane of Dest with Dest's float-data flag, from
// Source's planes or, without Source, in place. True when every plane
// completed. Raises "Out of memory" (nothing changed) when the scratch plane
// cannot be had.
bool DenoiseFilter(TAImage& dest, const TAImage* source, float sigma, float opacity, int32_t k,
                   bool maskBlend, bool progress);

// The denoise on three levels of a 2 x 2 pyramid, coarsest first, each with
// kernel 2 and its own strength (Sigma0 the finest level, Sigma2 the
// coarsest), every coarse result steering the next finer level
// (TMultiScaleImage::Compose). Pyramid: one the caller keeps between calls,
// allocated for Dest with 3 levels, or null (one is made for the call).
// With Source: Source is decomposed and Dest is blended with it through the
// mask, Source copied outside the mask rows; without: Dest is decomposed and
// not blended. Nothing when Source differs from Dest in size or colour. No
// progress, no cancel; raises "Out of memory" when a level cannot be had.
void MultiscaleDenoiseFilter(TAImage& dest, const TAImage* source, TMultiScaleImage* pyramid, float sigma0,
                             float sigma1, float sigma2, float opacity);

} // namespace ov
