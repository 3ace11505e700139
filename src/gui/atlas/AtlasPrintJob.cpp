/*
 * Puts the atlas chart on a printer page through one QPainter, which the job owns and its canvas
 * borrows. BeginDoc opens the painter on the printer, the canvas draws while it is active, and
 * EndDoc or Abort closes it. Pen, brush and font colour are kept in the canvas and handed to the
 * painter at each drawing call, so they can be set at any time. SetFont and SetClipRect act on the
 * painter itself and belong between BeginDoc and the end of the printout.
 */
#include "atlas/AtlasPrintJob.h"

#include "vcl/EOrvetica.h"
#include "vcl/InstalledFunction.h"
#include "vcl/QtColors.h"
#include "vcl/TPrinterSetupDialog.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainterPath>
#include <QPrinter>
#include <QString>

#include <cmath>
#include <numbers>

namespace ov {

namespace {

QString PrintText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The direction of a ray from the centre of a box, degrees counter-clockwise
// from the x axis on a page whose y grows downward.
double RayAngle(double cx, double cy, int32_t x, int32_t y)
{
    // The y difference is reversed because page y grows downward: from the centre (50, 50), the
    // point (50, 0) gives atan2(50, 0), which is 90 degrees, straight up.
    return std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
}

} // namespace

void TQtPrintCanvas::SetPenColor(uint32_t color)
{
    pen_.setColor(vcl::ToQColor(color));
}

void TQtPrintCanvas::SetPenStyle(TAtlasPenStyle style)
{
    pen_.setStyle(style == TAtlasPenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
}

void TQtPrintCanvas::SetBrushColor(uint32_t color)
{
    brush_ = QBrush(vcl::ToQColor(color));
}

void TQtPrintCanvas::SetPenWidth(int32_t width)
{
    // Qt takes width 0 as a cosmetic pen, so the width stays at 1 or more.
    pen_.setWidth(std::max(width, 1));
}

void TQtPrintCanvas::StrokeOnly()
{
    painter_.setPen(pen_);
    painter_.setBrush(Qt::NoBrush);
}

void TQtPrintCanvas::LineTo(int32_t x, int32_t y)
{
    StrokeOnly();
    painter_.drawLine(penPos_, QPoint(x, y));
    penPos_ = {x, y};
}

void TQtPrintCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    painter_.setPen(pen_);
    painter_.setBrush(brush_);
    // Right and bottom are exclusive: a box from 0 to 10 is drawn 9 wide, its outline running from
    // 0 to 9.
    painter_.drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
}

void TQtPrintCanvas::Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3,
                         int32_t x4, int32_t y4)
{
    StrokeOnly();
    const QRectF box(left, top, right - left - 1, bottom - top - 1);
    const double start = RayAngle(box.center().x(), box.center().y(), x3, y3);
    double span = RayAngle(box.center().x(), box.center().y(), x4, y4) - start;
    // The arc runs counter-clockwise from the first ray to the second, so the span has to be
    // positive. Rays at 170 and -170 degrees give -340, which becomes 20; two equal rays give the
    // full 360.
    while (span <= 0.0)
        span += 360.0;
    // Qt measures arc angles in sixteenths of a degree, so 90 degrees is passed as 1440.
    painter_.drawArc(box, static_cast<int>(std::lround(start * 16.0)),
                     static_cast<int>(std::lround(span * 16.0)));
}

void TQtPrintCanvas::PolyBezier(const TPoint* points, int32_t count)
{
    if (count < 4) return;
    QPainterPath path(QPointF(points[0].x, points[0].y));
    // After the start point each curve takes three points, two controls and an end. Seven points
    // make two curves; with six, the last two are left out.
    for (int32_t i = 1; i + 2 < count; i += 3)
        path.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                     points[i + 2].y);
    StrokeOnly();
    painter_.drawPath(path);
}

void TQtPrintCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    const QString s = PrintText(text);
    // Metrics are taken for the painter's device, so they come out in printer pixels rather than
    // screen pixels.
    const QFontMetrics metrics(painter_.font(), painter_.device());
    if (!transparent_) painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), brush_);
    painter_.setPen(vcl::ToQColor(font_));
    // Y is the top of the text, while drawText wants the baseline, hence the ascent.
    painter_.drawText(x, y + metrics.ascent(), s);
}

int32_t TQtPrintCanvas::TextWidth(std::string_view text)
{
    return QFontMetrics(painter_.font(), painter_.device()).horizontalAdvance(PrintText(text));
}

int32_t TQtPrintCanvas::TextHeight(std::string_view)
{
    return QFontMetrics(painter_.font(), painter_.device()).height();
}

void TQtPrintCanvas::TextOutHalo(int32_t x, int32_t y, std::string_view text, bool halo)
{
    if (halo) {
        const QColor c = vcl::ToQColor(font_);
        const uint32_t contrast = c.lightness() > 127 ? 0x000000u : 0xFFFFFFu;
        const uint32_t colour = font_;
        const bool transparent = transparent_;
        // The copies must not fill their background, or each would cover part of the ones before
        // it.
        transparent_ = true;
        font_ = contrast;
        // Eight copies shifted by one pixel form the outline; the text itself goes on top after
        // the colour is restored.
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0) TextOut(x + dx, y + dy, text);
        font_ = colour;
        transparent_ = transparent;
    }
    TextOut(x, y, text);
}

TQtAtlasPrintJob::~TQtAtlasPrintJob()
{
    // A job dropped before EndDoc is ended here, not aborted.
    if (painter_.isActive()) painter_.end();
}

int32_t TQtAtlasPrintJob::PageWidth() const
{
    return printer_.width();
}

int32_t TQtAtlasPrintJob::PageHeight() const
{
    return printer_.height();
}

void TQtAtlasPrintJob::BeginDoc()
{
    if (!painter_.begin(&printer_)) throw EOrvetica("Printer: the printout cannot be started");
}

void TQtAtlasPrintJob::EndDoc()
{
    if (painter_.isActive()) painter_.end();
}

void TQtAtlasPrintJob::Abort()
{
    if (!painter_.isActive()) return;
    // The abort comes before end(), which would otherwise finish the document as a normal
    // printout.
    printer_.abort();
    painter_.end();
}

void TQtAtlasPrintJob::SetFont(const std::string& name, int32_t points)
{
    QFont font(QString::fromStdString(name));
    font.setPointSize(std::max(points, 1));
    painter_.setFont(font);
}

void TQtAtlasPrintJob::SetClipRect(const TRect& rect)
{
    // TRect excludes its right and bottom edges: Left 10 and Right 30 clip to 20 pixels, 10 to 29.
    painter_.setClipRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
}

void TQtAtlasPrintJob::ClearClip()
{
    if (painter_.isActive()) painter_.setClipping(false);
}

void SetAtlasPrintJobMaker(TAtlasPrintJobMaker maker)
{
    // Installing an empty maker brings back the program's printer, since MakeAtlasPrintJob tests
    // it before the call.
    vcl::InstalledFunction<TAtlasPrintJobMaker>() = std::move(maker);
}

std::unique_ptr<IAtlasPrintJob> MakeAtlasPrintJob()
{
    if (const TAtlasPrintJobMaker& make = vcl::InstalledFunction<TAtlasPrintJobMaker>()) return make();
    return std::make_unique<TQtAtlasPrintJob>(vcl::Printer());
}

} // namespace ov
