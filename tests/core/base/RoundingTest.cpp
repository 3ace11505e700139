/*
 * Pins down how the rounding helpers treat ties, values out of range and NaN. Ties go to the even
 * neighbour throughout, and conversions to int32_t are clamped to two billion either way. The
 * in-place and floating-point variants return large values unchanged instead of clamping them.
 * RoundToDecade and RoundSignificant apply the rounding to multiples of a power of ten.
 */
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace ov {
namespace {

struct RoundCase
{
    double x;
    int32_t expected;
};

TEST(Rounding, RoundClampedHalvesToEvenAndClampsToTwoBillion)
{
    // Ties come in pairs that separate half-to-even from half-up: 2.5 drops to 2 while 3.5 rises
    // to 4. 2147483647.0 would fit an int32_t, yet the clamp at 2000000000 still applies.
    const RoundCase cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-2.5, -2},
        {-1.5, -2},
        {0.5, 0},
        {1.5, 2},
        {2.4999, 2},
        {2.5001, 3},
        {-3.7, -4},
        {1e12, 2000000000},
        {-1e12, -2000000000},
        {2e9, 2000000000},
        {-2e9, -2000000000},
        {2147483647.0, 2000000000},
        {-2147483649.0, -2000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundClamped(c.x), c.expected) << "x = " << c.x;
}

TEST(Rounding, TruncSafeDropsTheFractionTowardZeroAfterTheClamp)
{
    // 1999999999.9 lies below the clamp and must lose its fraction; rounding would give
    // 2000000000.
    const RoundCase cases[] = {
        {-2.7, -2}, {2.7, 2}, {-0.9, 0}, {1e12, 2000000000}, {-1e12, -2000000000}, {1999999999.9, 1999999999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncSafe(c.x), c.expected) << "x = " << c.x;
}

TEST(Rounding, NaNBecomesZeroRatherThanAnUndefinedConversion)
{
    // NaN compares false with both limits, so a clamp by comparison alone does not catch it, and
    // converting it to an integer is undefined in C++.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(RoundClamped(nan), 0);
    EXPECT_EQ(TruncSafe(nan), 0);
}

TEST(Rounding, InPlaceRoundingStopsAtItsLimit)
{
    double big = 3e18;
    RoundFloatInPlace(big);
    EXPECT_EQ(big, 3e18);
    double d = -6.5;
    RoundFloatInPlace(d);
    EXPECT_EQ(d, -6.0);

    float s = 1.5e9f;
    RoundSingleInPlace(s);
    EXPECT_EQ(s, 1.5e9f);
    float t = 12.5f;
    RoundSingleInPlace(t);
    EXPECT_EQ(t, 12.0f);

    EXPECT_EQ(RoundSingleSafe(1.5e9f), 1.5e9f);
    EXPECT_EQ(RoundSingleSafe(-7.5f), -8.0f);
    EXPECT_EQ(RoundFloatSafe(3e18), 3e18);
    // Values beyond the int32 range but below 1e18 are rounded too.
    EXPECT_EQ(RoundFloatSafe(5000000000.5), 5000000000.0);
    // With the line before, this shows ties going both ways: 5000000000.5 falls and 5000000001.5
    // rises, each to an even number.
    EXPECT_EQ(RoundFloatSafe(5000000001.5), 5000000002.0);
}

TEST(Rounding, RoundToDecadeRoundsToMultiplesOfTenToTheN)
{
    // The second argument is the exponent of the unit: -2 rounds to hundredths, 3 to thousands.
    EXPECT_DOUBLE_EQ(RoundToDecade(1234.5678, -2), 1234.57);
    EXPECT_DOUBLE_EQ(RoundToDecade(1234.5678, 0), 1235.0);
    EXPECT_DOUBLE_EQ(RoundToDecade(1234.5678, 3), 1000.0);
    // Halves go to the even multiple.
    EXPECT_DOUBLE_EQ(RoundToDecade(2500.0, 3), 2000.0);
    EXPECT_DOUBLE_EQ(RoundToDecade(3500.0, 3), 4000.0);
    EXPECT_DOUBLE_EQ(RoundToDecade(-1250.0, 2), -1200.0);
}

TEST(Rounding, RoundToDecadeLimitsNToPlusMinusTen)
{
    // The inputs are large enough for the limit to show: with a unit of 1e11, 3.7e10 would become
    // 0, while 1e10 gives 4e10.
    for (double x : {3.7e10, 1.23456789e13, -8.4e12}) {
        EXPECT_EQ(RoundToDecade(x, 15), RoundToDecade(x, 10)) << x;
        EXPECT_EQ(RoundToDecade(x, 11), RoundToDecade(x, 10)) << x;
    }
    EXPECT_DOUBLE_EQ(RoundToDecade(3.7e10, 15), 4e10);
    EXPECT_EQ(RoundToDecade(1.23456789e-3, -15), RoundToDecade(1.23456789e-3, -10));
    EXPECT_DOUBLE_EQ(RoundToDecade(1.23456789e-3, -15), 1.2345679e-3);
    // A scaled value of 1e18 or more is returned unrounded (it would not fit
    // the 64-bit conversion).
    EXPECT_DOUBLE_EQ(RoundToDecade(5e9 + 0.123, -10), 5e9 + 0.123);
}

TEST(Rounding, RoundSignificantKeepsSevenDigits)
{
    // The unit follows the size of the value: 123456789 is rounded to hundreds, 1.23456789 to
    // millionths.
    EXPECT_DOUBLE_EQ(RoundSignificant(123456789.0), 123456800.0);
    EXPECT_DOUBLE_EQ(RoundSignificant(1.23456789), 1.234568);
    EXPECT_DOUBLE_EQ(RoundSignificant(0.000987654321), 0.000987654);
}

} // namespace
} // namespace ov
