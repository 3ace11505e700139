#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>

namespace ov {

// The colours of the skinned standard controls, all derived from the button
// face F (resolved), so they follow the light and dark colour schemes. Three
// darkness tests, not interchangeable: a dark face (red below 104), a dim
// face (red below 112), and IsDarkSkin (the window's green below 0x70).

bool IsDarkFace(vcl::TColor face);
bool IsDimFace(vcl::TColor face);

// The page control's lines: Outer the frame, Tab the tab outlines and header
// line, Shadow the inner shadow, all from the base colour (0xB0B0B0 on a dim
// face); Side the frame pen of pages tagged 10 or 15 on a dim face.
struct TPageControlColors
{
    vcl::TColor Outer;
    vcl::TColor Tab;
    vcl::TColor Shadow;
    vcl::TColor Side;
};
TPageControlColors PageControlColors(vcl::TColor face, int32_t tag);
// Shade I (0..3) of a tab header's gradient.
vcl::TColor TabHeaderShade(vcl::TColor face, bool active, bool dark, int32_t i);

// The combo box's frames (outer, and inner one pixel in) and its arrow.
struct TFrameColors
{
    vcl::TColor Outer;
    vcl::TColor Inner;
};
TFrameColors ComboFrameColors(vcl::TColor face, bool enabled);
vcl::TColor ComboArrowColor(vcl::TColor face);
// The flat two-pixel border of edits, lists and memos.
TFrameColors FlatBorderColors(vcl::TColor face);
// The underline border of a text editor tagged 10: its bottom line.
vcl::TColor UnderlineBorderColor(vcl::TColor face);
// The single flat lines of group boxes and bevels.
vcl::TColor GroupBoxLineColor(vcl::TColor face);
vcl::TColor BevelLineColor(vcl::TColor face);

} // namespace ov
