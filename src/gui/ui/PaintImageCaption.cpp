#include "ui/PaintImageCaption.h"

#include "base/Colors.h"
#include "documents/view/ChildGeometry.h"
#include "vcl/TCanvas.h"

#include <algorithm>

namespace ov {

namespace {

// The close button's highlight, as the window system draws it.
constexpr vcl::TColor kCloseHotColor = 0x2311E8;
constexpr vcl::TColor kWhite = 0xFFFFFF;

vcl::TColor CaptionBackColor(bool active)
{
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    if (!active) return face;
    return IsDarkSkin() ? ColorAdd(face, 0x202020) : ColorSub(face, 0x202020);
}

// One 32-pixel button of the strip: its background, then its glyph, centred.
void PaintButton(vcl::TCanvas& canvas, int32_t button, int32_t height, vcl::TColor back, vcl::TColor ink,
                 bool minimised)
{
    const int32_t left = (button - 1) * 32;
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = back;
    canvas.FillRect({left, 0, left + 32, height});
    canvas.Pen.Color = ink;
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Brush.Style = vcl::bsClear;
    const int32_t cx = left + 16;
    const int32_t cy = height / 2;
    switch (button) {
    case 1:
        if (minimised) {
            canvas.Rectangle(cx - 5, cy - 2, cx + 3, cy + 6);
            canvas.Polyline({{cx - 3, cy - 4}, {cx + 5, cy - 4}, {cx + 5, cy + 4}});
        } else {
            canvas.MoveTo(cx - 5, cy + 1);
            canvas.LineTo(cx + 6, cy + 1);
        }
        break;
    case 2:
        canvas.Rectangle(cx - 5, cy - 5, cx + 6, cy + 6);
        break;
    case 3:
        canvas.MoveTo(cx - 5, cy - 5);
        canvas.LineTo(cx + 6, cy + 6);
        canvas.MoveTo(cx + 5, cy - 5);
        canvas.LineTo(cx - 6, cy + 6);
        break;
    default:
        break;
    }
}

} // namespace

QString ShortenTextMiddle(const QString& text, const vcl::TCanvas& canvas, int32_t width, int32_t margin)
{
    width = std::max(width, 30);
    const int32_t textWidth = canvas.TextWidth(text);
    if (text.size() <= 3 || textWidth <= width) return text;
    const qsizetype keep = ((width - margin) * text.size() / textWidth) / 2 - 1;
    if (keep <= 0) return QStringLiteral("...");
    return text.left(keep) + QStringLiteral("...") + text.right(keep);
}

void PaintImageCaption(vcl::TCanvas& canvas, int32_t width, int32_t height, QImage& strip,
                       const QString& caption, int32_t hotButton, bool minimised, bool active, bool hot)
{
    const vcl::TColor back = CaptionBackColor(active);
    const vcl::TColor ink = vcl::SysColor(active ? vcl::clWindowText : vcl::clGrayText);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = back;
    canvas.FillRect({0, 0, width, height});

    canvas.Brush.Style = vcl::bsClear;
    canvas.Font.Color = ink;
    const int32_t textRoom = width - kCaptionStripWidth - 8;
    const QString text = ShortenTextMiddle(caption, canvas, textRoom, 8);
    canvas.TextOut(6, (height - canvas.TextHeight(text)) / 2, text);

    const int32_t stripHeight = std::max(CaptionStripHeight(height), 1);
    if (strip.width() != kCaptionStripWidth || strip.height() != stripHeight)
        strip = QImage(kCaptionStripWidth, stripHeight, QImage::Format_RGB32);
    vcl::TCanvas stripCanvas(strip);
    for (int32_t button = 1; button <= 3; ++button) {
        const bool lit = hot && button == hotButton;
        const vcl::TColor hotFace = IsDarkSkin() ? ColorAdd(back, 0x181818) : ColorSub(back, 0x181818);
        const vcl::TColor face = !lit ? back : button == 3 ? kCloseHotColor : hotFace;
        const vcl::TColor glyph = lit && button == 3 ? kWhite : ink;
        PaintButton(stripCanvas, button, stripHeight, face, glyph, minimised);
    }
    canvas.Draw(width - kCaptionStripWidth, (height - stripHeight) / 2, strip);
}

} // namespace ov
