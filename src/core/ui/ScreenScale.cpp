#include "ui/ScreenScale.h"

#include "base/Rounding.h"
#include "vcl/Screen.h"

namespace ov {

int32_t ScaleByDpi(int32_t pixels)
{
    return RoundClamped(static_cast<double>(pixels) * vcl::ScreenPixelsPerInch() / 96.0);
}

int32_t ScreenScalePercent()
{
    return RoundClamped(vcl::ScreenPixelsPerInch() / 0.96);
}

} // namespace ov
