#pragma once

namespace ov {

class TBWImage;

// Coregistration: one image (the source) resampled onto the pixel grid of
// another (the reference, which is the destination), so that the same
// objects fall on the same pixels. The map goes from destination pixels to
// source positions: affine (X = Xx x + Xy y + X0, Y = Yx x + Yy y + Y0, single
// precision) or a polynomial pair (TAImage::DistorFilter). The whole-image
// forms are TAImage::CoregisterAffine, CoregisterFromPoints,
// CoregisterPolynomial and CoregisterByOrder.
//
//   // Three stars marked in both images:
//   if (!reference.CoregisterFromPoints(source, 10, 200, 40, 12, 30, 180, 14, 205, 43, 9, 26, 178))
//       ...  // the marks give no map
//
// The affine map through three point pairs, solved exactly in double: false
// when D = x1 (y3 - y2) + y1 (x2 - x3) + x3 y2 - y3 x2 is 0, and also when
// y3 = y2 (a valid triangle whose second and third points share a row is
// refused too).
struct TAffineMap
{
    float Xx = 1.0f, Xy = 0.0f, X0 = 0.0f;
    float Yx = 0.0f, Yy = 1.0f, Y0 = 0.0f;
};
bool SolveAffineFrom3Points(double x1, double y1, double sx1, double sy1, double x2, double y2, double sx2,
                            double sy2, double x3, double y3, double sx3, double sy3, TAffineMap& map);

// The point reached from A by the vector A -> B turned by +90 degrees:
// (AX - (BY - AY), AY + (BX - AX)).
void PerpendicularPoint(double ax, double ay, double bx, double by, double& px, double& py);

// Dest(x, y) = Source's bilinear value at the mapped position, on all
// threads; Source's edge rule is left as it is. Nothing when Dest is Source.
void CoregisterBW(TBWImage& dest, const TBWImage& source, float xx, float xy, float yx, float yy, float x0,
                  float y0);

} // namespace ov
