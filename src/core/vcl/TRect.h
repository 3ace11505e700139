#pragma once

#include <cstdint>

namespace ov {

// An integer point of a window or an image.
struct TPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

// A window rectangle: Top is the upper edge as the screen shows it.
struct TRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

} // namespace ov
