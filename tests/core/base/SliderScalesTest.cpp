/*
 * Checks the mappings between slider positions and values: a clamped linear map in double and
 * float, an exponential curve with its logarithmic inverse, and two-sided curves split at zero or
 * at the middle. The tests pin exact end results first, then compare with closed formulas and run
 * values there and back through a pair of mappings. Every mapping takes the input range, the input
 * and then the output range, so an inverse is called with the two ranges exchanged.
 */
#include "base/SliderScales.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov {
namespace {

struct MapCase
{
    // x is taken from the range a to b onto outA to outB. In the last row x = 1 is a quarter of
    // the way from 0 to 4, so the result is 8 - 0.25 * 8 = 6.
    double a, b, x, outA, outB, expected;
};

const MapCase kMapCases[] = {
    // A = B: a step at A.
    {0, 0, 1, 10, 20, 20},
    {0, 0, 0, 10, 20, 10},
    {0, 0, -1, 10, 20, 10},
    // A > B: only the input ends are exchanged; OutA stays with the smaller end.
    {10, 0, 0, 100, 200, 100},
    {10, 0, 10, 100, 200, 200},
    {10, 0, 2.5, 100, 200, 125},
    {0, 10, 2.5, 100, 200, 125},
    // Beyond either end: that end's output.
    {0, 10, -5, 100, 200, 100},
    {0, 10, 15, 100, 200, 200},
    {10, 0, -5, 100, 200, 100},
    {10, 0, 15, 100, 200, 200},
    // Falling outputs.
    {0, 4, 1, 8, 0, 6},
};

TEST(MapRangeClamped, Table)
{
    for (const auto& c : kMapCases) {
        EXPECT_DOUBLE_EQ(MapRangeClamped(c.a, c.b, c.x, c.outA, c.outB), c.expected)
            << c.a << " " << c.b << " " << c.x;
        // The float version must agree with the same table; its inputs are all exactly
        // representable as floats, so the casts lose nothing.
        EXPECT_FLOAT_EQ(MapRangeClampedSingle(static_cast<float>(c.a), static_cast<float>(c.b),
                                              static_cast<float>(c.x), static_cast<float>(c.outA),
                                              static_cast<float>(c.outB)),
                        static_cast<float>(c.expected));
    }
}

TEST(SliderScales, EndpointsAreExact)
{
    EXPECT_EQ(SliderToValueExp(0, 100, 0, 0, 400, 5), 0.0);
    EXPECT_EQ(SliderToValueExp(0, 100, 100, 0, 400, 5), 400.0);
    EXPECT_EQ(SliderToValueExp(0, 100, -20, 0, 400, 5), 0.0);
    EXPECT_EQ(SliderToValueExp(0, 100, 250, 0, 400, 5), 400.0);
    EXPECT_EQ(ValueToSliderLog(0, 400, 0, 0, 100, 5), 0.0);
    EXPECT_EQ(ValueToSliderLog(0, 400, 400, 0, 100, 5), 100.0);
}

TEST(SliderScales, ClosedForms)
{
    // u is the position as a fraction of the input range. Each call below is chosen to give 0.3:
    // 30/100, (50 - 20)/100 and 120/400.
    const double c = 5.0, u = 0.3;
    EXPECT_NEAR(SliderToValueExp(0, 100, 30, 0, 400, c), 400 * (std::exp(c * u) - 1) / (std::exp(c) - 1),
                1e-9);
    EXPECT_NEAR(SliderToValueExp(20, 120, 50, 10, 410, c),
                10 + 400 * (std::exp(c * u) - 1) / (std::exp(c) - 1), 1e-9);
    EXPECT_NEAR(ValueToSliderLog(0, 400, 120, 0, 100, c), 100 * std::log(1 + (std::exp(c) - 1) * u) / c,
                1e-9);
}

TEST(SliderScales, ExpAndLogAreInversesWithTheRangesExchanged)
{
    // Steps of 2.5 are exact in binary, so the loop really reaches 100 and tests both ends.
    for (double pos = 0; pos <= 100; pos += 2.5) {
        const double value = SliderToValueExp(0, 100, pos, 0.5, 400, 5);
        EXPECT_NEAR(ValueToSliderLog(0.5, 400, value, 0, 100, 5), pos, 1e-9) << pos;
    }
}

TEST(SliderScales, CurveZeroGivesOutLoEverywhere)
{
    // With a curve of 0 the closed formula would be 0/0, so the low output is expected even beyond
    // the upper end.
    for (double x : {-10.0, 0.0, 37.0, 100.0, 250.0}) {
        EXPECT_EQ(SliderToValueExp(0, 100, x, 3, 400, 0), 3.0) << x;
        EXPECT_EQ(ValueToSliderLog(0, 100, x, 3, 400, 0), 3.0) << x;
    }
}

TEST(SliderScales, TwoSidedAtZeroMeetsInTheMiddle)
{
    const double lo = -50, hi = 200, outLo = 0, outHi = 1000, c = 3;
    EXPECT_EQ(MapTwoSidedAtZero(lo, hi, 0, outLo, outHi, c), 500.0);
    // Just below zero the other branch applies; a result near 500 shows that the halves join
    // without a jump.
    EXPECT_NEAR(MapTwoSidedAtZero(lo, hi, -1e-9, outLo, outHi, c), 500.0, 1e-6);
    EXPECT_DOUBLE_EQ(MapTwoSidedAtZero(lo, hi, lo, outLo, outHi, c), outLo);
    EXPECT_DOUBLE_EQ(MapTwoSidedAtZero(lo, hi, hi, outLo, outHi, c), outHi);
}

TEST(SliderScales, TwoSidedAtMiddleGivesZeroAtTheMiddle)
{
    const double lo = 0, hi = 1000, outLo = -50, outHi = 200, c = 3;
    EXPECT_EQ(MapTwoSidedAtMiddle(lo, hi, 500, outLo, outHi, c), 0.0);
    EXPECT_NEAR(MapTwoSidedAtMiddle(lo, hi, 500 - 1e-9, outLo, outHi, c), 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(MapTwoSidedAtMiddle(lo, hi, lo, outLo, outHi, c), outLo);
    EXPECT_DOUBLE_EQ(MapTwoSidedAtMiddle(lo, hi, hi, outLo, outHi, c), outHi);
}

TEST(SliderScales, TwoSidedCurvesAreInverses)
{
    const double lo = -50, hi = 200, outLo = 0, outHi = 1000, c = 3;
    // The step of 6.25 is exact and lands on -50, 0 and 200, so the ends and the joint are covered
    // too.
    for (double x = lo; x <= hi; x += 6.25) {
        const double pos = MapTwoSidedAtZero(lo, hi, x, outLo, outHi, c);
        EXPECT_NEAR(MapTwoSidedAtMiddle(outLo, outHi, pos, lo, hi, c), x, 1e-9) << x;
    }
}

} // namespace
} // namespace ov
