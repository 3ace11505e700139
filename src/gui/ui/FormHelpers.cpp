#include "ui/FormHelpers.h"

#include "base/Colors.h"
#include "ui/ScreenScale.h"
#include "vcl/QtUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"
#include "vcl/TEdit.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <QFont>
#include <QWidget>

namespace ov {

void CopyFormToClipboard(QWidget& form, vcl::TColor color, const QString& title)
{
    const int32_t m = ScaleByDpi(6);
    QImage picture(form.width() + 2 * m, form.height() + 5 * m + 1, QImage::Format_RGB32);
    vcl::TCanvas canvas(picture);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = color;
    canvas.FillRect({0, 0, picture.width(), picture.height()});
    canvas.Font.Name = QStringLiteral("Segoe UI");
    canvas.Font.Size = 9;
    canvas.Font.Color = vcl::clWindowText;
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut(m + 1, m - 1, title);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = ColorSub(vcl::SysColor(color), 0x181818);
    canvas.FrameRect({0, 0, picture.width(), picture.height()});
    canvas.Draw(m, 4 * m + 1, form.grab().toImage());
    if (const std::unique_ptr<vcl::TBitmap> bitmap = vcl::BitmapOfImage(picture))
        vcl::UiServices().SetClipboardPicture(*bitmap);
}

void CopyPaintBoxToClipboard(vcl::TPaintBox& paintBox)
{
    if (const std::unique_ptr<vcl::TBitmap> bitmap = vcl::BitmapOfImage(paintBox.Buffer()))
        vcl::UiServices().SetClipboardPicture(*bitmap);
}

void CanvasFrameLines(vcl::TCanvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    canvas.MoveTo(left, top);
    canvas.LineTo(right, top);
    canvas.LineTo(right, bottom);
    canvas.LineTo(left, bottom);
    canvas.LineTo(left, top);
}

vcl::TColor ColorFromHashText(const QString& text, vcl::TColor defaultColor)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#'))) digits.remove(0, 1);
    bool ok = false;
    const uint32_t rgb = digits.toUInt(&ok, 16);
    if (!ok || digits.isEmpty() || rgb > 0xFFFFFF) return defaultColor;
    return SwapRB(rgb);
}

QString HashTextOfColor(vcl::TColor color)
{
    return QStringLiteral("#%1").arg(SwapRB(vcl::SysColor(color)), 6, 16, QLatin1Char('0')).toUpper();
}

bool PickColorToEdit(vcl::TEdit& edit, vcl::TColor defaultColor)
{
    vcl::TColor color = ColorFromHashText(edit.Text(), defaultColor);
    if (!vcl::UiServices().ColorDialog(color)) return false;
    edit.SetText(HashTextOfColor(color));
    return true;
}

void SetControlsVisible(std::initializer_list<QWidget*> controls, bool visible)
{
    for (QWidget* control : controls)
        if (control != nullptr) control->setVisible(visible);
}

void SetLabelsFontSize(std::initializer_list<vcl::TLabel*> labels, int32_t size)
{
    for (vcl::TLabel* label : labels) {
        if (label == nullptr) continue;
        QFont font = label->font();
        font.setPointSize(size);
        label->setFont(font);
    }
}

void SetBold(QFont& font, bool bold)
{
    font.setBold(bold);
}

} // namespace ov
