#pragma once

#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
}

struct TThumbExtent
{
    int32_t Width = 0;
    int32_t Height = 0;
};

// The thumbnail of a Width x Height image at thumbnail size Size (100, 150
// or 200): Size x 2 + 2 pixels on the longer side, the other in proportion,
// each side at least 3 (the border and one pixel of picture).
TThumbExtent ThumbnailExtent(int32_t size, int32_t width, int32_t height);

// Above 1200 pixels on either side the thumbnail shows a copy reduced to 600
// on the longer side; {0, 0} when the display bitmap serves as it is.
TThumbExtent ReducedThumbExtent(int32_t width, int32_t height);

// Src stretched into Dst (both 32-bit) by taking the nearest pixel, as the
// window system's COLORONCOLOR mode does: Dst column i shows Src column
// i x SrcW div DstW, likewise for rows.
void StretchNearest32(const vcl::TBitmap& src, vcl::TBitmap& dst);

// The frame of the visible part on a thumbnail of W x H pixels for an image
// of ImageW x ImageH, whose paint box shows image pixels (X1, Y1) at its
// bottom-left to (X2, Y2) at its top-right (rows from the bottom). Left,
// Top, Right, Bottom in thumbnail pixels (rows from the top), kept inside
// the thumbnail's border.
TRect ThumbnailFrame(TThumbExtent thumb, int32_t imageW, int32_t imageH, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2);

// The image point under thumbnail pixel (X, Y), and the scroll position that
// puts it at the centre of a paint box of PaintW x PaintH at Percent zoom.
TPoint ThumbnailImagePoint(TThumbExtent thumb, int32_t imageW, int32_t imageH, int32_t x, int32_t y);
TPoint ThumbnailScrollTarget(TPoint point, int32_t paintW, int32_t paintH, int32_t percent);

} // namespace ov
