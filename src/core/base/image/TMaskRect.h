#pragma once

#include <cstdint>

namespace ov {

// The bounding rectangle of a selection mask, inclusive pixel coordinates;
// Top is the lowest row index (row 0 is the first row in memory). An empty
// selection has Top beyond Bottom, so loops over the rows Top..Bottom run
// zero times.
struct TMaskRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    // Note the order: horizontal pair first, then the vertical pair.
    void GetBounds(int32_t& left, int32_t& right, int32_t& top, int32_t& bottom) const
    {
        left = Left;
        right = Right;
        top = Top;
        bottom = Bottom;
    }
};

} // namespace ov
