#include "ui/PaintImageCaption.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "ui/CaptionGlyphs.h"
#include "ui/TDMFile.h"
#include "vcl/QtUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"

#include <QFontMetrics>

#include <algorithm>

namespace ov {

namespace {

// Glyph weights of the image caption: active and inactive.
constexpr int32_t kActiveWeight = 256;
constexpr int32_t kInactiveWeight = 132;
// The close glyph of the title strip.
constexpr int32_t kStripWeight = 135;

void UseCaptionFont(vcl::TCanvas& canvas)
{
    canvas.Font.Name = GlobalOptions.HasSegoeUI ? QStringLiteral("Segoe UI") : QString();
    canvas.Font.Size = 9;
    canvas.Font.Bold = false;
    canvas.Font.Italic = false;
}

void FillArea(vcl::TCanvas& canvas, TColor color, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right <= left || bottom <= top) return;
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = color;
    canvas.FillRect({left, top, right, bottom});
}

} // namespace

const vcl::TBitmap& TitleGlyph(TTitleGlyph glyph)
{
    static const vcl::TBitmap none;
    const TDMFile* data = DMFile();
    if (data == nullptr) return none;
    switch (glyph) {
    case TTitleGlyph::LockOpen:
        return data->BMPTitleLockOpen.Bitmap();
    case TTitleGlyph::LockClosed:
        return data->BMPTitleLockClosed.Bitmap();
    case TTitleGlyph::Minimize:
        return data->BMPTitleMinimize.Bitmap();
    case TTitleGlyph::Maximize:
        return data->BMPTitleMaximize.Bitmap();
    case TTitleGlyph::Close:
        return data->BMPTitleClose.Bitmap();
    case TTitleGlyph::Restore:
        return data->BMPTitleRestore.Bitmap();
    }
    return none;
}

QString ShortenTextMiddle(const QString& text, const vcl::TCanvas& canvas, int32_t width, int32_t margin)
{
    width = std::max(width, 30);
    if (text.size() <= 3) return text;
    const int32_t textWidth = canvas.TextWidth(text);
    if (textWidth <= width) return text;
    const qsizetype keep = ((width - margin) * text.size() / textWidth) / 2 - 1;
    if (keep <= 0) return QStringLiteral("...");
    return text.left(keep) + QStringLiteral("...") + text.right(keep);
}

QString MinimisedCaptionText(const QString& text)
{
    if (text.size() <= 6) return text;
    QString name = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString tail =
        dot > 0 ? name.mid(std::max<qsizetype>(dot - 2, 0), std::min<qsizetype>(dot, 2)) : name.right(2);
    return name.left(4) + QStringLiteral("..") + tail;
}

void PaintImageCaption(vcl::TCanvas& canvas, const TCaptionFrame& frame, int32_t windowHeight,
                       vcl::TBitmap& buttons, const QString& caption, int32_t yExtra, int32_t hotType,
                       bool minimised, bool active, bool buttonsOnly)
{
    const int32_t width = frame.WindowWidth;
    const int32_t fw = frame.FrameWidth;
    const int32_t fh = frame.FrameHeight;
    TColor back = CaptionBackColor(active);
    if (!active && IsDarkSkin()) back = ColorAdd(back, 0x060606);

    const int32_t stripHeight = std::max(CaptionStripHeight(frame.CaptionHeight), 1);
    if (buttons.Width() != kCaptionStripWidth || buttons.Height() != stripHeight)
        buttons = vcl::TBitmap(kCaptionStripWidth, stripHeight, vcl::TPixelFormat::pf32bit);
    const int32_t cell = buttons.Width() / 3;
    const int32_t weight = active ? kActiveWeight : kInactiveWeight;
    const uint32_t pixelBack = SwapRB(back);
    DrawCaptionGlyphs(buttons, TitleGlyph(minimised ? TTitleGlyph::Restore : TTitleGlyph::Minimize), 0, cell,
                      pixelBack, weight, hotType == 1);
    DrawCaptionGlyphs(buttons, TitleGlyph(TTitleGlyph::Maximize), cell, cell, pixelBack, weight,
                      hotType == 2);
    DrawCaptionGlyphs(buttons, TitleGlyph(TTitleGlyph::Close), 2 * cell, cell, pixelBack, weight,
                      hotType == 3);
    const int32_t stripLeft = width - fw - buttons.Width();
    canvas.Draw(stripLeft, fh, vcl::ImageOfBitmap(buttons));
    if (buttonsOnly) return;

    UseCaptionFont(canvas);
    TColor ink = active ? vcl::SysColor(vcl::clWindowText) : TextFaceBlend73();
    if (!active && !IsDarkSkin()) ink = ColorAdd(ink, 0x101010);
    canvas.Font.Color = ink;
    FillArea(canvas, back, fw, fh, stripLeft, fh + frame.CaptionHeight);
    // The strip is lower than the caption: the rows below it are the
    // caption's too, else what the frame drew before shows through there.
    FillArea(canvas, back, stripLeft, fh + stripHeight, width - fw, fh + frame.CaptionHeight);
    const int32_t textHeight = canvas.TextHeight(QStringLiteral("Dg_q"));
    const int32_t t =
        frame.CaptionHeight <= 20 ? 0 : std::clamp((frame.CaptionHeight - textHeight - fh + 1) / 2, 0, 4);
    // The text stays clear of the buttons: long names lose their middle.
    QString text = minimised ? MinimisedCaptionText(caption) : caption;
    text = ShortenTextMiddle(text, canvas, stripLeft - fw - 4, 6);
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut(fw, fh + 1 + t + yExtra, text);

    // A slight shade along the top; rows inside the caption spare the strip.
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    for (int32_t row = 1; row <= t + fh; ++row) {
        canvas.Pen.Color = ColorSub(back, static_cast<TColor>(std::clamp(fh - row, 0, 10)) * 0x010101u);
        canvas.MoveTo(fw, row);
        canvas.LineTo(row < fh ? width - fw : stripLeft, row);
    }
    FillArea(canvas, back, 0, 0, fw, windowHeight);
    FillArea(canvas, back, width - fw, 0, width, windowHeight);
    if (!minimised) FillArea(canvas, back, 0, windowHeight - fw, width, windowHeight);

    canvas.Brush.Style = vcl::bsClear;
    canvas.Pen.Color = CaptionFrameColor(back, active);
    canvas.Rectangle(0, 0, width, windowHeight);
    canvas.Brush.Style = vcl::bsSolid;
}

void PaintImageTitleStrip(vcl::TCanvas& canvas, int32_t width, int32_t height, int32_t gap,
                          vcl::TBitmap& bitmap, const QString& text, bool withText, bool hot, bool active)
{
    const TColor d = ColorSub(vcl::SysColor(vcl::clBtnFace), 0x101010);
    const int32_t glyphLeft = width - height - gap;
    if (withText) {
        FillArea(canvas, d, 0, 0, glyphLeft, height);
        canvas.Font.Color = TextFaceBlend60();
        const QFontMetrics metrics(canvas.Font.ToQFont());
        const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(glyphLeft - 10, 0));
        canvas.Brush.Style = vcl::bsClear;
        canvas.TextOut(10, (height - canvas.TextHeight(shown)) / 2, shown);
    }
    if (bitmap.Width() != height || bitmap.Height() != height)
        bitmap = vcl::TBitmap(height, height, vcl::TPixelFormat::pf32bit);
    DrawCaptionGlyphs(bitmap, TitleGlyph(TTitleGlyph::Close), 0, bitmap.Width(), SwapRB(d), kStripWeight,
                      hot);
    canvas.Draw(glyphLeft, 0, vcl::ImageOfBitmap(bitmap));
    canvas.Brush.Style = vcl::bsClear;
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    TColor outline = ColorSub(d, 0x141414);
    if (active) outline = ColorAdd(outline, 0x280000);
    canvas.Pen.Color = outline;
    canvas.Rectangle(0, 0, width, height);
    canvas.Brush.Style = vcl::bsSolid;
}

} // namespace ov
