#include "ui/SkinColors.h"

#include "base/Colors.h"

namespace ov {

namespace {

int32_t FaceRed(TColor c)
{
    return static_cast<int32_t>(c & 0xFF);
}

} // namespace

bool IsDarkFace(TColor face)
{
    return FaceRed(face) < 104;
}

bool IsDimFace(TColor face)
{
    return FaceRed(face) < 112;
}

TPageControlColors PageControlColors(TColor face, int32_t tag)
{
    const TColor base = IsDimFace(face) ? 0xB0B0B0 : face;
    const bool flat = tag == 10 || tag == 15;
    return {ColorSub(base, 0x3A3A3A), ColorSub(base, flat ? 0x2C2C2C : 0x303030), ColorSub(base, 0x0C0C0C),
            flat && IsDimFace(face) ? ColorAdd(face, 0x101010) : ColorSub(base, 0x3A3A3A)};
}

TColor TabHeaderShade(TColor face, bool active, bool dark, int32_t i)
{
    const TColor step = static_cast<TColor>(i);
    if (active) return ColorAdd(face, step * (dark ? 0x080404u : 0x040404u));
    return ColorAdd(ColorSub(face, step * 0x030303u + 0x010101u), 0x020202);
}

TFrameColors ComboFrameColors(TColor face, bool enabled)
{
    const TColor outer = IsDarkFace(face) ? ColorAdd(face, enabled ? 0x2C2C2C : 0x141414)
                                          : ColorSub(face, enabled ? 0x404040 : 0x282828);
    return {outer, ColorAdd(face, 0x080808)};
}

TColor ComboArrowColor(TColor face)
{
    return IsDarkSkin() ? vcl::SysColor(vcl::clWindowText) : ColorSub(face, 0x909090);
}

TFrameColors FlatBorderColors(TColor face)
{
    if (IsDarkFace(face)) return {ColorAdd(face, 0x282828), ColorSub(face, 0x141414)};
    return {ColorSub(face, 0x404040), ColorAdd(face, 0x040404)};
}

TColor UnderlineBorderColor(TColor face)
{
    return ColorSub(face, 0x202020);
}

TColor GroupBoxLineColor(TColor face)
{
    return IsDimFace(face) ? ColorAdd(face, 0x222222) : ColorSub(face, 0x383838);
}

TColor BevelLineColor(TColor face)
{
    return IsDimFace(face) ? ColorAdd(face, 0x202020) : ColorSub(face, 0x383838);
}

} // namespace ov
