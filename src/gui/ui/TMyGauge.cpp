/*
 * Paints a framed horizontal bar for an integer position within a range. The setters store a
 * changed value and ask for a repaint; Paint then works everything out from the fields: Fraction
 * gives the share, FilledWidth turns it into a pixel column, and frame, shaded rows and text are
 * drawn in that order. Set the range before the position, which is limited at once: from the
 * initial maximum of 1000, SetProgress(5000) and then SetMaxValue(8000) leaves 1000.
 */
#include "ui/TMyGauge.h"

#include "base/Colors.h"
#include "vcl/Rounding.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace ov {

TMyGauge::TMyGauge(QWidget* parent) : TGraphicControl(parent)
{
    resize(200, 20);
}

void TMyGauge::SetMinValue(int32_t value)
{
    if (value == minValue_) return;
    minValue_ = value;
    // The position does not move back: raising the minimum from 0 to 300 takes 100 to 300, and
    // lowering it again leaves 300.
    progress_ = std::max(progress_, minValue_);
    Repaint();
}

void TMyGauge::SetMaxValue(int32_t value)
{
    if (value == maxValue_) return;
    maxValue_ = value;
    progress_ = std::min(progress_, maxValue_);
    Repaint();
}

void TMyGauge::SetProgress(int32_t progress)
{
    if (progress < minValue_)
        progress = minValue_;
    else if (progress > maxValue_)
        progress = maxValue_;
    if (progress == progress_) return;
    progress_ = progress;
    Repaint();
}

void TMyGauge::SetShowText(bool show)
{
    if (show == showText_) return;
    showText_ = show;
    Repaint();
}

void TMyGauge::SetForeColor(vcl::TColor color)
{
    if (color == foreColor_) return;
    foreColor_ = color;
    Repaint();
}

void TMyGauge::SetForeIncrColor(vcl::TColor color)
{
    if (color == foreIncrColor_) return;
    foreIncrColor_ = color;
    Repaint();
}

void TMyGauge::SetBackColor(vcl::TColor color)
{
    if (color == backColor_) return;
    backColor_ = color;
    Repaint();
}

float TMyGauge::Fraction() const
{
    if (maxValue_ == minValue_) return 0.0f;
    // Subtracted in 64 bits, because a range such as -2147483648..2147483647 would overflow
    // int32_t.
    const float f = static_cast<float>(int64_t{progress_} - minValue_) /
                    static_cast<float>(int64_t{maxValue_} - minValue_);
    return std::clamp(f, 0.0f, 1.0f);
}

int32_t TMyGauge::FilledWidth() const
{
    if (minValue_ >= maxValue_) return 1;
    // The frame takes the first and last column. At a width of 200 the share 0 gives column 1, and
    // the share 1 gives 1 + 197 = 198, the last column inside.
    return RoundClamped(1.0f + Fraction() * static_cast<float>(width() - 1 - 2));
}

void TMyGauge::PaintFrame(vcl::TCanvas& canvas, int32_t right, int32_t h)
{
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    const vcl::TColor corner = ColorSub(face, 0x141414);
    const vcl::TColor beside = ColorSub(face, 0x2C2C2C);
    for (const int32_t x : {0, right}) {
        canvas.SetPixel(x, 0, corner);
        canvas.SetPixel(x, h - 1, corner);
        canvas.SetPixel(x, 1, beside);
        canvas.SetPixel(x, h - 2, beside);
    }
    for (const int32_t x : {1, right - 1}) {
        canvas.SetPixel(x, 0, beside);
        canvas.SetPixel(x, h - 1, beside);
    }
    canvas.Brush.Color = ColorSub(face, 0x404040);
    // The right and bottom edges are exclusive: at a width of 200 this fills columns 2 to 197,
    // between the pixels set at 1 and 198.
    canvas.FillRect({2, 0, right - 1, 1});
    canvas.Brush.Color = ColorSub(face, 0x484848);
    canvas.FillRect({0, 2, 1, h - 2});
    canvas.FillRect({right, 2, right + 1, h - 2});
    canvas.Brush.Color = ColorSub(face, 0x505050);
    canvas.FillRect({2, h - 1, right - 1, h});
}

void TMyGauge::Paint()
{
    vcl::TCanvas& canvas = Canvas();
    const int32_t right = width() - 1; // W'
    const int32_t h = height();
    canvas.Brush.Style = vcl::bsSolid;
    PaintFrame(canvas, right, h);

    const float f = Fraction();
    const int32_t filled = FilledWidth();
    const int32_t mid = h / 2;
    const vcl::TColor fore = vcl::SysColor(foreColor_);
    const vcl::TColor foreEdge = ColorAdd(fore, 0x141622);
    const vcl::TColor foreIncr = vcl::SysColor(foreIncrColor_);
    const vcl::TColor back = ColorSub(vcl::SysColor(backColor_), vcl::SysColor(BackShade));
    const vcl::TColor backEdge = ColorAdd(back, 0x1C1C1C);
    // An empty bar also reports column 1, which the filled rectangle paints first; starting the
    // empty part there covers it again.
    const int32_t emptyFrom = filled == 1 ? 1 : filled + 1;
    for (int32_t y = 1; y <= h - 2; ++y) {
        // The tent weight: 1 on the middle row, 0 at the edges.
        const float t =
            mid > 0 ? 1.0f - static_cast<float>(std::abs(y - mid)) / static_cast<float>(mid) : 1.0f;
        // At a height of 20, mid is 10: row 1 weighs 0.1 and gives 26, row 5 gives 128 and row 10
        // gives 256.
        const int32_t w = RoundClamped(256.0f * t);
        vcl::TColor full = ColorBlend(fore, foreEdge, w);
        vcl::TColor empty = ColorBlend(back, backEdge, w);
        if (y < mid) {
            full = ColorAdd(full, foreIncr);
            empty = ColorAdd(empty, 0x0E0E0E);
        }
        if (y == 2) empty = ColorAdd(empty, 0x040404);
        if (y == h - 2) empty = ColorAdd(empty, 0x080808);
        canvas.Brush.Color = full;
        canvas.FillRect({1, y, filled + 1, y + 1});
        canvas.Brush.Color = empty;
        canvas.FillRect({emptyFrom, y, right, y + 1});
    }

    if (!showText_) return;
    const QString text =
        CaptionText.isEmpty() ? QString::number(RoundClamped(f * 100.0f)) + QLatin1Char('%') : CaptionText;
    const QFontMetrics metrics(font());
    QPainter painter(&canvas.Image());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // drawText takes the baseline, so the ascent is added to the top of the centred line.
    painter.drawText((right - metrics.horizontalAdvance(text)) / 2 + 2,
                     (h - metrics.height() - 1) / 2 + metrics.ascent(), text);
}

} // namespace ov
