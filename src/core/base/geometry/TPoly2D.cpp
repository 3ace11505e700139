/*
 * Evaluates a quadratic or cubic polynomial in two variables and converts pixel positions to and
 * from the centred units it works in. Init sets the centre and its reciprocal, on which the
 * conversions depend.
 */
#include "base/geometry/TPoly2D.h"

#include <cmath>

namespace ov {

void TPoly2D::Init(int32_t size, bool withCubic)
{
    *this = TPoly2D{};
    // Size 101 gives C = 50, so pixels 0 and 100 normalise to -1 and 1.
    C = (size - 1.0) / 2.0;
    // A one-pixel picture has C = 0: its only pixel is the centre, so every
    // position normalises to 0 rather than to an infinity.
    invC = size > 1 ? 1.0 / C : 0.0;
    cubic = withCubic;
}

double TPoly2D::Eval(double u, double v) const
{
    double result = c0 + cx * u + cy * v + cxx * u * u + cyy * v * v + cxy * u * v;
    if (cubic) result += cxxx * u * u * u + cyyy * v * v * v + cxxy * u * u * v + cxyy * u * v * v;
    return result;
}

double TPoly2D::Normalize(double x) const
{
    return (x - C) * invC;
}

double TPoly2D::Denormalize(double u) const
{
    return u * C + C;
}

void TPoly2D::ShiftConstant(double dx, double dy)
{
    // The pixel shift is scaled to normalised units and only the linear terms are compensated.
    c0 -= (dx * cx + dy * cy) * invC;
}

void TPoly2D::SetLinear(double linearX, double linearY, double constant)
{
    cx = linearX;
    cy = linearY;
    c0 = constant;
}

void TPoly2D::GetLinear(float& linearX, float& linearY, float& constant) const
{
    linearX = static_cast<float>(cx);
    linearY = static_cast<float>(cy);
    constant = static_cast<float>(c0);
}

bool TPoly2D::IsLinear() const
{
    return !cubic && std::fabs(cxx) + std::fabs(cyy) + std::fabs(cxy) < 1e-6;
}

void Poly2DToAffine(const TPoly2D& px, const TPoly2D& py, float& a11, float& a12, float& tx, float& a21,
                    float& a22, float& ty)
{
    a11 = static_cast<float>(px.cx);
    a12 = static_cast<float>(px.cy);
    // Substituting u = x/C - 1 and denormalising the result leaves this constant, zero for an
    // identity. Both rows use px.C, so the two polynomials must share one size.
    tx = static_cast<float>((px.c0 - px.cx - px.cy + 1.0) * px.C);
    a21 = static_cast<float>(py.cx);
    a22 = static_cast<float>(py.cy);
    ty = static_cast<float>((py.c0 - py.cx - py.cy + 1.0) * px.C);
}

} // namespace ov
