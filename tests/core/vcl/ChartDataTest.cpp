/*
 * Checks the chart's data model: the ranges its axes show, zooming, point colours, and the tick
 * and label helpers. Points added to a series set the automatic range, which fixed axis limits or
 * a zoom then replace. ShownRange takes true for the vertical axis and false for the horizontal
 * one.
 */
#include "vcl/ChartData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

TEST(ChartData, AutomaticRangeSpansVisibleSeriesAndOpensAFlatOne)
{
    TChartData data;
    auto& a = data.AddSeries(TChartSeriesKind::FastLine);
    a.AddXY(2, 5);
    a.AddXY(7, 5);
    EXPECT_DOUBLE_EQ(data.ShownRange(false).Min, 2);
    EXPECT_DOUBLE_EQ(data.ShownRange(false).Max, 7);
    // A flat profile keeps a two-unit vertical span.
    EXPECT_DOUBLE_EQ(data.ShownRange(true).Min, 4);
    EXPECT_DOUBLE_EQ(data.ShownRange(true).Max, 6);

    // Its point would pull the horizontal minimum to -100 if hidden series counted.
    auto& hidden = data.AddSeries(TChartSeriesKind::Point);
    hidden.AddXY(-100, 100);
    hidden.Visible = false;
    EXPECT_DOUBLE_EQ(data.ShownRange(false).Min, 2);

    // Limits given in reverse are put in order, and they win over the automatic 4 to 6.
    data.LeftAxis.SetMinMax(9, 1);
    EXPECT_DOUBLE_EQ(data.ShownRange(true).Min, 1);
    EXPECT_DOUBLE_EQ(data.ShownRange(true).Max, 9);
}

TEST(ChartData, ZoomPercentNarrowsAboutTheCentreAndUndoes)
{
    TChartData data;
    auto& s = data.AddSeries(TChartSeriesKind::FastLine);
    s.AddXY(0, 0);
    s.AddXY(100, 40);
    // Twice the size shows half the span about the same centre: 0 to 100 becomes 25 to 75, and 0
    // to 40 becomes 10 to 30.
    data.ZoomPercent(200);
    EXPECT_DOUBLE_EQ(data.ShownRange(false).Min, 25);
    EXPECT_DOUBLE_EQ(data.ShownRange(false).Max, 75);
    EXPECT_DOUBLE_EQ(data.ShownRange(true).Min, 10);
    EXPECT_DOUBLE_EQ(data.ShownRange(true).Max, 30);
    data.ZoomPercent(50); // back out from the zoomed range
    EXPECT_DOUBLE_EQ(data.ShownRange(false).Min, 0);
    EXPECT_DOUBLE_EQ(data.ShownRange(false).Max, 100);
    data.ZoomPercent(0); // refused
    EXPECT_DOUBLE_EQ(data.ShownRange(false).Max, 100);
    data.UndoZoom();
    // One undo ends the zoom, although two zooms were made.
    EXPECT_FALSE(data.Zoomed());
}

TEST(ChartData, PointColoursFallBackToTheSeries)
{
    TChartData data;
    auto& s = data.AddSeries(TChartSeriesKind::Point);
    s.SeriesColor = 0x00123456;
    s.AddXY(1, 1);
    s.AddXY(2, 2, 0x000000FF);
    EXPECT_EQ(s.ValueColor(0), 0x00123456u);
    EXPECT_EQ(s.ValueColor(1), 0x000000FFu);
    const TChartData copy = data; // series are copied, not shared
    data.Series(0).Clear();
    EXPECT_EQ(copy.Series(0).Count(), 2);
}

TEST(ChartData, TicksAreRoundStepsAndLabelsFollowThePicture)
{
    struct Case
    {
        TAxisRange range;
        int32_t maxTicks;
        std::vector<double> ticks;
    };
    // The count limits the steps rather than the ticks: -0.3 to 0.3 with 6 has six steps of 0.1
    // and so seven ticks. A range without width has none.
    const Case cases[] = {
        {{0, 999}, 5, {0, 200, 400, 600, 800}},
        {{-0.3, 0.3}, 6, {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}},
        {{9.05, 9.45}, 4, {9.1, 9.2, 9.3, 9.4}},
        {{1, 1}, 5, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = AxisTicks(c.range, c.maxTicks);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the size of
        // one.
        ASSERT_EQ(got.size(), c.ticks.size()) << c.range.Min << ".." << c.range.Max;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.ticks[i], 1e-12);
    }
    // A default axis rounds labels to four decimals and drops trailing zeros.
    TChartAxis axis;
    EXPECT_EQ(AxisLabel(axis, 1234.5), "1234.5");
    EXPECT_EQ(AxisLabel(axis, 0.123456), "0.1235");
    EXPECT_EQ(AxisLabel(axis, -7), "-7");
    EXPECT_EQ(AxisLabel(axis, 0), "0");
}
