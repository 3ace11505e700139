/*
 * Builds the graph of one per-frame quantity and the texts that go with it. DrawPreReportChart
 * empties the chart, adds the data as the first series, then settles the axes and adds a limit
 * line if the run has one. SpreadFlatSeries, AddInterpolation and PreReportCopyText all find the
 * data at series 0, so that place must stay the data's. Null points exist only to stretch the
 * axis, and both the interpolation and the copied text leave them out.
 */
#include "preprocessing/PreReportChart.h"

#include "base/SexagesimalTexts.h"
#include "base/geometry/LineFit.h"
#include "preprocessing/TPreprocStatistics.h"
#include "ui/Translate.h"
#include "vcl/ChartData.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// The data series' real points (the null points of a spread left out).
void DataPoints(const vcl::TChartSeries& series, std::vector<double>& x, std::vector<double>& y)
{
    for (const vcl::TChartPoint& p : series.Points()) {
        if (p.Null) continue;
        x.push_back(p.X);
        y.push_back(p.Y);
    }
}

vcl::TChartSeries& AddPlainLine(vcl::TChartData& chart)
{
    vcl::TChartSeries& line = chart.AddSeries(vcl::TChartSeriesKind::FastLine);
    line.ShowInLegend = false;
    line.SeriesColor = kPreReportLineColor;
    return line;
}

} // namespace

std::vector<std::string> PreReportGraphNames()
{
    const std::string stars = Translate("Stars") + ", ";
    // The order must match TPreReportGraph, because DrawPreReportChart picks the title by using
    // the kind as an index. A new kind needs its name at the same position.
    return {Translate("Sky background"), Translate("Min"),           Translate("Max"),
            Translate("Align") + ", X",  Translate("Align") + ", Y", Translate("Rotation"),
            Translate("Scale"),          stars + Translate("FWHM"),  stars + Translate("Roundness"),
            stars + Translate("PSNR"),   Translate("Weight")};
}

double PreReportValueOf(const TPreprocStat& row, int32_t kind)
{
    switch (kind) {
    case kGraphBackground:
        return row.Background;
    case kGraphMinimum:
        return row.Minimum;
    case kGraphMaximum:
        return row.Maximum;
    case kGraphShiftX:
        return row.ShiftX;
    case kGraphShiftY:
        return row.ShiftY;
    case kGraphRotation:
        return row.Rotation;
    case kGraphScale:
        return row.Scale;
    case kGraphFwhm:
        return row.Fwhm;
    case kGraphRoundness:
        return row.Roundness;
    case kGraphPsnr:
        return row.Psnr;
    case kGraphWeight:
        return row.Weight;
    default:
        return 0.0;
    }
}

double PreReportLimitOf(const TPreprocStatistics& statistics, int32_t kind)
{
    switch (kind) {
    case kGraphBackground:
        return statistics.RejectBackgroundLimit;
    case kGraphFwhm:
        return statistics.RejectFwhmLimit;
    case kGraphRoundness:
        return statistics.RejectRoundnessLimit;
    case kGraphPsnr:
        return statistics.RejectPsnrLimit;
    default:
        return 0.0;
    }
}

vcl::TColor PreReportPointColor(vcl::TColor grayText)
{
    const auto lifted = [grayText](int32_t shift, uint32_t add) {
        // Each channel is limited before it is shifted back, so a sum cannot carry into the next
        // one: 0xF0 + 0x20 is 272 and becomes 255.
        return std::min<uint32_t>(((grayText >> shift) & 0xFF) + add, 255) << shift;
    };
    return lifted(0, 0x08) | lifted(8, 0x08) | lifted(16, 0x20);
}

void DrawPreReportChart(vcl::TChartData& chart, const TPreprocStatistics& statistics, int32_t kind,
                        vcl::TColor pointColor)
{
    const int32_t count = statistics.Count();
    // Returning before the series are removed leaves the previous graph in place.
    if (count < 1) return;
    chart.RemoveAllSeries();
    const std::vector<std::string> names = PreReportGraphNames();
    chart.Title = {kind >= 0 && kind < kGraphCount ? names[static_cast<size_t>(kind)] : std::string()};
    vcl::TChartSeries& data = chart.AddSeries(vcl::TChartSeriesKind::FastLine);
    data.ShowInLegend = false;
    data.PointsVisible = true;
    data.PointerStyle = vcl::TPointerStyle::Diamond;
    data.PointerSize = 3;
    data.SeriesColor = pointColor;
    // Starting from minus infinity lets the first value win, even a negative one.
    double largest = -INFINITY;
    for (int32_t i = 0; i < count; ++i) {
        const double y = PreReportValueOf(*statistics.GetRow(i), kind);
        data.AddXY(i + 1, y, pointColor);
        largest = std::max(largest, y);
    }
    chart.BottomAxis.Title = Translate("Image") + " #";
    chart.LeftAxis.SetAutomatic();
    // Has to follow the loop above, since it compares the points already in the series.
    const bool spread = SpreadFlatSeries(chart);
    // Roundness starts at 0.4 and weight at 0, with the top at 1.01 or just above the largest
    // value: 1.2 gives 1.21. A spread series keeps the automatic axis, which its null points are
    // there to stretch.
    if (!spread && (kind == kGraphRoundness || kind == kGraphWeight))
        chart.LeftAxis.SetMinMax(kind == kGraphRoundness ? 0.4 : 0.0, std::max(1.01, largest + 0.01));
    const double limit = PreReportLimitOf(statistics, kind);
    if (limit != 0.0) AddLimitLine(chart, limit, count);
}

bool SpreadFlatSeries(vcl::TChartData& chart)
{
    if (chart.SeriesCount() < 1) return false;
    vcl::TChartSeries& data = chart.Series(0);
    const int32_t count = data.Count();
    if (count < 2) return false;
    const double value = data.YValue(0);
    // The comparison is exact, so the slightest difference leaves the series to the automatic
    // axis.
    for (int32_t i = 1; i < count; ++i)
        if (data.YValue(i) != value) return false;
    // Five rows of value 3 get null points at x = 4 with y = 2 and y = 4. The count was taken
    // before either was added, so both share one x.
    data.AddNullXY(count - 1, value - 1);
    data.AddNullXY(count - 1, value + 1);
    return true;
}

void AddLimitLine(vcl::TChartData& chart, double limit, int32_t count)
{
    vcl::TChartSeries& line = AddPlainLine(chart);
    for (int32_t x = 1; x <= count; ++x)
        line.AddXY(x, limit);
}

bool AddInterpolation(vcl::TChartData& chart, bool average)
{
    if (chart.SeriesCount() < 1) return false;
    std::vector<double> x, y;
    DataPoints(chart.Series(0), x, y);
    const int32_t n = static_cast<int32_t>(x.size());
    if (n <= 4) return false;
    // NaN marks the positions that get no average; the drawing loop below skips them.
    std::vector<double> lineY(static_cast<size_t>(n), NAN);
    if (average) {
        // The half-width grows slowly with the number of points: 5 points give 1, a window of 3,
        // while 72 points give 3, a window of 7.
        const int32_t h = static_cast<int32_t>(std::sqrt(n / 18.0)) + 1;
        // These bounds keep i - h and i + h inside the data, so the first and last h points have
        // no average and the line is shorter than the graph.
        for (int32_t i = h; i <= n - h - 1; ++i) {
            double sum = 0.0;
            for (int32_t j = i - h; j <= i + h; ++j)
                sum += y[static_cast<size_t>(j)];
            lineY[static_cast<size_t>(i)] = sum / (2 * h + 1);
        }
    } else {
        double a = 0.0, b = 0.0;
        // The fit comes before any series is removed, so a failure leaves the chart untouched.
        if (!FitLine(x.data(), y.data(), n, a, b)) return false;
        for (int32_t i = 0; i < n; ++i)
            lineY[static_cast<size_t>(i)] = a + b * x[static_cast<size_t>(i)];
    }
    // Two series mean the data and one further line. The data series is copied to a temporary
    // chart first, because clearing the chart removes it along with the line to be replaced.
    if (chart.SeriesCount() == 2) {
        vcl::TChartData kept;
        kept.AddSeries(chart.Series(0).Kind) = chart.Series(0);
        chart.RemoveAllSeries();
        chart.AddSeries(kept.Series(0).Kind) = kept.Series(0);
    }
    vcl::TChartSeries& line = AddPlainLine(chart);
    for (int32_t i = 0; i < n; ++i)
        if (!std::isnan(lineY[static_cast<size_t>(i)]))
            line.AddXY(x[static_cast<size_t>(i)], lineY[static_cast<size_t>(i)]);
    return true;
}

std::string PreReportPointText(const TPreprocStatistics& statistics, int32_t index, double y)
{
    const TPreprocStat* row = statistics.GetRow(index);
    // A missing row gives an empty text, and the fields below are not touched.
    if (row == nullptr) return {};
    // Lines end in a single CR, and the second one here leaves a blank line under the heading.
    // Index 0 of 20 shows as #1/20.
    std::string text =
        vcl::Format("%.7g    #%d/%d    %s\r", {y, index + 1, statistics.Count(), row->FileName}) + "\r";
    text += Translate("Range") + ":  " + row->RangeText() + "\r";
    text += Translate("Background") + ":  " + row->MeanText() + "\r";
    text += Translate("Align") + ":  " + row->AlignText() + "\r";
    text += Translate("Weight") + ":  " + row->WeightColumnText() + "\r";
    text += Translate("Stars") + ":  " + row->QualityText();
    // The time line appears only for a positive Julian date.
    if (row->JD > 0) text += "\rUT:  " + JulianToISOText(row->JD, false);
    if (row->RejectedMark) text += "\r\r[" + Translate("Reject bad images") + "]";
    return text;
}

std::string PreReportCopyText(const vcl::TChartData& chart, char separator)
{
    if (chart.SeriesCount() < 1) return {};
    std::string text;
    bool first = true;
    for (const vcl::TChartPoint& p : chart.Series(0).Points()) {
        if (p.Null) continue;
        // The line break goes before each value except the first, so the text does not end in one.
        if (!first) text += "\r\n";
        first = false;
        std::string number = vcl::Format("%.12g", {p.Y});
        // With a comma as separator, 12.5 is copied as 12,5.
        if (separator != '.') std::replace(number.begin(), number.end(), '.', separator);
        text += number;
    }
    return text;
}

} // namespace ov
