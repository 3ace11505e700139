/*
 * Checks the polynomial TPoly2D, which works on pixel positions normalised to [-1, 1]. Init sets
 * the scale from the picture size and clears the coefficients, so it has to come before the
 * coefficients are set. Eval then expects normalised positions, and Denormalize brings a result
 * back to pixels. The later tests cover shifting the source, reading linear terms back as floats,
 * and recovering a pixel affine transform from a pair of polynomials.
 */
#include "base/geometry/TPoly2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov {
namespace {

TEST(TPoly2D, InitNormalisesAPictureOntoMinusOneToOne)
{
    TPoly2D p;
    // Nonzero coefficients are planted first so that the checks below show Init clearing them.
    p.cxx = 5.0;
    p.cxyy = 2.0;
    p.Init(101, true);
    // C is half the distance between the first and last pixel, (101 - 1) / 2 = 50, and invC is 1 /
    // 50. Pixels 0 and 100 therefore land on -1 and 1.
    EXPECT_EQ(p.C, 50.0);
    EXPECT_EQ(p.invC, 0.02);
    EXPECT_TRUE(p.cubic);
    EXPECT_EQ(p.cxx, 0.0);
    EXPECT_EQ(p.cxyy, 0.0);
    EXPECT_EQ(p.Normalize(0.0), -1.0);
    EXPECT_EQ(p.Normalize(50.0), 0.0);
    EXPECT_EQ(p.Normalize(100.0), 1.0);
    EXPECT_EQ(p.Denormalize(-1.0), 0.0);
    EXPECT_EQ(p.Denormalize(0.5), 75.0);
    p.Init(101, false);
    EXPECT_FALSE(p.cubic);
}

// A single pixel (or none) has nothing to scale: positions normalise to 0
// (or 0 x shift) instead of infinities.
TEST(TPoly2D, TinySizesGiveAZeroScaleInsteadOfInfinity)
{
    TPoly2D p;
    p.Init(1, false);
    EXPECT_EQ(p.C, 0.0);
    EXPECT_EQ(p.invC, 0.0);
    EXPECT_EQ(p.Normalize(0.0), 0.0);
    EXPECT_EQ(p.Normalize(7.0), 0.0);
    p.Init(0, false);
    EXPECT_EQ(p.C, -0.5);
    EXPECT_EQ(p.invC, 0.0);
    EXPECT_TRUE(std::isfinite(p.Normalize(3.0)));
}

TEST(TPoly2D, EvalUsesTheCubicTermsOnlyWhenCubic)
{
    TPoly2D p;
    p.Init(101, false);
    p.c0 = 1.0;
    p.cx = 2.0;
    p.cy = 3.0;
    p.cxx = 4.0;
    p.cyy = 5.0;
    p.cxy = 6.0;
    p.cxxx = 7.0;
    p.cyyy = 8.0;
    p.cxxy = 9.0;
    p.cxyy = 10.0;
    // u = 2, v = -1: 1 + 4 - 3 + 16 + 5 - 12
    EXPECT_EQ(p.Eval(2.0, -1.0), 11.0);
    // The flag is set directly because another Init would clear the coefficients.
    p.cubic = true;
    // + 7 x 8 + 8 x (-1) + 9 x 4 x (-1) + 10 x 2 x 1
    EXPECT_EQ(p.Eval(2.0, -1.0), 11.0 + 56.0 - 8.0 - 36.0 + 20.0);
}

// Moving the source picture by (Dx, Dy) pixels: the corrected polynomial
// gives at the moved position what the old one gave at the original.
TEST(TPoly2D, ShiftConstantCompensatesAMovedSource)
{
    TPoly2D p;
    p.Init(201, false);
    p.SetLinear(0.9, -0.2, 0.05);
    const double x = 37.0;
    const double y = 151.0;
    const double before = p.Eval(p.Normalize(x), p.Normalize(y));
    // With C = 100 the move is (0.12, -0.08) in normalised units, so the constant drops by 0.12 x
    // 0.9 + 0.08 x 0.2 = 0.124, from 0.05 to -0.074.
    p.ShiftConstant(12.0, -8.0);
    EXPECT_NEAR(p.Eval(p.Normalize(x + 12.0), p.Normalize(y - 8.0)), before, 1e-15);
    EXPECT_DOUBLE_EQ(p.c0, 0.05 - (12.0 * 0.9 + 8.0 * 0.2) / 100.0);
}

TEST(TPoly2D, LinearCoefficientsComeBackInSinglePrecision)
{
    TPoly2D p;
    p.SetLinear(0.1, -1.0 / 3.0, 123.456789012);
    EXPECT_EQ(p.cx, 0.1);
    EXPECT_EQ(p.cy, -1.0 / 3.0);
    EXPECT_EQ(p.c0, 123.456789012);
    float cx = 0.0f;
    float cy = 0.0f;
    float c0 = 0.0f;
    p.GetLinear(cx, cy, c0);
    EXPECT_EQ(cx, 0.1f);
    EXPECT_EQ(cy, static_cast<float>(-1.0 / 3.0));
    EXPECT_EQ(c0, 123.456789012f);
}

TEST(TPoly2D, IsLinearNeedsNoCubicFlagAndTinyQuadraticTerms)
{
    TPoly2D p;
    p.Init(100, false);
    EXPECT_TRUE(p.IsLinear());
    p.cxx = 4e-7;
    p.cyy = -4e-7;
    EXPECT_TRUE(p.IsLinear());
    // No single term exceeds 4e-7, but their sizes now add up to 1.1e-6 instead of 8e-7. Signed
    // values would cancel to 3e-7 and pass as linear.
    p.cxy = 3e-7;
    EXPECT_FALSE(p.IsLinear());
    // Init has cleared the quadratic terms, so the cubic flag alone makes the answer false, even
    // with zero cubic coefficients.
    p.Init(100, true);
    EXPECT_FALSE(p.IsLinear());
}

// A pixel affine transform written in normalised form comes back as the same
// affine transform, and both map pixels alike.
TEST(TPoly2D, AffineFormRecoversTheTransformInPixels)
{
    const double a11 = 0.98;
    const double a12 = 0.05;
    const double tx = 12.5;
    const double a21 = -0.04;
    const double a22 = 1.02;
    const double ty = -7.25;
    TPoly2D px;
    TPoly2D py;
    px.Init(401, false);
    py.Init(401, false);
    const double c = px.C;
    // Putting x = C (u + 1) and y = C (v + 1) into a11 x + a12 y + tx, then dividing by C and
    // subtracting 1, leaves a11 and a12 unchanged and gives this constant. Here C = 200, so it is
    // 0.98 + 0.05 + 0.0625 - 1 = 0.0925.
    px.SetLinear(a11, a12, a11 + a12 + tx / c - 1.0);
    py.SetLinear(a21, a22, a21 + a22 + ty / c - 1.0);

    float r[6] = {};
    Poly2DToAffine(px, py, r[0], r[1], r[2], r[3], r[4], r[5]);
    EXPECT_FLOAT_EQ(r[0], static_cast<float>(a11));
    EXPECT_FLOAT_EQ(r[1], static_cast<float>(a12));
    EXPECT_FLOAT_EQ(r[2], static_cast<float>(tx));
    EXPECT_FLOAT_EQ(r[3], static_cast<float>(a21));
    EXPECT_FLOAT_EQ(r[4], static_cast<float>(a22));
    EXPECT_FLOAT_EQ(r[5], static_cast<float>(ty));

    const double x = 300.0;
    const double y = 20.0;
    const double u = px.Normalize(x);
    const double v = py.Normalize(y);
    EXPECT_NEAR(px.Denormalize(px.Eval(u, v)), a11 * x + a12 * y + tx, 1e-10);
    EXPECT_NEAR(py.Denormalize(py.Eval(u, v)), a21 * x + a22 * y + ty, 1e-10);
}

} // namespace
} // namespace ov
