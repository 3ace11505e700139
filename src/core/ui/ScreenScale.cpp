#include "ui/ScreenScale.h"

#include "vcl/Rounding.h"
#include "vcl/Screen.h"

namespace ov {

int32_t ScaleByDpi(int32_t pixels)
{
    return static_cast<int32_t>(int64_t{pixels} * vcl::ScreenPixelsPerInch() / 96);
}

int32_t ScreenScalePercent()
{
    return RoundClamped(vcl::ScreenPixelsPerInch() / 0.96);
}

} // namespace ov
