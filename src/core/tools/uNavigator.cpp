/*
 * Converts between a thumbnail's pixels and an image's positions, in both directions, using the
 * shared thumbnail geometry functions. The overloads that take a viewport only pull out its sizes,
 * bars and corners and pass them to the plain-number versions. The object remembers the last
 * frame, to spare redrawing, and whether a drag is on: a left press through ScrollTo starts it,
 * DragTo works only during it, and EndDrag must finish it.
 */
#include "tools/uNavigator.h"

#include "documents/view/TViewport.h"
#include "documents/view/ThumbnailGeometry.h"

namespace ov {

TNavigator::TThumbnailSize TNavigator::SizeThumbnail(int32_t w, int32_t h, int32_t size)
{
    const TThumbExtent t = ThumbnailExtent(size, w, h);
    return {t.Width, t.Height};
}

int32_t TNavigator::PlaceThumbnail(bool topCorner, int32_t viewportHeight, int32_t scrollBarHeight,
                                   int32_t panelHeight)
{
    // A viewport 600 high with a bar of 17 and a panel of 101 puts the panel's top at 482.
    return topCorner ? 0 : viewportHeight - scrollBarHeight - panelHeight;
}

int32_t TNavigator::PlaceThumbnail(bool topCorner, const TViewport& viewport, int32_t viewportHeight,
                                   int32_t panelHeight)
{
    const int32_t bar = viewport.HBarState.Visible ? viewport.HBarState.Height : 0;
    return PlaceThumbnail(topCorner, viewportHeight, bar, panelHeight);
}

bool TNavigator::SetViewRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h, int32_t tw,
                             int32_t th, bool onlyIfChanged)
{
    const TRect r = ThumbnailFrame({tw, th}, w, h, x1, y1, x2, y2);
    // The stored frame starts as all zeros, so a first frame of four zeros also counts as
    // unchanged.
    if (onlyIfChanged && r.Left == Left && r.Top == Top && r.Right == Right && r.Bottom == Bottom)
        return false;
    Left = r.Left;
    Top = r.Top;
    Right = r.Right;
    Bottom = r.Bottom;
    return true;
}

bool TNavigator::SetViewRect(int32_t w, int32_t h, const TViewport& viewport, int32_t tw, int32_t th,
                             bool onlyIfChanged)
{
    // Screen rows count downward, so the bottom-left pixel is in the last row, PBoxHeight - 1.
    const TPoint bottomLeft = viewport.ScreenToImage(0, viewport.PBoxHeight - 1);
    const TPoint topRight = viewport.ScreenToImage(viewport.PBoxWidth - 1, 0);
    return SetViewRect(bottomLeft.x, bottomLeft.y, topRight.x, topRight.y, w, h, tw, th, onlyIfChanged);
}

bool TNavigator::ShowsViewRect(const TViewport& viewport)
{
    return viewport.HBarState.Visible || viewport.VBarState.Visible;
}

bool TNavigator::ScrollTo(bool leftButton, int32_t w, int32_t h, int32_t tw, int32_t th, int32_t x, int32_t y,
                          int32_t pw, int32_t ph, int32_t zoomPercent, int32_t& imageX, int32_t& imageY)
{
    // Any other button leaves the outputs and a drag already under way as they were.
    if (!leftButton) return false;
    Dragging = true;
    // The panel pixel becomes an image point first, and that point then becomes the scroll
    // position for the paint area.
    const TPoint target =
        ThumbnailScrollTarget(ThumbnailImagePoint({tw, th}, w, h, x, y), pw, ph, zoomPercent);
    imageX = target.x;
    imageY = target.y;
    return true;
}

bool TNavigator::ScrollTo(bool leftButton, int32_t w, int32_t h, TViewport& viewport, int32_t tw, int32_t th,
                          int32_t x, int32_t y)
{
    int32_t ix = 0;
    int32_t iy = 0;
    if (!ScrollTo(leftButton, w, h, tw, th, x, y, viewport.PBoxWidth, viewport.PBoxHeight,
                  viewport.GetZoomPercent(), ix, iy))
        return false;
    viewport.ScrollToImagePos(ix, iy, false, true);
    return true;
}

bool TNavigator::DragTo(int32_t w, int32_t h, int32_t tw, int32_t th, int32_t x, int32_t y, int32_t pw,
                        int32_t ph, int32_t zoomPercent, int32_t& imageX, int32_t& imageY)
{
    // The drag flag is tested first, so without a drag the outputs stay untouched.
    return Dragging && ScrollTo(true, w, h, tw, th, x, y, pw, ph, zoomPercent, imageX, imageY);
}

bool TNavigator::DragTo(int32_t w, int32_t h, TViewport& viewport, int32_t tw, int32_t th, int32_t x,
                        int32_t y)
{
    return Dragging && ScrollTo(true, w, h, viewport, tw, th, x, y);
}

} // namespace ov
