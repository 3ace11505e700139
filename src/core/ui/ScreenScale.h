#pragma once

#include <cstdint>

namespace ov {

// Window sizes are designed at 96 pixels per inch; these scale them to the
// screen's resolution (vcl::ScreenPixelsPerInch).

// Pixels at 96 dpi as pixels at the screen's resolution: pixels x pixels per
// inch div 96, the remainder dropped.
int32_t ScaleByDpi(int32_t pixels);
// The screen's pixels per inch / 0.96, rounded: 100 at 96 dpi, 150 at 144.
int32_t ScreenScalePercent();

} // namespace ov
