#pragma once

#include "vcl/TBitmap.h"

#include <cstdint>
#include <memory>

namespace ov {

class TViewport;

// The thumbnail navigator of an image viewport: a small overview of the
// image on a panel floating in the viewport, with the visible part framed;
// a click or drag on it scrolls the viewport there. It holds no reference
// to the viewport, the panel or the image: every call is given them or
// their sizes. This is its geometry; the panel that owns it draws
// (src/gui/tools/NavigatorPanel.h).
//
//   TNavigator nav;
//   const TNavigator::TThumbnailSize size = TNavigator::SizeThumbnail(4000, 2000, 100);   // 202 x 101
//   if (nav.SetViewRect(4000, 2000, viewport, 202, 101, true)) ... frame Left, Top, Right, Bottom
class TNavigator
{
public:
    struct TThumbnailSize
    {
        int32_t Width = 0;
        int32_t Height = 0;
    };

    // A picture of its own, drawn in place of the one the owner passes.
    std::unique_ptr<vcl::TBitmap> OwnBitmap;
    // The view rectangle drawn last, thumbnail pixels.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    // A left-button press on the thumbnail is being dragged.
    bool Dragging = false;

    // The panel for a W x H image: 2 Size + 2 pixels on the long side, the
    // other side in the image's proportion (integer division) but at least
    // 3 pixels, the border and one pixel of picture.
    static TThumbnailSize SizeThumbnail(int32_t w, int32_t h, int32_t size);
    // The panel's top in the viewport: 0 in the top corner, else just above
    // the viewport's horizontal scroll bar.
    static int32_t PlaceThumbnail(bool topCorner, int32_t viewportHeight, int32_t scrollBarHeight,
                                  int32_t panelHeight);
    // The same for Viewport, its bar counted only while it shows.
    static int32_t PlaceThumbnail(bool topCorner, const TViewport& viewport, int32_t viewportHeight,
                                  int32_t panelHeight);

    // The view rectangle on a TW x TH panel from the image positions of the
    // paint area's bottom-left (X1, Y1) and top-right (X2, Y2) pixels (rows
    // counted upward). False, nothing stored, when OnlyIfChanged and the
    // rectangle is the one drawn last: the owner then need not draw.
    bool SetViewRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h, int32_t tw,
                     int32_t th, bool onlyIfChanged);
    // The same for what Viewport shows of a W x H image.
    bool SetViewRect(int32_t w, int32_t h, const TViewport& viewport, int32_t tw, int32_t th,
                     bool onlyIfChanged);
    // The view rectangle is drawn only while a scroll bar shows (the image
    // does not fit).
    static bool ShowsViewRect(const TViewport& viewport);

    // A press at panel pixel (X, Y) on a TW x TH panel: only the left
    // button drags. Gives the image position to scroll the viewport to
    // (the point under the mouse centred for a PW x PH paint area at
    // ZoomPercent), false for any other button.
    bool ScrollTo(bool leftButton, int32_t w, int32_t h, int32_t tw, int32_t th, int32_t x, int32_t y,
                  int32_t pw, int32_t ph, int32_t zoomPercent, int32_t& imageX, int32_t& imageY);
    // The same, scrolling Viewport there (its offset bias added, with or
    // without scroll bars).
    bool ScrollTo(bool leftButton, int32_t w, int32_t h, TViewport& viewport, int32_t tw, int32_t th,
                  int32_t x, int32_t y);
    // A move while dragging scrolls as a left press does; false otherwise.
    bool DragTo(int32_t w, int32_t h, int32_t tw, int32_t th, int32_t x, int32_t y, int32_t pw, int32_t ph,
                int32_t zoomPercent, int32_t& imageX, int32_t& imageY);
    bool DragTo(int32_t w, int32_t h, TViewport& viewport, int32_t tw, int32_t th, int32_t x, int32_t y);
    void EndDrag() { Dragging = false; }
};

} // namespace ov
