#include "base/geometry/SmallGaussJordan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov {
namespace {

TGaussMatrix4 Product(const TGaussMatrix4& a, const TGaussMatrix4& b)
{
    TGaussMatrix4 p{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k)
                p[r][c] += a[r][k] * b[k][c];
        }
    }
    return p;
}

TEST(GaussJordan2, SolvesAndInverts)
{
    // 2a + b = 5, a + 3b = 10 -> a = 1, b = 3.
    TGaussMatrix2 m{{{2.0, 1.0}, {1.0, 3.0}}};
    TGaussRhs2 rhs{5.0, 10.0};
    ASSERT_TRUE(GaussJordan2(m, rhs));
    EXPECT_NEAR(rhs[0], 1.0, 1e-15);
    EXPECT_NEAR(rhs[1], 3.0, 1e-15);
    // Inverse of [2 1; 1 3] is [3 -1; -1 2] / 5.
    EXPECT_NEAR(m[0][0], 0.6, 1e-15);
    EXPECT_NEAR(m[0][1], -0.2, 1e-15);
    EXPECT_NEAR(m[1][0], -0.2, 1e-15);
    EXPECT_NEAR(m[1][1], 0.4, 1e-15);
}

TEST(GaussJordan2, PivotsOnTheLargestElementAnywhere)
{
    // A zero in the first diagonal place needs a row exchange; the largest
    // element is off the diagonal, so the column exchange must be undone in
    // the inverse.
    TGaussMatrix2 m{{{0.0, 4.0}, {2.0, 1.0}}};
    TGaussRhs2 rhs{8.0, 5.0}; // 4b = 8, 2a + b = 5 -> b = 2, a = 1.5
    ASSERT_TRUE(GaussJordan2(m, rhs));
    EXPECT_DOUBLE_EQ(rhs[0], 1.5);
    EXPECT_DOUBLE_EQ(rhs[1], 2.0);
    // Inverse of [0 4; 2 1] is [-1 4; 2 0] / 8.
    EXPECT_DOUBLE_EQ(m[0][0], -0.125);
    EXPECT_DOUBLE_EQ(m[0][1], 0.5);
    EXPECT_DOUBLE_EQ(m[1][0], 0.25);
    EXPECT_DOUBLE_EQ(m[1][1], 0.0);
}

TEST(GaussJordan2, RefusesSingularTinyAndNonFiniteSystems)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        TGaussMatrix2 m;
        TGaussRhs2 rhs;
    };
    const Case cases[] = {
        {"zero matrix", {{{0.0, 0.0}, {0.0, 0.0}}}, {1.0, 1.0}},
        {"dependent rows", {{{1.0, 2.0}, {2.0, 4.0}}}, {1.0, 2.0}},
        // Well conditioned, but every pivot below the absolute floor.
        {"all below 1e-24", {{{1e-25, 0.0}, {0.0, 1e-25}}}, {1.0, 1.0}},
        // The line sums of x = 0.7 three times: dependent columns whose
        // elimination leaves 2.2e-16 of rounding, not zero.
        {"rounding residue",
         {{{3.0, 2.0999999999999996}, {2.0999999999999996, 1.4699999999999998}}},
         {1.0, 0.7}},
        {"NaN element", {{{1.0, nan}, {0.0, 1.0}}}, {1.0, 1.0}},
        {"all NaN", {{{nan, nan}, {nan, nan}}}, {1.0, 1.0}},
        {"infinite element", {{{inf, 0.0}, {0.0, 1.0}}}, {1.0, 1.0}},
        {"NaN right-hand side", {{{1.0, 0.0}, {0.0, 1.0}}}, {nan, 1.0}},
    };
    for (const Case& c : cases) {
        TGaussMatrix2 m = c.m;
        TGaussRhs2 rhs = c.rhs;
        EXPECT_FALSE(GaussJordan2(m, rhs)) << c.name;
    }
}

TEST(GaussJordan2, OnATieTheLaterElementIsThePivot)
{
    // All four elements tie. Eliminating about (1, 1) first leaves
    // rhs = (1 - 3, 3) when the second pivot fails; starting from (0, 0)
    // would leave (1, 3 - 1).
    TGaussMatrix2 m{{{1.0, 1.0}, {1.0, 1.0}}};
    TGaussRhs2 rhs{1.0, 3.0};
    EXPECT_FALSE(GaussJordan2(m, rhs));
    EXPECT_EQ(rhs[0], -2.0);
    EXPECT_EQ(rhs[1], 3.0);
}

TEST(GaussJordan2, SmallButRegularPivotsAreAccepted)
{
    TGaussMatrix2 m{{{2e-24, 0.0}, {0.0, 4e-24}}};
    TGaussRhs2 rhs{2e-24, 8e-24};
    ASSERT_TRUE(GaussJordan2(m, rhs));
    EXPECT_DOUBLE_EQ(rhs[0], 1.0);
    EXPECT_DOUBLE_EQ(rhs[1], 2.0);
}

TEST(GaussJordan4, SolvesTwoRightHandSidesAndInverts)
{
    const TGaussMatrix4 a{
        {{4.0, 1.0, 0.0, 2.0}, {1.0, 5.0, 1.0, 0.0}, {0.0, 1.0, 6.0, 1.0}, {2.0, 0.0, 1.0, 7.0}}};
    // Right-hand sides from the solutions (1, 2, 3, 4) and (-1, 0, 0.5, 2).
    const double s1[4] = {1.0, 2.0, 3.0, 4.0};
    const double s2[4] = {-1.0, 0.0, 0.5, 2.0};
    TGaussRhs4 rhs{};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            rhs[r][0] += a[r][k] * s1[k];
            rhs[r][1] += a[r][k] * s2[k];
        }
    }
    TGaussMatrix4 m = a;
    ASSERT_TRUE(GaussJordan4(m, rhs));
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(rhs[r][0], s1[r], 1e-14) << r;
        EXPECT_NEAR(rhs[r][1], s2[r], 1e-14) << r;
    }
    const TGaussMatrix4 identity = Product(a, m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(identity[r][c], r == c ? 1.0 : 0.0, 1e-14) << r << "," << c;
    }
}

TEST(GaussJordan4, InverseIsRightAfterColumnExchanges)
{
    // A permutation-like matrix: every pivot is off the diagonal, so the rows
    // are exchanged and the columns of the inverse must be put back.
    const TGaussMatrix4 a{
        {{0.0, 0.0, 3.0, 0.0}, {0.0, 0.0, 0.0, 5.0}, {2.0, 0.0, 0.0, 0.0}, {0.0, 7.0, 0.0, 1.0}}};
    TGaussMatrix4 m = a;
    TGaussRhs4 rhs{{{3.0, 0.0}, {5.0, 0.0}, {2.0, 0.0}, {8.0, 0.0}}};
    ASSERT_TRUE(GaussJordan4(m, rhs));
    for (int r = 0; r < 4; ++r)
        EXPECT_NEAR(rhs[r][0], 1.0, 1e-15) << r;
    const TGaussMatrix4 identity = Product(a, m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(identity[r][c], r == c ? 1.0 : 0.0, 1e-15) << r << "," << c;
    }
}

TEST(GaussJordan4, EqualMagnitudesTakeTheLaterElement)
{
    // All elements of equal magnitude: the scan takes the last one, (3, 3),
    // and must still come out right. det = -16 (a Hadamard matrix).
    const TGaussMatrix4 a{
        {{1.0, 1.0, 1.0, 1.0}, {1.0, -1.0, 1.0, -1.0}, {1.0, 1.0, -1.0, -1.0}, {1.0, -1.0, -1.0, 1.0}}};
    TGaussMatrix4 m = a;
    TGaussRhs4 rhs{{{4.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}}};
    ASSERT_TRUE(GaussJordan4(m, rhs));
    const double expected0[4] = {1.0, 1.0, 1.0, 1.0};
    const double expected1[4] = {1.0, 0.0, 0.0, 0.0};
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(rhs[r][0], expected0[r], 1e-15) << r;
        EXPECT_NEAR(rhs[r][1], expected1[r], 1e-15) << r;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m[r][c], a[c][r] / 4.0, 1e-15) << r << "," << c; // H^-1 = H^T / 4
    }
}

TEST(GaussJordan4, ZeroRowOrDependentColumnsFail)
{
    TGaussMatrix4 zeroRow{
        {{4.0, 1.0, 0.0, 2.0}, {1.0, 5.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 0.0}, {2.0, 0.0, 1.0, 7.0}}};
    TGaussRhs4 rhs{{{1.0, 1.0}, {1.0, 1.0}, {0.0, 0.0}, {1.0, 1.0}}};
    EXPECT_FALSE(GaussJordan4(zeroRow, rhs));

    // Row 2 = 0.1 row 0 + 0.7 row 1, so elimination leaves rounding only.
    TGaussMatrix4 dependent{
        {{4.0, 1.0, 0.3, 2.0}, {1.0, 5.0, 1.0, 0.1}, {0.0, 0.0, 0.0, 0.0}, {2.0, 0.0, 1.0, 7.0}}};
    for (int c = 0; c < 4; ++c)
        dependent[2][c] = 0.1 * dependent[0][c] + 0.7 * dependent[1][c];
    TGaussRhs4 rhs2{{{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}}};
    EXPECT_FALSE(GaussJordan4(dependent, rhs2));
}

} // namespace
} // namespace ov
