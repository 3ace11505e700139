/*
 * Each query asks the installed UiServices afresh, so ModifierStepFactor without arguments reads
 * Ctrl and Shift in two separate calls.
 */
#include "vcl/KeyState.h"

#include "vcl/KeyCodes.h"
#include "vcl/UiServices.h"

namespace ov::vcl {

bool CtrlPressed()
{
    return UiServices().IsKeyDown(VK_CONTROL);
}

bool ShiftPressed()
{
    return UiServices().IsKeyDown(VK_SHIFT);
}

bool AltPressed()
{
    return UiServices().IsKeyDown(VK_MENU);
}

double ModifierStepFactor()
{
    return ModifierStepFactor(CtrlPressed(), ShiftPressed());
}

} // namespace ov::vcl
