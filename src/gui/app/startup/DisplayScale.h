#pragma once

#include <cstdint>

namespace ov {

// The scale of the primary screen in percent, as the window system applies
// it (DisplayScalePercentOf its logical resolution and pixel ratio); 100
// without a screen.
int32_t GetDisplayScalePercent();

} // namespace ov
