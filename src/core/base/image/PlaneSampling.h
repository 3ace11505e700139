#pragma once

#include "base/NumericHelpers.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ov {

// The reading primitives between pixel centres that are not plane methods:
// the coordinate-to-cell rule, the 3 x 3 kernel sum and the four-lane line
// sampler of TBWImage::GetBilinear4.

// The cell of a coordinate for bilinear reads: the nearest integer to V + 0.5,
// halves to even. A whole V maps to V or V + 1, and either cell gives the pixel
// exactly. Beyond +-2e9 the index is clamped; NaN gives -2e9.
int32_t FloatToPixelIndex(float v);

// (1 - fx)(1 - fy) a + fx (1 - fy) b + (1 - fx) fy c + fx fy d in double: a and
// b on the lower row, b and d in the higher column.
inline float BilinearBlend(float a, float b, float c, float d, double fx, double fy)
{
    const double gx = 1.0 - fx;
    const double gy = 1.0 - fy;
    return static_cast<float>(gx * gy * a + fx * gy * b + gx * fy * c + fx * fy * d);
}

// P.GetBilinear(X, Y) with the case of the four pixels inside the plane
// inline, for the per-pixel loops of the geometric operations: the same
// value, bit for bit.
inline float BilinearAt(const TBWImage& p, float x, float y)
{
    const double px = static_cast<double>(x);
    const double py = static_cast<double>(y);
    // Far or lost coordinates (NaN fails the test) go to the checked form.
    if (std::fabs(px) < 1e9 && std::fabs(py) < 1e9) {
        const int32_t c = detail::RoundInRange(px + 0.5);
        const int32_t r = detail::RoundInRange(py + 0.5);
        if (c > 0 && c < p.Width && r > 0 && r < p.Height) {
            const float* q = p.PixelPtr(c - 1, r - 1);
            return BilinearBlend(q[0], q[1], q[p.Width], q[p.Width + 1], px + 1.0 - c, py + 1.0 - r);
        }
    }
    return p.GetBilinear(x, y);
}

// P.GetBilinearClamped(X, Y), likewise inline.
inline float BilinearClampedAt(const TBWImage& p, float x, float y)
{
    return BilinearAt(p, ClampSingle(x, 0.0f, static_cast<float>(p.Width - 1)),
                      ClampSingle(y, 0.0f, static_cast<float>(p.Height - 1)));
}

// Sum of Kernel[3r + c] * P[(r - 1) Stride + (c - 1)], r, c = 0..2: the 3 x 3
// neighbourhood of *P in a plane whose rows are Stride floats apart.
inline float Kernel3x3At(const float* p, const float* kernel, int32_t stride)
{
    const ptrdiff_t s = stride;
    const float* below = p - s;
    const float* above = p + s;
    return kernel[0] * below[-1] + kernel[1] * below[0] + kernel[2] * below[1] + kernel[3] * p[-1] +
           kernel[4] * p[0] + kernel[5] * p[1] + kernel[6] * above[-1] + kernel[7] * above[0] +
           kernel[8] * above[1];
}

// Samples a line four points per call: lane i holds the point at counter
// T[i], position (X0 + T DX, Y0 - T DY). Usage:
//   Bilinear4 s; s.SetStart(x0, y0); s.SetStep(dx, dy);
//   for (...) plane.GetBilinear4(s, out);   // points 0..3, then 4..7, ...
struct Bilinear4
{
    static constexpr int32_t kLanes = 4;

    // The cell: floor of the lane position (clamped to +-2e9, NaN to -2e9).
    std::array<int32_t, kLanes> CX{};
    std::array<int32_t, kLanes> CY{};
    // fx fy, fx (1 - fy), (1 - fx) fy, (1 - fx)(1 - fy); fx, fy the position
    // less its cell.
    std::array<float, kLanes> W11{};
    std::array<float, kLanes> W10{};
    std::array<float, kLanes> W01{};
    std::array<float, kLanes> W00{};
    // The point number of each lane.
    std::array<int32_t, kLanes> T{0, 1, 2, 3};
    double X0 = 0.0;
    double Y0 = 0.0;
    double DX = 0.0;
    double DY = 0.0;
    // How far every lane counter moves per Advance.
    int32_t Increment = kLanes;

    // Lane counters 0, 1, 2, 3 and the first point (X0, Y0).
    void SetStart(double x0, double y0);
    // Step per point: DX in X, -DY in Y.
    void SetStep(double dx, double dy);
    // Cells and weights of the lanes' current points, then every counter
    // moves on by Increment.
    void Advance();
};

} // namespace ov
