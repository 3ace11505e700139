#pragma once

#include "ui/ButtonLook.h"
#include "vcl/SystemColors.h"

#include <cstdint>

namespace ov {

// The colours of the drawn push-button faces, one table per look; the
// painters (PaintButtonFace.h) only put them on the canvas. Colours are
// $00BBGGRR; "grey" steps add to or take from every channel, saturating.

// One colour change: the grey step (positive ColorShadeAdd, negative
// ColorShadeSub), then ColorAdd of Add, then ColorSub of Sub.
struct TShadeStep
{
    int32_t Grey = 0;
    vcl::TColor Add = 0;
    vcl::TColor Sub = 0;
};

vcl::TColor ApplyShade(const TShadeStep& step, vcl::TColor col);

// Where a look draws its inner lines.
enum class TInnerLines : uint8_t
{
    None,
    Highlight, // Windows 7: a light second row and column, a darker second-last row
    Frame      // Windows 10: second and second-last rows and columns
};

// Where the idle half of a split face takes its colour from.
enum class TIdleHalf : uint8_t
{
    Row,      // the row itself
    BaseIdle, // the base before the hot tint
    Face      // the face colour
};

// The table of one look.
struct TFaceStyle
{
    TShadeStep BaseEnabled, BaseDisabled; // B from the face F
    // An enabled face whose green byte is below DimFaceGreen gets DimFaceAdd
    // on top of its base.
    int32_t DimFaceGreen = 0;
    vcl::TColor DimFaceAdd = 0;
    TShadeStep BorderEnabled, BorderDisabled; // E from B (top-left E in the Windows 7 look)
    // Windows 7: the bottom-right E from B; BorderLegacy replaces
    // BorderBREnabled without the modern style.
    bool HasBottomRight = false;
    TShadeStep BorderBREnabled, BorderBRDisabled, BorderLegacy;
    TInnerLines Inner = TInnerLines::None;
    TShadeStep InnerEnabled, InnerPressed; // the inner colour from B
    TShadeStep InnerDisabled;              // applied after InnerEnabled when disabled
    int32_t DepthEnabled = 0, DepthDisabled = 0;
    int32_t Lift = -1; // -1: depth div 2
    TShadeStep HotTint;
    TShadeStep BorderFocus, BorderBRFocus, InnerFocus; // pressed or focused
    TShadeStep BorderHot, BorderBRHot, InnerHot;       // hot and neither
    TShadeStep ShiftFocus;   // the rows when pressed or focused (and pressed or not hot)
    TShadeStep ShiftPressed; // then the rows when pressed
    bool PressedCountsFocused = false;
    bool SplitPlainLook = false; // a split face gets neither the focus border nor the shift
    bool HalfOnlyPressed = false;
    TShadeStep PressedHalf; // from the row
    TIdleHalf IdleHalfFrom = TIdleHalf::Row;
    TShadeStep IdleHalf;
    bool NotchFromBase = false; // else from the (top-left) border
    TShadeStep Notch;
    bool Rounded = false;
    // The right edge in the border colour before the state changes when the
    // right side is not rounded.
    bool PlainRightEdge = false;
    // A face narrower or lower than this is only filled.
    int32_t MinSide = 6;
};

const TFaceStyle& FaceStyleOf(TFaceLook look);

// What a painter is asked to draw.
struct TFaceState
{
    bool Pressed = false;
    bool Focused = false;
    bool Split = false;
    bool Enabled = true;
    bool Hot = false;
    bool RoundLeft = true;
    bool RoundRight = true;
    // +4 after a press on the right half, -4 on the left half, halved after
    // each paint.
    int32_t SplitPress = 0;
};

// The colours of one face, the table applied to a face colour and a state.
struct TFaceColors
{
    vcl::TColor Face = 0;        // F, resolved
    vcl::TColor BaseIdle = 0;    // B before the hot tint
    vcl::TColor Base = 0;        // B
    vcl::TColor PlainBorder = 0; // E before the state changes
    vcl::TColor Border = 0;      // E (top-left in the Windows 7 look)
    vcl::TColor BorderBR = 0;    // bottom-right E (= Border but in the Windows 7 look)
    vcl::TColor Inner = 0;       // the inner lines' colour
    int32_t Depth = 0;           // k
    int32_t Lift = 0;
    bool Shift = false;         // the rows take the pressed shift
    bool HalfHighlight = false; // the rows are drawn in two halves
    vcl::TColor IdleHalf = 0;   // the idle half, unless it follows the row
    vcl::TColor Notch = 0;
};

TFaceColors FaceColorsOf(TFaceLook look, vcl::TColor face, const TFaceState& state);

// The colour of row Y of a face from Top to Bottom (exclusive): the ramp
// lighter at the top and darker at the bottom, with the pressed shift. It is
// FaceShadeColor of FaceRowDepth; a painter keeps the few shades of a face.
vcl::TColor FaceRowColor(TFaceLook look, const TFaceColors& colors, const TFaceState& state, int32_t top,
                         int32_t bottom, int32_t y);
// How much darker than the base row Y is: round(ramp from 0 at Top + 2 to
// Depth at Bottom - 3), 0 .. Depth.
int32_t FaceRowDepth(const TFaceColors& colors, int32_t top, int32_t bottom, int32_t y);
// The colour of a row Depth darker than the base, lifted and shifted.
vcl::TColor FaceShadeColor(TFaceLook look, const TFaceColors& colors, const TFaceState& state, int32_t depth);

} // namespace ov
