/*
 * Derives the colours of a button face from one face colour, a look and the button's state. Each
 * look has a constant table of shade steps; FaceColorsOf applies them in sequence, from idle base
 * to hover base, borders, inner line and notch, and the row functions turn that result into a
 * colour for each pixel row. Both stages need the same look and state, because FaceShadeColor
 * fetches the style again and tests Pressed itself.
 */
#include "ui/ButtonFaces.h"

#include "base/Colors.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

// A step of brightness alone; a negative value darkens.
constexpr TShadeStep Grey(int32_t g)
{
    return {g, 0, 0};
}

TFaceStyle MakeWin7Style()
{
    // Fields not set here keep the defaults of TFaceStyle, as in the other makers.
    TFaceStyle s;
    s.BaseEnabled = Grey(0);
    s.BaseDisabled = Grey(-2);
    s.BorderEnabled = Grey(-68);
    s.BorderDisabled = Grey(-60);
    // Gives the bottom-right border its own steps; without this flag it follows the main border.
    s.HasBottomRight = true;
    s.BorderBREnabled = Grey(-112);
    s.BorderBRDisabled = Grey(-88);
    s.BorderLegacy = Grey(-120);
    s.Inner = TInnerLines::Highlight;
    s.InnerEnabled = Grey(16);
    s.InnerPressed = Grey(-16);
    s.InnerDisabled = Grey(-8);
    s.DepthEnabled = 11;
    s.DepthDisabled = 8;
    s.Lift = 2;
    s.HotTint = {0, 0x040404, 0};
    s.BorderFocus = {-64, 0x580000, 0};
    s.BorderBRFocus = {-64, 0x600000, 0};
    s.BorderHot = {-32, 0x380000, 0};
    s.BorderBRHot = {-32, 0x300000, 0};
    s.ShiftFocus = {6, 0x080400, 0};
    s.PressedCountsFocused = true;
    s.SplitPlainLook = true;
    s.PressedHalf = Grey(10);
    s.IdleHalfFrom = TIdleHalf::Row;
    s.Notch = Grey(16);
    s.MinSide = 4;
    return s;
}

TFaceStyle MakeWin10Style()
{
    TFaceStyle s;
    s.BaseEnabled = Grey(-12);
    s.BaseDisabled = Grey(-2);
    s.BorderEnabled = Grey(-50);
    s.BorderDisabled = Grey(-40);
    s.Inner = TInnerLines::Frame;
    s.InnerEnabled = Grey(-3);
    s.InnerPressed = Grey(-3);
    s.DepthEnabled = 6;
    s.DepthDisabled = 4;
    s.HotTint = {0, 0x120C04, 0};
    s.BorderFocus = {-64, 0x580000, 0};
    s.InnerFocus = {-16, 0x180000, 0};
    s.BorderHot = {-32, 0x380000, 0};
    s.InnerHot = {-8, 0x0C0000, 0};
    s.ShiftPressed = {-24, 0x281E00, 0};
    s.IdleHalfFrom = TIdleHalf::BaseIdle;
    s.IdleHalf = Grey(-6);
    s.Notch = Grey(4);
    return s;
}

TFaceStyle MakeWin11Style()
{
    TFaceStyle s;
    s.BaseEnabled = Grey(10);
    s.BaseDisabled = Grey(-2);
    s.DimFaceGreen = 0xE8;
    s.DimFaceAdd = 0x010101;
    s.BorderEnabled = Grey(-64);
    s.BorderDisabled = Grey(-36);
    s.DepthEnabled = 6;
    s.DepthDisabled = 4;
    s.HotTint = {0, 0x040000, 0x000618};
    s.BorderFocus = {-64, 0x580000, 0};
    s.BorderHot = {-34, 0x3C0000, 0};
    s.ShiftFocus = Grey(3);
    s.ShiftPressed = {0, 0x0C0000, 0x001024};
    s.HalfOnlyPressed = true;
    s.IdleHalfFrom = TIdleHalf::Face;
    s.IdleHalf = Grey(2);
    s.Notch = Grey(4);
    s.Rounded = true;
    s.PlainRightEdge = true;
    return s;
}

TFaceStyle MakeDarkStyle()
{
    TFaceStyle s;
    s.BaseEnabled = Grey(24);
    s.BaseDisabled = Grey(8);
    s.BorderEnabled = Grey(32);
    s.BorderDisabled = Grey(20);
    s.DepthEnabled = 4;
    s.DepthDisabled = 2;
    s.HotTint = {0, 0x1C1008, 0};
    s.BorderFocus = {0, 0x380802, 0};
    s.BorderHot = {0, 0x401008, 0};
    s.ShiftFocus = Grey(6);
    s.ShiftPressed = {0, 0x240804, 0};
    s.HalfOnlyPressed = true;
    s.IdleHalfFrom = TIdleHalf::Face;
    s.IdleHalf = Grey(2);
    s.NotchFromBase = true;
    s.Rounded = true;
    s.PlainRightEdge = true;
    return s;
}

// Built once and never altered; FaceStyleOf hands out references to these tables.
const TFaceStyle kWin7Style = MakeWin7Style();
const TFaceStyle kWin10Style = MakeWin10Style();
const TFaceStyle kWin11Style = MakeWin11Style();
const TFaceStyle kDarkStyle = MakeDarkStyle();

} // namespace

// Brightness goes first, then the channel add, then the subtract, and zero Add or Sub is skipped.
// The step {-64, 0x580000, 0} calls ColorShadeSub with 64, then ColorAdd, and no ColorSub.
vcl::TColor ApplyShade(const TShadeStep& step, vcl::TColor col)
{
    col = step.Grey >= 0 ? ColorShadeAdd(col, step.Grey) : ColorShadeSub(col, -step.Grey);
    if (step.Add != 0) col = ColorAdd(col, step.Add);
    if (step.Sub != 0) col = ColorSub(col, step.Sub);
    return col;
}

const TFaceStyle& FaceStyleOf(TFaceLook look)
{
    switch (look) {
    case TFaceLook::Win7:
        return kWin7Style;
    case TFaceLook::Win10:
        return kWin10Style;
    case TFaceLook::Win11:
        return kWin11Style;
    case TFaceLook::Dark:
        break;
    }
    // Dark lands here, and so does a value outside the enumeration, so a valid style is returned
    // in each case.
    return kDarkStyle;
}

TFaceColors FaceColorsOf(TFaceLook look, vcl::TColor face, const TFaceState& state)
{
    const TFaceStyle& s = FaceStyleOf(look);
    const bool enabled = state.Enabled;
    const bool pressed = state.Pressed;
    const bool focused = state.Focused || (s.PressedCountsFocused && pressed);

    TFaceColors c;
    c.Face = vcl::SysColor(face) & 0xFFFFFFu;
    c.BaseIdle = ApplyShade(enabled ? s.BaseEnabled : s.BaseDisabled, c.Face);
    // An enabled button on a dim face gets an extra step: in the Win11 look a green of 0xE0 is
    // below 0xE8, so 0x010101 is added. A threshold of 0 switches the test off.
    if (enabled && ((c.Face >> 8) & 0xFFu) < static_cast<uint32_t>(s.DimFaceGreen))
        c.BaseIdle = ColorAdd(c.BaseIdle, s.DimFaceAdd);
    // Pressing cancels the hover tint. The borders below start from BaseIdle, so this tint does
    // not reach them, while the inner line starts from Base.
    c.Base = state.Hot && !pressed ? ApplyShade(s.HotTint, c.BaseIdle) : c.BaseIdle;

    c.PlainBorder = ApplyShade(enabled ? s.BorderEnabled : s.BorderDisabled, c.BaseIdle);
    vcl::TColor borderBR = c.PlainBorder;
    if (s.HasBottomRight) {
        // The disabled step wins over the choice between modern and legacy borders.
        const TShadeStep& br =
            !enabled ? s.BorderBRDisabled : (ButtonsModernStyle() ? s.BorderBREnabled : s.BorderLegacy);
        borderBR = ApplyShade(br, c.BaseIdle);
    }
    vcl::TColor inner = ApplyShade(pressed ? s.InnerPressed : s.InnerEnabled, c.Base);
    // Added to the step above, not put in its place: an idle disabled Win7 button goes up 16, then
    // down 8.
    if (!enabled) inner = ApplyShade(s.InnerDisabled, inner);

    c.Border = c.PlainBorder;
    c.BorderBR = borderBR;
    c.Inner = inner;
    // With SplitPlainLook a focused or pressed split button takes neither this look nor the hover
    // one below, so it keeps its plain border colours.
    const bool focusLook = (pressed || focused) && !(s.SplitPlainLook && state.Split);
    if (focusLook) {
        c.Border = ApplyShade(s.BorderFocus, c.PlainBorder);
        // Copies the border just computed when the style has no separate bottom-right edge, so
        // Border must be set first.
        c.BorderBR = s.HasBottomRight ? ApplyShade(s.BorderBRFocus, borderBR) : c.Border;
        c.Inner = ApplyShade(s.InnerFocus, inner);
    } else if (state.Hot && !pressed && !focused) {
        c.Border = ApplyShade(s.BorderHot, c.PlainBorder);
        c.BorderBR = s.HasBottomRight ? ApplyShade(s.BorderBRHot, borderBR) : c.Border;
        c.Inner = ApplyShade(s.InnerHot, inner);
    }

    c.Depth = enabled ? s.DepthEnabled : s.DepthDisabled;
    // A negative Lift means half the depth, which centres the gradient on Base: depth 6 runs from
    // 3 above to 3 below.
    c.Lift = s.Lift >= 0 ? s.Lift : c.Depth / 2;
    // Hovering suppresses the shift of a button that is merely focused; pressing brings it back.
    c.Shift = (pressed || focused) && (pressed || !state.Hot) && !(s.SplitPlainLook && state.Split);
    // With HalfOnlyPressed, SplitPress alone is not enough; the button must be down as well.
    c.HalfHighlight = state.SplitPress != 0 && (!s.HalfOnlyPressed || pressed);
    switch (s.IdleHalfFrom) {
    // IdleHalf keeps its default here, as this style derives no separate colour for it.
    case TIdleHalf::Row:
        break;
    case TIdleHalf::BaseIdle:
        c.IdleHalf = ApplyShade(s.IdleHalf, c.BaseIdle);
        break;
    case TIdleHalf::Face:
        c.IdleHalf = ApplyShade(s.IdleHalf, c.Face);
        break;
    }
    // Comes after the focus and hover branches, so a notch based on Border follows the final
    // border colour.
    c.Notch = ApplyShade(s.Notch, s.NotchFromBase ? c.Base : c.Border);
    return c;
}

int32_t FaceRowDepth(const TFaceColors& colors, int32_t top, int32_t bottom, int32_t y)
{
    // The ramp has its end values, 0 and Depth, at top + 2 and bottom - 3: top 0 and bottom 25 put
    // them at rows 2 and 22.
    return RoundClamped(RampValue(top + 2, bottom - 3, y, 0.0, colors.Depth));
}

vcl::TColor FaceShadeColor(TFaceLook look, const TFaceColors& colors, const TFaceState& state, int32_t depth)
{
    const TFaceStyle& s = FaceStyleOf(look);
    vcl::TColor row = ColorShadeAdd(ColorShadeSub(colors.Base, depth), colors.Lift);
    if (colors.Shift) {
        // A pressed face takes both steps, one on top of the other: the dark look brightens by 6,
        // then adds 0x240804.
        row = ApplyShade(s.ShiftFocus, row);
        if (state.Pressed) row = ApplyShade(s.ShiftPressed, row);
    }
    return row;
}

vcl::TColor FaceRowColor(TFaceLook look, const TFaceColors& colors, const TFaceState& state, int32_t top,
                         int32_t bottom, int32_t y)
{
    return FaceShadeColor(look, colors, state, FaceRowDepth(colors, top, bottom, y));
}

} // namespace ov
