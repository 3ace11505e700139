#pragma once

#include <QPalette>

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

// Makes PaletteFromSystemColors the application palette. Only this program's
// windows change: the desktop's colours are never touched. The look code calls
// this after it changed the system colours.
void ApplySystemColorsToApplication();

} // namespace ov::vcl
