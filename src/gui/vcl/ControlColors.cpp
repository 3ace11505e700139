#include "vcl/ControlColors.h"

#include "vcl/QtColors.h"
#include "vcl/TCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace ov::vcl {

namespace {

constexpr const char* kColorProperty = "ovColor";
constexpr const char* kFontColorProperty = "ovFontColor";

constexpr QPalette::ColorRole kBackRoles[] = {QPalette::Base, QPalette::Window, QPalette::Button};
constexpr QPalette::ColorRole kControlTextRoles[] = {QPalette::Text, QPalette::WindowText,
                                                     QPalette::ButtonText};

template <size_t N> void SetRoles(QWidget& control, const QPalette::ColorRole (&roles)[N], TColor color)
{
    QPalette palette = control.palette();
    const QColor qcolor = ToQColor(color);
    for (QPalette::ColorRole role : roles) {
        palette.setColor(QPalette::Active, role, qcolor);
        palette.setColor(QPalette::Inactive, role, qcolor);
    }
    control.setPalette(palette);
}

TColor StoredColor(const QWidget& control, const char* name, TColor fallback)
{
    const QVariant value = control.property(name);
    return value.isValid() ? value.value<TColor>() : fallback;
}

} // namespace

void SetControlColor(QWidget& control, TColor color)
{
    control.setProperty(kColorProperty, QVariant::fromValue(color));
    SetRoles(control, kBackRoles, color);
}

void SetControlFontColor(QWidget& control, TColor color)
{
    control.setProperty(kFontColorProperty, QVariant::fromValue(color));
    SetRoles(control, kControlTextRoles, color);
}

TColor ControlColor(const QWidget& control, TColor fallback)
{
    return StoredColor(control, kColorProperty, fallback);
}

TColor ControlFontColor(const QWidget& control, TColor fallback)
{
    return StoredColor(control, kFontColorProperty, fallback);
}

void ReapplyControlColors()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (const QVariant color = widget->property(kColorProperty); color.isValid())
            SetRoles(*widget, kBackRoles, color.value<TColor>());
        if (const QVariant color = widget->property(kFontColorProperty); color.isValid())
            SetRoles(*widget, kControlTextRoles, color.value<TColor>());
    }
}

void PrepareItemCanvas(TCanvas& canvas, QImage& buffer, QSize area, const QWidget& control, bool selected)
{
    if (buffer.width() < area.width() || buffer.height() < area.height())
        buffer = QImage(area, QImage::Format_RGB32);
    const QFont& font = control.font();
    canvas.Font.Name = font.family();
    canvas.Font.Size = font.pointSize();
    canvas.Font.Bold = font.bold();
    canvas.Font.Italic = font.italic();
    canvas.Font.Color = selected ? clHighlightText : ControlFontColor(control);
    canvas.Brush.Color = selected ? clHighlight : ControlColor(control);
    canvas.Brush.Style = bsSolid;
    canvas.Pen = TPen{};
}

} // namespace ov::vcl
