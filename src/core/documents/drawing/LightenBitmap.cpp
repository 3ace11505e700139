#include "documents/drawing/LightenBitmap.h"

#include "vcl/TBitmap.h"

#include <algorithm>
#include <array>

namespace ov {

void LightenBitmap(vcl::TBitmap& bitmap, int32_t amount)
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) return;
    amount = std::clamp(amount, 0, 255);
    std::array<uint8_t, 256> lighter{};
    for (int32_t c = 0; c < 256; ++c)
        lighter[static_cast<size_t>(c)] = static_cast<uint8_t>(c + ((255 - c) * amount + 127) / 255);
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        uint8_t* p = bitmap.ScanLine(row);
        for (int32_t x = 0; x < bitmap.Width(); ++x, p += 4)
            for (int32_t k = 0; k < 3; ++k)
                p[k] = lighter[p[k]];
    }
}

} // namespace ov
