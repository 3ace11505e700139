#pragma once

#include <cstdint>

namespace ov {

// One coordinate of a polynomial image transform (a transform is a pair, one
// for X and one for Y, initialised with the same size). It works in
// normalised coordinates u = (x - C)/C, so a picture of that size maps onto
// [-1, 1]:
//   c0 + cx u + cy v + cxx u^2 + cyy v^2 + cxy uv
//      (+ cxxx u^3 + cyyy v^3 + cxxy u^2 v + cxyy u v^2 when cubic)
struct TPoly2D
{
    double C = 0.0;    // centre and scale of the normalisation: (size - 1)/2
    double invC = 0.0; // 1/C, 0 when there is nothing to scale
    double c0 = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    double cxx = 0.0;
    double cyy = 0.0;
    double cxy = 0.0;
    double cxxx = 0.0;
    double cyyy = 0.0;
    double cxxy = 0.0;
    double cxyy = 0.0;
    bool cubic = false;

    // Sets the normalisation for a picture Size pixels wide and clears all
    // coefficients.
    void Init(int32_t size, bool withCubic);
    double Eval(double u, double v) const;
    // Pixel to normalised coordinate and back.
    double Normalize(double x) const;
    double Denormalize(double u) const;
    // Corrects the constant for moving the source by (Dx, Dy) pixels.
    void ShiftConstant(double dx, double dy);
    void SetLinear(double linearX, double linearY, double constant);
    // The linear coefficients in single precision.
    void GetLinear(float& linearX, float& linearY, float& constant) const;
    // Not cubic, and the quadratic coefficients sum below 1e-6 in magnitude.
    bool IsLinear() const;
};

// The affine form in pixels, single precision, of the transform (PX, PY),
// which must carry the same C: (x, y) -> (A11 x + A12 y + TX, A21 x + A22 y + TY).
void Poly2DToAffine(const TPoly2D& px, const TPoly2D& py, float& a11, float& a12, float& tx, float& a21,
                    float& a22, float& ty);

} // namespace ov
