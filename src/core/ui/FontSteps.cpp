#include "ui/FontSteps.h"

#include "vcl/Rounding.h"
#include "vcl/Screen.h"

#include <algorithm>

namespace ov {

void SetFontSizeStep(int32_t& fontHeight, double step)
{
    fontHeight = -RoundClamped((10.0 + step) * vcl::ScreenPixelsPerInch() / 72.0);
}

void ChangeFontSizeStep(int32_t& fontHeight, bool up, double& step)
{
    const auto halfStep = [&] {
        step = std::clamp(step + (up ? 0.5 : -0.5), kMinFontStep, kMaxFontStep);
        SetFontSizeStep(fontHeight, step);
    };
    const int32_t before = fontHeight;
    halfStep();
    if (fontHeight == before) halfStep();
}

bool HandleFontZoomKey(int32_t& key, vcl::TShiftState shift, int32_t& fontHeight, double defaultStep,
                       double& step)
{
    if (!shift.Contains(vcl::ssCtrl) || shift.Contains(vcl::ssShift) || shift.Contains(vcl::ssAlt))
        return false;
    switch (key) {
    case vcl::VK_0:
    case vcl::VK_NUMPAD0:
        step = defaultStep;
        SetFontSizeStep(fontHeight, step);
        break;
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
        ChangeFontSizeStep(fontHeight, true, step);
        break;
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        ChangeFontSizeStep(fontHeight, false, step);
        break;
    default:
        return false;
    }
    key = 0;
    return true;
}

} // namespace ov
