/*
 * Exercises the solution record and its two SIP polynomials on their own, with no header and no
 * projection. The tests fill the public fields by hand, call the method that derives, scales or
 * clears the rest, and compare with values worked out beside the call. sinDec0, cosDec0 and the
 * inverse matrix are stored results of CRVAL2 and the CD terms, so they are current only after
 * UpdateDerived has run on the latest values. The pointer and suffix tests fix the index orders
 * that the header tests build on.
 */
#include "base/wcs/TWcsSolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace ov {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Slot k gets base + k, so a base of 1 gives 1 to 15 and leaves no slot at zero beforehand that a
// clearing test could miss.
TSipPoly FilledPoly(double base, bool order4)
{
    TSipPoly p;
    for (int32_t k = 0; k < kSipTerms; ++k)
        p.Coef[k] = base + k;
    p.Order4 = order4;
    return p;
}

// Compares with exact zeros, since clearing assigns and does not compute. The flag counts too:
// left set, it would still announce terms of degree 4.
void ExpectCleared(const TSipPoly& p)
{
    for (int32_t k = 0; k < kSipTerms; ++k)
        EXPECT_EQ(p.Coef[k], 0.0) << k;
    EXPECT_FALSE(p.Order4);
}

TEST(TWcsSolution, InitDefaultForANewImage)
{
    TWcsSolution w;
    // Leftover SIP terms are planted first, so the checks at the end show that InitDefault resets
    // a used record as well as a fresh one.
    w.A = FilledPoly(1.0, true);
    w.B = FilledPoly(2.0, false);
    w.HasSip = true;
    w.InitDefault(384, 288);

    // (384 - 1) / 2 = 191.5: pixel centres lie at whole 0-based coordinates, so the middle of an
    // even width falls between two pixels.
    EXPECT_EQ(w.CRPIX1, 191.5);
    EXPECT_EQ(w.CRPIX2, 143.5);
    // Angles are held in radians, 1.5 pi being 270 degrees. The CD terms are radians per pixel,
    // where 1e-5 is about 2.06 arcseconds.
    EXPECT_NEAR(w.CRVAL1, 1.5 * std::numbers::pi, 1e-15);
    EXPECT_NEAR(w.CRVAL2, 55.0 * kDeg, 1e-15);
    EXPECT_EQ(w.CD11, -1e-5);
    EXPECT_EQ(w.CD12, 0.0);
    EXPECT_EQ(w.CD21, 0.0);
    EXPECT_EQ(w.CD22, 1e-5);
    EXPECT_NEAR(w.sinDec0, std::sin(55.0 * kDeg), 1e-15);
    EXPECT_NEAR(w.cosDec0, std::cos(55.0 * kDeg), 1e-15);
    // The derived fields are current straight after InitDefault, without a call to UpdateDerived:
    // 1 / -1e-5 = -1e5.
    EXPECT_NEAR(w.iCD11, -1e5, 1e-9);
    EXPECT_EQ(w.iCD12, 0.0);
    EXPECT_EQ(w.iCD21, 0.0);
    EXPECT_NEAR(w.iCD22, 1e5, 1e-9);
    ExpectCleared(w.A);
    ExpectCleared(w.B);
    EXPECT_FALSE(w.HasSip);
}

TEST(TWcsSolution, InitDefaultCentresTheReferencePixel)
{
    struct Case
    {
        int32_t width, height;
        double x, y;
    };
    const Case cases[] = {{1, 1, 0.0, 0.0}, {2, 3, 0.5, 1.0}, {4096, 4095, 2047.5, 2047.0}};
    for (const Case& c : cases) {
        TWcsSolution w;
        w.InitDefault(c.width, c.height);
        // No case expects -1, so a coordinate left unwritten shows up. A start of 0 would hide it
        // for the 1 by 1 image.
        double x = -1, y = -1;
        w.GetRefPixel(x, y);
        EXPECT_EQ(x, c.x) << c.width;
        EXPECT_EQ(y, c.y) << c.height;
    }
}

TEST(TWcsSolution, UpdateDerivedInvertsTheCDMatrix)
{
    TWcsSolution w;
    w.CRVAL2 = -30.0 * kDeg;
    // Four different nonzero terms make a swapped index or a lost sign in the inverse visible.
    w.CD11 = 2e-5;
    w.CD12 = 3e-6;
    w.CD21 = -1e-6;
    w.CD22 = 4e-5;
    w.UpdateDerived();

    EXPECT_NEAR(w.sinDec0, -0.5, 1e-15);
    EXPECT_NEAR(w.cosDec0, std::sqrt(3.0) / 2.0, 1e-15);
    // The determinant is 8e-10 + 3e-12 = 8.03e-10, which makes iCD11 about 49813. The off-diagonal
    // terms keep their places and change sign.
    const double det = 2e-5 * 4e-5 - 3e-6 * -1e-6;
    EXPECT_DOUBLE_EQ(w.iCD11, 4e-5 / det);
    EXPECT_DOUBLE_EQ(w.iCD12, -3e-6 / det);
    EXPECT_DOUBLE_EQ(w.iCD21, 1e-6 / det);
    EXPECT_DOUBLE_EQ(w.iCD22, 2e-5 / det);
    // CD times its inverse is the identity.
    EXPECT_NEAR(w.CD11 * w.iCD11 + w.CD12 * w.iCD21, 1.0, 1e-12);
    EXPECT_NEAR(w.CD11 * w.iCD12 + w.CD12 * w.iCD22, 0.0, 1e-12);
    EXPECT_NEAR(w.CD21 * w.iCD11 + w.CD22 * w.iCD21, 0.0, 1e-12);
    EXPECT_NEAR(w.CD21 * w.iCD12 + w.CD22 * w.iCD22, 1.0, 1e-12);
}

TEST(TWcsSolution, UpdateDerivedOnASingularMatrixDoesNotThrow)
{
    TWcsSolution w;
    // Equal rows give a determinant of 0. The floating-point division then yields a non-finite
    // inverse and no exception; HasInvertibleCD is the test that tells such a matrix apart.
    w.CD11 = 1e-5;
    w.CD12 = 2e-5;
    w.CD21 = 1e-5;
    w.CD22 = 2e-5;
    EXPECT_NO_THROW(w.UpdateDerived());
    EXPECT_FALSE(std::isfinite(w.iCD11));
}

TEST(TWcsSolution, ScaleCDLeavesDerivedFieldsStale)
{
    TWcsSolution w;
    w.InitDefault(100, 100);
    w.CD12 = 2e-6;
    w.UpdateDerived();
    const double oldInverse = w.iCD11;
    w.ScaleCD(180.0 / std::numbers::pi);
    EXPECT_DOUBLE_EQ(w.CD11, -1e-5 * 180.0 / std::numbers::pi);
    EXPECT_DOUBLE_EQ(w.CD12, 2e-6 * 180.0 / std::numbers::pi);
    EXPECT_EQ(w.CD21, 0.0);
    EXPECT_DOUBLE_EQ(w.CD22, 1e-5 * 180.0 / std::numbers::pi);
    // The inverse still belongs to the unscaled matrix here. After UpdateDerived it has shrunk by
    // pi / 180, as the matrix grew by 180 / pi.
    EXPECT_EQ(w.iCD11, oldInverse);
    w.UpdateDerived();
    EXPECT_DOUBLE_EQ(w.iCD11, oldInverse * std::numbers::pi / 180.0);
}

TEST(TWcsSolution, ClearSipAndOrder4)
{
    struct Case
    {
        bool a4, b4, expected;
    };
    // One polynomial with the flag is enough for HasOrder4.
    const Case cases[] = {
        {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        TWcsSolution w;
        w.InitDefault(10, 10);
        w.A = FilledPoly(1.0, c.a4);
        w.B = FilledPoly(-1.0, c.b4);
        w.HasSip = true;
        EXPECT_EQ(w.HasOrder4(), c.expected) << c.a4 << c.b4;
        w.ClearSip();
        ExpectCleared(w.A);
        ExpectCleared(w.B);
        EXPECT_FALSE(w.HasSip);
        EXPECT_FALSE(w.HasOrder4());
        EXPECT_EQ(w.CD11, -1e-5); // the linear part stays
    }
}

TEST(TSipPoly, Clear)
{
    TSipPoly p = FilledPoly(5.0, true);
    p.Clear();
    ExpectCleared(p);
}

TEST(TWcsSolution, FieldPointersByParameterIndex)
{
    TWcsSolution w;
    double* const expected[] = {&w.CRVAL1, &w.CRVAL2, &w.CRPIX1, &w.CRPIX2,
                                &w.CD11,   &w.CD12,   &w.CD21,   &w.CD22};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(WcsFieldPtr(w, i), expected[i]) << i;
        EXPECT_EQ(WcsFieldPtr(static_cast<const TWcsSolution&>(w), i), expected[i]) << i;
    }
    // An index outside 0 to 7 gives null, so a caller with an unchecked index has to test the
    // pointer before using it.
    for (int32_t i : {-1, 8, 9, 1000})
        EXPECT_EQ(WcsFieldPtr(w, i), nullptr) << i;

    *WcsFieldPtr(w, 5) = 7e-6;
    EXPECT_EQ(w.CD12, 7e-6);
}

TEST(TSipPoly, CoefficientPointersBySlot)
{
    TSipPoly p;
    for (int32_t k = 0; k < kSipTerms; ++k) {
        EXPECT_EQ(PolyCoefPtr(p, k), &p.Coef[k]) << k;
        EXPECT_EQ(PolyCoefPtr(static_cast<const TSipPoly&>(p), k), &p.Coef[k]) << k;
    }
    // Slot 14 is the last, so 15 must already give null and not the address one past the array.
    for (int32_t k : {-1, 15, 16})
        EXPECT_EQ(PolyCoefPtr(p, k), nullptr) << k;
    *PolyCoefPtr(p, 14) = 3.0;
    EXPECT_EQ(p.Coef[14], 3.0);
}

TEST(TSipPoly, KeySuffixesFollowTheTermOrder)
{
    // Terms 1, u, v, uv, u2, v2, u2v, uv2, u3, v3, u3v, uv3, u2v2, u4, v4 as
    // powers of u and v; suffix "p_q" names u^p v^q.
    const int powers[kSipTerms][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {2, 1}, {1, 2},
                                      {3, 0}, {0, 3}, {3, 1}, {1, 3}, {2, 2}, {4, 0}, {0, 4}};
    for (int32_t k = 0; k < kSipTerms; ++k) {
        const std::string expected = std::to_string(powers[k][0]) + "_" + std::to_string(powers[k][1]);
        EXPECT_EQ(kSipKeySuffixes[k], expected) << k;
        // The order-4 flag governs exactly the slots of total degree 4.
        EXPECT_EQ(powers[k][0] + powers[k][1] == 4, k >= 10) << k;
    }
}

TEST(TWcsSolution, HasInvertibleCD)
{
    struct Case
    {
        std::string name;
        double cd11, cd12, cd21, cd22;
        bool invertible;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The quarter turn has a zero diagonal and a determinant of -1e-10, so neither zeros nor a
    // negative sign rule a matrix out. 1e-320 is not zero, but it is subnormal and too small to
    // divide by reliably.
    for (const Case& c :
         {Case{"camera", -1e-5, 2e-7, 2e-7, 1e-5, true}, Case{"quarter turn", 0.0, 1e-5, 1e-5, 0.0, true},
          Case{"zero row", 1e-5, 2e-5, 0.0, 0.0, false}, Case{"all zero", 0.0, 0.0, 0.0, 0.0, false},
          Case{"determinant below the doubles", 1.0, 0.0, 0.0, 1e-320, false},
          Case{"infinite term", inf, 0.0, 0.0, 1e-5, false},
          Case{"NaN term", std::nan(""), 0.0, 0.0, 1e-5, false}}) {
        TWcsSolution w;
        w.InitDefault(10, 10);
        w.CD11 = c.cd11;
        w.CD12 = c.cd12;
        w.CD21 = c.cd21;
        w.CD22 = c.cd22;
        EXPECT_EQ(w.HasInvertibleCD(), c.invertible) << c.name;
    }
}

} // namespace
} // namespace ov
