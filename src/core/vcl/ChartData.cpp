/*
 * Keeps a chart's points, axes and zoom, and works out which range an axis shows and where its
 * ticks go. ShownRange prefers the zoom, then a usable fixed range, then the extent found by
 * DataRange. ZoomPercent starts from ShownRange, so repeated zooms compound until UndoZoom drops
 * them.
 */
#include "vcl/ChartData.h"

#include "vcl/Format.h"

#include <algorithm>
#include <cmath>

namespace ov::vcl {

int32_t TChartSeries::AddXY(double x, double y, TColor color)
{
    points_.push_back({x, y, color, false, {}});
    return Count() - 1;
}

int32_t TChartSeries::AddNullXY(double x, double y)
{
    points_.push_back({x, y, clTeeColor, true, {}});
    return Count() - 1;
}

int32_t TChartSeries::AddY(double y, TColor color)
{
    // Count() is read before the point is added, so the first point gets X = 0.
    return AddXY(Count(), y, color);
}

TColor TChartSeries::ValueColor(int32_t index) const
{
    const TColor c = points_.at(index).Color;
    return c == clTeeColor ? SeriesColor : c;
}

void TChartAxis::SetMinMax(double minimum, double maximum)
{
    // The limits may come in either order; equal ones are stored, but ShownRange then falls back
    // to the data.
    Automatic = false;
    Minimum = std::min(minimum, maximum);
    Maximum = std::max(minimum, maximum);
}

TChartData::TChartData(const TChartData& other)
{
    *this = other;
}

TChartData& TChartData::operator=(const TChartData& other)
{
    // Without this check a self-assignment would clear series_ and then copy from the emptied
    // list.
    if (this == &other) return *this;
    Title = other.Title;
    LeftAxis = other.LeftAxis;
    BottomAxis = other.BottomAxis;
    LegendVisible = other.LegendVisible;
    Color = other.Color;
    BackColor = other.BackColor;
    FontColor = other.FontColor;
    GridColor = other.GridColor;
    series_.clear();
    // Each series is cloned, so the two charts share none; references to this chart's former
    // series are dangling from here on.
    for (const auto& s : other.series_)
        series_.push_back(std::make_unique<TChartSeries>(*s));
    zoomX_ = other.zoomX_;
    zoomY_ = other.zoomY_;
    return *this;
}

TChartSeries& TChartData::AddSeries(TChartSeriesKind kind)
{
    // The series lives on the heap, so the returned reference survives later AddSeries calls,
    // until the series are cleared or assigned over.
    series_.push_back(std::make_unique<TChartSeries>(kind));
    return *series_.back();
}

TAxisRange TChartData::DataRange(bool vertical) const
{
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const auto& s : series_) {
        if (!s->Visible) continue;
        for (const TChartPoint& p : s->Points()) {
            const double v = vertical ? p.Y : p.X;
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // When no visible series has a finite value, lo is still above hi.
    if (!(lo <= hi)) return {0, 1};
    if (lo == hi) return {lo - 1, hi + 1};
    return {lo, hi};
}

TAxisRange TChartData::ShownRange(bool vertical) const
{
    const std::optional<TAxisRange>& zoom = vertical ? zoomY_ : zoomX_;
    if (zoom) return *zoom;
    const TChartAxis& axis = vertical ? LeftAxis : BottomAxis;
    if (!axis.Automatic && axis.Maximum > axis.Minimum) return {axis.Minimum, axis.Maximum};
    return DataRange(vertical);
}

void TChartData::ZoomPercent(double percent)
{
    // The negated comparison also turns away NaN.
    if (!(percent > 0) || !std::isfinite(percent)) return;
    const auto zoomed = [percent](TAxisRange r) {
        const double centre = (r.Min + r.Max) / 2;
        // The range 0 to 10 at 200 percent has a half span of 2.5 and becomes 2.5 to 7.5.
        const double half = (r.Max - r.Min) / 2 * 100 / percent;
        return TAxisRange{centre - half, centre + half};
    };
    const TAxisRange x = zoomed(ShownRange(false));
    const TAxisRange y = zoomed(ShownRange(true));
    zoomX_ = x;
    zoomY_ = y;
}

void TChartData::UndoZoom()
{
    zoomX_.reset();
    zoomY_.reset();
}

std::vector<double> AxisTicks(TAxisRange range, int32_t maxTicks, double minStep)
{
    std::vector<double> ticks;
    const double span = range.Max - range.Min;
    if (!std::isfinite(span) || !(span > 0) || maxTicks < 1) return ticks;
    const double rough = span / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Ten times the power is the fallback when 1, 2 and 5 all fall short of the rough step. For 0
    // to 10 with maxTicks 4, rough is 2.5 and power 1, so 5 is taken and the ticks are 0, 5 and
    // 10.
    double step = power * 10;
    for (double m : {1.0, 2.0, 5.0}) {
        if (power * m >= rough) {
            step = power * m;
            break;
        }
    }
    if (minStep > 0 && step < minStep) step = minStep;
    // The small slack keeps a tick that sits on a limit when the division lands a hair off. Ticks
    // are counted in whole steps and multiplied out, so rounding errors do not add up.
    const double first = std::ceil(range.Min / step - 1e-9);
    const double last = std::floor(range.Max / step + 1e-9);
    for (double k = first; k <= last && ticks.size() <= static_cast<size_t>(maxTicks) * 2; k += 1) {
        const double v = k * step;
        // A tick at a rounding error from zero reads as zero, never "-0".
        ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

std::string AxisLabel(const TChartAxis& axis, double value)
{
    return FormatFloat(axis.LabelsFormat, value);
}

} // namespace ov::vcl
