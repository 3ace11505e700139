#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov::vcl {

// A point's colour that means "the series' own colour".
inline constexpr TColor clTeeColor = 0x20000000u;

// How a series draws: a line through its points in the order they were added
// (no sorting, no gaps), or one marker a point.
enum class TChartSeriesKind
{
    FastLine,
    Point
};

enum class TPointerStyle
{
    Rectangle,
    Circle,
    Triangle,
    Diamond
};

struct TChartPoint
{
    double X = 0;
    double Y = 0;
    TColor Color = clTeeColor;
    // A null point widens the automatic axes but is neither drawn, joined
    // nor clicked.
    bool Null = false;
    // Text written beside the point; none when empty.
    std::string Label;
};

// One series of a chart: its points and how they look.
class TChartSeries
{
public:
    explicit TChartSeries(TChartSeriesKind kind) : Kind(kind) {}

    TChartSeriesKind Kind;
    std::string Title;
    TColor SeriesColor = 0x000000FF;
    bool Visible = true;
    bool ShowInLegend = true;
    // Point series: the marker's half size in pixels, the same across and
    // up, and its shape.
    int32_t PointerSize = 3;
    TPointerStyle PointerStyle = TPointerStyle::Rectangle;
    // Line series: the pen width in pixels, and whether each point also
    // shows its marker (clicks then find the points).
    int32_t LineWidth = 1;
    bool PointsVisible = false;

    // Adds a point and returns its index; Color clTeeColor takes the series'.
    int32_t AddXY(double x, double y, TColor color = clTeeColor);
    // Adds a null point (see TChartPoint).
    int32_t AddNullXY(double x, double y);
    // Writes Label beside point Index.
    void SetLabel(int32_t index, std::string label) { points_.at(index).Label = std::move(label); }
    // Adds a point at X = its index.
    int32_t AddY(double y, TColor color = clTeeColor);
    void Clear() { points_.clear(); }

    int32_t Count() const { return static_cast<int32_t>(points_.size()); }
    const std::vector<TChartPoint>& Points() const { return points_; }
    double XValue(int32_t index) const { return points_.at(index).X; }
    double YValue(int32_t index) const { return points_.at(index).Y; }
    // The colour the point is drawn in.
    TColor ValueColor(int32_t index) const;

private:
    std::vector<TChartPoint> points_;
};

// An axis of a chart. Automatic axes span the data of the visible series;
// SetMinMax fixes the range whatever the data.
struct TChartAxis
{
    std::string Title;
    bool Visible = true;
    bool Grid = true;
    // Inverted: values grow downwards (vertical) or leftwards (horizontal),
    // as a magnitude axis does.
    bool Inverted = false;
    bool Automatic = true;
    double Minimum = 0;
    double Maximum = 0;
    // The labels' FormatFloat picture, and the smallest step between them
    // (0: any).
    std::string LabelsFormat = "##0.####";
    double Increment = 0;

    void SetMinMax(double minimum, double maximum);
    void SetAutomatic() { Automatic = true; }
};

struct TAxisRange
{
    double Min = 0;
    double Max = 1;
};

// Everything a chart shows, without the widget: title lines, two axes, the
// series and the colours, and the zoom. Windows fill it and their tests read
// it; the chart control draws it.
class TChartData
{
public:
    TChartData() = default;
    TChartData(const TChartData& other);
    TChartData& operator=(const TChartData& other);

    std::vector<std::string> Title;
    TChartAxis LeftAxis;
    TChartAxis BottomAxis;
    bool LegendVisible = false;
    // The panel around the plot, the plot's wall, texts and axes, the grid.
    TColor Color = clBtnFace;
    TColor BackColor = 0x00FFFFFF;
    TColor FontColor = 0x00000000;
    TColor GridColor = 0x00C0C0C0;

    TChartSeries& AddSeries(TChartSeriesKind kind);
    int32_t SeriesCount() const { return static_cast<int32_t>(series_.size()); }
    TChartSeries& Series(int32_t index) { return *series_.at(index); }
    const TChartSeries& Series(int32_t index) const { return *series_.at(index); }
    void RemoveAllSeries() { series_.clear(); }

    // The range an axis shows now: the zoom when zoomed, else its fixed range,
    // else the data's of the visible series (a flat or empty span is opened
    // by one unit each side so the plot keeps a height).
    TAxisRange ShownRange(bool vertical) const;

    // Zooms both axes about their centres: 100 shows the same, 200 half the
    // span, 50 twice the span (the ranges shown now are the start).
    void ZoomPercent(double percent);
    void UndoZoom();
    bool Zoomed() const { return zoomX_.has_value(); }

private:
    TAxisRange DataRange(bool vertical) const;

    std::vector<std::unique_ptr<TChartSeries>> series_;
    std::optional<TAxisRange> zoomX_;
    std::optional<TAxisRange> zoomY_;
};

// About MaxTicks round values (1, 2 or 5 times a power of ten apart, at
// least MinStep) inside Range, from the lowest up; none for an empty or
// non-finite range.
std::vector<double> AxisTicks(TAxisRange range, int32_t maxTicks, double minStep = 0);
// The label of Value on Axis.
std::string AxisLabel(const TChartAxis& axis, double value);

} // namespace ov::vcl
