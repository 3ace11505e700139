#pragma once

#include <cstdint>

namespace ov::vcl {

// The screen's logical pixels per inch through the installed UiServices: 96 at
// 100 % scale, and always 96 headless and in tests unless a test sets it.
int32_t ScreenPixelsPerInch();

} // namespace ov::vcl
