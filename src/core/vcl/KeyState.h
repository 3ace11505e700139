#pragma once

namespace ov::vcl {

// The modifier keys as the window system sees them now, through the installed
// UiServices; false when the state cannot be read.
bool CtrlPressed();
bool ShiftPressed();
bool AltPressed();

// ModifierStepFactor(CtrlPressed(), ShiftPressed()).
double ModifierStepFactor();

} // namespace ov::vcl
