/*
 * Checks how per-frame statistics become chart data and text. The tests fill statistics rows, draw
 * them into a chart and inspect its series: the first holds the frame values, a second one holds a
 * limit line or an interpolation. Interpolation works from the points already in the chart, so
 * drawing has to come first, and drawing again with rows replaces the earlier series. Further
 * tests cover the text shown for a point, the copied values and the point colour. The copy test
 * changes the process locale for a moment and restores it before checking the result.
 */
#include "preprocessing/PreReportChart.h"

#include "platform/UserLocale.h"
#include "preprocessing/TPreprocStatistics.h"
#include "vcl/ChartData.h"
#include "vcl/Format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ov {
namespace PreReportChartTest {

constexpr vcl::TColor kPoint = 0x00808080;

// Builds rows in which just the field of the given kind is filled. A kind without its own case
// lands in Background, so a new kind used here needs a case of its own. Values are narrowed to
// float, which is why later comparisons of 0.8 or 1.21 allow a tolerance.
TPreprocStatistics StatisticsOf(int32_t kind, const std::vector<double>& values)
{
    TPreprocStatistics s;
    s.SetCount(static_cast<int32_t>(values.size()));
    for (int32_t i = 0; i < s.Count(); ++i) {
        TPreprocStat& row = *s.GetRow(i);
        const double v = values[static_cast<size_t>(i)];
        switch (kind) {
        case kGraphFwhm:
            row.Fwhm = static_cast<float>(v);
            break;
        case kGraphRoundness:
            row.Roundness = static_cast<float>(v);
            break;
        case kGraphWeight:
            row.Weight = static_cast<float>(v);
            break;
        default:
            row.Background = static_cast<float>(v);
            break;
        }
    }
    return s;
}

TEST(PreReportChartTest, ValueOfEachKindTakesItsField)
{
    TPreprocStat row;
    row.Background = 1;
    row.Minimum = 2;
    row.Maximum = 3;
    row.ShiftX = 4;
    row.ShiftY = 5;
    row.Rotation = 6;
    row.Scale = 7;
    row.Fwhm = 8;
    row.Roundness = 9;
    row.Psnr = 10;
    row.Weight = 11;
    // The fields were filled with 1 to 11 in the order of the kinds, so a kind that reads a
    // neighbour's field fails at once. Kind 3, for example, must return the ShiftX value 4, which
    // agrees with its name "Align, X".
    for (int32_t kind = 0; kind < kGraphCount; ++kind)
        EXPECT_EQ(PreReportValueOf(row, kind), kind + 1) << kind;
    EXPECT_EQ(PreReportGraphNames().size(), static_cast<size_t>(kGraphCount));
    EXPECT_EQ(PreReportGraphNames()[3], "Align, X");
    EXPECT_EQ(PreReportGraphNames()[8], "Stars, Roundness");
}

TEST(PreReportChartTest, PointsRunFromOneWithTheirValues)
{
    const TPreprocStatistics s = StatisticsOf(kGraphBackground, {10, 12, 11});
    vcl::TChartData chart;
    DrawPreReportChart(chart, s, kGraphBackground, kPoint);
    ASSERT_EQ(chart.SeriesCount(), 1);
    const vcl::TChartSeries& data = chart.Series(0);
    ASSERT_EQ(data.Count(), 3);
    // Points sit at the frame number, not the index: the three values are at x = 1, 2 and 3.
    EXPECT_EQ(data.XValue(0), 1);
    EXPECT_EQ(data.XValue(2), 3);
    EXPECT_EQ(data.YValue(1), 12);
    EXPECT_EQ(data.ValueColor(0), kPoint);
    EXPECT_EQ(data.PointerStyle, vcl::TPointerStyle::Diamond);
    EXPECT_FALSE(data.ShowInLegend);
    EXPECT_EQ(chart.Title, std::vector<std::string>{"Sky background"});
    EXPECT_EQ(chart.BottomAxis.Title, "Image #");
    EXPECT_TRUE(chart.LeftAxis.Automatic);
}

TEST(PreReportChartTest, LeftAxisOfRoundnessAndWeight)
{
    struct TCase
    {
        int32_t Kind;
        std::vector<double> Values;
        bool Automatic;
        double Min, Max;
    };
    // Weight starts at 0 and roundness at 0.4, whatever the smallest value. The top is 0.01 above
    // the larger of 1 and the greatest value: 1.2 gives 1.21, while 0.7 still gives 1.01.
    const TCase cases[] = {
        {kGraphWeight, {0.5, 0.7, 0.9}, false, 0.0, 1.01},
        {kGraphRoundness, {0.8, 1.2, 0.9}, false, 0.4, 1.21},
        {kGraphRoundness, {0.6, 0.7}, false, 0.4, 1.01},
        // Another kind keeps the automatic axis.
        {kGraphFwhm, {2.5, 3.0}, true, 0, 0},
    };
    for (const TCase& c : cases) {
        vcl::TChartData chart;
        DrawPreReportChart(chart, StatisticsOf(c.Kind, c.Values), c.Kind, kPoint);
        EXPECT_EQ(chart.LeftAxis.Automatic, c.Automatic) << c.Kind;
        // An automatic axis has no fixed bounds to compare.
        if (c.Automatic) continue;
        EXPECT_NEAR(chart.LeftAxis.Minimum, c.Min, 1e-6) << c.Kind;
        EXPECT_NEAR(chart.LeftAxis.Maximum, c.Max, 1e-6) << c.Kind;
    }
}

TEST(PreReportChartTest, EqualValuesSpreadTheAutomaticAxis)
{
    vcl::TChartData chart;
    // Ten equal weights would make a range of zero height. Two null points one unit below and
    // above widen it, 0.8 - 1 = -0.2 and 0.8 + 1 = 1.8, and the axis stays automatic although
    // weight otherwise has fixed bounds.
    DrawPreReportChart(chart, StatisticsOf(kGraphWeight, std::vector<double>(10, 0.8)), kGraphWeight, kPoint);
    EXPECT_TRUE(chart.LeftAxis.Automatic);
    const vcl::TChartSeries& data = chart.Series(0);
    ASSERT_EQ(data.Count(), 12);
    for (int32_t i : {10, 11}) {
        EXPECT_TRUE(data.Points()[i].Null);
        // The extra points sit at x = 9, inside the 1 to 10 of the real points, so they widen the
        // left axis and leave the bottom one alone.
        EXPECT_EQ(data.XValue(i), 9);
    }
    EXPECT_NEAR(data.YValue(10), -0.2, 1e-6);
    EXPECT_NEAR(data.YValue(11), 1.8, 1e-6);
    // The shown range has to take in the null points, or the spread would have no effect.
    const vcl::TAxisRange y = chart.ShownRange(true);
    EXPECT_NEAR(y.Min, -0.2, 1e-6);
    EXPECT_NEAR(y.Max, 1.8, 1e-6);

    // One point alone, or values that differ, are not spread.
    vcl::TChartData one;
    DrawPreReportChart(one, StatisticsOf(kGraphFwhm, {3.0}), kGraphFwhm, kPoint);
    EXPECT_EQ(one.Series(0).Count(), 1);
    vcl::TChartData differ;
    DrawPreReportChart(differ, StatisticsOf(kGraphFwhm, {3.0, 3.0, 3.1}), kGraphFwhm, kPoint);
    EXPECT_EQ(differ.Series(0).Count(), 3);
}

TEST(PreReportChartTest, LimitLineOnlyForKindsWithALimit)
{
    TPreprocStatistics s = StatisticsOf(kGraphFwhm, {2.5, 3.0, 4.0, 3.2});
    vcl::TChartData chart;
    DrawPreReportChart(chart, s, kGraphFwhm, kPoint);
    EXPECT_EQ(chart.SeriesCount(), 1);

    // Until a limit is set there is no second series. The same chart is drawn again here, so the
    // count of 2 also shows that the old points were replaced and not added to.
    s.RejectFwhmLimit = 3.5;
    DrawPreReportChart(chart, s, kGraphFwhm, kPoint);
    ASSERT_EQ(chart.SeriesCount(), 2);
    const vcl::TChartSeries& line = chart.Series(1);
    EXPECT_EQ(line.SeriesColor, kPreReportLineColor);
    EXPECT_FALSE(line.PointsVisible);
    // The limit is a series with one point per frame, all at 3.5, so it spans the same x range as
    // the data. The reference is not used after the next draw, which replaces the series.
    ASSERT_EQ(line.Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(line.XValue(i), i + 1);
        EXPECT_EQ(line.YValue(i), 3.5);
    }
    // The FWHM limit is not drawn over the weights.
    DrawPreReportChart(chart, s, kGraphWeight, kPoint);
    EXPECT_EQ(chart.SeriesCount(), 1);
}

TEST(PreReportChartTest, NoRowsLeaveTheChartAsItWas)
{
    vcl::TChartData chart;
    DrawPreReportChart(chart, StatisticsOf(kGraphFwhm, {1, 2}), kGraphFwhm, kPoint);
    // Empty statistics must return before the chart is cleared: the two FWHM points from the first
    // draw remain.
    DrawPreReportChart(chart, TPreprocStatistics(), kGraphBackground, kPoint);
    EXPECT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.Series(0).Count(), 2);
}

TEST(PreReportChartTest, AverageOfTwentyPointsUsesHalfWidthTwo)
{
    std::vector<double> values;
    // Squares are used because a curved run tells the average from the point itself: at x = 3 the
    // value is 4, but the mean of its five neighbours is 30 / 5 = 6.
    for (int32_t i = 0; i < 20; ++i)
        values.push_back(i * i);
    vcl::TChartData chart;
    DrawPreReportChart(chart, StatisticsOf(kGraphBackground, values), kGraphBackground, kPoint);
    // True asks for the moving average, false for the straight line. Points without two neighbours
    // on each side are left out, so 20 points give 20 - 4 = 16, from x = 3 to x = 18.
    ASSERT_TRUE(AddInterpolation(chart, true));
    ASSERT_EQ(chart.SeriesCount(), 2);
    const vcl::TChartSeries& line = chart.Series(1);
    ASSERT_EQ(line.Count(), 16);
    EXPECT_EQ(line.XValue(0), 3);
    EXPECT_EQ(line.XValue(15), 18);
    // Point 3 (index 2): the mean of the squares of 0..4.
    EXPECT_DOUBLE_EQ(line.YValue(0), (0 + 1 + 4 + 9 + 16) / 5.0);
    EXPECT_EQ(line.SeriesColor, kPreReportLineColor);
}

TEST(PreReportChartTest, LinearFitReplacesTheSecondLine)
{
    // The values follow 2x - 1 exactly, so the fit can be checked point by point. The limit fills
    // the second series beforehand, and the count must stay 2 because the fit takes its place.
    TPreprocStatistics s = StatisticsOf(kGraphFwhm, {1, 3, 5, 7, 9});
    s.RejectFwhmLimit = 6;
    vcl::TChartData chart;
    DrawPreReportChart(chart, s, kGraphFwhm, kPoint);
    ASSERT_EQ(chart.SeriesCount(), 2);
    ASSERT_TRUE(AddInterpolation(chart, false));
    ASSERT_EQ(chart.SeriesCount(), 2);
    const vcl::TChartSeries& line = chart.Series(1);
    ASSERT_EQ(line.Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(line.YValue(i), 2.0 * (i + 1) - 1.0, 1e-9);
    // Four points are too few; a second interpolation goes beside the first.
    vcl::TChartData few;
    // Five points were enough above, so the smallest accepted number lies between these two cases.
    // A refusal leaves the chart with its data series alone.
    DrawPreReportChart(few, StatisticsOf(kGraphFwhm, {1, 2, 3, 4}), kGraphFwhm, kPoint);
    EXPECT_FALSE(AddInterpolation(few, false));
    EXPECT_EQ(few.SeriesCount(), 1);
}

TEST(PreReportChartTest, FailedFitDrawsNothing)
{
    // All points at one x fix no line.
    vcl::TChartData chart;
    vcl::TChartSeries& data = chart.AddSeries(vcl::TChartSeriesKind::FastLine);
    // Six points are above the minimum, so the refusal comes from the fit itself. With every x
    // equal to 2 the slope's divisor is 6 x 24 - 12 x 12 = 0.
    for (int32_t i = 0; i < 6; ++i)
        data.AddXY(2, i);
    EXPECT_FALSE(AddInterpolation(chart, false));
    EXPECT_EQ(chart.SeriesCount(), 1);
}

TEST(PreReportChartTest, PointTextIsExact)
{
    TPreprocStatistics s;
    s.SetCount(2);
    // Row index 1 is the second frame, shown as #2/2.
    TPreprocStat& row = *s.GetRow(1);
    row.FileName = "m31_002.fits";
    row.Minimum = 12;
    row.Maximum = 65535;
    row.Background = 812.25f;
    // The texts round halves away from zero.
    row.ShiftX = 1.25;
    row.ShiftY = -3.5;
    row.Rotation = 0.5;
    row.Scale = 1;
    row.Weight = 0.75f;
    row.Fwhm = 2.5f;
    row.Roundness = 0.875f;
    row.Psnr = 41.5f;
    // The values 1.25 and 41.5 are exact in binary, so they are true halves: 1.25 gives 1.3 where
    // rounding to even would give 1.2. With no date and no reject mark set, the text ends after
    // the star line.
    EXPECT_EQ(PreReportPointText(s, 1, 2.5), "2.5    #2/2    m31_002.fits\r\r"
                                             "Range:  12 : 65535\r"
                                             "Background:  812.25\r"
                                             "Align:  1.3 -3.5  0.5\xC2\xB0  1.000\r"
                                             "Weight:   0.75\r"
                                             "Stars:  2.5  0.88  42");
    // Julian date 2451545.0 is noon on 1 January 2000. Adding 100 days gives 10 April, and the
    // quarter day moves noon to 18:00.
    row.JD = 2451545.0 + 0.25 + 100;
    row.RejectedMark = true;
    const std::string text = PreReportPointText(s, 1, 2.5);
    EXPECT_TRUE(text.ends_with("Stars:  2.5  0.88  42\rUT:  2000-04-10 18:00:00\r\r[Reject bad images]"))
        << text;
    // An index one past the last row gives an empty text, not an access outside the rows.
    EXPECT_EQ(PreReportPointText(s, 2, 0), "");
}

TEST(PreReportChartTest, CopyTextTakesTheLocaleSeparatorOnlyWhereAsked)
{
    vcl::TChartData chart;
    DrawPreReportChart(chart, StatisticsOf(kGraphRoundness, {0.5, 0.5}), kGraphRoundness, kPoint);
    // The spread's null points are not values of the frames.
    EXPECT_EQ(PreReportCopyText(chart, '.'), "0.5\r\n0.5");
    const char* old = std::getenv("LC_ALL");
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const char separator = platform::UserDecimalSeparator();
    // The locale variable is put back before the skip and the checks below, so no outcome leaves a
    // changed environment to later tests. A variable that did not exist is removed, not set to an
    // empty text.
    if (old != nullptr)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    if (separator == '.') GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(separator, ',');
    DrawPreReportChart(chart, StatisticsOf(kGraphFwhm, {1.25, 2.5}), kGraphFwhm, kPoint);
    // The separator is a parameter of the copy alone; the plain Format call below keeps its point.
    EXPECT_EQ(PreReportCopyText(chart, separator), "1,25\r\n2,5");
    EXPECT_EQ(vcl::Format("%.12g", {1.25}), "1.25");
    EXPECT_EQ(PreReportCopyText(vcl::TChartData(), ','), "");
}

TEST(PreReportChartTest, PointColourLiftsGreyTextAndStopsAt255)
{
    // The lift differs by channel: the highest byte gains 0x20 and the two lower ones 0x08. In the
    // next case 0xFC + 8 would be 0x104, so each channel stops at 0xFF on its own and carries
    // nothing into its neighbour.
    EXPECT_EQ(PreReportPointColor(0x00808080), 0x00A08888u);
    EXPECT_EQ(PreReportPointColor(0x00F0FCFA), 0x00FFFFFFu);
}

} // namespace PreReportChartTest
} // namespace ov
