/*
 * Does saturating arithmetic on the red, green and blue bytes of a colour and derives the tinted,
 * blended and shaded colours of the user interface from it. The channel operations split both
 * colours, work on plain integers and pack the results again. The derived colours read the current
 * system colours at each call, so they follow a change of look without being told. Constants are
 * in $00BBGGRR order, so 0x40 is red and 0x600000 is blue.
 */
#include "base/Colors.h"

#include "base/NumericHelpers.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

constexpr int32_t Channel(TColor col, int shift)
{
    return static_cast<int32_t>((col >> shift) & 0xFFu);
}

// Each argument must already lie in 0..255: a larger or negative value would spill into the
// neighbouring channels.
constexpr TColor Pack(int32_t r, int32_t g, int32_t b)
{
    return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}

// Takes 64 bits so that the scaled operations can pass a full product without it wrapping first.
constexpr int32_t ToByte(int64_t v)
{
    return static_cast<int32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Applies Op(a, b) to the red, green and blue channels; Op returns 0..255.
template <typename Op> TColor PerChannel(TColor a, TColor b, Op op)
{
    // The third argument is the channel's index, 0 for red, 1 for green and 2 for blue;
    // ColorSubScaled uses it to round red differently.
    return Pack(op(Channel(a, 0), Channel(b, 0), 0), op(Channel(a, 8), Channel(b, 8), 1),
                op(Channel(a, 16), Channel(b, 16), 2));
}

constexpr int32_t Red(TColor col)
{
    return Channel(col, 0);
}

constexpr int32_t Green(TColor col)
{
    return Channel(col, 8);
}

TColor Window()
{
    return vcl::SysColor(vcl::clWindow);
}

TColor WindowText()
{
    return vcl::SysColor(vcl::clWindowText);
}

TColor BtnFace()
{
    return vcl::SysColor(vcl::clBtnFace);
}

TColor GrayText()
{
    return vcl::SysColor(vcl::clGrayText);
}

// The window colour less Dimmer; on a dark window (red byte of the result
// below Threshold) lifted by Lift.
TColor PaleTint(TColor dimmer, int32_t threshold, TColor lift)
{
    // The threshold is compared after the subtraction, so the switch lies higher on the window's
    // own scale: PaleBlueColor takes 0x16 off red and tests against 0x5A, which lifts windows with
    // a red byte below 0x70.
    const TColor t = ColorSub(Window(), dimmer);
    return Red(t) < threshold ? ColorAdd(t, lift) : t;
}

} // namespace

TColor ColorAdd(TColor a, TColor b)
{
    return PerChannel(a, b, [](int32_t x, int32_t y, int) { return ToByte(x + y); });
}

TColor ColorSub(TColor a, TColor b)
{
    return PerChannel(a, b, [](int32_t x, int32_t y, int) { return ToByte(x - y); });
}

TColor ColorBlend(TColor a, TColor b, int32_t w)
{
    w = ClampInt(w, 0, 256);
    // The weights add up to 256, so the result stays in 0..255 without ToByte: two channels of 255
    // give 255 * 256 >> 8 = 255.
    return PerChannel(a, b, [w](int32_t x, int32_t y, int) { return (x * w + y * (256 - w)) >> 8; });
}

TColor ColorBlendF(TColor a, TColor b, double f)
{
    return ColorBlend(a, b, RoundClamped(ClampReal(f, 0.0, 1.0) * 256.0));
}

TColor ColorAddScaled(TColor a, TColor b, int32_t f)
{
    // The division truncates toward zero, so a small negative amount vanishes: y = 1 with f = -255
    // leaves the channel as it was.
    return PerChannel(
        a, b, [f](int32_t x, int32_t y, int) { return ToByte(x + static_cast<int64_t>(y) * f / 256); });
}

TColor ColorSubScaled(TColor a, TColor b, int32_t f)
{
    // Right shifts of the signed product round toward minus infinity.
    return PerChannel(a, b, [f](int32_t x, int32_t y, int channel) {
        const int64_t amount = static_cast<int64_t>(y) * f;
        // Negating before and after the shift turns rounding down into rounding up: y = 3 with f =
        // 128 gives 384, which takes 1 from red but 2 from green and blue.
        const int64_t taken = channel == 0 ? amount >> 8 : -((-amount) >> 8);
        return ToByte(x - taken);
    });
}

TColor ColorShadeAdd(TColor col, int32_t g)
{
    const int32_t grey = ClampInt(g, 0, 255);
    return ColorAdd(col, Pack(grey, grey, grey));
}

TColor ColorShadeSub(TColor col, int32_t g)
{
    const int32_t grey = ClampInt(g, 0, 255);
    return ColorSub(col, Pack(grey, grey, grey));
}

TColor SwapRB(TColor col)
{
    // Each byte is masked on its own, which is what drops bits 24-31.
    return (col & 0xFFu) << 16 | (col & 0xFF00u) | (col >> 16 & 0xFFu);
}

void SplitColor(TColor col, uint8_t& b, uint8_t& g, uint8_t& r)
{
    b = static_cast<uint8_t>(col >> 16);
    g = static_cast<uint8_t>(col >> 8);
    r = static_cast<uint8_t>(col);
}

// Returns an unresolved constant; pass it through SysColor before doing arithmetic on it.
TColor EnabledBackColor(bool enabled)
{
    return enabled ? vcl::clWindow : vcl::clBtnFace;
}

TColor EnabledTextColor(bool enabled)
{
    return enabled ? vcl::clWindowText : vcl::clGrayText;
}

bool IsDarkSkin()
{
    // Tests green against 112 while IsDarkWindowColor tests red against 104, so the two can
    // disagree: a window of grey 108 is dark here and not there.
    return Green(Window()) < 0x70;
}

bool IsDarkWindowColor()
{
    return Red(Window()) < 104;
}

bool IsDarkColorOrSys(TColor col)
{
    return Red(vcl::SysColor(col)) < 104;
}

TColor DarkAddColor(TColor col, TColor d)
{
    return IsDarkSkin() ? ColorAdd(col, d) : col;
}

TColor DarkSubColor(TColor col, TColor d)
{
    return IsDarkSkin() ? ColorSub(col, d) : col;
}

TColor SkinShiftColor(TColor col, TColor darkDelta, TColor lightDelta)
{
    return IsDarkSkin() ? ColorAdd(col, darkDelta) : ColorSub(col, lightDelta);
}

TColor ShadowColorOf(TColor col)
{
    // Green counts fully, red and blue an eighth each, so the value can exceed 255. Grey 90 gives
    // 90 + 22 = 112 and counts as light, grey 89 gives 111 and counts as dark.
    const int32_t lightness = Green(col) + ((Red(col) + Channel(col, 16)) >> 3);
    // The mask clears the low three bits of each byte before the shift, else they would slide into
    // the channel below. White becomes 0x1F1F1F.
    return lightness >= 112 ? (col & 0xF8F8F8u) >> 3 : ColorAdd(col, 0xD0D0D0);
}

TColor PaleBlueColor()
{
    return PaleTint(0x041216, 0x5A, 0x683800);
}

TColor PaleBlueColor2()
{
    return PaleTint(0x06181C, 0x52, 0x6A3A02);
}

TColor PaleGreenColor()
{
    return PaleTint(0x501050, 0x20, 0x306030);
}

TColor PaleRedColor()
{
    return PaleTint(0x505010, 0x60, 0x405080);
}

TColor PaleBlueColor3()
{
    return PaleTint(0x081420, 0x60, 0x804020);
}

TColor PaleCyanColor()
{
    // Blue is added in both looks; on a white window it is already at 255, so only the loss of red
    // and green shows.
    return ColorAdd(ColorSub(Window(), 0x0C1C), 0x500000);
}

TColor RedBackColor()
{
    // A light window is tinted by taking the other channels away, since a white one has no room to
    // add red: white becomes 0xE0E0FF.
    return SkinShiftColor(Window(), 0x40, 0x1F1F00);
}

TColor BlueBackColor()
{
    return SkinShiftColor(Window(), 0x600000, 0x1717);
}

TColor GreenBackColor()
{
    return SkinShiftColor(Window(), 0x2800, 0x2F082F);
}

TColor RedTintColor()
{
    return IsDarkSkin() ? ColorAdd(Window(), 0xC0) : ColorSub(Window(), 0x502000);
}

TColor YellowTintColor()
{
    return IsDarkSkin() ? ColorAdd(Window(), 0x3040) : ColorSub(Window(), 0x600804);
}

TColor BlueTextColor()
{
    // Subtracting first makes room for the tint on light text and leaves dark text at 0: black
    // becomes 0xA01C1C, white 0xFFBBBB. In the reverse order black would end as 0x400000.
    return ColorAdd(ColorSub(WindowText(), 0x606060), 0xA01C1C);
}

TColor RedTextColor()
{
    return ColorAdd(ColorSub(WindowText(), 0x606060), 0x1C1CB0);
}

TColor TextFaceBlend(int32_t w)
{
    return ColorBlend(WindowText(), BtnFace(), w);
}

TColor TextFaceBlend60()
{
    // 154 / 256 is about 60 % text colour.
    return TextFaceBlend(154);
}

TColor TextFaceBlend73()
{
    // 188 / 256 is about 73 % text colour.
    return TextFaceBlend(188);
}

TColor GrayTextColor()
{
    return GrayText();
}

TColor GrayFaceBlend()
{
    return ColorBlend(GrayText(), BtnFace(), 160);
}

TColor TextWindowBlend()
{
    return ColorBlend(WindowText(), Window(), 80);
}

TColor WindowFaceBlend()
{
    return ColorBlend(Window(), BtnFace(), 128);
}

TColor FaceShadeColor()
{
    const TColor face = BtnFace();
    // Judges the button face by its own green byte, not by IsDarkSkin, which looks at the window
    // colour.
    return Green(face) >= 0x70 ? ColorSub(face, 0x303030) : ColorAdd(face, 0x202020);
}

} // namespace ov
