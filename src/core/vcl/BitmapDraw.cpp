/*
 * DrawBitmap clips once, then carries each pixel from GetBitmapColor to SetBitmapColor as
 * 0x00RRGGBB, so source and target may differ in format.
 */
#include "vcl/BitmapDraw.h"

#include "vcl/TBitmap.h"

#include <algorithm>

namespace ov::vcl {

uint32_t GetBitmapColor(const TBitmap& bitmap, int32_t x, int32_t row)
{
    const uint8_t* line = bitmap.ScanLine(row);
    if (bitmap.PixelFormat() == TPixelFormat::pf8bit) return bitmap.ColorTable[line[x]] & 0xFFFFFF;
    // The bytes of a 24- or 32-bit pixel lie blue, green, red; the offset is computed in
    // ptrdiff_t.
    const uint8_t* p = line + static_cast<ptrdiff_t>(bitmap.BytesPerPixel()) * x;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

void SetBitmapColor(TBitmap& bitmap, int32_t x, int32_t row, uint32_t color)
{
    if (bitmap.PixelFormat() == TPixelFormat::pf8bit) return;
    uint8_t* p = bitmap.ScanLine(row) + static_cast<ptrdiff_t>(bitmap.BytesPerPixel()) * x;
    p[0] = static_cast<uint8_t>(color);
    p[1] = static_cast<uint8_t>(color >> 8);
    p[2] = static_cast<uint8_t>(color >> 16);
    if (bitmap.PixelFormat() == TPixelFormat::pf32bit) p[3] = 0;
}

void DrawBitmap(TBitmap& target, int32_t x, int32_t row, const TBitmap& source)
{
    // With x = -3 copying starts at source column 3. Without any overlap the bounds cross and the
    // loops do nothing, which matters because the pixel functions check no range.
    const int32_t firstColumn = std::max(0, -x);
    const int32_t lastColumn = std::min(source.Width(), target.Width() - x);
    const int32_t firstRow = std::max(0, -row);
    const int32_t lastRow = std::min(source.Height(), target.Height() - row);
    for (int32_t r = firstRow; r < lastRow; ++r)
        for (int32_t c = firstColumn; c < lastColumn; ++c)
            SetBitmapColor(target, x + c, row + r, GetBitmapColor(source, c, r));
}

} // namespace ov::vcl
