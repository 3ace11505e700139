#pragma once

#include <cstdint>

namespace ov {

class TBWImage;

// Rotation, scale and translation of image planes with bilinear reads. The
// similarity maps destination pixel (x, y) to the source position
// X = TX + C x + S y, Y = TY - S x + C y, computed in single precision (S and
// C are the sine and cosine of the angle times the scale). Pixel centres lie
// at whole coordinates; destination and source may differ in size, never be
// the same plane. The whole-image forms are TAImage::RotoTranScale,
// ApplyAlignMatrix, RotateAbout and RotateAboutCenter.
//
//   int32_t w, h;
//   RotatedBoundingSize(image.Width(), image.Height(), angle, w, h);
//   turned.Resize(w, h, image.IsColor());
//   turned.RotateAboutCenter(&image, angle, true);  // no pixel lost

// Dest(x, y) = Source.GetBilinear(X, Y) for every destination row, on all
// threads, with Source's edge rule set to Edge for the run (and restored
// after it): without it, positions on the border ring read the out-of-range
// value. Nothing when Dest is Source.
void RotoTranScaleBW(TBWImage& dest, TBWImage& source, float tx, float ty, float s, float c, bool edge);

// The canvas that holds a W x H image turned by AngleDeg.
// RotatedBoundingSize(400, 300, 30) gives 496 x 460.
void RotatedBoundingSize(int32_t w, int32_t h, double angleDeg, int32_t& newWidth, int32_t& newHeight);

// The translation (DX, DY) of the turn by AngleDeg that takes point (BX, BY)
// of the new grid to point (AX, AY) of the old one: DX = BX c + BY s - AX,
// DY = -BX s + BY c - AY. The solution of a turned image moves by (-DX, -DY).
void RotatePointOffset(double ax, double ay, double bx, double by, double angleDeg, double& dx, double& dy);

} // namespace ov
