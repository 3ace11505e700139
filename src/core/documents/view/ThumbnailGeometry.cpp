/*
 * Works out thumbnail sizes, shrinks 32-bit bitmaps and maps between image and thumbnail pixels.
 * Both extents come from one proportional fit; the frame and point mappings then leave out a
 * one-pixel border on each side. No state is kept. A thumbnail pixel becomes a scroll position in
 * two steps, ThumbnailImagePoint and then ThumbnailScrollTarget.
 */
#include "documents/view/ThumbnailGeometry.h"

#include "base/NumericHelpers.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kThumbReduceAbove = 1200;
constexpr int32_t kThumbReducedSide = 600;
// The border and one pixel of picture: a thinner thumbnail would turn the
// frame's clamps upside down.
constexpr int32_t kMinThumbSide = 3;

// The shorter side is rounded down but not below minSide: 3000 x 2000 with longSide 202 gives 202
// x 134. The product is taken in 64 bits because it can pass the int32_t range.
TThumbExtent Proportional(int32_t longSide, int32_t width, int32_t height, int32_t minSide)
{
    if (width <= 0 || height <= 0) return {minSide, minSide};
    const int64_t w = width;
    const int64_t h = height;
    if (h > w) return {std::max(static_cast<int32_t>(longSide * w / h), minSide), longSide};
    return {longSide, std::max(static_cast<int32_t>(longSide * h / w), minSide)};
}

} // namespace

TThumbExtent ThumbnailExtent(int32_t size, int32_t width, int32_t height)
{
    return Proportional(size * 2 + 2, width, height, kMinThumbSide);
}

TThumbExtent ReducedThumbExtent(int32_t width, int32_t height)
{
    if (width <= kThumbReduceAbove && height <= kThumbReduceAbove) return {};
    return Proportional(kThumbReducedSide, width, height, 1);
}

void StretchNearest32(const vcl::TBitmap& src, vcl::TBitmap& dst)
{
    const int32_t sw = src.Width();
    const int32_t sh = src.Height();
    const int32_t dw = dst.Width();
    const int32_t dh = dst.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // The column map is worked out once for all rows. As i stays below dw, each entry stays below
    // sw: 5 columns onto 2 take columns 0 and 2.
    std::vector<int32_t> columns(static_cast<size_t>(dw));
    for (int32_t i = 0; i < dw; ++i)
        columns[static_cast<size_t>(i)] = static_cast<int32_t>(int64_t{i} * sw / dw);
    for (int32_t j = 0; j < dh; ++j) {
        const auto* in =
            reinterpret_cast<const uint32_t*>(src.ScanLine(static_cast<int32_t>(int64_t{j} * sh / dh)));
        auto* out = reinterpret_cast<uint32_t*>(dst.ScanLine(j));
        for (int32_t i = 0; i < dw; ++i)
            out[i] = in[columns[static_cast<size_t>(i)]];
    }
}

TRect ThumbnailFrame(TThumbExtent thumb, int32_t imageW, int32_t imageH, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2)
{
    const int32_t w = thumb.Width;
    const int32_t h = thumb.Height;
    const double iw = std::max(imageW, 1);
    const double ih = std::max(imageH, 1);
    const int32_t fx = RoundClamped((w - 2) * double(x1) / iw) + 1;
    const int32_t fy = RoundClamped((h - 2) * double(y1) / ih) + 1;
    const int32_t fw = RoundClamped(double(x2 - x1) * (w - 2) / iw);
    const int32_t fh = RoundClamped(double(y2 - y1) * (h - 2) / ih);
    TRect frame;
    // Rows flip here, so Top comes from y1 and is the larger row. A whole 3000 x 2000 image on a
    // 202 x 134 thumbnail gives Left 1, Top 132, Right 200, Bottom 1.
    frame.Left = ClampInt(fx - 1, 1, w - 2);
    frame.Top = ClampInt(h - fy, 1, h - 2);
    frame.Right = ClampInt(fx + fw, 1, w - 2);
    frame.Bottom = ClampInt(h - fy - fh - 1, 1, h - 2);
    return frame;
}

TPoint ThumbnailImagePoint(TThumbExtent thumb, int32_t imageW, int32_t imageH, int32_t x, int32_t y)
{
    const int32_t iw = std::max(thumb.Width - 2, 1);
    const int32_t ih = std::max(thumb.Height - 2, 1);
    return {static_cast<int32_t>(int64_t{x - 1} * imageW / iw),
            static_cast<int32_t>(int64_t{y - 1} * imageH / ih)};
}

TPoint ThumbnailScrollTarget(TPoint point, int32_t paintW, int32_t paintH, int32_t percent)
{
    percent = std::max(percent, 1);
    // Half the visible width in image pixels: 800 screen pixels at 200 percent show 400, so 200
    // are taken off.
    return {point.x - paintW * 50 / percent, point.y - paintH * 50 / percent};
}

} // namespace ov
