/*
 * Paints the icon at six pixel sizes and gathers them in one QIcon, which picks a fitting one for
 * each use. Positions are fractions of the side, so the picture keeps its proportions; pixmaps
 * need the application object first.
 */
#include "app/startup/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace ov {

namespace {

QPixmap ProgramIconPixmap(int side)
{
    QPixmap pixmap(side, side);
    // A new pixmap's content is undefined, and the corners outside the rounded square are never
    // painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x14, 0x22, 0x4A));
    painter.drawRoundedRect(QRectF(0, 0, s, s), s / 6, s / 6);

    // A four-pointed star, its points thin, off the centre.
    const QPointF centre(0.42 * s, 0.42 * s);
    const double arm = 0.34 * s;
    // Offset of the inner corners on both axes: at side 64 they lie 4.48 out, the points 21.76.
    const double waist = 0.07 * s;
    QPainterPath star;
    star.moveTo(centre.x(), centre.y() - arm);
    star.lineTo(centre.x() + waist, centre.y() - waist);
    star.lineTo(centre.x() + arm, centre.y());
    star.lineTo(centre.x() + waist, centre.y() + waist);
    star.lineTo(centre.x(), centre.y() + arm);
    star.lineTo(centre.x() - waist, centre.y() + waist);
    star.lineTo(centre.x() - arm, centre.y());
    star.lineTo(centre.x() - waist, centre.y() - waist);
    star.closeSubpath();
    painter.setBrush(QColor(0xFF, 0xF4, 0xD0));
    painter.drawPath(star);

    // Fainter stars.
    painter.setBrush(QColor(0xC8, 0xD4, 0xFF));
    // The floor keeps the dots visible when small: side 16 gives 0.56, so 0.7 holds; side 24 gives
    // 0.84.
    const double radius = std::max(0.7, 0.035 * s);
    for (const QPointF& at : {QPointF(0.78, 0.22), QPointF(0.72, 0.74), QPointF(0.25, 0.82)})
        painter.drawEllipse(QPointF(at.x() * s, at.y() * s), radius, radius);
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(ProgramIconPixmap(side));
    return icon;
}

} // namespace ov
