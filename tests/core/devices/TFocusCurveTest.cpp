#include "devices/TFocusCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ov::test::focus_curve {

TFocusCurve CurveOf(const std::vector<double>& values, double firstPosition = 0.0, double step = 1.0)
{
    TFocusCurve curve;
    ClearFocusCurve(curve);
    for (size_t i = 0; i < values.size(); ++i)
        AddFocusPoint(curve, firstPosition + step * static_cast<double>(i), values[i]);
    return curve;
}

TEST(FocusCurve, ClearingZeroesEveryEntryAndTheSpareTakesLatePoints)
{
    TFocusCurve curve = CurveOf(std::vector<double>(30, 1.0), 100.0, 10.0);
    EXPECT_EQ(curve.Count, 30);
    AddFocusPoint(curve, 7.0, 70.0);
    AddFocusPoint(curve, 8.0, 80.0);
    EXPECT_EQ(curve.Count, 30);
    EXPECT_DOUBLE_EQ(curve.Positions[30], 8.0);
    EXPECT_DOUBLE_EQ(curve.Values[30], 80.0);
    EXPECT_DOUBLE_EQ(curve.Positions[29], 390.0);

    ClearFocusCurve(curve);
    EXPECT_EQ(curve.Count, 0);
    for (size_t i = 0; i <= 30; ++i) {
        EXPECT_EQ(curve.Values[i], 0.0);
        EXPECT_EQ(curve.Positions[i], 0.0);
    }
}

TEST(FocusCurve, FlatCurvesGiveTheirMiddleIndex)
{
    EXPECT_EQ(FocusCurveBest(CurveOf({10, 10.3, 10.1, 10.4})), 2.0);
    EXPECT_EQ(FocusCurveBest(CurveOf({10, 10.5, 10, 10.5, 10})), 2.0);
    EXPECT_EQ(FocusCurveBest(CurveOf({5})), 0.0);
    EXPECT_EQ(FocusCurveBest(CurveOf({})), 0.0);
    // One step just over the limit is a real curve: its maximum is the last point.
    EXPECT_EQ(FocusCurveBest(CurveOf({10, 10.3, 10.1, 10.61})), 3.0);
}

TEST(FocusCurve, AMaximumAtAnEndIsReturnedExactly)
{
    EXPECT_EQ(FocusCurveBest(CurveOf({1, 2, 4, 7, 11, 16})), 5.0);
    EXPECT_EQ(FocusCurveBest(CurveOf({16, 11, 7, 4, 2, 1})), 0.0);
}

TEST(FocusCurve, EqualDropsLeaveOnlyTheGuardOffset)
{
    const TFocusCurve curve = CurveOf({1, 5, 9, 5, 1}, 1000.0, 50.0);
    const double best = FocusCurveBest(curve);
    EXPECT_NEAR(best, 2.0008, 5e-5);
    EXPECT_GT(best, 2.0);
    EXPECT_NEAR(FocusCurvePositionAt(curve, best), 1100.0 + (best - 2.0) * 50.0, 1e-9);
    EXPECT_NEAR(FocusCurvePositionAt(curve, best), 1100.04, 0.003);
}

TEST(FocusCurve, AShallowerSideMovesThePeakTowardsIt)
{
    EXPECT_NEAR(FocusCurveBest(CurveOf({1, 5, 9, 8, 1})), 2.202, 1e-3);
    EXPECT_NEAR(FocusCurveBest(CurveOf({1, 8, 9, 5, 1})), 1.798, 1e-3);
}

TEST(FocusCurve, AOnePointDipIsFilledToItsLowerNeighbour)
{
    const double filled = FocusCurveBest(CurveOf({1, 6, 6, 7, 9, 7, 3}));
    EXPECT_EQ(FocusCurveBest(CurveOf({1, 6, 4, 7, 9, 7, 3})), filled);
    EXPECT_EQ(FocusCurveBest(CurveOf({1, 6, 0.5, 7, 9, 7, 3})), filled);
    // A dip of two points is a shape of the curve and stays.
    EXPECT_NE(FocusCurveBest(CurveOf({1, 6, 4, 4, 9, 7, 3})), FocusCurveBest(CurveOf({1, 6, 6, 6, 9, 7, 3})));
}

TEST(FocusCurve, LongerCurvesAreSmoothedMore)
{
    struct TPassCase
    {
        int32_t Points;
        int32_t Passes;
    };
    const TPassCase cases[] = {{4, 10}, {6, 10}, {7, 18}, {8, 18}, {9, 22}, {10, 22}, {11, 26}, {30, 26}};
    for (const TPassCase& c : cases) {
        // A lopsided peak, so that every pass count moves it.
        std::vector<double> values;
        for (int32_t i = 0; i < c.Points; ++i) {
            const double d = i - 0.4 * c.Points;
            values.push_back(50.0 - (d < 0 ? 9.0 : 2.0) * d * d / c.Points);
        }
        const TFocusCurve curve = CurveOf(values);
        const double best = FocusCurveBest(curve);
        SCOPED_TRACE(c.Points);
        EXPECT_EQ(best, FocusCurveBestIndex(curve, c.Passes));
        EXPECT_NE(best, FocusCurveBestIndex(curve, c.Passes - 4));
        EXPECT_NE(best, FocusCurveBestIndex(curve, c.Passes + 4));
    }
}

TEST(FocusCurve, VAndParabolaCentredBetweenPositionsAreFoundBetweenThem)
{
    for (int32_t n : {5, 7, 9, 12, 15, 30}) {
        for (double shift : {-0.25, 0.25}) {
            const double centre = (n - 1) / 2 + shift + (n % 2 == 0 ? 0.5 : 0.0);
            std::vector<double> vee;
            std::vector<double> parabola;
            for (int32_t i = 0; i < n; ++i) {
                vee.push_back(40.0 - 3.0 * std::fabs(i - centre));
                parabola.push_back(40.0 - 0.5 * (i - centre) * (i - centre));
            }
            SCOPED_TRACE(testing::Message() << n << " points, centre " << centre);
            for (const auto& values : {vee, parabola}) {
                const TFocusCurve curve = CurveOf(values, 2000.0, 40.0);
                const double best = FocusCurveBest(curve);
                EXPECT_NEAR(best, centre, 0.05);
                // Off the grid on the same side as the true centre.
                EXPECT_EQ(best > std::nearbyint(centre), centre > std::nearbyint(centre));
                EXPECT_NEAR(FocusCurvePositionAt(curve, best), 2000.0 + 40.0 * centre, 2.0);
            }
        }
    }
}

TEST(FocusCurve, InteriorPeaksStayHalfAStepFromTheEnds)
{
    // The maximum sits on the second point, the smoothing pulls it outwards.
    EXPECT_EQ(FocusCurveBest(CurveOf({8, 9, 1, 1, 1, 1})), 0.5);
    EXPECT_EQ(FocusCurveBest(CurveOf({1, 1, 1, 1, 9, 8})), 4.5);
}

TEST(InterpolateCurve, InterpolatesAndHoldsTheEnds)
{
    const double values[] = {10.0, 20.0, 40.0, 80.0};
    EXPECT_DOUBLE_EQ(InterpolateCurve(values, 4, 1.25), 25.0);
    EXPECT_DOUBLE_EQ(InterpolateCurve(values, 4, 0.0), 10.0);
    EXPECT_DOUBLE_EQ(InterpolateCurve(values, 4, 2.5), 60.0);
    EXPECT_EQ(InterpolateCurve(values, 4, 2.9995), 80.0);
    EXPECT_EQ(InterpolateCurve(values, 4, 17.0), 80.0);
    EXPECT_EQ(InterpolateCurve(values, 4, -0.5), 10.0);
    EXPECT_EQ(InterpolateCurve(values, 4, std::numeric_limits<double>::quiet_NaN()), 10.0);
    EXPECT_EQ(InterpolateCurve(values, 1, 0.7), 10.0);
    EXPECT_EQ(InterpolateCurve(values, 0, 0.7), 0.0);
}

TEST(FocusCurve, ValuesAndPositionsOutsideThePointsAreClamped)
{
    const TFocusCurve curve = CurveOf({3, 4, 5}, 100.0, 10.0);
    EXPECT_EQ(FocusCurveValue(curve, -2), 3.0);
    EXPECT_EQ(FocusCurveValue(curve, 1), 4.0);
    EXPECT_EQ(FocusCurveValue(curve, 9), 5.0);
    EXPECT_EQ(FocusCurveClampIndex(curve, 9), 2);
    EXPECT_EQ(FocusCurvePositionAt(curve, 5.0), 120.0);

    const TFocusCurve empty = CurveOf({});
    EXPECT_EQ(FocusCurveClampIndex(empty, 4), 0);
    EXPECT_EQ(FocusCurveValue(empty, 4), 0.0);
    EXPECT_EQ(FocusCurvePositionAt(empty, 1.5), 0.0);
}

TEST(FocusCurveArgMax, RunningMaximumIsHeldInSinglePrecision)
{
    // 1 + 1e-9 rounds to 1.0f, so the smaller second value still beats it.
    const double close[] = {1.0 + 1e-9, 1.0 + 5e-10};
    EXPECT_EQ(FocusCurveArgMax(close, 2), 1);
    const double ties[] = {3.0, 7.0, 7.0, 2.0};
    EXPECT_EQ(FocusCurveArgMax(ties, 4), 1);
    EXPECT_EQ(FocusCurveArgMax(ties, 1), 0);
    EXPECT_EQ(FocusCurveArgMax(ties, 0), 0);
}

TEST(FocusCurveHelpers, FlatnessSubSampleOffsetAndMinimum)
{
    const double steps[] = {1.0, 1.5, 1.0, 0.5};
    EXPECT_TRUE(FocusCurveIsFlat(steps, 4, 0.5));
    EXPECT_FALSE(FocusCurveIsFlat(steps, 4, 0.49));
    EXPECT_TRUE(FocusCurveIsFlat(steps, 1, 0.0));

    // Equal drops: only the guard's small push to the right.
    EXPECT_NEAR(SubSampleOffset(0.0, 1.0, 0.0), 0.0005 / 1.001, 1e-12);
    const double d = (1.0 - 0.5 / 1.001) * 0.5;
    EXPECT_NEAR(SubSampleOffset(0.0, 1.0, 0.5), d, 1e-12);
    EXPECT_NEAR(SubSampleOffset(0.5, 1.0, 0.0), -d, 1e-12);
    EXPECT_NEAR(SubSampleOffset(1.0, 1.0, 0.0), -0.5, 1e-12);

    EXPECT_EQ(MinFloat(2.0, 3.0), 2.0);
    EXPECT_EQ(MinFloat(3.0, 2.0), 2.0);
}

} // namespace ov::test::focus_curve
