/*
 * Checks the distortion polynomial in u and v: which term each slot stands for, how fitted
 * coefficients are converted, and how mirroring and rescaling change them. The transforms are
 * tested by meaning, comparing the changed polynomial with the original evaluated at transformed
 * points. That works only if Evaluate is right, so it is first checked slot by slot against plain
 * numbers. Order4 decides whether the last five slots count.
 */
#include "base/wcs/TWcsSolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ov {
namespace {

// A polynomial of order 4 with a distinct, non-zero coefficient in every slot.
TSipPoly GenericPoly()
{
    TSipPoly p;
    // The sizes fall by about a thousand per order, so at coordinates near 1000 the higher terms
    // still add a visible amount and a wrong sign in one cannot hide.
    const double c[kSipTerms] = {0.3,    -0.02,   0.015,   1.1e-5,   -2.3e-5, 0.7e-5,   3.1e-8, -1.7e-8,
                                 2.9e-8, -4.3e-8, 1.3e-11, -2.1e-11, 0.9e-11, -1.9e-11, 2.7e-11};
    for (int32_t k = 0; k < kSipTerms; ++k)
        p.Coef[k] = c[k];
    p.Order4 = true;
    return p;
}

const std::vector<std::pair<double, double>> kPoints = {
    {0.0, 0.0}, {150.0, -80.0}, {-420.0, 310.0}, {999.0, 1001.0}, {-1500.0, -2200.0}};

TEST(TSipPoly, EvaluatesEachSlotAsItsTerm)
{
    // The value of each slot's term at u = 2, v = 3.
    const double term[kSipTerms] = {1, 2, 3, 6, 4, 9, 12, 18, 8, 27, 24, 54, 36, 16, 81};
    // One slot is set at a time. The order is 1, u, v, uv, u², v², u²v, uv², u³, v³, u³v, uv³,
    // u²v², u⁴, v⁴, and u = 2, v = 3 gives each a different value.
    for (int32_t k = 0; k < kSipTerms; ++k) {
        for (bool order4 : {false, true}) {
            TSipPoly p;
            p.Coef[k] = 1.5;
            p.Order4 = order4;
            // Slot 12 is u²v² = 36, so it yields 54 with Order4 and 0 without.
            const double expected = k < 10 || order4 ? 1.5 * term[k] : 0.0;
            EXPECT_DOUBLE_EQ(p.Evaluate(2.0, 3.0), expected) << "slot " << k << " order4 " << order4;
        }
    }
}

TEST(TSipPoly, FromCoefficientsConvertsFitUnits)
{
    TSipCoefficients ones;
    ones.fill(1.0);
    // A term of order n is scaled by 1000 to the power -n, so uv in slot 3 gets 1e-6.
    const double expected[kSipTerms] = {1.0,  1e-3, 1e-3,  1e-6,  1e-6,  1e-6,  1e-9, 1e-9,
                                        1e-9, 1e-9, 1e-12, 1e-12, 1e-12, 1e-12, 1e-12};
    // Starts from filled slots, so old values that were not overwritten would show.
    TSipPoly p = GenericPoly();
    p.FromCoefficients(true, ones);
    EXPECT_TRUE(p.Order4);
    for (int32_t k = 0; k < kSipTerms; ++k)
        EXPECT_EQ(p.Coef[k], expected[k]) << k;

    // Without order 4 the last five slots stay 0, whatever the fit gave.
    p = GenericPoly();
    p.FromCoefficients(false, ones);
    EXPECT_FALSE(p.Order4);
    for (int32_t k = 0; k < kSipTerms; ++k)
        EXPECT_EQ(p.Coef[k], k < 10 ? expected[k] : 0.0) << k;
}

TEST(TSipPoly, MirrorsFollowTheParityOfTheTerms)
{
    struct Case
    {
        std::string name;
        std::function<void(TSipPoly&)> mirror;
        // The mirrored polynomial in terms of the original.
        std::function<double(const TSipPoly&, double, double)> expected;
    };
    const std::vector<Case> cases = {
        {"MirrorU", [](TSipPoly& p) { p.MirrorU(); },
         [](const TSipPoly& p, double u, double v) { return p.Evaluate(-u, v); }},
        {"MirrorUNegate", [](TSipPoly& p) { p.MirrorUNegate(); },
         [](const TSipPoly& p, double u, double v) { return -p.Evaluate(-u, v); }},
        {"MirrorV", [](TSipPoly& p) { p.MirrorV(); },
         [](const TSipPoly& p, double u, double v) { return p.Evaluate(u, -v); }},
        {"MirrorVNegate", [](TSipPoly& p) { p.MirrorVNegate(); },
         [](const TSipPoly& p, double u, double v) { return -p.Evaluate(u, -v); }},
    };
    const TSipPoly original = GenericPoly();
    for (const Case& c : cases) {
        TSipPoly p = original;
        c.mirror(p);
        EXPECT_TRUE(p.Order4);
        // A mirror may only flip signs. MirrorU flips the odd powers of u, such as uv²; its
        // negating form flips the remaining terms instead.
        for (int32_t k = 0; k < kSipTerms; ++k)
            EXPECT_EQ(std::fabs(p.Coef[k]), std::fabs(original.Coef[k])) << c.name << " slot " << k;
        for (const auto& [u, v] : kPoints)
            EXPECT_DOUBLE_EQ(p.Evaluate(u, v), c.expected(original, u, v))
                << c.name << " at " << u << ", " << v;
        // Each mirror undoes itself.
        c.mirror(p);
        EXPECT_EQ(p.Coef, original.Coef) << c.name;
    }
}

TEST(TSipPoly, RescaleKeepsTheCorrectionOfTheScaledGrid)
{
    // On a grid scaled by s the correction is s P(u / s, v / s).
    const TSipPoly original = GenericPoly();
    // A coefficient of order n is multiplied by s to the power 1 - n: with s = 2 the constant 0.3
    // becomes 0.6, linear terms stay and quadratic ones are halved.
    for (double s : {2.0, 0.5, 3.0}) {
        TSipPoly p = original;
        p.Rescale(s);
        EXPECT_DOUBLE_EQ(p.Coef[0], original.Coef[0] * s) << s;
        EXPECT_EQ(p.Coef[1], original.Coef[1]) << s;
        EXPECT_EQ(p.Coef[2], original.Coef[2]) << s;
        for (const auto& [u, v] : kPoints) {
            const double expected = s * original.Evaluate(u / s, v / s);
            EXPECT_NEAR(p.Evaluate(u, v), expected, 1e-12 * (1.0 + std::fabs(expected))) << s << " at " << u;
        }
    }
}

} // namespace
} // namespace ov
