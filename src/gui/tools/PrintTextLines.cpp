/*
 * Prints text lines in a fixed-pitch font over as many pages as they need. The font height comes
 * from measuring an 80-character ruler, then each line is given a page and a position, and one
 * pass draws them in order.
 */
#include "tools/PrintTextLines.h"

#include "astrometry/TextPrintLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <algorithm>

namespace ov {

namespace {

QFont PrintFont(int32_t pixelHeight)
{
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Qt accepts only pixel sizes above 0.
    font.setPixelSize(std::max(1, pixelHeight));
    return font;
}

} // namespace

bool PrintTextLines(QPrinter& printer, const std::vector<std::string>& lines, int32_t sizeChange)
{
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect area = painter.viewport();
    const QString ruler = QString("1234567890").repeated(8);
    const TTextPrintLayout layout =
        LayoutTextPrint(area.width(), area.height(), sizeChange, [&](int32_t height) {
            // Measuring against the printer's own device gives widths in the same pixels as the
            // page area.
            return QFontMetricsF(PrintFont(height), painter.device()).horizontalAdvance(ruler);
        });
    const QFont font = PrintFont(layout.FontHeight);
    painter.setFont(font);
    const double ascent = QFontMetricsF(font, painter.device()).ascent();
    const std::vector<TTextPrintPlace> places = PlaceTextLines(static_cast<int32_t>(lines.size()), layout);
    int32_t page = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The printer starts on its first page, so a new one is begun only when the page number
        // changes.
        if (places[i].Page != page) {
            printer.newPage();
            page = places[i].Page;
        }
        // Qt places text by its baseline, hence the ascent added to the line's top.
        painter.drawText(QPointF(layout.Left, places[i].Y + ascent), QString::fromStdString(lines[i]));
    }
    return painter.end();
}

} // namespace ov
