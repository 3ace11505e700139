#pragma once

#include <cstdint>
#include <memory>

namespace ov {

class TAImage;
class TAMask;

// Flattening of a round spot (a dust shadow, a reflection) on the main plane
// and, for colour, the red and blue planes, each read from the same plane of
// Source and written to Dest (which may be Source). Opacity is in percent:
// 100 replaces fully, 0 changes nothing.

// The spot inside the rectangle Left..Right x Top..Bottom (4 to 10000 pixels
// a side, else nothing): its radial profile P, measured on concentric
// ellipses of the rectangle's proportions (TBWImage::MeanOnEllipse), is
// replaced by the level G of the inscribed ellipse: v + (G - P(rho)) x
// opacity for every pixel of that ellipse. Inside a third of the radius the
// profile value at that third stands for the noisy centre. Source's planes
// lend their out-of-range value to the ellipse means during the run. On the
// calling thread, without the mask.
void RemoveSpotFilter(TAImage& dest, TAImage& source, double opacity, int32_t left, int32_t top,
                      int32_t right, int32_t bottom);

// The distance map of a free-form selection: a mask of the size of Mask's
// bounding rectangle in which every selected pixel (value above 32767) holds
// its rounded distance, at most 4095, to the nearest edge pixel of the
// selection (TAMask::CollectEdgePixels, at most 14999), every other pixel 0.
// Radius becomes the largest value. Null (Radius untouched) when Mask has no
// values or nothing selected.
std::unique_ptr<TAMask> SpotMaskFromMask(TAMask& mask, int32_t& radius);

// The spot given as Source's selection, ring by ring of SpotMask (null, or
// one whose size is not that of the selection's rectangle: made here from
// Source's mask and freed again): ring 1 (next to the edge) gives the
// reference level b, and every deeper ring d is shifted by b - q(d), q(d)
// being the robust mean of the ring while d < Round(0.7 Radius) and the last
// level measured beyond. Ring 1 and everything outside the selection are not
// written; the first empty ring ends the work. The three planes run at once.
void SoftenSpotMaskFilter(TAImage& dest, TAImage& source, double opacity, const TAMask* spotMask,
                          int32_t radius);

} // namespace ov
