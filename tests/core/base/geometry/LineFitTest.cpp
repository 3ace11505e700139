/*
 * Checks the least squares line y = a + b x in two stages. LineFitSums reduces the points to 2 by
 * 2 normal equations, and FitLine turns points into a and b or reports failure. The sums use
 * inputs that binary floating point holds exactly, so they are compared with EXPECT_EQ, while
 * solved results get a tolerance of 1e-14.
 */
#include "base/geometry/LineFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov {
namespace {

TEST(LineFitSums, FillsTheNormalEquations)
{
    // The matrix holds n, sum x and sum x^2, here 3, 7 and 1 + 4 + 16 = 21.
    const double x[] = {1.0, 2.0, 4.0};
    const double y[] = {3.0, -1.0, 0.5};
    TGaussMatrix2 m{};
    TGaussRhs2 rhs{};
    LineFitSums(x, y, 3, m, rhs);
    EXPECT_EQ(m[0][0], 3.0);
    EXPECT_EQ(m[0][1], 7.0);
    EXPECT_EQ(m[1][0], 7.0);
    EXPECT_EQ(m[1][1], 21.0);
    EXPECT_EQ(rhs[0], 2.5);
    EXPECT_EQ(rhs[1], 3.0); // 3 - 2 + 2
}

TEST(LineFitSums, WritesNothingWithoutPoints)
{
    // The 7.0 marks must survive both calls. Null arrays are accepted here because a count of 0 or
    // less leaves nothing to read.
    TGaussMatrix2 m{{{7.0, 7.0}, {7.0, 7.0}}};
    TGaussRhs2 rhs{7.0, 7.0};
    LineFitSums(nullptr, nullptr, 0, m, rhs);
    LineFitSums(nullptr, nullptr, -2, m, rhs);
    EXPECT_EQ(m[0][0], 7.0);
    EXPECT_EQ(m[1][1], 7.0);
    EXPECT_EQ(rhs[0], 7.0);
    EXPECT_EQ(rhs[1], 7.0);
}

TEST(FitLine, ThreeCollinearPointsGiveTheLineExactly)
{
    const double x[] = {-1.0, 0.5, 3.0};
    const double y[] = {4.5, 1.5, -3.5}; // y = 2.5 - 2 x
    double a = 0.0, b = 0.0;
    ASSERT_TRUE(FitLine(x, y, 3, a, b));
    EXPECT_NEAR(a, 2.5, 1e-14);
    EXPECT_NEAR(b, -2.0, 1e-14);
}

TEST(FitLine, ScatteredPointsGiveTheLeastSquaresLine)
{
    // Residuals +1, -1, -1, +1 about y = 1 + x are orthogonal to 1 and x.
    const double x[] = {0.0, 1.0, 2.0, 3.0};
    const double y[] = {2.0, 1.0, 2.0, 5.0};
    double a = 0.0, b = 0.0;
    ASSERT_TRUE(FitLine(x, y, 4, a, b));
    EXPECT_NEAR(a, 1.0, 1e-14);
    EXPECT_NEAR(b, 1.0, 1e-14);
}

TEST(FitLine, RefusesTooFewOrDegeneratePointsWithZeroResults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double x[3];
        double y[3];
        int32_t n;
    };
    // Two points would fix y = 1 + 2 x, yet they are refused: a fit needs at least three.
    const Case cases[] = {
        {"two points", {0.0, 1.0, 0.0}, {1.0, 3.0, 0.0}, 2},
        {"no points", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 0},
        {"one x value", {2.0, 2.0, 2.0}, {1.0, 2.0, 3.0}, 3},
        // Its sums leave rounding where the pivot should be 0.
        {"one inexact x value", {0.7, 0.7, 0.7}, {1.0, 2.0, 3.0}, 3},
        {"NaN x", {0.0, nan, 2.0}, {1.0, 2.0, 3.0}, 3},
        {"NaN y", {0.0, 1.0, 2.0}, {1.0, nan, 3.0}, 3},
    };
    for (const Case& c : cases) {
        // Starting at 5.0 proves that a failed fit writes the zeros itself.
        double a = 5.0, b = 5.0;
        EXPECT_FALSE(FitLine(c.x, c.y, c.n, a, b)) << c.name;
        EXPECT_EQ(a, 0.0) << c.name;
        EXPECT_EQ(b, 0.0) << c.name;
    }
}

} // namespace
} // namespace ov
