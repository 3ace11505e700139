#pragma once

#include "vcl/SystemColors.h"

#include <QPalette>

#include <cstdint>
#include <span>

namespace ov::vcl {

// The application palette made of the current system colours (SystemColors.h),
// so Qt's own controls follow the program's colour schemes:
//   Window, Button          button face        WindowText, ButtonText  window / button text
//   Base                    window             Text                    window text
//   AlternateBase           3-D light          PlaceholderText         grey text
//   Light                   button highlight   Midlight                3-D light
//   Mid, Dark               button shadow      Shadow                  3-D dark shadow
//   Highlight               highlight          HighlightedText         highlight text
//   ToolTipBase             tool-tip back      ToolTipText             tool-tip text
//   Link                    hot light
// in the active and inactive groups; the disabled group shows every text in
// grey text. The colours without a Qt role (captions, borders, desktop, MDI
// workspace, scroll bar, menu) stay in the system-colour table for the
// program's own drawing.
QPalette PaletteFromSystemColors();

// Makes PaletteFromSystemColors the application palette, resolves the system
// colours given to single controls anew (ControlColors.h) and has every drawn
// control paint anew in the new colours. Only this program's windows change:
// the desktop's colours are never touched.
void ApplySystemColorsToApplication();

// The look code's one write of a colour scheme: system colour Elements[i] (a
// COLOR_ number; a number may come twice, the later pair wins) becomes
// Colors[i], pairs beyond the shorter list are ignored, and then
// ApplySystemColorsToApplication.
void SetSysColors(std::span<const int32_t> elements, std::span<const TColor> colors);

} // namespace ov::vcl
