#pragma once

#include <cstdint>

namespace ov {

// Where a family of free windows (profiles, growth curves) was last left:
// the position of the last one moved and the size of the last one resized
// while visible; 0 = none.
struct TPlacementMemory
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

struct TPlacedPosition
{
    int32_t Left = 0;
    int32_t Top = 0;
};

// A new window of Width x Height: 30 pixels below and right of the last
// position while that leaves it on a ScreenWidth x ScreenHeight screen (its
// top 100 pixels clear of the bottom), else near the main window's corner,
// (80 + 6 R, 120 + 6 R) in with R in 0..9 so that windows opened one after
// the other don't cover each other exactly.
TPlacedPosition PlaceFreeWindow(const TPlacementMemory& last, int32_t width, int32_t height,
                                int32_t screenWidth, int32_t screenHeight, int32_t mainLeft, int32_t mainTop,
                                int32_t r);

} // namespace ov
