#include "ui/CaptionGlyphs.h"

#include "base/Colors.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>

namespace ov {

TColor CaptionBackColor(bool active)
{
    const TColor face = vcl::SysColor(vcl::clBtnFace);
    if ((face & 0xFF) >= 112)
        return active ? ColorSub(ColorBlend(face, 0xF0F0F0, 160), 0x0E2034) : ColorSub(face, 0x060606);
    return active ? 0x604848 : ColorSub(face, 0x101010);
}

TColor CaptionFrameColor(TColor c, bool active)
{
    return ColorSub(c, active ? 0x303030 : 0x202020);
}

void DrawCaptionGlyphs(vcl::TBitmap& target, const vcl::TBitmap& mask, int32_t cellX, int32_t cellWidth,
                       uint32_t b, int32_t w, bool hot)
{
    if (target.PixelFormat() != vcl::TPixelFormat::pf32bit) return;
    if (hot) b = ColorAdd(b, 0x101010);
    const bool dark = IsDarkSkin();
    const int32_t darkWeight = RoundClamped(0.7 * w) + 20;
    const bool maskUsable = mask.PixelFormat() == vcl::TPixelFormat::pf32bit;
    const int32_t x0 = std::max(cellX, 0);
    const int32_t x1 = std::min(cellX + cellWidth, target.Width());
    const int32_t maskLeft = cellX + (cellWidth - mask.Width()) / 2;
    const int32_t maskTop = (target.Height() - mask.Height()) / 2;
    for (int32_t row = 0; row < target.Height(); ++row) {
        uint32_t* pixels = reinterpret_cast<uint32_t*>(target.ScanLine(row));
        const int32_t maskRow = row - maskTop;
        const bool inRows = maskUsable && maskRow >= 0 && maskRow < mask.Height();
        const uint32_t* maskPixels =
            inRows ? reinterpret_cast<const uint32_t*>(mask.ScanLine(maskRow)) : nullptr;
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t maskX = x - maskLeft;
            const uint32_t v =
                maskPixels != nullptr && maskX >= 0 && maskX < mask.Width() ? maskPixels[maskX] & 0xFF : 255;
            if (v == 255) {
                pixels[x] = b;
                continue;
            }
            const TColor ink = 0xFFFFFF - v * 0x010101;
            pixels[x] = dark ? ColorAddScaled(b, ink, darkWeight) : ColorSubScaled(b, ink, w);
        }
    }
}

} // namespace ov
