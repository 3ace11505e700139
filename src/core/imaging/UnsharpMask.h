#pragma once

namespace ov {

class TAImage;

// The two sharpening operations built on the Gaussian blur. Both read Source,
// or without one (or given the destination itself) a duplicate of Dest, run
// the planes at once (RunPlanesAtOnce) and end with the mask blend against the
// source: outside the selection the image is the source. Planes of different
// sizes are left alone.

// Dest = S + Coefficient * d with d = S - blur(S, Sigma), where d < 0 is first
// multiplied by 1 - Adaptive: "Adaptive" 1 keeps only the brightening side,
// 0 treats both sides alike. Coefficient and 1 - Adaptive are taken as floats.
void UnsharpMaskFilter(TAImage& dest, const TAImage* source, double sigma, double coefficient,
                       double adaptive);

// Dest = S + sum over the scales 0.9, 1.8, 3.6 and 7.2 pixels of
// (S - blur(S, scale)) * weight, a scale of weight 0 skipped; a negative
// weight removes its band. Raises "Out of memory" (nothing changed) when the
// blurred planes cannot be had.
void MultiscaleHighpassFilter(TAImage& dest, const TAImage* source, double weight1, double weight2,
                              double weight3, double weight4);

} // namespace ov
