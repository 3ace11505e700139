#include "tools/uNavigator.h"

#include "base/Rounding.h"

namespace ov {

namespace {

// The upper bound is tested first: a panel narrower than the frame's
// margins puts every side on the low bound.
int32_t ClampUpperFirst(int32_t v, int32_t lo, int32_t hi)
{
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

} // namespace

TNavigator::TThumbnailSize TNavigator::SizeThumbnail(int32_t w, int32_t h, int32_t size)
{
    const int32_t side = 2 * size + 2;
    if (w <= 0 || h <= 0) return {side, side};
    const int64_t s = side;
    if (w >= h) return {side, static_cast<int32_t>(s * h / w)};
    return {static_cast<int32_t>(s * w / h), side};
}

int32_t TNavigator::PlaceThumbnail(bool topCorner, int32_t viewportHeight, int32_t scrollBarHeight,
                                   int32_t panelHeight)
{
    return topCorner ? 0 : viewportHeight - scrollBarHeight - panelHeight;
}

bool TNavigator::SetViewRect(double x1, double y1, double x2, double y2, int32_t w, int32_t h, int32_t tw,
                             int32_t th, bool onlyIfChanged)
{
    if (w <= 0 || h <= 0) return false;
    const int32_t vw = RoundClamped((x2 - x1) * (tw - 2) / w);
    const int32_t vh = RoundClamped((y2 - y1) * (th - 2) / h);
    const int32_t a = RoundClamped((tw - 2) * x1 / w) + 1;
    const int32_t b = RoundClamped((th - 2) * y1 / h) + 1;
    const int32_t left = ClampUpperFirst(a - 1, 1, tw - 2);
    const int32_t top = ClampUpperFirst(th - b, 1, th - 2);
    const int32_t right = ClampUpperFirst(a + vw, 1, tw - 2);
    const int32_t bottom = ClampUpperFirst(th - (b + vh - 1) - 2, 1, th - 2);
    if (onlyIfChanged && left == Left && top == Top && right == Right && bottom == Bottom) return false;
    Left = left;
    Top = top;
    Right = right;
    Bottom = bottom;
    return true;
}

bool TNavigator::ScrollTo(bool leftButton, int32_t w, int32_t h, int32_t tw, int32_t th, int32_t x, int32_t y,
                          int32_t pw, int32_t ph, int32_t zoomPercent, int32_t& imageX, int32_t& imageY)
{
    if (!leftButton || tw <= 2 || th <= 2 || zoomPercent <= 0) return false;
    Dragging = true;
    const int64_t ix = int64_t{w} * (x - 1) / (tw - 2);
    const int64_t iy = int64_t{h} * (y - 1) / (th - 2);
    const int64_t hx = int64_t{pw} * 50 / zoomPercent;
    const int64_t hy = int64_t{ph} * 50 / zoomPercent;
    imageX = static_cast<int32_t>(ix - hx);
    imageY = static_cast<int32_t>(iy - hy);
    return true;
}

bool TNavigator::DragTo(int32_t w, int32_t h, int32_t tw, int32_t th, int32_t x, int32_t y, int32_t pw,
                        int32_t ph, int32_t zoomPercent, int32_t& imageX, int32_t& imageY)
{
    return Dragging && ScrollTo(true, w, h, tw, th, x, y, pw, ph, zoomPercent, imageX, imageY);
}

} // namespace ov
