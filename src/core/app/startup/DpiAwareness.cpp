/*
 * Works out the display scale in percent and makes the DPI choice that ProcessDpiAware keeps.
 */
#include "app/startup/DpiAwareness.h"

#include "vcl/KeyState.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

bool ProcessDpiAware = false;

int32_t DisplayScalePercentOf(double logicalDpi, double devicePixelRatio)
{
    if (!(std::isfinite(logicalDpi) && logicalDpi > 0.0 && std::isfinite(devicePixelRatio) &&
          devicePixelRatio > 0.0))
        return 100;
    // Dividing by 0.96 is the same as times 100 / 96: 96 dpi at a ratio of 1.5 gives 150.
    return RoundClamped(logicalDpi * devicePixelRatio / 0.96);
}

bool CtrlShiftHeld()
{
    return vcl::CtrlPressed() && vcl::ShiftPressed();
}

bool InitDpiAwareness(int32_t scalePercent)
{
    bool aware = scalePercent >= 102 && scalePercent <= 160;
    if (CtrlShiftHeld()) {
        vcl::Beep();
        // With both keys held, 150 % gives false and 100 % gives true.
        aware = !aware;
    }
    ProcessDpiAware = aware;
    return aware;
}

} // namespace ov
