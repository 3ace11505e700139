#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Background models fitted to windows near the corners of each plane, in
// place on every plane, on the calling thread. A plane of width W and height
// H has corner points cx = W div 10 + 1, cy = H div 10 + 1, the right column
// W - cx - 1 and the bottom row H - cy - 1, and windows of W div 5 x H div 5.
// Each correction divides by the model normalised at the image centre and
// adds 1 to every pixel first: a flat image becomes v + 1.

// The level of the ww x hh window about (X, Y): the mean of the sorted
// samples 1500 .. 1999 (the 30 % to 40 % band) of 4999 pixels at (X - ww div
// 2 + random(ww), Y - hh div 2 + random(hh)), read mirrored, drawn from a
// generator seeded alike on every call.
float CornerWindowLevel(const TBWImage& plane, int32_t x, int32_t y, int32_t ww, int32_t hh);

// The plane z = A x + B y + C through three points, by determinants. When
// the points are (nearly) in line (|det| < 1e-12) the z values are lifted by
// 1 and the constant lowered after, the determinant counting as 1; a
// determinant below 1e-9 in magnitude counts as 1e-9.
struct TLevelPoint
{
    double X;
    double Y;
    double Z;
};
struct TPlaneCoefficients
{
    double A;
    double B;
    double C;
};
TPlaneCoefficients PlaneThroughPoints(const TLevelPoint& p1, const TLevelPoint& p2, const TLevelPoint& p3);

// The radial fall-off level(r) = Z - K r^3 from the inner and outer window
// levels of the four corners (top-left, top-right, bottom-left,
// bottom-right): per corner the curve through both levels, at the cubed
// distances RhoInner and RhoOuter; K is the mean of the two middle slopes and
// Z the mean of their constants. Not valid when RhoOuter = RhoInner.
struct TVignettingModel
{
    double Z;
    double K;
    bool Valid;
};
TVignettingModel FitVignetting(const float (&inner)[4], const float (&outer)[4], double rhoInner,
                               double rhoOuter);

// A linear gradient: the mean of the planes through the four triples of the
// corner levels. v' = (|model at the centre| + 5) / (|model| + 5) (v + 1).
void RemoveCornerGradient(TAImage& image);

// Vignetting: FitVignetting from the windows at the corner points (outer)
// and at twice their distance from the edges (inner), the distances taken
// from (W / 2, H / 2). v' = (|Z| + 5) / (|Z - K r^3| + 5) (v + 1). A plane too
// small for two distinct distances is left alone.
void RemoveVignetting(TAImage& image);

// RemoveCornerGradient, then RemoveVignetting.
void RemoveGradientAuto(TAImage& image);

} // namespace ov
