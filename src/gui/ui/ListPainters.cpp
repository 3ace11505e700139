#include "ui/ListPainters.h"

#include "base/Colors.h"
#include "tools/AnnotationEditor.h"
#include "ui/PaintImageCaption.h"
#include "ui/ScreenScale.h"
#include "vcl/ControlColors.h"
#include "vcl/Rounding.h"
#include "vcl/TCanvas.h"
#include "vcl/TComboBox.h"
#include "vcl/TListBox.h"

#include <algorithm>

namespace ov {

namespace {

// The text that sets the height of a list row's text.
const QString kRowHeightSample = QStringLiteral("PTpg");

void FillBox(vcl::TCanvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right > left && bottom > top) canvas.FillRect({left, top, right, bottom});
}

// Text at (X, Y) on the brush, which covers X to Right over the text's
// height. The band is filled first and the text laid over it, so the text is
// measured and shaped only once.
void WriteFilled(vcl::TCanvas& canvas, int32_t x, int32_t y, const QString& text, int32_t right)
{
    FillBox(canvas, x, y, right, y + canvas.TextHeight(text));
    const vcl::TBrushStyle style = canvas.Brush.Style;
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut(x, y, text);
    canvas.Brush.Style = style;
}

QString FileNameOf(const QString& path)
{
    const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

void DrawListText(const QString& text, vcl::TCanvas& canvas, const TRect& rect)
{
    const int32_t height = canvas.TextHeight(kRowHeightSample);
    const int32_t top = rect.Top + std::max((rect.Bottom - rect.Top - height) / 2, 0);
    FillBox(canvas, rect.Left, rect.Top, rect.Left + 2, rect.Bottom);
    FillBox(canvas, rect.Left + 2, rect.Top, rect.Right, top);
    WriteFilled(canvas, rect.Left + 2, top, text, rect.Right);
    FillBox(canvas, rect.Left + 2, top + height, rect.Right, rect.Bottom);
}

void DrawListItem(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state,
                  vcl::TColor textColor, TListDrawOptions options)
{
    vcl::TCanvas& canvas = list.Canvas();
    bool selected = (state & vcl::odSelected) != 0;
    bool focused = (state & vcl::odFocused) != 0;
    if (options & ldProgress) {
        const int32_t current = std::clamp(list.ItemIndex(), -1, 999);
        focused = false;
        if (index <= current) selected = true;
    }
    const bool singleLine = list.height() < 2 * list.ItemHeight();
    const int32_t indent = singleLine ? 4 : 2;
    if (selected || focused) {
        TColor brush = focused || (options & (ldFrame | ldProgress)) ? PaleBlueColor2() : PaleBlueColor();
        if (options & ldGreen) brush = PaleGreenColor();
        if (options & ldProgress) brush = PaleRedColor();
        if (singleLine) brush = vcl::ControlColor(list);
        canvas.Brush.Color = brush;
    }
    canvas.Brush.Style = vcl::bsSolid;
    FillBox(canvas, rect.Left, rect.Top, rect.Left + indent, rect.Bottom);

    QString text = list.Item(index);
    bool separator = false;
    QString title;
    if (options & ldFileNames) {
        const std::string item = text.toStdString();
        separator = IsListSeparator(item);
        if (separator)
            title = QStringLiteral(" # ") + QString::fromStdString(std::string(ListSeparatorTitle(item))) +
                    QStringLiteral(" ");
        else
            text = ShortenTextMiddle(FileNameOf(text), canvas, list.width(), 12);
    }
    const int32_t height = canvas.TextHeight(kRowHeightSample);
    int32_t top = rect.Top;
    if ((options & ldCentre) || singleLine) {
        top += std::max((rect.Bottom - rect.Top - height) / 2, 0);
        FillBox(canvas, rect.Left + indent, rect.Top, rect.Right, top);
    }
    canvas.Font.Color = separator ? BlueTextColor() : textColor;
    if (separator) {
        FillBox(canvas, rect.Left + indent, top, rect.Right, rect.Bottom);
    } else {
        WriteFilled(canvas, rect.Left + indent, top, text, rect.Right);
        FillBox(canvas, rect.Left + indent, top + height, rect.Right, rect.Bottom);
    }
    if ((options & ldFrame) && (selected || focused)) {
        const TColor brush = canvas.Brush.Color;
        canvas.Brush.Color = ColorSub(vcl::SysColor(brush), 0x181818);
        canvas.FrameRect(rect);
        canvas.Brush.Color = brush;
    }
    if (separator) {
        const int32_t y = top + canvas.TextHeight(title) / 2;
        canvas.Pen.Color = canvas.Font.Color;
        canvas.Pen.Style = vcl::psSolid;
        canvas.Pen.Mode = vcl::pmCopy;
        canvas.MoveTo(rect.Left + 2, y);
        canvas.LineTo(rect.Right - 2, y);
        canvas.TextOut((rect.Left + rect.Right - canvas.TextWidth(title)) / 2, top, title);
    }
    if (focused && !singleLine) {
        canvas.Brush.Color = vcl::ControlColor(list);
        canvas.DrawFocusRect(rect);
    }
}

void DrawKeyValueListItem(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state,
                          vcl::TColor textColor, TListDrawOptions options)
{
    vcl::TCanvas& canvas = list.Canvas();
    const bool focused = (state & vcl::odFocused) != 0;
    if ((state & vcl::odSelected) || focused)
        canvas.Brush.Color = focused || (options & ldStrong) ? PaleBlueColor2() : PaleBlueColor();
    canvas.Brush.Style = vcl::bsSolid;
    const TKeyValueParts parts = SplitKeyValueItem(list.Item(index).toStdString());
    canvas.Font.Color =
        (options & ldGreyBracketValues) && IsBracketValue(parts.Value) ? kBracketValueColor : textColor;
    const QString key = QString::fromStdString(parts.Key);
    const QString value = QString::fromStdString(parts.Value);
    const int32_t column = (rect.Left + rect.Right - 4) / 2;
    FillBox(canvas, rect.Left, rect.Top, rect.Left + 2, rect.Bottom);
    WriteFilled(canvas, rect.Left + 2, rect.Top, key, column);
    WriteFilled(canvas, column, rect.Top, value, rect.Right);
    FillBox(canvas, rect.Left + 2, rect.Top + canvas.TextHeight(value), rect.Right, rect.Bottom);
    if (focused) canvas.DrawFocusRect(rect);
}

void DrawHeaderListItem(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState)
{
    vcl::TCanvas& canvas = list.Canvas();
    TColor back = vcl::SysColor(vcl::clWindow);
    if (index % 2 == 1) back = ColorSub(back, 0x080808);
    canvas.Brush.Color = back;
    canvas.Brush.Style = vcl::bsSolid;
    canvas.FillRect(rect);
    const THeaderCardParts parts = SplitHeaderCard(list.Item(index).toStdString());
    const int32_t y = rect.Top - (ScreenScalePercent() > 120 ? 1 : 0);
    canvas.Font.Color = vcl::clWindowText;
    canvas.TextOut(rect.Left + 3, y, QString::fromStdString(parts.Keyword));
    const int32_t x = rect.Left + canvas.TextWidth(QStringLiteral("MMMMMMMM "));
    const QString value = QString::fromStdString(parts.Value);
    canvas.TextOut(x, y, value);
    if (!parts.Comment.empty()) {
        canvas.Font.Color = vcl::clGrayText;
        canvas.TextOut(x + canvas.TextWidth(value) + 3, y, QString::fromStdString(parts.Comment));
    }
}

void DrawFileListItem(vcl::TListBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state,
                      vcl::TColor textColor, TListDrawOptions options, int32_t columnX)
{
    vcl::TCanvas& canvas = list.Canvas();
    const bool focused = (state & vcl::odFocused) != 0;
    const auto* record = dynamic_cast<const TFileItem*>(list.Object(index));
    canvas.Brush.Color = FileListItemColor((state & vcl::odSelected) != 0, focused,
                                           record != nullptr && record->Marked, (options & ldStrong) != 0);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Font.Color = textColor;
    const QString name = ShortenTextMiddle(list.Item(index), canvas, columnX + 8, 12);
    const QString column = QString::fromStdString(FileListColumnText(record, columnX, list.width()));
    FillBox(canvas, rect.Left, rect.Top, rect.Left + 2, rect.Bottom);
    WriteFilled(canvas, rect.Left + 2, rect.Top, name, columnX);
    WriteFilled(canvas, columnX, rect.Top, column, rect.Right);
    FillBox(canvas, rect.Left + 2, rect.Top + canvas.TextHeight(column), rect.Right, rect.Bottom);

    canvas.Pen.Color = vcl::clBtnFace;
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.MoveTo(rect.Left, rect.Bottom - 1);
    canvas.LineTo(rect.Right, rect.Bottom - 1);
    if (focused) {
        canvas.DrawFocusRect(rect);
    } else {
        canvas.MoveTo(columnX - 1, rect.Top);
        canvas.LineTo(columnX - 1, rect.Bottom);
    }
}

void DrawFontListItem(vcl::TComboBox& list, int32_t index, const TRect& rect, vcl::TOwnerDrawState state,
                      const QString& fallbackFace, bool symbolFontsInFallback)
{
    vcl::TCanvas& canvas = list.Canvas();
    const bool marked = (state & (vcl::odSelected | vcl::odFocused)) != 0;
    canvas.Brush.Color = marked ? PaleBlueColor3() : vcl::clWindow;
    canvas.FillRect(rect);
    const QString name = list.itemText(index);
    canvas.Font.Name = name;
    canvas.Font.Color = vcl::clWindowText;
    const bool readable = !symbolFontsInFallback || annedit::FontDrawnInOwnFace(name.toStdU16String());
    const bool fits = canvas.TextHeight(QStringLiteral("dq")) <= RoundClamped(1.5 * (rect.Bottom - rect.Top));
    if (!readable || !fits) canvas.Font.Name = fallbackFace;
    const QString shown = name.isEmpty() ? QStringLiteral("?") : name;
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut(rect.Left + 2, rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(shown)) / 2, shown);
    canvas.Brush.Style = vcl::bsSolid;
}

} // namespace ov
