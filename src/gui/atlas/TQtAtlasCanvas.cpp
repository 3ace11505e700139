/*
 * Draws the atlas through a vcl::TCanvas whose image may share its pixels with a chart surface.
 * Colours, styles and the pen position live in that canvas. Each drawing call works out a box
 * around its output and passes it to KeepingMarks, which saves the top bytes there, draws and puts
 * them back. SurfaceImage makes the shared image over a surface's bitmap.
 */
#include "atlas/TQtAtlasCanvas.h"

#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/drawing/TImg32.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace ov {

namespace {

QString AtlasText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TQtAtlasCanvas::TQtAtlasCanvas(vcl::TCanvas& canvas, bool keepMarks) : canvas_(canvas), keepMarks_(keepMarks)
{
}

// The box has to cover every pixel that draw touches, since top bytes outside it are not restored.
// The corners may come in any order.
template <class F> void TQtAtlasCanvas::KeepingMarks(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F draw)
{
    QImage& image = canvas_.Image();
    if (!keepMarks_ || image.isNull()) {
        draw();
        return;
    }
    const int32_t left = std::max(std::min(x1, x2), 0);
    const int32_t right = std::min(std::max(x1, x2), image.width() - 1);
    const int32_t top = std::max(std::min(y1, y2), 0);
    const int32_t bottom = std::min(std::max(y1, y2), image.height() - 1);
    // With the box wholly outside the image there is nothing to save, but draw still runs because
    // a line also moves the pen position.
    if (left > right || top > bottom) {
        draw();
        return;
    }
    const int32_t w = right - left + 1;
    // One byte per pixel, row by row: in a box 5 wide, the third pixel of the second row is at 1 *
    // 5 + 2 = 7.
    std::vector<uint8_t> marks(static_cast<size_t>(w) * (bottom - top + 1));
    for (int32_t y = top; y <= bottom; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int32_t x = left; x <= right; ++x)
            marks[static_cast<size_t>(y - top) * w + (x - left)] = row[x] >> 24;
    }
    draw();
    for (int32_t y = top; y <= bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The new colour stays and only the top byte goes back: 0xFF112233 over a saved 0x02
        // becomes 0x02112233.
        for (int32_t x = left; x <= right; ++x)
            row[x] =
                (row[x] & 0x00FFFFFFu) | (QRgb(marks[static_cast<size_t>(y - top) * w + (x - left)]) << 24);
    }
}

void TQtAtlasCanvas::SetPenColor(uint32_t color)
{
    canvas_.Pen.Color = color;
}

void TQtAtlasCanvas::SetPenStyle(TAtlasPenStyle style)
{
    canvas_.Pen.Style = style == TAtlasPenStyle::Dot ? vcl::psDot : vcl::psSolid;
}

void TQtAtlasCanvas::SetBrushColor(uint32_t color)
{
    canvas_.Brush.Color = color;
    // The solid style also ends an earlier SetTransparentBackground.
    canvas_.Brush.Style = vcl::bsSolid;
}

void TQtAtlasCanvas::SetFontColor(uint32_t color)
{
    canvas_.Font.Color = color;
}

uint32_t TQtAtlasCanvas::FontColor() const
{
    return canvas_.Font.Color;
}

void TQtAtlasCanvas::SetTransparentBackground()
{
    canvas_.Brush.Style = vcl::bsClear;
}

void TQtAtlasCanvas::MoveTo(int32_t x, int32_t y)
{
    canvas_.MoveTo(x, y);
}

void TQtAtlasCanvas::LineTo(int32_t x, int32_t y)
{
    // The start is read before drawing, because LineTo moves the pen position to the end.
    const TPoint from = canvas_.PenPos();
    KeepingMarks(from.x, from.y, x, y, [&] { canvas_.LineTo(x, y); });
}

void TQtAtlasCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    KeepingMarks(left, top, right, bottom, [&] { canvas_.Ellipse(left, top, right, bottom); });
}

void TQtAtlasCanvas::Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3,
                         int32_t x4, int32_t y4)
{
    KeepingMarks(left, top, right, bottom, [&] { canvas_.Arc(left, top, right, bottom, x3, y3, x4, y4); });
}

void TQtAtlasCanvas::PolyBezier(const TPoint* points, int32_t count)
{
    if (count < 1) return;
    // A Bezier curve stays within the hull of its points, so the extremes of all points, controls
    // included, bound it. One pixel is added on each side for the pen.
    int32_t x1 = points[0].x, x2 = x1, y1 = points[0].y, y2 = y1;
    for (int32_t i = 1; i < count; ++i) {
        x1 = std::min(x1, points[i].x);
        x2 = std::max(x2, points[i].x);
        y1 = std::min(y1, points[i].y);
        y2 = std::max(y2, points[i].y);
    }
    KeepingMarks(x1 - 1, y1 - 1, x2 + 1, y2 + 1, [&] { canvas_.PolyBezier(points, count); });
}

void TQtAtlasCanvas::TextOut(int32_t x, int32_t y, std::string_view text)
{
    const QString s = AtlasText(text);
    const int32_t w = canvas_.TextWidth(s), h = canvas_.TextHeight(s);
    // The margin of two pixels takes in glyph parts that reach past the measured size.
    KeepingMarks(x - 2, y - 2, x + w + 2, y + h + 2, [&] { canvas_.TextOut(x, y, s); });
}

int32_t TQtAtlasCanvas::TextWidth(std::string_view text)
{
    return canvas_.TextWidth(AtlasText(text));
}

int32_t TQtAtlasCanvas::TextHeight(std::string_view text)
{
    return canvas_.TextHeight(AtlasText(text));
}

void TQtAtlasCanvas::TextOutHalo(int32_t x, int32_t y, std::string_view text, bool halo)
{
    const QString s = AtlasText(text);
    const int32_t w = canvas_.TextWidth(s), h = canvas_.TextHeight(s);
    // The margin is one pixel wider than in TextOut, to leave room for the halo.
    KeepingMarks(x - 3, y - 3, x + w + 3, y + h + 3, [&] { CanvasTextOutHalo(canvas_, x, y, s, halo); });
}

QImage SurfaceImage(TImg32& surface)
{
    if (!surface.HasBitmap() || !surface.HasPixels()) return {};
    vcl::TBitmap& bitmap = *surface.Bitmap;
    // The QImage does not own these pixels, so the surface must keep its bitmap and size for as
    // long as the image is used.
    return QImage(bitmap.ScanLine(0), surface.Width, surface.Height, bitmap.BytesPerRow(),
                  QImage::Format_RGB32);
}

} // namespace ov
