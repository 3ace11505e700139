#include "astrometry/BatchPhotometryView.h"
#include "astrometry/TBatchPhotometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {

namespace batch_photometry_view_test {

// Rows of the given fluxes (every slot valid) at the given dates.
TBatchPhotometry MakeBatch(const std::vector<std::vector<double>>& fluxes, const std::vector<double>& dates)
{
    TBatchPhotometry batch;
    batch.SetCapacity(static_cast<int32_t>(fluxes.size()));
    for (size_t i = 0; i < fluxes.size(); ++i) {
        TBatchPhotometryItem& row = batch.NextRow();
        row.JD = dates[i];
        for (size_t s = 0; s < fluxes[i].size(); ++s)
            SetBatchPhotValue(row, static_cast<int32_t>(s), fluxes[i][s], 10.0);
    }
    return batch;
}

TEST(BatchPhotometryView, TableTitleBySlots)
{
    const struct
    {
        std::vector<double> Fluxes;
        bool Check;
        double Offset;
        const char* Title;
    } cases[] = {
        {{100}, false, 0, "# Instrumental magnitude"},
        {{100, 200}, true, 0, "# Instrumental magnitude"},
        {{100, 200}, false, 0, "# Differential magnitude"},
        {{100, 200, 300}, true, 0, "# Differential magnitude"},
        {{100, 200, 300}, false, 1.5, "# Differential ensemble magnitude +  1.500"},
        {{100, 200, 300, 400}, true, -0.25, "# Differential ensemble magnitude + -0.250"},
    };
    for (const auto& c : cases) {
        const TBatchPhotometry batch = MakeBatch({c.Fluxes, c.Fluxes}, {2460000.5, 2460000.6});
        const std::vector<std::string> table =
            BatchMagnitudeTable(batch, "<JD>\r\n <MAG1>", c.Offset, c.Check);
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(table[0], c.Title);
        EXPECT_EQ(table[1], ExpandBatchPhotTemplate(*batch.GetRow(0), "<JD> <MAG1>", 0,
                                                    CheckStarSlot(c.Check), c.Offset));
    }
}

TEST(BatchPhotometryView, AxisValuesAndTitles)
{
    EXPECT_DOUBLE_EQ(BatchAxisX(2460000.25, TBatchDateAxis::JD, 4), 60000.25);
    EXPECT_DOUBLE_EQ(BatchAxisX(2460000.25, TBatchDateAxis::UT, 4), 60000.25);
    EXPECT_DOUBLE_EQ(BatchAxisX(2460000.25, TBatchDateAxis::MJD, 4), 59999.75);
    EXPECT_DOUBLE_EQ(BatchAxisX(2460000.25, TBatchDateAxis::None, 4), 5.0);
    EXPECT_DOUBLE_EQ(BatchAxisX(0.0, TBatchDateAxis::JD, 0), 1.0);
    EXPECT_EQ(BatchAxisTitle(TBatchDateAxis::JD, ""), "JD - 2400000");
    EXPECT_EQ(BatchAxisTitle(TBatchDateAxis::MJD, ""), "MJD");
    EXPECT_EQ(BatchAxisTitle(TBatchDateAxis::UT, "yy/mm/dd hh:nn"), "yy/mm/dd hh:mm");
    EXPECT_EQ(BatchAxisTitle(TBatchDateAxis::None, ""), "Image");
    EXPECT_EQ(BatchPointText(2460000.5, 3),
              "MJD = 60000.00000  JD = 2460000.50000  UT = 2023-02-25 00:00:00");
    EXPECT_EQ(BatchPointText(0, 3), "Image #4");
}

TEST(BatchPhotometryView, SeriesTexts)
{
    const struct
    {
        const char* Text;
        std::vector<TSeriesChoice> Choices;
        bool Empty;
    } cases[] = {
        {"#2/#1", {{1, 0}}, false},
        {"#1 #3/#2", {{0, -1}, {2, 1}}, false},
        {"#1  #3 / #2", {{0, -1}, {2, 1}}, false},
        {"#2/ 1", {{1, 0}}, false},
        {"#0", {}, false},
        {"#0 #1", {}, false},
        {"", {}, true},
        {"# #", {}, true},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13",
         {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::vector<int32_t> numbers = SeriesNumbers(c.Text);
        EXPECT_EQ(numbers.empty(), c.Empty);
        EXPECT_EQ(SeriesChoices(numbers, true), c.Choices);
    }
    EXPECT_EQ(SeriesChoices({2, -1, 3}, false), (std::vector<TSeriesChoice>{{1, -1}}));
}

TEST(BatchPhotometryView, CurvesSkipInvalidSlotsAndUnfinitePoints)
{
    const TBatchPhotometry batch = MakeBatch({{100, 50}, {300, 100}, {200, 0}}, {0, 0, 0});
    EXPECT_TRUE(FluxCurve(batch, {5, -1}, TBatchDateAxis::JD).empty());
    const std::vector<TCurvePoint> ratio = FluxCurve(batch, {0, 1}, TBatchDateAxis::JD);
    // The third comparison flux is clamped to 1 by the row, so every point
    // is finite here; x runs 1, 2, 3 without dates.
    ASSERT_EQ(ratio.size(), 3u);
    EXPECT_EQ(ratio[0], (TCurvePoint{1, 2, 0}));
    EXPECT_EQ(ratio[1], (TCurvePoint{2, 3, 1}));
    TBatchPhotometry zero = MakeBatch({{100, 50}, {300, 100}}, {0, 0});
    zero.GetRow(1)->Flux[1] = 0.0;
    EXPECT_EQ(FluxCurve(zero, {0, 1}, TBatchDateAxis::None).size(), 1u);
    const std::vector<TCurvePoint> mags = MagnitudeCurve(batch, 0, false, 0.5, TBatchDateAxis::None);
    ASSERT_EQ(mags.size(), 3u);
    EXPECT_DOUBLE_EQ(mags[0].Y, DifferentialMagnitude(*batch.GetRow(0), 0, 0, -1) + 0.5);
}

TEST(BatchPhotometryView, FlatCurvesAndInterpolations)
{
    std::vector<TCurvePoint> flat = {{10, 5, 0}, {11, 5, 1}, {12, 5, 2}};
    PadFlatCurve(flat);
    ASSERT_EQ(flat.size(), 5u);
    EXPECT_EQ(flat[3], (TCurvePoint{2, 4, 2}));
    EXPECT_EQ(flat[4], (TCurvePoint{2, 6, 2}));
    std::vector<TCurvePoint> single = {{10, 5, 0}};
    PadFlatCurve(single);
    EXPECT_EQ(single.size(), 1u);

    std::vector<TCurvePoint> points;
    for (int32_t i = 0; i < 20; ++i)
        points.push_back({60000.0 + i, 3.0 + 0.5 * i + (i % 2 ? 0.1 : -0.1), i});
    const auto mean = RunningAverage(points);
    ASSERT_TRUE(mean.has_value());
    ASSERT_EQ(mean->size(), 16u);
    EXPECT_EQ(mean->front().X, 60002.0);
    EXPECT_EQ(mean->back().X, 60017.0);
    EXPECT_NEAR(mean->front().Y, (points[0].Y + points[1].Y + points[2].Y + points[3].Y + points[4].Y) / 5,
                1e-12);

    const auto line = LinearTrend(points);
    ASSERT_TRUE(line.has_value());
    ASSERT_EQ(line->size(), 20u);
    EXPECT_NEAR((*line)[1].Y - (*line)[0].Y, 0.5, 0.01);
    EXPECT_FALSE(LinearTrend({points.begin(), points.begin() + 4}).has_value());
    EXPECT_FALSE(RunningAverage({points.begin(), points.begin() + 4}).has_value());
}

TEST(BatchPhotometryView, SpreadsheetLines)
{
    const std::vector<std::string> lines = {"# JD ADU",      "60000.123456 1234.5 17.25", "42", "",
                                            "60000.2 2.5e3", "-1.5 0.000001234567890123"};
    EXPECT_EQ(SpreadsheetText(lines, ','),
              "60000,123456\t1234,5\t17,25\r\n60000,2\t2,5\t3\r\n-1,5\t1,23456789012E-006");
    EXPECT_EQ(SpreadsheetText(lines, '.'),
              "60000.123456\t1234.5\t17.25\r\n60000.2\t2.5\t3\r\n-1.5\t1.23456789012E-006");
    EXPECT_EQ(SpreadsheetText({"1 2"}, ','), "1\t2");
}

} // namespace batch_photometry_view_test

} // namespace ov::test
