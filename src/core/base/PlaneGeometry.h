#pragma once

#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

// Distances, angle differences and the simple plane transforms of the image
// and chart code. Angles are radians except where a name says otherwise.

// sqrt((X1 - X2)^2 + (Y1 - Y2)^2) from integer differences.
double DistanceInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The same, computed in double.
float DistanceSingle(float x1, float y1, float x2, float y2);
double DistanceFloat(double x1, double y1, double x2, double y2);
double DistancePoints(TPoint a, TPoint b);

// The difference of two angles in degrees within [0, 360), folded to 0..180.
double AngleDiffDeg(double a, double b);
// One wrap each way into 0..24: H - 24 when H >= 24, then + 24 when negative.
double WrapHours(double h);

// Turns (X, Y) about (CX, CY): X' = cos(A) dx + sin(A) dy + CX,
// Y' = -sin(A) dx + cos(A) dy + CY.
void RotatePointAbout(double& x, double& y, double cx, double cy, double angle);

// The scale-rotation-translation u = A x + B y + TX, v = -B x + A y + TY that
// maps (X1, Y1) to (U1, V1) and (X2, Y2) to (U2, V2). The two source points
// must differ.
void SimilarityFromTwoPairs(float x1, float y1, float u1, float v1, float x2, float y2, float u2, float v2,
                            float& a, float& b, float& tx, float& ty);

// Moves the free end (X1, Y1) of a line along the line onto the image
// rectangle [0, W - 1] x [0, H - 1]; the fixed end (X0, Y0) lies inside.
void ClipLineEnd(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t& x1, int32_t& y1);

// Sine and cosine of X; the single version evaluates in double.
void SinCosSafe(double x, double& s, double& c);
void SinCosSingle(float x, float& s, float& c);

} // namespace ov
