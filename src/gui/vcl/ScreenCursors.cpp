/*
 * Turns screen cursor numbers into Qt cursors: a few map to Qt's own shapes, crImage to
 * crMaskBrush to crosses painted here, and the rest to the arrow. The painted ones are made
 * together at the first request for one of them and then kept.
 */
#include "vcl/ScreenCursors.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace ov::vcl {

namespace {

constexpr int32_t kCursorSide = 32;
// The centre of the cross and the point that clicks. The arms reach 11 pixels from it, from 4 to
// 26, which fits the 32-pixel side.
constexpr int32_t kHot = 15;

// A thin cross with an open centre, drawn white under black so that it
// shows over any image; Emblem adds the tool's small sign beside it.
template <class F> QCursor CrossCursor(F&& emblem)
{
    QPixmap pixmap(kCursorSide, kCursorSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (const QColor& colour : {QColor(Qt::white), QColor(Qt::black)}) {
        // White is drawn first, 3 pixels wide; the 1-pixel black line then leaves a white rim on
        // both sides.
        const bool under = colour == Qt::white;
        painter.setPen(QPen(colour, under ? 3 : 1));
        painter.drawLine(kHot, kHot - 11, kHot, kHot - 3);
        painter.drawLine(kHot, kHot + 3, kHot, kHot + 11);
        painter.drawLine(kHot - 11, kHot, kHot - 3, kHot);
        painter.drawLine(kHot + 3, kHot, kHot + 11, kHot);
        emblem(painter, under);
    }
    painter.end();
    return QCursor(pixmap, kHot, kHot);
}

QCursor PictureCursor(int32_t id)
{
    // Covers pixels 21 to 29 both ways, below and right of the arms.
    const QRect box(21, 21, 9, 9);
    switch (id) {
    case crStar:
        return CrossCursor([](QPainter& p, bool) { p.drawEllipse(QPoint(kHot, kHot), 6, 6); });
    case crMaskRect:
        return CrossCursor([&](QPainter& p, bool) { p.drawRect(box); });
    case crMaskEllipse:
        return CrossCursor([&](QPainter& p, bool) { p.drawEllipse(box); });
    case crMaskFill:
        // fillRect does not use the pen, so the colour of the pass is chosen here.
        return CrossCursor([&](QPainter& p, bool under) { p.fillRect(box, under ? Qt::white : Qt::black); });
    case crMaskMove:
        return CrossCursor([&](QPainter& p, bool) {
            p.drawLine(21, 25, 29, 25);
            p.drawLine(25, 21, 25, 29);
        });
    case crMaskPath:
        return CrossCursor([](QPainter& p, bool) {
            p.drawPolyline(QPolygon({{21, 29}, {24, 21}, {29, 26}, {21, 29}}));
        });
    case crMaskValue:
        return CrossCursor([](QPainter& p, bool) {
            p.drawLine(21, 21, 25, 29);
            p.drawLine(25, 29, 29, 21);
        });
    case crMaskBrush:
        return CrossCursor([](QPainter& p, bool) { p.drawEllipse(QPoint(25, 25), 4, 4); });
    default:
        return CrossCursor([](QPainter&, bool) {});
    }
}

} // namespace

QCursor ScreenCursor(int32_t id)
{
    switch (id) {
    case crNone:
        return QCursor(Qt::BlankCursor);
    case crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    case crSizeAll:
        return QCursor(Qt::SizeAllCursor);
    default:
        break;
    }
    // Past this check, id - crImage runs from 0 for crImage (5) to 8 for crMaskBrush (13), the
    // bounds of the array.
    if (id < crImage || id > crMaskBrush) return QCursor(Qt::ArrowCursor);
    // Drawn once, when first asked (a QCursor needs the GUI application).
    static std::array<QCursor, crMaskBrush - crImage + 1> pictures = [] {
        std::array<QCursor, crMaskBrush - crImage + 1> made;
        for (int32_t i = crImage; i <= crMaskBrush; ++i)
            made[i - crImage] = PictureCursor(i);
        return made;
    }();
    return pictures[id - crImage];
}

} // namespace ov::vcl
