#pragma once

#include <cstdint>

namespace ov {

class TBWImage;
struct TPoly2D;
struct TWcsSolution;

// Resampling through non-linear maps: a pair of polynomial distortion models
// (X and Y, sharing one normalisation centre), the inverse of an image's own
// SIP distortion, and the rectangular-to-polar maps. Destination pixel
// (x, y) reads the source bilinearly (TBWImage::GetBilinear) at the position
// the map gives; pixel centres lie at whole coordinates. No mask, no
// progress; the source is never the destination. The whole-image forms are
// TAImage::DistorFilter, DistorFilterColor, CorrectDistortion, RectToPol and
// PolToRect.
//
//   TPoly2D px, py;               // from the star alignment
//   aligned.DistorFilter(&image, px, py, 0, 0, true, true);

// Dest(x, y) = Source at (PX(xn, yn), PY(xn, yn)) denormalised, in single
// precision: the cubic terms only when both polynomials are cubic; a pair
// that is linear (TPoly2D::IsLinear) takes the affine form
// (Poly2DToAffine). Source's edge rule is Edge for the run and comes back as
// it was. Nothing when Dest is Source or has no storage.
void DistorFilterBW(TBWImage& dest, TBWImage& source, const TPoly2D& px, const TPoly2D& py, bool edge);

// The affine positions of one destination row Y: X[x] = XX x + (XY y + X0),
// Y[x] = YX x + (YY y + Y0) in single precision. DistorFilterBW's affine form
// and the coregistration share it, so both give the same pixels.
struct TRowPositions;
void AffineRowPositions(int32_t y, float xx, float xy, float x0, float yx, float yy, float y0,
                        TRowPositions& at, int32_t n);

// Dest from Source without the SIP distortion of Distorted, onto the grid
// of Linear (Distorted without SIP, its CD matrix made square), in double:
// per pixel the offset from Distorted's reference pixel goes through
// Linear's CD and Distorted's inverse CD, then the SIP map is inverted by
// five fixed-point rounds. A solution without SIP terms skips the rounds.
void CorrectDistortionBW(TBWImage& dest, const TBWImage& source, const TWcsSolution& distorted,
                         const TWcsSolution& linear);

// Polar view about (CX, CY): column a is the angle 2 pi a / Dest width from
// +x (towards +y), row r the radius r pixels.
void RectToPolBW(TBWImage& dest, const TBWImage& source, double cx, double cy);

// Back from a polar view: Dest(x, y) reads Source at column theta (source
// width - 1) / 2 pi and row radius, theta (0 .. 2 pi) and radius taken about
// (Dest width / 2, Dest height / 2).
void PolToRectBW(TBWImage& dest, const TBWImage& source);

} // namespace ov
