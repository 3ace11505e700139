#pragma once

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
}

// 32-bit pixels a viewport blits into, rows top-down: the screen buffer of a
// paint box.
struct TBlitTarget
{
    // The top-left pixel.
    uint32_t* Pixels = nullptr;
    // Pixels from the start of one row to the start of the next.
    int32_t Stride = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // Ored into every pixel written: 0xFF000000 makes the display bitmap's
    // $00RRGGBB pixels opaque for a Qt buffer.
    uint32_t OrMask = 0;
};

enum class TBlitSampling : uint8_t
{
    // Each screen pixel shows the bitmap pixel the viewport's ScreenToImage
    // names for it.
    Nearest,
    // Zoomed out, each screen pixel shows the mean of the bitmap pixels
    // between its own and the next screen pixel's nearest ones (the smooth
    // look of a shrunken image); zoomed in the same as Nearest.
    AreaAverage,
};

// Draws a 32-bit bitmap zoomed by Scale/960 onto the rectangle Width x Height
// of Target at (DestX, DestY). Screen pixel (DestX + i, DestY + j) shows
// bitmap column SrcX + i x 960 div Scale of the top-down row SrcTop + j x 960
// div Scale, that is image row Height - 1 - that (rows counted from the
// bottom, as RowFromBottom reads them). Screen pixels outside Target, or
// whose bitmap pixel lies outside the bitmap, are left as they were. Nothing
// for a bitmap other than pf32bit or a scale below 1. Large area averages
// spread their rows over the parallel-for.
void BlitZoomed(const vcl::TBitmap& source, int32_t srcX, int32_t srcTop, int32_t scale,
                TBlitSampling sampling, const TBlitTarget& target, int32_t destX, int32_t destY,
                int32_t width, int32_t height);

} // namespace ov
