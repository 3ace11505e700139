/*
 * Draws marks, labels, check boxes, ticks and smooth lines straight onto a canvas, and builds a
 * badge in a bitmap. Small routines are stacked into larger ones: the check box and the green tick
 * repeat one tick shape, the three dots repeat one dot, and the smooth line sends its pixels
 * through one blending routine. They work through the canvas's shared pen, brush and font, and how
 * much of that state is put back differs from routine to routine, so a caller should set what it
 * needs before its own drawing.
 */
#include "documents/drawing/LibBitmapCanvas.h"

#include "base/Colors.h"
#include "vcl/BitmapDraw.h"
#include "vcl/QtColors.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ov {

namespace {

// Red and blue are equal in both colours, so they read the same in either byte order.
constexpr vcl::TColor kGreenTick = 0x409840;
constexpr vcl::TColor kEllipsisDots = 0x608860;
// Marks further out than this are not drawn at all.
constexpr int32_t kMarkerLimit = 29999;
// Pixels of a smooth line this far out are skipped before they become
// window coordinates.
constexpr int64_t kFarOff = int64_t{1} << 30;

uint32_t Channel(vcl::TColor c, int shift)
{
    // The shift binds before the mask. With window colours, shift 0 gives red, 8 green and 16
    // blue.
    return c >> shift & 0xFFu;
}

bool AllBelow180(vcl::TColor c)
{
    return Channel(c, 0) < 180 && Channel(c, 8) < 180 && Channel(c, 16) < 180;
}

} // namespace

void TCanvasPolyTarget::PolyDraw(const TPoint* points, const uint8_t* types, int32_t count)
{
    // Anything other than PT_MOVETO counts as a line-to, and it starts where the previous point
    // left the pen.
    for (int32_t i = 0; i < count; ++i)
        if (types[i] == PT_MOVETO)
            canvas_.MoveTo(points[i].x, points[i].y);
        else
            canvas_.LineTo(points[i].x, points[i].y);
}

void CanvasTextOutHalo(vcl::TCanvas& canvas, int32_t x, int32_t y, const QString& text, bool halo)
{
    const vcl::TBrushStyle brush = canvas.Brush.Style;
    const vcl::TColor color = canvas.Font.Color;
    // With a clear brush the nine halo copies and the final text don't paint boxes over one
    // another.
    canvas.Brush.Style = vcl::bsClear;
    if (halo) {
        canvas.Font.Color = ShadowColorOf(vcl::SysColor(color));
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                canvas.TextOut(x + dx, y + dy, text);
        // The halo must be finished before the real colour returns, because the last text drawn
        // has to lie on top.
        canvas.Font.Color = color;
    }
    canvas.TextOut(x, y, text);
    canvas.Brush.Style = brush;
}

void FitTextInRect(vcl::TCanvas& canvas, const QString& text, int32_t mx, int32_t my, int32_t w, int32_t h,
                   int32_t& x, int32_t& y)
{
    const int32_t tw = canvas.TextWidth(text);
    const int32_t th = canvas.TextHeight(text);
    // The upper limit is applied last, so text too wide for the area may start left of the margin.
    // With w 100, mx 2, a text width of 20 and x 95, the start 85 is pulled back to 77.
    x = std::min(std::max(x - tw / 2, mx), w - mx - tw - 1);
    y = std::min(std::max(y - th / 2, my), h - my - th - 1);
}

void CanvasSmallDisk(vcl::TCanvas& canvas, int32_t x, int32_t y)
{
    // A polyline leaves out its end pixel, so ending at y + 3 fills rows y - 2 to y + 2. The outer
    // columns are one pixel shorter at each end, which cuts the corners.
    for (int32_t c = x - 1; c <= x + 1; ++c)
        canvas.Polyline({{c, y - 2}, {c, y + 3}});
    canvas.Polyline({{x - 2, y - 1}, {x - 2, y + 2}});
    canvas.Polyline({{x + 2, y - 1}, {x + 2, y + 2}});
}

void CanvasXMarker(vcl::TCanvas& canvas, int32_t x, int32_t y, int32_t size)
{
    if (std::abs(x) > kMarkerLimit || std::abs(y) > kMarkerLimit) return;
    canvas.Pen.Style = vcl::psDot;
    canvas.Pen.Color = kXorPen;
    canvas.Pen.Mode = vcl::pmXor;
    canvas.Brush.Color = kXorGaps;
    // The strokes start Size away from the point and leave it uncovered. For size 5 the lower
    // right one runs from (x + 5, y + 5) to (x + 10, y + 10).
    for (const int32_t sx : {-1, 1})
        for (const int32_t sy : {-1, 1})
            canvas.Polyline({{x + sx * size, y + sy * size}, {x + sx * 2 * size, y + sy * 2 * size}});
    // Pen style and mode go back to solid and copy, whatever they were before. The pen and brush
    // colours keep the marker's values.
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
}

void CanvasCheckMark(vcl::TCanvas& canvas, int32_t x, int32_t y, int32_t size)
{
    // Both strokes run at 45 degrees. For size 16, d is 2, e is 4 and f is y + 9, so the tick goes
    // (x + 2, y + 9), (x + 6, y + 13), (x + 15, y + 4).
    const int32_t d = (size + 2) >> 3;
    const int32_t e = size >> 2;
    const int32_t f = y + size - e - d - 1;
    canvas.Polyline({{x + d, f}, {x + d + e, f + e}, {x + d + 3 * e + 1, f - e - 1}});
}

void CanvasCheckBox(vcl::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ticked,
                    bool alternate)
{
    const vcl::TColor shadow = vcl::SysColor(vcl::clBtnShadow);
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = alternate ? ColorSub(shadow, 0x080808) : ColorAdd(shadow, 0x080808);
    // FrameRect and FillRect paint with the brush, so its colour is changed before each of the
    // three nested layers.
    canvas.FrameRect({x1, y1, x2, y2});
    canvas.Brush.Color = ColorSub(face, alternate ? 0x040404 : 0x0C0C0C);
    canvas.FrameRect({x1 + 1, y1 + 1, x2 - 1, y2 - 1});
    canvas.Brush.Color = alternate ? vcl::SysColor(vcl::clWindow) : face;
    canvas.FillRect({x1 + 2, y1 + 2, x2 - 2, y2 - 2});
    if (!ticked) return;
    const vcl::TColor pen = canvas.Pen.Color;
    canvas.Pen.Color = alternate ? vcl::SysColor(vcl::clWindowText) : shadow;
    // The tick is thickened by repeating it one row lower each time. A 13 x 13 box gets four
    // copies of size 11, starting at y1 - 1.
    const int32_t strokes = y2 - y1 > 12 ? 4 : 3;
    const int32_t size = std::min(x2 - x1, y2 - y1) - 2;
    for (int32_t k = 0; k < strokes; ++k)
        CanvasCheckMark(canvas, x1 + 1, y1 + k - 1, size);
    canvas.Pen.Color = pen;
}

void CanvasGreenTick(vcl::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t count = (y2 - y1) / 20 + 5;
    const vcl::TColor pen = canvas.Pen.Color;
    canvas.Pen.Color = kGreenTick;
    // The rows taken by the shifted copies come off the height first, so the lowest copy stays
    // inside. A 40 x 40 rectangle gives count 7 and size 33.
    const int32_t size = std::min(x2 - x1, y2 - y1 - count);
    for (int32_t k = 0; k < count; ++k)
        CanvasCheckMark(canvas, x1, y1 + k, size);
    canvas.Pen.Color = pen;
}

void CanvasDotRing(vcl::TCanvas& canvas, int32_t x, int32_t y)
{
    canvas.Polyline({{x, y - 1}, {x + 1, y - 1}});
    canvas.Polyline({{x - 1, y}, {x + 2, y}});
    canvas.Polyline({{x, y + 1}, {x + 1, y + 1}});
}

void CanvasEllipsisDots(vcl::TCanvas& canvas, int32_t x, int32_t y)
{
    const vcl::TColor pen = canvas.Pen.Color;
    canvas.Pen.Color = kEllipsisDots;
    for (const int32_t dx : {-6, 0, 6})
        CanvasDotRing(canvas, x + dx, y);
    canvas.Pen.Color = pen;
}

void BlendPixelGamma(vcl::TCanvas& canvas, int32_t x, int32_t y, double coverage, bool darken)
{
    if (coverage < 0) return;
    // The pixel is read before anything is written, and an invalid result ends the call. This is
    // what lets the line routine pass positions off the canvas.
    const vcl::TColor pixel = canvas.Pixel(x, y);
    if (pixel == vcl::CLR_INVALID) return;
    // The amount is added to the squared channel. Full coverage turns black into 180, the root of
    // 32400, and with darken turns white into 190, the root of 65025 - 28900.
    int32_t k = RoundClamped(coverage * 32400);
    // Dark backgrounds are brightened even when asked to darken, so the line
    // stays visible.
    if (darken && !(AllBelow180(pixel) && AllBelow180(canvas.Pixel(x + 1, y + 1))))
        k = -RoundClamped(coverage * 28900);
    vcl::TColor result = 0;
    for (const int shift : {0, 8, 16}) {
        const double c = Channel(pixel, shift);
        // The inner limit keeps the root's argument from going negative when a dim channel is
        // darkened, and the outer one keeps the result within its byte.
        const int32_t v = std::min(255, RoundClamped(std::sqrt(std::max(0.0, c * c + k))));
        result |= static_cast<vcl::TColor>(v) << shift;
    }
    canvas.SetPixel(x, y, result);
}

void CanvasLineSmooth(vcl::TCanvas& canvas, double x1, double y1, double x2, double y2, bool darken)
{
    // Positions in 1/4096 of a pixel; pixel centres at whole coordinates.
    constexpr int64_t kOne = 4096;
    // The clamp also keeps the arithmetic in range: a span of at most 2e9 pixels times 4096 twice
    // still fits 64 bits.
    int64_t a1 = RoundInt64(std::clamp(x1, -1e9, 1e9) * kOne);
    int64_t b1 = RoundInt64(std::clamp(y1, -1e9, 1e9) * kOne);
    int64_t a2 = RoundInt64(std::clamp(x2, -1e9, 1e9) * kOne);
    int64_t b2 = RoundInt64(std::clamp(y2, -1e9, 1e9) * kOne);
    const bool steep = std::llabs(b2 - b1) > std::llabs(a2 - a1);
    // From here on a is the longer axis and b the shorter, so the gradient stays within one pixel
    // per step. The plot lambda swaps them back.
    if (steep) {
        std::swap(a1, b1);
        std::swap(a2, b2);
    }
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    // The longer axis has no length, so both ends are one point. Nothing is drawn and the division
    // below is avoided.
    if (a2 == a1) return;
    const int64_t gradient = ((b2 - b1) * kOne) / (a2 - a1);
    const auto plot = [&](int64_t major, int64_t minorPixel, double coverage) {
        if (std::llabs(major) > kFarOff || std::llabs(minorPixel) > kFarOff) return;
        const auto m = static_cast<int32_t>(major);
        const auto n = static_cast<int32_t>(minorPixel);
        if (steep)
            BlendPixelGamma(canvas, n, m, coverage, darken);
        else
            BlendPixelGamma(canvas, m, n, coverage, darken);
    };
    // An end point covers two pixels across the line, weighted by the part
    // of its pixel the line covers along it.
    const auto end = [&](int64_t major, int64_t minor, int64_t along) {
        const int64_t pixel = (major + kOne / 2) >> 12;
        // The line's height is taken at the pixel's centre, not at the end point itself. The part
        // below one pixel then splits the light between two neighbours.
        const int64_t centre = minor + gradient * (pixel * kOne - major) / kOne;
        const int64_t fraction = centre & (kOne - 1);
        plot(pixel, centre >> 12, static_cast<double>((kOne - fraction) * along) / (1 << 24));
        plot(pixel, (centre >> 12) + 1, static_cast<double>(fraction * along) / (1 << 24));
        return std::pair{pixel, centre};
    };
    // A start at 10.25 lies in pixel 10, which spans 9.5 to 10.5, so a quarter of it is covered:
    // 4096 - 3072 = 1024.
    const auto [first, firstCentre] = end(a1, b1, kOne - ((a1 + kOne / 2) & (kOne - 1)));
    const int64_t last = end(a2, b2, (a2 + kOne / 2) & (kOne - 1)).first;
    // Only the pixels between the ends that can lie on the canvas.
    const int64_t majorSize = steep ? canvas.Image().height() : canvas.Image().width();
    for (int64_t major = std::max<int64_t>(first + 1, -1); major < std::min<int64_t>(last, majorSize + 1);
         ++major) {
        const int64_t minor = firstCentre + gradient * (major - first);
        // Six bits of the fraction are kept, so the two weights add up to 1. A fraction of 1024
        // gives 16, hence 47/63 and 16/63.
        const int64_t v = minor >> 6 & 63;
        plot(major, minor >> 12, (63.0 - static_cast<double>(v)) / 63.0);
        plot(major, (minor >> 12) + 1, static_cast<double>(v) / 63.0);
    }
}

void MakeChevronBitmap(int32_t w, int32_t h, vcl::TBitmap& bitmap, vcl::TColor color, const QString& text)
{
    const int32_t width = std::max(1, RoundClamped(0.95 * w));
    const int32_t height = std::max(1, RoundClamped(0.68 * h));
    if (bitmap.PixelFormat() == vcl::TPixelFormat::pf8bit) bitmap.ConvertTo24Bit();
    // The background must be read before SetSize changes the bitmap. An empty bitmap gives 0.
    const uint32_t background =
        bitmap.Width() > 0 && bitmap.Height() > 0 ? vcl::GetBitmapColor(bitmap, 0, bitmap.Height() - 1) : 0;
    if (bitmap.Width() != width || bitmap.Height() != height) bitmap.SetSize(width, height);
    const vcl::TColor shape = DarkSubColor(vcl::SysColor(color), 0x383838);
    const vcl::TColor edge = ColorBlend(vcl::SysColor(vcl::clBtnFace), shape, 128);
    const vcl::TColor arrow = ColorBlend(vcl::SysColor(vcl::clWindowText), shape, 112);
    // The size test comes first, so front() isn't called on an empty text.
    const bool withArrow = text.size() < 2 || text.front().isDigit();
    const int32_t arrowFrom = RoundClamped(0.47 * height);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t l = std::abs(row - height / 2);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t m = std::min(x, width - 1 - x);
            // Comparing the distance to the nearer side with the distance to the middle row gives
            // slanted ends. At height 20, row 0 has its edge at column 10 and row 10 at column 0.
            // The background came from the bitmap and needs no swap.
            uint32_t pixel = m == l ? SwapRB(edge) : m > l ? SwapRB(shape) : background;
            const int32_t inner = m - arrowFrom;
            // At height 20 the arrow spans columns 9 to 13 from each side on the middle row and
            // narrows to column 13 four rows away.
            if (withArrow && inner >= 0 && inner <= height / 4 - 1 && inner >= l) pixel = SwapRB(arrow);
            vcl::SetBitmapColor(bitmap, x, row, pixel);
        }
    }
    if (text.isEmpty()) return;
    QImage image(width, height, QImage::Format_RGB32);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x)
            image.setPixel(x, row, 0xFF000000u | vcl::GetBitmapColor(bitmap, x, row));
    // Text needs a canvas, so the pixels go through a QImage and are copied back afterwards.
    vcl::TCanvas canvas(image);
    // The label fits inside the badge, in whatever font the system gives.
    canvas.Font.Size = 10;
    while (canvas.Font.Size > 5 && (canvas.TextWidth(text) > width - 2 || canvas.TextHeight(text) > height))
        --canvas.Font.Size;
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut((width - canvas.TextWidth(text) + 1) / 2, (height - canvas.TextHeight(text) - 2) / 2,
                   text);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x)
            vcl::SetBitmapColor(bitmap, x, row, image.pixel(x, row) & 0xFFFFFFu);
}

} // namespace ov
