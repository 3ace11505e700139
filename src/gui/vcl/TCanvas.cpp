#include "vcl/TCanvas.h"

#include "base/Rounding.h"
#include "vcl/QtColors.h"
#include "vcl/Screen.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace ov::vcl {

namespace {

constexpr QRgb kRgbMask = 0x00FFFFFFu;

bool Is32Bit(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

void Combine(QRgb& pixel, QRgb color, TPenMode mode)
{
    switch (mode) {
    case pmCopy:
        pixel = color;
        return;
    case pmXor:
        pixel ^= color & kRgbMask;
        return;
    case pmNotXor:
        pixel = (pixel & ~kRgbMask) | (~(pixel ^ color) & kRgbMask);
        return;
    }
}

QPainter::CompositionMode CompositionOf(TPenMode mode)
{
    switch (mode) {
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

QFont TFont::ToQFont() const
{
    QFont font = QGuiApplication::font();
    if (!Name.isEmpty()) font.setFamilies({Name});
    const int32_t ppi = ScreenPixelsPerInch();
    int32_t pixels = 0;
    if (Size > 0)
        pixels = RoundClamped(static_cast<double>(Size) * ppi / 72.0);
    else if (font.pixelSize() > 0)
        pixels = font.pixelSize();
    else
        pixels = RoundClamped(font.pointSizeF() * ppi / 72.0);
    font.setPixelSize(std::max(1, pixels));
    font.setBold(Bold);
    font.setItalic(Italic);
    return font;
}

TCanvas::TCanvas(QImage& image) : image_(image)
{
    if (!image_.isNull() && !Is32Bit(image_.format())) image_ = image_.convertToFormat(QImage::Format_RGB32);
}

void TCanvas::Plot(int32_t x, int32_t y, QRgb color, TPenMode mode)
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    Combine(reinterpret_cast<QRgb*>(image_.scanLine(y))[x], color, mode);
}

void TCanvas::Fill(const TRect& rect, QRgb color, TPenMode mode)
{
    const int32_t left = std::max(rect.Left, 0);
    const int32_t right = std::min(rect.Right, image_.width());
    const int32_t top = std::max(rect.Top, 0);
    const int32_t bottom = std::min(rect.Bottom, image_.height());
    for (int32_t y = top; y < bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int32_t x = left; x < right; ++x)
            Combine(row[x], color, mode);
    }
}

void TCanvas::LineTo(int32_t x, int32_t y)
{
    const TPoint from = penPos_;
    penPos_ = {x, y};
    // A line wholly beside the image draws nothing; skip its steps.
    if ((from.x < 0 && x < 0) || (from.y < 0 && y < 0) || (from.x >= image_.width() && x >= image_.width()) ||
        (from.y >= image_.height() && y >= image_.height()))
        return;
    const QRgb color = ToQRgb(Pen.Color);
    int64_t px = from.x, py = from.y;
    const int64_t dx = std::llabs(int64_t{x} - px);
    const int64_t dy = -std::llabs(int64_t{y} - py);
    const int64_t sx = px < x ? 1 : -1;
    const int64_t sy = py < y ? 1 : -1;
    int64_t err = dx + dy;
    while (px != x || py != y) {
        Plot(static_cast<int32_t>(px), static_cast<int32_t>(py), color, Pen.Mode);
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
}

void TCanvas::FillRect(const TRect& rect)
{
    Fill(rect, ToQRgb(Brush.Color), pmCopy);
}

namespace {

// The border pixels of [l, r) x [t, b), each once, as four rectangles.
template <class FillFn> void FrameOf(int32_t l, int32_t t, int32_t r, int32_t b, FillFn fill)
{
    if (r <= l || b <= t) return;
    fill(TRect{l, t, r, t + 1});
    if (b - 1 > t) fill(TRect{l, b - 1, r, b});
    if (b - t > 2) {
        fill(TRect{l, t + 1, l + 1, b - 1});
        if (r - 1 > l) fill(TRect{r - 1, t + 1, r, b - 1});
    }
}

} // namespace

void TCanvas::FrameRect(const TRect& rect)
{
    const QRgb color = ToQRgb(Brush.Color);
    FrameOf(rect.Left, rect.Top, rect.Right, rect.Bottom,
            [&](const TRect& part) { Fill(part, color, pmCopy); });
}

void TCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const QRgb pen = ToQRgb(Pen.Color);
    FrameOf(left, top, right, bottom, [&](const TRect& part) { Fill(part, pen, Pen.Mode); });
    if (Brush.Style == bsSolid)
        Fill(TRect{left + 1, top + 1, right - 1, bottom - 1}, ToQRgb(Brush.Color), Pen.Mode);
}

void TCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right - left < 1 || bottom - top < 1 || image_.isNull()) return;
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(CompositionOf(Pen.Mode));
    painter.setPen(QPen(ToQColor(Pen.Color), 0));
    painter.setBrush(Brush.Style == bsSolid ? QBrush(ToQColor(Brush.Color)) : QBrush(Qt::NoBrush));
    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::TextOut(int32_t x, int32_t y, const QString& text)
{
    if (image_.isNull()) return;
    const QFont font = Font.ToQFont();
    const QFontMetrics metrics(font);
    QPainter painter(&image_);
    if (Brush.Style == bsSolid)
        painter.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), ToQColor(Brush.Color));
    painter.setFont(font);
    painter.setPen(ToQColor(Font.Color));
    painter.drawText(x, y + metrics.ascent(), text);
}

int32_t TCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(text);
}

int32_t TCanvas::TextHeight(const QString&) const
{
    return QFontMetrics(Font.ToQFont()).height();
}

void TCanvas::Draw(int32_t x, int32_t y, const QImage& graphic)
{
    if (image_.isNull() || graphic.isNull()) return;
    QPainter painter(&image_);
    painter.drawImage(x, y, graphic);
}

TColor TCanvas::Pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return CLR_INVALID;
    return FromQRgb(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor color)
{
    Plot(x, y, ToQRgb(color), pmCopy);
}

} // namespace ov::vcl
