/*
 * Draws a bevel on a transparent image of the widget's size and then copies that image onto the
 * widget, so the parent shows wherever no line runs. The Tag, read at each paint, chooses between
 * the two-colour lines drawn here and the flat skin. The setters store a value and ask for an
 * update, so a change shows at the next paint event.
 */
#include "ui/TBevel.h"

#include "vcl/TCanvas.h"

#include <QPainter>

namespace ov {

namespace {

// The platform's bevel: a shadow and a highlight line, sunken or raised.
void PaintPlatformBevel(vcl::TCanvas& canvas, int32_t width, int32_t height, TBevelShape shape, bool lowered)
{
    // Swapping these two colours is the whole difference between sunken and raised; the geometry
    // below is the same for both.
    const vcl::TColor first = lowered ? vcl::clBtnShadow : vcl::clBtnHighlight;
    const vcl::TColor second = lowered ? vcl::clBtnHighlight : vcl::clBtnShadow;
    const auto line = [&](vcl::TColor color, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        canvas.Pen.Color = color;
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    switch (shape) {
    case TBevelShape::bsBox:
    case TBevelShape::bsFrame:
        // The four segments form a closed loop, each starting at the corner where the previous one
        // ended.
        line(first, 0, height - 1, 0, 0);
        line(first, 0, 0, width - 1, 0);
        line(second, width - 1, 0, width - 1, height - 1);
        line(second, width - 1, height - 1, 0, height - 1);
        return;
    case TBevelShape::bsTopLine:
        line(first, 0, 0, width, 0);
        line(second, 0, 1, width, 1);
        return;
    case TBevelShape::bsBottomLine:
        // The pair of lines lies against the edge: with a height of 10 they take rows 8 and 9.
        line(first, 0, height - 2, width, height - 2);
        line(second, 0, height - 1, width, height - 1);
        return;
    case TBevelShape::bsLeftLine:
        line(first, 0, 0, 0, height);
        line(second, 1, 0, 1, height);
        return;
    case TBevelShape::bsRightLine:
        line(first, width - 2, 0, width - 2, height);
        line(second, width - 1, 0, width - 1, height);
        return;
    case TBevelShape::bsSpacer:
        return;
    }
}

} // namespace

TBevel::TBevel(QWidget* parent) : QWidget(parent), TControl(*this, vcl::ParentForm(parent))
{
    // Only drawn: a frame laid over a group of controls must let their
    // clicks through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TBevelShape shape)
{
    shape_ = shape;
    update();
}

void TBevel::SetStyle(TBevelStyle style)
{
    style_ = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn.
    layer.fill(Qt::transparent);
    vcl::TCanvas canvas(layer);
    if (Tag == kPlatformLookTag)
        PaintPlatformBevel(canvas, width(), height(), shape_, style_ == bsLowered);
    else
        PaintBevelSkin(canvas, width(), height(), shape_);
    QPainter(this).drawImage(0, 0, layer);
}

} // namespace ov
