/*
 * Scans a bitmap row by row and stops at the first pixel whose three colour bytes differ.
 */
#include "documents/LibBitmap.h"

#include "vcl/TBitmap.h"

#include <cstdint>

namespace ov {

bool IsColorBitmap(vcl::TBitmap& bitmap, bool convert)
{
    if (bitmap.PixelFormat() == vcl::TPixelFormat::pf8bit) {
        if (!convert) return true;
        bitmap.ConvertTo24Bit();
    }
    // Read after the conversion, which changes the size of a pixel.
    const int32_t step = bitmap.BytesPerPixel();
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        const uint8_t* p = bitmap.ScanLine(row);
        for (int32_t x = 0; x < bitmap.Width(); ++x, p += step)
            if (p[0] != p[1] || p[1] != p[2]) return true;
    }
    return false;
}

} // namespace ov
