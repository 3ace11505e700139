#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Local histogram equalisation with a clip limit (contrast-limited adaptive
// histogram equalisation): every pixel is mapped through the clipped
// cumulative histogram of a disc-shaped window around it, so faint detail in
// bright and dark regions gains contrast while the clip limit keeps noise from
// growing without bound. The "Local histogram equalization" dialog and the
// replay of the recorded operation call it.
//
// Only values within the source's display range [black, white] are changed
// and counted; a window samples up to 1024 points of the disc of its radius
// (radii below 7 act as 7). The exact variant builds a histogram for every
// pixel; the fast one builds them on a grid of 8 pixels and interpolates the
// mapped values bilinearly in between, which at the grid points gives the
// exact variant's values. See LocalHistoWindow.h for the histograms.

// Dest from Source (null, or Dest itself: a copy of Dest; otherwise of Dest's
// size, else nothing and false) with radius R, strength S and opacity O
// (fractions), exact or Fast. Strength or opacity of 0 or less, or a display
// range narrower than 1e-5, copy the source and answer true. A colour image is
// equalised on its luminance 0.30 R + 0.59 G + 0.11 B (computed into Dest's
// red plane), and the colour carried over (LumCombineForHisto); a cancelled
// exact run skips that. Finally the image is blended with the source through
// the mask, the source copied outside the mask's rows. False when the exact
// variant was cancelled.
bool LocalHistoFilter(TAImage& dest, const TAImage* source, int32_t radius, double strength, double opacity,
                      bool fast);

// The exact variant over the pixels of Dest's mask rectangle: each value v of
// [Lo, Hi] becomes (mapped) O + v (1 - O), the others are copied. Reports each
// row to the wait window (plane 0 of 1) and stops when the user cancels;
// answers ProgressHookFull, then closes the wait window. No mask blend.
// Raises "Out of memory" when the bins of the run cannot be had.
bool LocalHistoFilterBW(TBWImage& dest, const TBWImage& source, float lo, float hi, int32_t radius,
                        double strength, double opacity);

// The fast variant: the 8 x 8 tiles that meet Dest's mask rectangle, whole.
// No progress, no mask blend; always completes.
void LocalHistoQuickBW(TBWImage& dest, const TBWImage& source, float lo, float hi, int32_t radius,
                       double strength, double opacity);

// Carries the equalised luminance back to the colours: with L Dest's red plane
// (the luminance before) and L' its main plane (after), a pixel whose L lies
// outside (black, white) of Source takes Source's colour, any other Source's
// colour times the gain ratio O - O + 1, ratio = L' / max(L, 0.0001 (white -
// black)) limited to 100. Both images colour and of one size, else nothing.
void LumCombineForHisto(TAImage& dest, const TAImage& source, double opacity);

} // namespace ov
