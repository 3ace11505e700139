/*
 * Shows the chart model in Data through Qt Charts and reports clicks on it. BuildChart translates
 * the model into axes, series, labels and legend; Refresh runs it on the chart on screen, so a
 * change of Data appears with the next Refresh. Printing and pictures go through PrintRect, which
 * builds a temporary chart from the same Data. Mouse presses travel from the inner view to
 * MousePressed, which uses Clicked and ValuePosition to find the point under the mouse, and these
 * rely on the layout the last Refresh made.
 */
#include "vcl/TChart.h"

#include "imagefiles/ImageWriters.h"
#include "vcl/QtColors.h"
#include "vcl/QtUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/TPrinterSetupDialog.h"
#include "vcl/UiServices.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScatterSeries>
#include <QWheelEvent>

#include <cmath>
#include <set>

namespace ov::vcl {

// The view inside the chart control: it only reports mouse presses.
class TChartCanvasView : public QChartView
{
public:
    TChartCanvasView(QChart* chart, TChart& owner) : QChartView(chart, &owner), owner_(owner)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setRenderHint(QPainter::Antialiasing, false);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Positions arrive in the view's coordinates and are handed on in those of the chart
        // control, which the hit test and the handlers work in.
        owner_.MousePressed(event->button(), event->modifiers(), mapTo(&owner_, event->position().toPoint()));
        QChartView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release goes straight to the handler, without the search for a series that a press
        // gets.
        if (owner_.OnMouseUp)
            owner_.OnMouseUp(event->button(), event->modifiers(),
                             mapTo(&owner_, event->position().toPoint()));
        QChartView::mouseReleaseEvent(event);
    }
    // The wheel belongs to the window (it zooms the chart there), never to
    // the view's scrolling.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    TChart& owner_;
};

namespace {

// Pixels between ticks the axis labels need at least.
constexpr double kChartTickGapX = 80;
constexpr double kChartTickGapY = 36;

QCategoryAxis* ChartAxisOf(const TChartData& data, bool vertical, double pixels)
{
    const TChartAxis& model = vertical ? data.LeftAxis : data.BottomAxis;
    const TAxisRange range = data.ShownRange(vertical);
    auto* axis = new QCategoryAxis;
    // Puts each label at its tick's value; by default a category's label stands in the middle
    // between two ticks.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(range.Min, range.Max);
    axis->setReverse(model.Inverted);
    axis->setVisible(model.Visible);
    axis->setGridLineVisible(model.Grid);
    axis->setTitleText(QString::fromStdString(model.Title));
    axis->setTitleVisible(!model.Title.empty());
    const QColor font = ToQColor(data.FontColor);
    axis->setLabelsBrush(font);
    axis->setTitleBrush(font);
    axis->setLinePenColor(font);
    axis->setGridLineColor(ToQColor(data.GridColor));
    // The size is that of the whole chart, not of the plot area: 400 pixels allow 5 ticks across
    // and 11 up. Two is the least, however small the chart.
    const int32_t maxTicks =
        std::max(2, static_cast<int32_t>(pixels / (vertical ? kChartTickGapY : kChartTickGapX)));
    const std::vector<double> ticks = AxisTicks(range, maxTicks, model.Increment);
    // A category axis wants its labels distinct and its ends growing; the
    // first category starts just below the first tick so it may lie on Min.
    axis->setStartValue(ticks.empty() ? range.Min
                                      : std::min(range.Min, ticks.front() - (range.Max - range.Min) * 1e-9));
    // When two ticks give the same text, the first is kept and the later one left out. For a range
    // of 0 to 100 with a tick at 0 the start value above is -0.0000001, which leaves room for a
    // category that ends at 0.
    std::set<QString> seen;
    for (double t : ticks) {
        const QString label = QString::fromStdString(AxisLabel(model, t));
        if (seen.insert(label).second) axis->append(label, t);
    }
    return axis;
}

QScatterSeries::MarkerShape ChartMarkerShape(TPointerStyle style)
{
    switch (style) {
    case TPointerStyle::Circle:
        return QScatterSeries::MarkerShapeCircle;
    case TPointerStyle::Triangle:
        return QScatterSeries::MarkerShapeTriangle;
    case TPointerStyle::Diamond:
        return QScatterSeries::MarkerShapeRotatedRectangle;
    // Rectangle shares the return after the switch, so a value outside the enumeration is drawn as
    // a rectangle too.
    case TPointerStyle::Rectangle:
        break;
    }
    return QScatterSeries::MarkerShapeRectangle;
}

// Makes the Qt series for one model series: markers alone for Point, a line with optional markers
// for other kinds. It belongs to the caller until addSeries hands it to a chart.
QXYSeries* ChartSeriesOf(const TChartSeries& model)
{
    QXYSeries* series;
    const QColor colour = ToQColor(model.SeriesColor);
    if (model.Kind == TChartSeriesKind::Point) {
        auto* points = new QScatterSeries;
        points->setMarkerShape(ChartMarkerShape(model.PointerStyle));
        // PointerSize is the reach on either side of the centre pixel: 4 gives a marker 9 pixels
        // wide.
        points->setMarkerSize(2 * model.PointerSize + 1);
        points->setColor(colour);
        points->setBorderColor(colour);
        series = points;
    } else {
        auto* line = new QLineSeries;
        QPen pen(colour);
        pen.setWidth(model.LineWidth);
        line->setPen(pen);
        if (model.PointsVisible) {
            line->setPointsVisible(true);
            line->setMarkerSize(2 * model.PointerSize + 1);
        }
        series = line;
    }
    series->setName(QString::fromStdString(model.Title));
    QList<QPointF> values;
    values.reserve(model.Count());
    std::vector<std::pair<int32_t, TColor>> coloured;
    for (const TChartPoint& p : model.Points()) {
        // Skipped points leave no gap in a line: Qt joins the neighbours on both sides.
        if (p.Null || !std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        // The index is the place the point is about to take in values, which differs from its
        // place in the model once a point was skipped. With a null point second and a coloured one
        // third, index 1 is noted. clTeeColor stands for the series' own colour and needs no
        // entry.
        if (p.Color != clTeeColor) coloured.emplace_back(static_cast<int32_t>(values.size()), p.Color);
        values.append({p.X, p.Y});
    }
    series->replace(values);
    // The configurations are set after replace, since their indices refer to the points it stores.
    // A line without markers has nothing to colour.
    if (model.Kind == TChartSeriesKind::Point || model.PointsVisible)
        for (const auto& [index, colour] : coloured)
            series->setPointConfiguration(index, QXYSeries::PointConfiguration::Color, ToQColor(colour));
    return series;
}

// The labels of Model's points, each written by a series of its own: a
// series labels its points only with a pattern, not a text per point.
void AddPointLabels(QChart& chart, const TChartSeries& model, TColor fontColor, QAbstractAxis* x,
                    QAbstractAxis* y)
{
    for (const TChartPoint& p : model.Points()) {
        if (p.Label.empty() || p.Null || !std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        auto* label = new QScatterSeries;
        label->append(p.X, p.Y);
        // Size 0 and transparent colours hide the marker, so just the text remains.
        label->setMarkerSize(0);
        label->setColor(Qt::transparent);
        label->setBorderColor(Qt::transparent);
        label->setPointLabelsFormat(QString::fromStdString(p.Label));
        label->setPointLabelsColor(ToQColor(fontColor));
        // Lets a label near the edge run past the plot area instead of being cut off.
        label->setPointLabelsClipping(false);
        label->setPointLabelsVisible(true);
        // The series must be in the chart before it can be attached to an axis, and its legend
        // entry, hidden below, exists from then on.
        chart.addSeries(label);
        label->attachAxis(x);
        label->attachAxis(y);
        for (QLegendMarker* marker : chart.legend()->markers(label))
            marker->setVisible(false);
    }
}

// Fills Chart with Data as drawn at Size.
void BuildChart(QChart& chart, const TChartData& data, QSizeF size)
{
    // Makes the function repeatable on the same chart. removeAllSeries deletes the series, but
    // removeAxis gives the axis back to the caller, so it is deleted here or each Refresh would
    // leak two.
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes())
        chart.removeAxis(axis), delete axis;
    chart.setBackgroundRoundness(0);
    chart.setBackgroundBrush(ToQColor(data.Color));
    chart.setPlotAreaBackgroundBrush(ToQColor(data.BackColor));
    chart.setPlotAreaBackgroundVisible(true);
    chart.setTitleBrush(ToQColor(data.FontColor));
    QStringList lines;
    // Qt shows the title as rich text, so the lines are escaped before the real breaks are put
    // between them; a "<" in a title stays a "<".
    for (const std::string& line : data.Title)
        lines.append(QString::fromStdString(line).toHtmlEscaped());
    chart.setTitle(lines.join(QStringLiteral("<br>")));
    chart.legend()->setVisible(data.LegendVisible);
    chart.legend()->setLabelColor(ToQColor(data.FontColor));
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    chart.setMargins(QMargins(4, 4, 8, 4));
    chart.setAnimationOptions(QChart::NoAnimation);

    QCategoryAxis* x = ChartAxisOf(data, false, size.width());
    QCategoryAxis* y = ChartAxisOf(data, true, size.height());
    // The chart owns the axes from here on. Both must be added before the series are attached to
    // them.
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    for (int32_t i = 0; i < data.SeriesCount(); ++i) {
        const TChartSeries& model = data.Series(i);
        QXYSeries* series = ChartSeriesOf(model);
        chart.addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        series->setVisible(model.Visible);
        if (!model.ShowInLegend)
            for (QLegendMarker* marker : chart.legend()->markers(series))
                marker->setVisible(false);
        // The labels are separate series and would stay visible when the model's series is hidden,
        // so they are not made at all then.
        if (model.Visible) AddPointLabels(chart, model, data.FontColor, x, y);
    }
}

} // namespace

TChart::TChart(QWidget* parent) : QWidget(parent), TControl(*this, ParentForm(parent)), chart_(new QChart)
{
    // The view takes over the chart and is itself a child of this widget, so both go with it and
    // the destructor has nothing to delete.
    view_ = new TChartCanvasView(chart_, *this);
    view_->setGeometry(rect());
    BuildChart(*chart_, Data, size());
}

TChart::~TChart() = default;

void TChart::Refresh()
{
    BuildChart(*chart_, Data, size());
    // Lays the chart out at once instead of at the next event, so that PlotArea, ValuePosition and
    // the hit test give positions of the new chart right after this call.
    chart_->layout()->activate();
    view_->viewport()->update();
}

void TChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
    // The chart takes its new size before Refresh, which lays it out in that size and chooses the
    // number of ticks by the widget's.
    chart_->resize(size());
    Refresh();
}

void TChart::ZoomPercent(double percent)
{
    Data.ZoomPercent(percent);
    Refresh();
}

void TChart::UndoZoom()
{
    Data.UndoZoom();
    Refresh();
}

QRectF TChart::PlotArea() const
{
    // Goes from chart to scene to view coordinates; the view's side is in whole pixels.
    return view_->mapFromScene(chart_->mapToScene(chart_->plotArea())).boundingRect();
}

QPointF TChart::ValuePosition(double x, double y) const
{
    if (chart_->series().isEmpty()) {
        // Without a series the plot maps through the axes' ranges alone.
        const QRectF plot = chart_->plotArea();
        const TAxisRange rx = Data.ShownRange(false);
        const TAxisRange ry = Data.ShownRange(true);
        double fx = (x - rx.Min) / (rx.Max - rx.Min);
        double fy = (y - ry.Min) / (ry.Max - ry.Min);
        // Pixels count downward, so the vertical fraction is turned round unless the axis is
        // inverted: 25 in a range of 0 to 100 lies 0.25 from the left but 0.75 from the top.
        if (Data.BottomAxis.Inverted) fx = 1 - fx;
        if (!Data.LeftAxis.Inverted) fy = 1 - fy;
        return view_->mapFromScene(
            chart_->mapToScene({plot.left() + fx * plot.width(), plot.top() + fy * plot.height()}));
    }
    // Any series would do, because BuildChart attaches them all, labels included, to the same two
    // axes.
    const QPointF inChart = chart_->mapToPosition({x, y}, chart_->series().front());
    return QPointF(view_->mapFromScene(chart_->mapToScene(inChart))) + view_->pos();
}

// Gives the index in the model's Points of the point nearest to Pos, or -1 when the series does
// not exist, is hidden or has no point in reach. The line between two points does not count.
int32_t TChart::Clicked(int32_t series, QPoint pos) const
{
    if (series < 0 || series >= Data.SeriesCount()) return -1;
    const TChartSeries& model = Data.Series(series);
    if (!model.Visible) return -1;
    const bool markers = model.Kind == TChartSeriesKind::Point || model.PointsVisible;
    // One pixel more than the marker itself: PointerSize 4 reaches 5 pixels to each side. Points
    // without markers get 3.
    const double reach = markers ? model.PointerSize + 1 : 3;
    int32_t best = -1;
    double bestDistance = INFINITY;
    for (int32_t i = 0; i < model.Count(); ++i) {
        const TChartPoint& p = model.Points()[i];
        if (p.Null || !std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        const QPointF at = ValuePosition(p.X, p.Y);
        const double dx = std::fabs(at.x() - pos.x());
        const double dy = std::fabs(at.y() - pos.y());
        if (dx > reach || dy > reach) continue;
        const double d = dx * dx + dy * dy;
        // Squared distances are enough to compare: offsets of 1 and 3 give 10 and win over 3 and 2
        // with 13. On a tie the earlier point stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void TChart::MousePressed(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    // Goes from the last series to the first, because later series are drawn over earlier ones.
    // The first hit ends the search even without an OnClickSeries handler, so a click on a point
    // is not reported as one on the background.
    for (int32_t s = Data.SeriesCount() - 1; s >= 0; --s) {
        const int32_t index = Clicked(s, pos);
        if (index >= 0) {
            if (OnClickSeries) OnClickSeries(Data.Series(s), index, button, shift, pos);
            return;
        }
    }
    if (OnClickBackground) OnClickBackground(button, shift, pos);
}

void TChart::PrintRect(QPainter& painter, const QRectF& rect) const
{
    // A chart of its own, laid out at the target's size, so that printing
    // or exporting leaves the one on the screen as it is.
    // It is laid out in screen pixels and scaled onto the target, so that a
    // page gets the screen's proportions of text to plot.
    QPaintDevice* device = painter.device();
    // At 600 dots per inch the scale is 0.16, so an area of 4800 x 3200 is laid out as 768 x 512
    // and enlarged by render. Below 96 the limit of 1 keeps the layout at the target's own size.
    const double scale = device && device->logicalDpiX() > 0 ? 96.0 / device->logicalDpiX() : 1.0;
    const QSizeF logical = rect.size() * std::min(1.0, scale);
    QGraphicsScene scene;
    auto* chart = new QChart;
    // The scene owns the chart from here and deletes it when the function ends.
    scene.addItem(chart);
    BuildChart(*chart, Data, logical);
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    // The layout is forced because no event loop runs between here and the rendering.
    chart->layout()->activate();
    scene.render(&painter, rect, QRectF(QPointF(0, 0), logical));
}

QImage TChart::Picture(int32_t width, int32_t height) const
{
    // Both sizes must be positive; 800 x 0 gives the widget's size, not a mixture.
    const QSize s = width > 0 && height > 0 ? QSize(width, height) : size();
    // An image without width or height would be null and could not be painted on, hence at least 1
    // x 1.
    QImage image(s.expandedTo({1, 1}), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before the chart is drawn over it.
    image.fill(ToQColor(Data.Color));
    QPainter painter(&image);
    PrintRect(painter, QRectF(QPointF(0, 0), image.size()));
    return image;
}

std::unique_ptr<TBitmap> TChart::Bitmap(int32_t width, int32_t height) const
{
    return BitmapOfImage(Picture(width, height));
}

bool TChart::SaveToBitmapFile(const std::string& fileName) const
{
    std::unique_ptr<TBitmap> bitmap = Bitmap();
    return bitmap && SaveBitmap(*bitmap, fileName, true);
}

void TChart::CopyToClipboardBitmap() const
{
    if (std::unique_ptr<TBitmap> bitmap = Bitmap()) UiServices().SetClipboardPicture(*bitmap);
}

bool TChart::Print() const
{
    return Print(Printer());
}

bool TChart::Print(QPrinter& target) const
{
    QPainter painter;
    // Fails when the printer cannot start the job, and then nothing is drawn.
    if (!painter.begin(&target)) return false;
    PrintRect(painter, QRectF(painter.viewport()));
    return painter.end();
}

} // namespace ov::vcl
