/*
 * Draws lines, shapes, text and pictures on a 32-bit QImage that belongs to the caller. Straight
 * lines, rectangles and the focus frame write pixels directly through Plot and Fill, while curves,
 * text and pictures use a QPainter that lives for one call. Pen, Brush and Font are read at the
 * time of each drawing call. The pen position and dot phase carry over from one LineTo to the
 * next, and the Qt font and its metrics are cached until something they depend on changes.
 */
#include "vcl/TCanvas.h"

#include "vcl/QtColors.h"
#include "vcl/Rounding.h"
#include "vcl/Screen.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov::vcl {

namespace {

// The three colour bytes. The combining modes leave the top byte of the pixel alone, so an image's
// alpha survives them.
constexpr QRgb kRgbMask = 0x00FFFFFFu;

bool Is32Bit(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// A black pen shows the difference between the modes: pmXor leaves the pixel unchanged, while
// pmNotXor and pmMergePenNot both invert it, white to black and black to white. With a white pen
// pmXor inverts, pmNotXor changes nothing and pmMergePenNot gives white.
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
    case pmMergePenNot:
        pixel = (pixel & ~kRgbMask) | ((color | ~pixel) & kRgbMask);
        return;
    }
}

// Count pixels from Row set to Color, four at a time where the processor can.
void FillPixels(QRgb* row, int32_t count, QRgb color)
{
    int32_t x = 0;
#if defined(__SSE2__)
    // The stores are the unaligned kind because a row may start at any pixel.
    const __m128i four = _mm_set1_epi32(static_cast<int>(color));
    for (; x + 4 <= count; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
#endif
    // Finishes what the blocks of four left over: of 10 pixels the blocks take 0 to 7 and this
    // loop 8 and 9. Without SSE2 it does the whole row.
    for (; x < count; ++x)
        row[x] = color;
}

// The painter's counterparts of the modes in Combine, so that curves mix with the image as
// straight lines do.
QPainter::CompositionMode CompositionOf(TPenMode mode)
{
    switch (mode) {
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    case pmMergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

QFont TFont::ToQFont() const
{
    QFont font = QGuiApplication::font();
    if (!Name.isEmpty()) font.setFamilies({Name});
    // A Size of 10 at 96 pixels per inch gives 10 x 96 / 72 = 13.33, so 13 pixels. With Size 0 the
    // application font decides; its pixelSize is -1 when it was set in points, and then the points
    // are converted the same way.
    const int32_t ppi = ScreenPixelsPerInch();
    int32_t pixels = 0;
    if (Size > 0)
        pixels = RoundClamped(static_cast<double>(Size) * ppi / 72.0);
    else if (font.pixelSize() > 0)
        pixels = font.pixelSize();
    else
        pixels = RoundClamped(font.pointSizeF() * ppi / 72.0);
    // Qt refuses a pixel size below 1.
    font.setPixelSize(std::max(1, pixels));
    font.setBold(Bold);
    font.setItalic(Italic);
    return font;
}

TCanvas::TCanvas(QImage& image) : image_(image)
{
    // image_ is a reference, so the conversion replaces the caller's own image. Plot, Fill and
    // Pixel read rows as QRgb and depend on it. A null image stays null; its width and height of 0
    // make the clipping drop every pixel.
    if (!image_.isNull() && !Is32Bit(image_.format())) image_ = image_.convertToFormat(QImage::Format_RGB32);
}

void TCanvas::Plot(int32_t x, int32_t y, QRgb color, TPenMode mode)
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    Combine(reinterpret_cast<QRgb*>(image_.scanLine(y))[x], color, mode);
}

void TCanvas::Fill(const TRect& rect, QRgb color, TPenMode mode)
{
    // Right and Bottom are exclusive, so they are cut to the width and height themselves. An
    // inverted or outlying rectangle ends up empty and is dropped below.
    const int32_t left = std::max(rect.Left, 0);
    const int32_t right = std::min(rect.Right, image_.width());
    const int32_t top = std::max(rect.Top, 0);
    const int32_t bottom = std::min(rect.Bottom, image_.height());
    if (left >= right || top >= bottom) return;
    // bits() detaches an image that shares its data, so it is called once, before any row pointer
    // is formed.
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (int32_t y = top; y < bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
        // Plain copies are the bulk of every face and bar: one store loop.
        if (mode == pmCopy) {
            FillPixels(row + left, right - left, color);
            continue;
        }
        for (int32_t x = left; x < right; ++x)
            Combine(row[x], color, mode);
    }
}

namespace {

// A dotted pen draws runs of this many pixels, then leaves as many out.
constexpr int64_t kDotRun = 3;

// A / B rounded up, for B > 0.
__int128 CeilDiv(__int128 a, __int128 b)
{
    // Integer division drops the fraction towards zero, which for a negative A is already upward:
    // -7 / 2 gives -3, and 7 / 2 becomes (7 + 1) / 2 = 4.
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The steps K of [0, N) whose coordinate Start + Sign x K lies in [0, Size).
void ClipSteps(int64_t start, int64_t sign, int64_t size, int64_t& lo, int64_t& hi)
{
    // Narrows the half-open range [Lo, Hi) and never widens it. Going down from 12 with Size 10,
    // Lo becomes 3 (coordinate 9) and Hi 13 (step 12 is coordinate 0).
    if (sign > 0) {
        lo = std::max(lo, -start);
        hi = std::min(hi, size - start);
    } else {
        lo = std::max(lo, start - size + 1);
        hi = std::min(hi, start + 1);
    }
}

} // namespace

void TCanvas::LineTo(int32_t x, int32_t y)
{
    const TPoint from = penPos_;
    penPos_ = {x, y};
    // The line steps along its major axis one pixel at a time; the minor
    // coordinate of step k is (2 d k + D) div 2D pixels on (d, D the minor and
    // major extents): the pixels of the error-term walk from the start, so a
    // line clipped to the image draws the same pixels as the whole line would.
    const int64_t dx = int64_t{x} - from.x;
    const int64_t dy = int64_t{y} - from.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int64_t majorStart = xMajor ? from.x : from.y;
    const int64_t minorStart = xMajor ? from.y : from.x;
    const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorSize = xMajor ? image_.width() : image_.height();
    const int64_t minorSize = xMajor ? image_.height() : image_.width();
    const int64_t phase = dotPhase_;
    // Advanced by the full length before any return, so the dots of the next line fall in the same
    // place whether or not this one was clipped. The drawing loop uses the value saved in phase.
    dotPhase_ += major;
    if (major == 0) return;

    int64_t lo = 0;
    int64_t hi = major;
    ClipSteps(majorStart, majorSign, majorSize, lo, hi);
    // The minor offsets q that stay inside, then the steps that have them.
    int64_t qLo = 0;
    int64_t qHi = minor + 1;
    ClipSteps(minorStart, minorSign, minorSize, qLo, qHi);
    if (qLo >= qHi || lo >= hi) return;
    // Turns the bounds on q into bounds on k by solving the step formula. With D = 10, d = 4 and
    // qLo = 2, the first step is (40 - 10) / 8 = 3.75, rounded up to 4: step 4 gives 42 div 20 =
    // 2, step 3 still gives 1. The products can pass 64 bits for far-off end points, hence
    // __int128. A line with d = 0 keeps q at 0 and must not divide here.
    if (minor > 0) {
        const __int128 twoMajor = __int128{2} * major;
        lo = std::max<int64_t>(lo, static_cast<int64_t>(CeilDiv(twoMajor * qLo - major, 2 * minor)));
        hi = std::min<int64_t>(hi, static_cast<int64_t>(CeilDiv(twoMajor * qHi - major, 2 * minor)));
    }
    if (lo >= hi) return;

    const QRgb pen = ToQRgb(Pen.Color);
    const QRgb gap = ToQRgb(Brush.Color);
    const bool dotted = Pen.Style == psDot;
    const bool gaps = dotted && Brush.Style == bsSolid;
    const int64_t twoMajor = 2 * major;
    // Starts the error term at step lo directly instead of walking there: for D = 10, d = 4, lo =
    // 4 the numerator is 42, so q = 2 and r = 2.
    const __int128 numerator = __int128{2} * minor * lo + major;
    int64_t q = static_cast<int64_t>(numerator / twoMajor);
    int64_t r = static_cast<int64_t>(numerator % twoMajor);
    // k counts from the line's true start, not from the clipped one, so from phase 0 steps 0 to 2
    // are dots and 3 to 5 gaps wherever the image begins.
    for (int64_t k = lo; k < hi; ++k) {
        const int64_t a = majorStart + majorSign * k;
        const int64_t b = minorStart + minorSign * q;
        const auto px = static_cast<int32_t>(xMajor ? a : b);
        const auto py = static_cast<int32_t>(xMajor ? b : a);
        if (!dotted || (phase + k) / kDotRun % 2 == 0)
            Plot(px, py, pen, Pen.Mode);
        else if (gaps)
            Plot(px, py, gap, Pen.Mode);
        r += 2 * minor;
        // One subtraction is enough, since d is at most D and r grows by no more than twoMajor per
        // step.
        if (r >= twoMajor) {
            r -= twoMajor;
            ++q;
        }
    }
}

void TCanvas::Polyline(const TPoint* points, int32_t count)
{
    // A single point just moves the pen; the last point is not drawn, as LineTo leaves out its
    // end.
    if (count <= 0) return;
    MoveTo(points[0].x, points[0].y);
    for (int32_t i = 1; i < count; ++i)
        LineTo(points[i].x, points[i].y);
}

void TCanvas::FillRect(const TRect& rect)
{
    Fill(rect, ToQRgb(Brush.Color), pmCopy);
}

namespace {

// The border pixels of [l, r) x [t, b), each once, as four rectangles.
template <class FillFn> void FrameOf(int32_t l, int32_t t, int32_t r, int32_t b, FillFn fill)
{
    // No pixel may be covered twice, because in pmXor a corner drawn twice would vanish again. The
    // checks keep this true for thin shapes: one row high gives the top strip alone, one column
    // wide leaves out the right side.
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
    // The fill starts one pixel inside, so the pen mode does not combine brush and outline on the
    // same pixels. Up to two pixels wide or high there is no inside, and Fill drops the rectangle.
    if (Brush.Style == bsSolid)
        Fill(TRect{left + 1, top + 1, right - 1, bottom - 1}, ToQRgb(Brush.Color), Pen.Mode);
}

void TCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right - left < 1 || bottom - top < 1 || image_.isNull()) return;
    QPainter painter(&image_);
    PreparePen(painter);
    painter.setBrush(Brush.Style == bsSolid ? QBrush(ToQColor(Brush.Color)) : QBrush(Qt::NoBrush));
    // Qt's outline reaches one pixel past the width and height it is given, so both are reduced by
    // one to end at Right - 1 and Bottom - 1.
    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3,
                  int32_t x4, int32_t y4)
{
    if (right - left < 1 || bottom - top < 1 || image_.isNull()) return;
    const QRectF box(left, top, right - left - 1, bottom - top - 1);
    const QPointF c = box.center();
    // Qt counts angles counter-clockwise with y upward.
    const double start = std::atan2(c.y() - y3, x3 - c.x()) * 180.0 / std::numbers::pi;
    const double end = std::atan2(c.y() - y4, x4 - c.x()) * 180.0 / std::numbers::pi;
    // Brought into (0, 360] to run counter-clockwise: from 90 to 0 degrees the difference of -90
    // becomes 270, and equal rays give 360 instead of nothing.
    double sweep = std::fmod(end - start, 360.0);
    if (sweep <= 0.0) sweep += 360.0;
    QPainterPath path;
    // Without this move arcTo would join the path's origin to the start of the arc with a line.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    StrokePath(path);
}

void TCanvas::PolyBezier(const TPoint* points, int32_t count)
{
    if (count < 4 || image_.isNull()) return;
    QPainterPath path(QPointF(points[0].x, points[0].y));
    // Each round needs points i to i + 2: seven points give two pieces, six give one and the last
    // two are unused.
    for (int32_t i = 1; i + 2 < count; i += 3)
        path.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                     points[i + 2].y);
    StrokePath(path);
}

void TCanvas::PreparePen(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(CompositionOf(Pen.Mode));
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transformation.
    QPen pen(ToQColor(Pen.Color), 0);
    if (Pen.Style == psDot) pen.setDashPattern({static_cast<qreal>(kDotRun), static_cast<qreal>(kDotRun)});
    painter.setPen(pen);
}

void TCanvas::StrokePath(const QPainterPath& path)
{
    QPainter painter(&image_);
    PreparePen(painter);
    // With a brush set, drawPath would also fill the area an open curve encloses.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    const int32_t l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
    if (r <= l || b <= t) return;
    const auto invert = [this](int32_t x, int32_t y) {
        // The choice depends on the image coordinates alone, so a second call with the same
        // rectangle hits the same pixels.
        if (((x + y) & 1) == 0) Plot(x, y, 0xFFFFFF, pmXor);
    };
    for (int32_t x = std::max(l, 0); x < std::min(r, image_.width()); ++x) {
        invert(x, t);
        if (b - 1 > t) invert(x, b - 1);
    }
    // The rows already inverted above are left out; a corner met twice would be restored. Both
    // loops are limited to the image first, so a huge rectangle costs no more than the image's
    // sides.
    for (int32_t y = std::max(t + 1, 0); y < std::min(b - 1, image_.height()); ++y) {
        invert(l, y);
        if (r - 1 > l) invert(r - 1, y);
    }
}

const QFont& TCanvas::QtFont() const
{
    const QFont appFont = QGuiApplication::font();
    const int32_t ppi = ScreenPixelsPerInch();
    // Font is a public field that can change without notice, so its parts are compared on each
    // use. Color is not among them: it affects neither the Qt font nor the metrics, and TextOut
    // sets it on the painter.
    if (!metrics_ || Font.Name != fontMadeFrom_.Name || Font.Size != fontMadeFrom_.Size ||
        Font.Bold != fontMadeFrom_.Bold || Font.Italic != fontMadeFrom_.Italic || ppi != ppiMadeFrom_ ||
        appFont != appFontMadeFrom_) {
        fontMadeFrom_ = Font;
        appFontMadeFrom_ = appFont;
        ppiMadeFrom_ = ppi;
        qtFont_ = Font.ToQFont();
        metrics_.emplace(qtFont_);
    }
    return qtFont_;
}

const QFontMetrics& TCanvas::Metrics() const
{
    // Called for its effect: it brings metrics_ up to date, and fills it the first time.
    QtFont();
    return *metrics_;
}

void TCanvas::TextOut(int32_t x, int32_t y, const QString& text)
{
    if (image_.isNull()) return;
    // This also renews qtFont_, which is used directly further down, so it has to come first.
    const QFontMetrics& metrics = Metrics();
    QPainter painter(&image_);
    if (Brush.Style == bsSolid)
        painter.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), ToQColor(Brush.Color));
    painter.setFont(qtFont_);
    painter.setPen(ToQColor(Font.Color));
    // drawText takes the baseline, so the ascent is added to put the cell's top at y.
    painter.drawText(x, y + metrics.ascent(), text);
}

int32_t TCanvas::TextWidth(const QString& text) const
{
    return Metrics().horizontalAdvance(text);
}

int32_t TCanvas::TextHeight(const QString&) const
{
    // The height comes from the font alone, so an empty text is as high as any other.
    return Metrics().height();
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
    // The pen mode does not apply here, and the new value replaces the whole pixel.
    Plot(x, y, ToQRgb(color), pmCopy);
}

} // namespace ov::vcl
