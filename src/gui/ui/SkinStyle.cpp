/*
 * Paints flat borders, combo frames, group boxes, bevels and page tabs in shades worked out from
 * the current button face colour. TSkinStyle wraps the running Qt style: it lets the base style
 * draw and then lays a transparent layer with the skin's lines over it, while skinned group boxes
 * are drawn wholly here. The free Paint functions work on a canvas in widget coordinates and keep
 * no state between calls. Whether the style paints a control's skin depends on its Tag and, except
 * for group boxes, on GlobalOptions.
 */
#include "ui/SkinStyle.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "ui/SkinColors.h"
#include "vcl/ControlColors.h"
#include "vcl/TCanvas.h"
#include "vcl/TComboBox.h"
#include "vcl/TComponent.h"
#include "vcl/TEdit.h"
#include "vcl/TGroupBox.h"
#include "vcl/TListBox.h"
#include "vcl/TMemo.h"
#include "vcl/TRadioGroup.h"
#include "vcl/TTextEditor.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <functional>

namespace ov {

namespace {

TColor Face()
{
    return vcl::SysColor(vcl::clBtnFace);
}

int32_t TagOf(const QWidget* widget)
{
    const auto* component = dynamic_cast<const vcl::TComponent*>(widget);
    return component != nullptr ? component->Tag : 0;
}

void UsePen(vcl::TCanvas& canvas, TColor color)
{
    canvas.Pen.Color = color;
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
}

void FrameIn(vcl::TCanvas& canvas, const TRect& rect, TColor color)
{
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = color;
    canvas.FrameRect(rect);
}

void Line(vcl::TCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
}

// Paints with a canvas over a transparent layer the size of Widget, laid
// over what the base style painted.
void PaintOverlay(QPainter* painter, const QWidget* widget, const std::function<void(vcl::TCanvas&)>& paint)
{
    // The layer is in widget coordinates, so the painter's transform is reset before it is drawn
    // at 0, 0 and restored for the caller. Pixels the callback leaves alone stay transparent and
    // show the base style's work.
    QImage layer(widget->size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    vcl::TCanvas canvas(layer);
    canvas.Font.Name = widget->font().family();
    canvas.Font.Size = widget->font().pointSize();
    canvas.Font.Bold = widget->font().bold();
    canvas.Font.Color = vcl::clWindowText;
    paint(canvas);
    painter->save();
    painter->resetTransform();
    painter->drawImage(0, 0, layer);
    painter->restore();
}

// The text editor tagged so draws only an underline under its text.
constexpr int32_t kUnderlineEditorTag = 10;

bool HasFlatBorder(const QWidget* widget)
{
    return dynamic_cast<const vcl::TListBox*>(widget) != nullptr ||
           dynamic_cast<const vcl::TMemo*>(widget) != nullptr ||
           dynamic_cast<const vcl::TEdit*>(widget) != nullptr ||
           dynamic_cast<const vcl::TTextEditor*>(widget) != nullptr;
}

void PaintBorderOver(QPainter* painter, const QWidget* widget)
{
    const bool underline =
        dynamic_cast<const vcl::TTextEditor*>(widget) != nullptr && TagOf(widget) == kUnderlineEditorTag;
    PaintOverlay(painter, widget, [&](vcl::TCanvas& canvas) {
        if (underline)
            PaintUnderlineBorder(canvas, widget->width(), widget->height());
        else
            PaintFlatBorder(canvas, widget->width(), widget->height());
    });
}

// Unlike SkinsControl this does not ask GlobalOptions: group boxes are skinned unless their tag
// opts out.
bool IsSkinnedGroup(const QWidget* widget)
{
    return (dynamic_cast<const vcl::TGroupBox*>(widget) != nullptr ||
            dynamic_cast<const vcl::TRadioGroup*>(widget) != nullptr) &&
           TagOf(widget) != kPlatformLookTag;
}

} // namespace

// Two nested one-pixel rings; pixelMetric reports a frame of at least 2 for these controls to
// leave room for both.
void PaintFlatBorder(vcl::TCanvas& canvas, int32_t width, int32_t height)
{
    const TFrameColors colors = FlatBorderColors(Face());
    FrameIn(canvas, {0, 0, width, height}, colors.Outer);
    FrameIn(canvas, {1, 1, width - 1, height - 1}, colors.Inner);
}

void PaintUnderlineBorder(vcl::TCanvas& canvas, int32_t width, int32_t height)
{
    // The full frame comes first, because the line then replaces its bottom row.
    FrameIn(canvas, {0, 0, width, height}, vcl::SysColor(vcl::clBtnShadow));
    UsePen(canvas, UnderlineBorderColor(Face()));
    Line(canvas, 0, height - 1, width, height - 1);
}

void PaintSkinFrame(vcl::TCanvas& canvas, int32_t width, int32_t height, bool enabled, bool buttonArea,
                    int32_t scrollWidth)
{
    const TColor face = Face();
    const TFrameColors colors = ComboFrameColors(face, enabled);
    FrameIn(canvas, {0, 0, width, height}, colors.Outer);
    FrameIn(canvas, {1, 1, width - 1, height - 1}, colors.Inner);
    if (!buttonArea) return;
    // With width 100, height 22 and scrollWidth 17, x0 is 81 and the fill covers columns 81 to 98,
    // taking in the inner ring's right column but not the outer ring. The arrow's tip is then at
    // (90, 13).
    const int32_t x0 = width - scrollWidth - 2;
    canvas.Brush.Color = face;
    canvas.FillRect({x0, 1, width - 1, height - 1});
    UsePen(canvas, ComboArrowColor(face));
    const int32_t cx = (width + x0 - 1) / 2;
    const int32_t cy = height / 2 + 2;
    // The first three strokes outline a downward triangle; the last three run back inside it and
    // fill it without a brush.
    canvas.Polyline({{cx, cy},
                     {cx + 3, cy - 3},
                     {cx - 3, cy - 3},
                     {cx, cy},
                     {cx - 2, cy - 2},
                     {cx + 2, cy - 2},
                     {cx - 1, cy}});
}

void PaintGroupBoxSkin(vcl::TCanvas& canvas, int32_t width, int32_t height, const QString& caption,
                       bool rightToLeft, vcl::TColor back)
{
    const int32_t h = canvas.TextHeight(QStringLiteral("0"));
    // The line runs through the middle of the caption row: a text height of 16 puts it at y 7. The
    // caption is written afterwards, since its solid background cuts the gap in the line.
    FrameIn(canvas, {0, h / 2 - 1, width, height}, GroupBoxLineColor(Face()));
    if (caption.isEmpty()) return;
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = back;
    const int32_t x = rightToLeft ? width - 8 - canvas.TextWidth(caption) : 8;
    canvas.TextOut(x, 0, caption);
}

void PaintBevelSkin(vcl::TCanvas& canvas, int32_t width, int32_t height, TBevelShape shape)
{
    UsePen(canvas, BevelLineColor(Face()));
    switch (shape) {
    case TBevelShape::bsBox:
    case TBevelShape::bsFrame:
        canvas.Polyline({{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}, {0, 0}});
        return;
    case TBevelShape::bsTopLine:
        Line(canvas, 0, 0, width, 0);
        return;
    case TBevelShape::bsBottomLine:
        Line(canvas, 0, height - 1, width, height - 1);
        return;
    case TBevelShape::bsLeftLine:
        Line(canvas, 0, 0, 0, height);
        return;
    case TBevelShape::bsRightLine:
        Line(canvas, width - 1, 0, width - 1, height);
        return;
    case TBevelShape::bsSpacer:
        return;
    }
}

void PaintTabHeaderGradient(vcl::TCanvas& canvas, const TRect& tab, vcl::TColor face, bool active, bool dark)
{
    // A tab near the top edge is filled from row 0, which takes in the rows above it where the
    // current tab is raised.
    int32_t y = tab.Top < 8 ? 0 : tab.Top;
    canvas.Brush.Style = vcl::bsSolid;
    // Bands stack downwards from y and are cut at tab.Bottom; a zero or negative row count paints
    // nothing and leaves y where it is, which is what happens to the middle band of a very short
    // tab.
    const auto band = [&](int32_t rows, TColor color) {
        const int32_t end = std::min(y + rows, tab.Bottom);
        if (end > y) {
            canvas.Brush.Color = color;
            canvas.FillRect({tab.Left, y, tab.Right, end});
        }
        y = std::max(y, end);
    };
    const auto shade = [&](int32_t i) { return TabHeaderShade(face, active, dark, i); };
    if (active) {
        band(3, shade(3));
        band(2, shade(2));
        band(2, shade(1));
        band(tab.Bottom - y, shade(0));
        return;
    }
    // For Bottom 24 and y 0 the bands end at 2, 5, 7, 18, 21 and 24: the middle one takes 24 - 6 -
    // 7 = 11 rows, leaving six for the two closing bands.
    band(2, shade(0));
    band(3, shade(3));
    band(2, shade(2));
    band(tab.Bottom - 6 - y, shade(1));
    band(3, ColorSub(face, 0x010101));
    band(3, ColorAdd(face, 0x010101));
}

void PaintPageControl(vcl::TCanvas& canvas, int32_t width, int32_t height, int32_t tag,
                      const std::vector<TPageTab>& tabs, int32_t current)
{
    const TColor face = Face();
    const bool dim = IsDimFace(face);
    // Tags 10 and 15 leave out the side and shadow lines; 15 leaves out the bottom line as well.
    const bool flat = tag == 10 || tag == 15;
    const TPageControlColors colors = PageControlColors(face, tag);
    // The page begins where the first tab ends; without tabs its frame starts at the top.
    const int32_t y0 = tabs.empty() ? 0 : tabs.front().Rect.Bottom;

    UsePen(canvas, colors.Outer);
    if (!flat) {
        Line(canvas, 0, y0, 0, height - 1);
        Line(canvas, width - 1, y0, width - 1, height - 1);
    } else if (dim) {
        UsePen(canvas, colors.Side);
    }
    if (tag != 15) Line(canvas, 0, height - 1, width, height - 1);
    if (!flat) {
        UsePen(canvas, colors.Shadow);
        canvas.MoveTo(1, height - 2);
        canvas.LineTo(width - 2, height - 2);
        canvas.LineTo(width - 2, y0);
    }

    int32_t lastRight = -1;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const TRect& r = tabs[i].Rect;
        if (r.Right < 1) continue;
        const bool isCurrent = static_cast<int32_t>(i) == current;
        PaintTabHeaderGradient(canvas, r, face, isCurrent, dim);
        const int32_t raise = isCurrent ? 2 : 0;
        UsePen(canvas, colors.Tab);
        canvas.MoveTo(r.Left, r.Bottom);
        // This tab's fill can cover the right edge of the raised current tab beside it, so its
        // left line goes up the two extra rows to close that edge again.
        if (static_cast<int32_t>(i) == current + 1) canvas.LineTo(r.Left, r.Top - 2);
        canvas.LineTo(r.Left, r.Top - raise);
        canvas.LineTo(r.Right, r.Top - raise);
        canvas.LineTo(r.Right, r.Bottom);
        // The current tab's lower edge takes the face colour, which opens it into the page; the
        // other tabs are closed off.
        UsePen(canvas, isCurrent ? face : colors.Tab);
        Line(canvas, r.Left + 1, r.Bottom, r.Right, r.Bottom);
        canvas.Brush.Style = vcl::bsClear;
        canvas.Font.Color = vcl::clBtnText;
        canvas.TextOut(r.Left + 7, r.Top - raise + 2, tabs[i].Caption);
        canvas.Brush.Style = vcl::bsSolid;
        lastRight = r.Right;
    }
    UsePen(canvas, colors.Tab);
    // The page's top edge goes on from the last painted tab; with none painted it starts at width
    // - 1. It comes after the loop, so the short piece at the left lies over the first tab's lower
    // edge.
    Line(canvas, lastRight < 0 ? width - 1 : lastRight, y0, width, y0);
    Line(canvas, 0, y0, 3, y0);
}

bool SkinsControl(const QWidget* widget)
{
    return GlobalOptions.Misc.SkinControls && TagOf(widget) != kPlatformLookTag;
}

bool SkinsPages(const QWidget* widget)
{
    return GlobalOptions.Misc.SkinPages && TagOf(widget) != kPlatformLookTag;
}

TSkinStyle::TSkinStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // The base style paints first, else it would cover the border. Line edits arrive here; framed
    // scrolling controls come through CE_ShapedFrame in drawControl. Qt may pass a null widget,
    // hence the test.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_PanelLineEdit && widget != nullptr && HasFlatBorder(widget) && SkinsControl(widget))
        PaintBorderOver(painter, widget);
}

void TSkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_ShapedFrame && widget != nullptr && HasFlatBorder(widget) && SkinsControl(widget))
        PaintBorderOver(painter, widget);
}

void TSkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const
{
    // The base style is not called for a skinned group, so its own title and frame do not show
    // beneath.
    if (control == CC_GroupBox && widget != nullptr && IsSkinnedGroup(widget)) {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        const QString caption = box != nullptr ? box->text : QString();
        const TColor back = vcl::ControlColor(*widget, vcl::clBtnFace);
        PaintOverlay(painter, widget, [&](vcl::TCanvas& canvas) {
            PaintGroupBoxSkin(canvas, widget->width(), widget->height(), caption,
                              widget->layoutDirection() == Qt::RightToLeft, back);
        });
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox && widget != nullptr &&
        dynamic_cast<const vcl::TComboBox*>(widget) != nullptr && SkinsControl(widget)) {
        // The drop-down button is taken to be as wide as a scroll bar. In a right-to-left layout
        // it is not repainted, and the base style's button stays inside the new frame.
        const int32_t scrollWidth = pixelMetric(PM_ScrollBarExtent, nullptr, widget);
        PaintOverlay(painter, widget, [&](vcl::TCanvas& canvas) {
            PaintSkinFrame(canvas, widget->width(), widget->height(), widget->isEnabled(),
                           widget->layoutDirection() == Qt::LeftToRight, scrollWidth);
        });
    }
}

int TSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    // Depends on the tag and not on GlobalOptions, so switching the option leaves this frame width
    // as it is.
    if (metric == PM_DefaultFrameWidth && widget != nullptr && HasFlatBorder(widget) &&
        TagOf(widget) != kPlatformLookTag)
        return std::max(base, 2);
    return base;
}

void InstallSkinStyle()
{
    // A second call does nothing, so the style is not wrapped in itself. The new style is built on
    // the name of the one active now, so a base style has to be chosen before this call;
    // QApplication takes ownership.
    if (dynamic_cast<TSkinStyle*>(QApplication::style()) != nullptr) return;
    QApplication::setStyle(new TSkinStyle(QApplication::style()->name()));
}

} // namespace ov
