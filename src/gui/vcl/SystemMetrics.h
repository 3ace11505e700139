#pragma once

#include <cstdint>

namespace ov::vcl {

// The system metrics the drawing code asks for, with the numbers of the
// Windows API.
inline constexpr int32_t SM_CXSCREEN = 0;
inline constexpr int32_t SM_CYSCREEN = 1;
inline constexpr int32_t SM_CYCAPTION = 4;
inline constexpr int32_t SM_CXFRAME = 32;
inline constexpr int32_t SM_CYFRAME = 33;
inline constexpr int32_t SM_CXMENUCHECK = 71;
inline constexpr int32_t SM_CYMENUCHECK = 72;

// A metric in pixels from the application style and the primary screen:
//   SM_CXMENUCHECK, SM_CYMENUCHECK   the style's check indicator
//   SM_CYCAPTION                     the style's title-bar height
//   SM_CXFRAME, SM_CYFRAME           the style's sub-window frame
//   SM_CXSCREEN, SM_CYSCREEN         the primary screen (0 without one)
// 0 for any other index.
int32_t GetSystemMetrics(int32_t index);

} // namespace ov::vcl
