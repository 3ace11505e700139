#pragma once

#include <cstdint>

namespace ov {

// The kernels behind the resize samplers (TBWImage::GaussSample5x5,
// BicubicSample, Average9At, Average5x5At, LanczosSample).

// Entries of a Lanczos table: the kernel over 0 .. 6 in steps of 1/2000.
inline constexpr int32_t kLanczosTableSize = 12001;
// Table steps per unit of the kernel's argument.
inline constexpr int32_t kLanczosSteps = 2000;
// The largest order; wider arguments read the last entry.
inline constexpr int32_t kLanczosMaxOrder = 6;

// Where the Gauss and Lanczos samplers centre their window on an axis of
// Side pixels: P = V + 0.5 limited to 0 .. Side, C = the nearest pixel to
// P - 0.5 and F = P - C - 0.5, the position's offset from it (-0.5 .. 0.5).
struct TWindowCentre
{
    int32_t C;
    float F;
};
TWindowCentre WindowCentreOnAxis(float v, int32_t side);

// The half-width n of the Lanczos window of order A at Scale: A for a scale
// up to 1 (Scale then becomes 1), else nearest(A Scale + 0.5).
int32_t LanczosReach(int32_t a, float& scale);

// The Lanczos kernel of order A: 1 for |X| < 1e-6, 0 beyond A, else
// A sin(pi X) sin(pi X / A) / (pi X)^2.
double LanczosKernel(int32_t a, double x);

// Table[i] = the kernel at i / 2000 in units of 1e-4, rounded, for
// i = 0 .. kLanczosTableSize - 1. The quantisation is part of the result.
void LanczosFillTable(int16_t* table, int32_t a);

// The table's value at |X| (limited to 6) taken to the nearest 1/2000.
float LanczosLookup(const int16_t* table, float x);

// The spline segment between P1 (T = 0) and P2 (T = 1), the second
// differences at P1 and P2 as its curvatures, in single precision.
inline float CubicInterpolate(float p0, float p1, float p2, float p3, float t)
{
    const float u = 1.0f - t;
    return u * p1 + t * p2 + (p2 + p0 - 2.0f * p1) * (u * u * u - u) / 6.0f +
           (p3 + p1 - 2.0f * p2) * (t * t * t - t) / 6.0f;
}

} // namespace ov
