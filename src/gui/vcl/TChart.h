#pragma once

#include "vcl/ChartData.h"
#include "vcl/TControl.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QChart;
class QPainter;
class QPrinter;

namespace ov::vcl {

class TBitmap;
class TChartCanvasView;

// A chart of line and point series over two value axes, drawn with Qt Charts
// from its Data. Code fills Data (title lines, axes, series, colours) and
// calls Refresh; the data stay readable without the widget.
//
//   Chart->Data.LeftAxis.Inverted = true;             // magnitudes
//   auto& stars = Chart->Data.AddSeries(TChartSeriesKind::Point);
//   stars.AddXY(colour, mag, clRed);
//   Chart->Refresh();
//   Chart->OnClickSeries = [](TChartSeries&, int32_t index, ...) { ... };
class TChart : public QWidget, public TControl
{
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    TChartData Data;

    // Draws Data anew: call after changing it.
    void Refresh();

    // Zooms both axes about their centres (200: half the span) and redraws;
    // UndoZoom shows the axes' own ranges again.
    void ZoomPercent(double percent);
    void UndoZoom();

    // The plot's rectangle inside the widget, as last laid out.
    QRectF PlotArea() const;
    // Where the value (X, Y) is drawn, in the widget's pixels (as last
    // refreshed and laid out).
    QPointF ValuePosition(double x, double y) const;
    // The index of the point of series Series drawn under Pos (within its
    // marker, or 3 pixels of a line's point), the nearest first; -1 if none.
    int32_t Clicked(int32_t series, QPoint pos) const;

    // A mouse press on a point of a visible series: the series, the point's
    // index, the button, the modifiers and the position. Series drawn later
    // lie on top and are asked first.
    std::function<void(TChartSeries& series, int32_t valueIndex, Qt::MouseButton button,
                       Qt::KeyboardModifiers shift, QPoint pos)>
        OnClickSeries;
    // A mouse press elsewhere on the chart.
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)> OnClickBackground;
    // A mouse button released over the chart.
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)> OnMouseUp;

    // The chart drawn at Width x Height pixels (the widget's size when 0).
    QImage Picture(int32_t width = 0, int32_t height = 0) const;
    // The same as a 32-bit bitmap.
    std::unique_ptr<TBitmap> Bitmap(int32_t width = 0, int32_t height = 0) const;
    // Writes the picture as a 24-bit BMP file; false when it cannot be written.
    bool SaveToBitmapFile(const std::string& fileName) const;
    // Puts the picture on the clipboard.
    void CopyToClipboardBitmap() const;
    // Draws the chart into Rect of Painter (a page, a picture).
    void PrintRect(QPainter& painter, const QRectF& rect) const;
    // Prints the chart on one page of Printer() (or Target), filling the page
    // inside its margins; false when the printer cannot start.
    bool Print() const;
    bool Print(QPrinter& target) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TChartCanvasView;
    void MousePressed(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);

    TChartCanvasView* view_;
    QChart* chart_;
};

} // namespace ov::vcl
