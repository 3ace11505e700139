/*
 * Draws a captioned box with up to two one-pixel bevels and keeps the widget's contents margins
 * equal to the space that bevels and border take. The bevel and border setters store their value
 * and go through UpdateMargins, which sets the margins and asks for a repaint. ClientRect reads
 * those margins back, so the caption is centred in the area left inside them.
 */
#include "vcl/TPanel.h"

#include "vcl/QtColors.h"

#include <QPainter>

#include <algorithm>

namespace ov::vcl {

namespace {

void DrawBevel(QPainter& painter, const QRect& r, TPanelBevel bevel)
{
    if (bevel == bvNone) return;
    const QColor topLeft = ToQColor(bevel == bvLowered ? clBtnShadow : clBtnHighlight);
    const QColor bottomRight = ToQColor(bevel == bvLowered ? clBtnHighlight : clBtnShadow);
    painter.setPen(topLeft);
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    painter.setPen(bottomRight);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent), TControl(*this, ParentForm(parent))
{
    UpdateMargins();
}

void TPanel::SetText(const QString& text)
{
    caption_ = text;
    update();
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    bevelOuter_ = bevel;
    UpdateMargins();
}

void TPanel::SetBevelInner(TPanelBevel bevel)
{
    bevelInner_ = bevel;
    UpdateMargins();
}

void TPanel::SetBorderWidth(int32_t width)
{
    // A negative width counts as 0, so the inset never turns negative.
    borderWidth_ = std::max(width, 0);
    UpdateMargins();
}

void TPanel::SetColor(TColor color)
{
    color_ = color;
    update();
}

QRect TPanel::ClientRect() const
{
    return rect().marginsRemoved(contentsMargins());
}

void TPanel::UpdateMargins()
{
    // A border of 3 with an outer bevel and no inner one gives 3 + 1 + 0 = 4 pixels on each side.
    const int inset = borderWidth_ + (bevelOuter_ != bvNone ? 1 : 0) + (bevelInner_ != bvNone ? 1 : 0);
    setContentsMargins(inset, inset, inset, inset);
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(color_));
    QRect r = rect();
    DrawBevel(painter, r, bevelOuter_);
    // Steps past the outer bevel's line: x from 0 to 99 becomes 1 to 98, and a border of 3 then
    // puts the inner bevel at 4 and 95.
    if (bevelOuter_ != bvNone) r.adjust(1, 1, -1, -1);
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    DrawBevel(painter, r, bevelInner_);
    if (caption_.isEmpty()) return;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(ClientRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

} // namespace ov::vcl
