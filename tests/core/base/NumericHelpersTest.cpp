/*
 * Pins small numeric helpers: clamps, floored remainders, ordering, signs, a smooth step, a
 * limited exponential and comparisons with a tolerance. The clamps are compared with each other
 * because they agree for ordered bounds but not for crossed ones. Elsewhere the tests fix what
 * happens at the exact limit, where an exchanged < and <= or another order of steps would change
 * the result.
 */
#include "base/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov {
namespace {

// Held in doubles so that one table can serve the integer, single and double versions.
struct ClampCase
{
    double value, lo, hi, expected;
};

// The same rules for all three clamps, crossed bounds included.
const ClampCase kClampCases[] = {
    {5, 0, 10, 5},   {-3, 0, 10, 0},  {12, 0, 10, 10},
    {0, 0, 10, 0},   {10, 0, 10, 10}, {5, 10, 0, 0}, // crossed: above Hi, so Hi
    {-5, 10, 0, 10},                                 // crossed: not above Hi but below Lo, so Lo
    {0, 10, 0, 10},  {15, 10, 0, 0},
};

TEST(Clamps, ClampIntSingleAndRealTestHiFirst)
{
    // The table holds whole numbers only, so the casts to int32_t and float lose nothing.
    for (const auto& c : kClampCases) {
        const auto v = static_cast<int32_t>(c.value), lo = static_cast<int32_t>(c.lo),
                   hi = static_cast<int32_t>(c.hi);
        EXPECT_EQ(ClampInt(v, lo, hi), static_cast<int32_t>(c.expected))
            << c.value << " " << c.lo << " " << c.hi;
        EXPECT_EQ(
            ClampSingle(static_cast<float>(c.value), static_cast<float>(c.lo), static_cast<float>(c.hi)),
            static_cast<float>(c.expected));
        EXPECT_EQ(ClampReal(c.value, c.lo, c.hi), c.expected);
    }
}

TEST(Clamps, ClampRoundAppliesLoLastSoCrossedBoundsGiveLo)
{
    EXPECT_EQ(ClampInt(5, 10, 0), 0);
    // The upper bound is applied first and the lower one last: 5 is cut to 0, then raised to 10.
    // ClampInt stops at the upper bound and returns 0.
    EXPECT_EQ(ClampRound(5, 10, 0), 10);
    EXPECT_EQ(ClampRound(-5, 10, 0), 10);
    EXPECT_EQ(ClampRound(15, 10, 0), 10);
}

TEST(Clamps, ClampRoundRoundsHalvesToEven)
{
    // Clamping comes before rounding, so 9.6 is cut to 9.5 and then rounds to 10, above the bound
    // given.
    const ClampCase cases[] = {
        {2.5, 0, 10, 2},   {3.5, 0, 10, 4},  {-0.5, -10, 10, 0},
        {12.5, 0, 10, 10}, {-3.7, 0, 10, 0}, {9.6, 0, 9.5, 10}, // the bound itself is rounded
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampRound(c.value, c.lo, c.hi), static_cast<int32_t>(c.expected)) << c.value;
}

TEST(Clamps, WithOrderedBoundsClampRoundAgreesWithClampInt)
{
    for (int32_t v = -20; v <= 20; ++v)
        EXPECT_EQ(ClampRound(v, -7, 11), ClampInt(v, -7, 11)) << v;
}

TEST(NumericHelpers, FloorModNeverGoesNegative)
{
    // The C++ remainder takes the sign of the dividend: -7 % 6 is -1, and adding 6 gives 5. The
    // smallest integer leaves -2, hence 4.
    const struct
    {
        int32_t A, N, R;
    } cases[] = {
        {7, 6, 1}, {6, 6, 0}, {-1, 6, 5}, {-6, 6, 0}, {-7, 6, 5}, {0, 3, 0}, {-2147483647 - 1, 6, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(FloorMod(c.A, c.N), c.R) << c.A << " mod " << c.N;
}

TEST(NumericHelpers, WideFloorModsFoldWholeTurns)
{
    constexpr int64_t kTurn = 1296000000;
    EXPECT_EQ(FloorMod64(-1, kTurn), kTurn - 1);
    // Five turns are 6480000000, more than 32 bits can hold.
    EXPECT_EQ(FloorMod64(5 * kTurn + 7, kTurn), 7);
    EXPECT_EQ(FloorMod64(-3 * kTurn, kTurn), 0);
    EXPECT_EQ(FloorModReal(-1.0, 360.0), 359.0);
    EXPECT_EQ(FloorModReal(725.5, 360.0), 5.5);
    EXPECT_EQ(FloorModReal(360.0, 360.0), 0.0);
    // A tiny negative angle must not round up to a full turn.
    const double tiny = FloorModReal(-1e-20, 360.0);
    EXPECT_GE(tiny, 0.0);
    EXPECT_LT(tiny, 360.0);
}

TEST(NumericHelpers, InRangeIncludesBothEnds)
{
    EXPECT_TRUE(InRangeFloat(1.0, 1.0, 2.0));
    EXPECT_TRUE(InRangeFloat(2.0, 1.0, 2.0));
    EXPECT_FALSE(InRangeFloat(2.0000001, 1.0, 2.0));
    // Crossed bounds contain nothing; they are not put in order first.
    EXPECT_FALSE(InRangeFloat(1.5, 2.0, 1.0));
}

TEST(NumericHelpers, OrderSwapsOnlyWhenFirstIsLarger)
{
    int32_t a = 7, b = 3;
    OrderInt(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);
    // The pair is in order by now, so a second call must not swap it back.
    OrderInt(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);

    double x = 2.5, y = -1.0;
    OrderFloat(x, y);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, 2.5);

    int i = 1, j = 2;
    int *p = &i, *q = &j;
    // Only the pointers change places; the integers they point to stay where they are.
    SwapPointer(p, q);
    EXPECT_EQ(p, &j);
    EXPECT_EQ(q, &i);
}

TEST(NumericHelpers, Signs)
{
    EXPECT_EQ(IntSign(-2147483647 - 1), -1);
    EXPECT_EQ(IntSign(0), 0);
    EXPECT_EQ(IntSign(2147483647), 1);
    EXPECT_EQ(FloatSign(-1e-300), -1.0);
    EXPECT_EQ(FloatSign(1e-300), 1.0);
    EXPECT_EQ(FloatSign(-0.0), 0.0);
    // -0.0 == 0.0 holds, so only the sign bit shows that the result is a positive zero.
    EXPECT_FALSE(std::signbit(FloatSign(-0.0)));
}

TEST(NumericHelpers, SmoothStepIsNotClamped)
{
    EXPECT_EQ(SmoothStep(0.0), 0.0);
    EXPECT_EQ(SmoothStep(0.5), 0.5);
    EXPECT_EQ(SmoothStep(1.0), 1.0);
    // The polynomial 3x² - 2x³ is evaluated as it stands: 12 - 16 = -4 at 2, and 3 + 2 = 5 at -1.
    // Callers that need 0 to 1 must limit the argument.
    EXPECT_EQ(SmoothStep(2.0), -4.0);
    EXPECT_EQ(SmoothStep(-1.0), 5.0);
}

TEST(NumericHelpers, ExpSafeLimitsTheExponentToFifty)
{
    // The two sides differ: below -50 the result is zero, while above 50 it is held at exp(50),
    // about 5e21, which also fits a float. The limit -50 itself is still computed.
    EXPECT_EQ(ExpSafe(-51.0), 0.0);
    EXPECT_EQ(ExpSafe(-50.0), std::exp(-50.0));
    EXPECT_EQ(ExpSafe(60.0), std::exp(50.0));
    EXPECT_EQ(ExpSafe(1e308), std::exp(50.0));
    EXPECT_EQ(ExpSafe(1.0), std::exp(1.0));
    EXPECT_EQ(ExpSingleSafe(60.0f), static_cast<float>(std::exp(50.0)));
    EXPECT_EQ(ExpSingleSafe(-51.0f), 0.0f);
}

TEST(NumericHelpers, HypotFloat)
{
    EXPECT_EQ(HypotFloat(-3.0, 4.0), 5.0);
}

TEST(Tolerance, IsZeroAndIsOneUseStrictBoundsOfOneMillionth)
{
    EXPECT_TRUE(IsZeroEps(-1e-7));
    EXPECT_TRUE(IsZeroEps(9.9e-7));
    EXPECT_FALSE(IsZeroEps(1e-6));
    EXPECT_FALSE(IsZeroEps(-1e-6));

    // In doubles, (1 + 1e-6) - 1 comes out slightly below 1e-6, so testing the difference would
    // accept this value. Comparing with 1 + 1e-6 itself rejects it.
    EXPECT_FALSE(IsOneEps(1 + 1e-6));
    EXPECT_FALSE(IsOneEps(1 - 1e-6));
    EXPECT_TRUE(IsOneEps(1 + 0.9e-6));
    EXPECT_TRUE(IsOneEps(1 - 0.9e-6));
}

TEST(Tolerance, SameFloatAndFloatsWithin)
{
    // The tolerance is absolute and does not grow with the values: at 1000 a difference of 5e-7
    // still counts as equal, 2e-6 does not.
    EXPECT_TRUE(SameFloatEps(1000.0, 1000.0000005));
    EXPECT_FALSE(SameFloatEps(1000.0, 1000.000002));
    EXPECT_TRUE(FloatsWithin(1.0, 1.5, 0.5)); // the tolerance itself is within
    EXPECT_FALSE(FloatsWithin(1.0, 1.5000001, 0.5));
    EXPECT_TRUE(FloatsWithin(-2.0, -2.25, 0.25));
}

} // namespace
} // namespace ov
