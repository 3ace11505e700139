/*
 * Picks the corner of a new free window by stepping on from the remembered position or, failing
 * that, from the main window's corner.
 */
#include "tools/WindowPlacement.h"

namespace ov {

TPlacedPosition PlaceFreeWindow(const TPlacementMemory& last, int32_t width, int32_t height,
                                int32_t screenWidth, int32_t screenHeight, int32_t mainLeft, int32_t mainTop,
                                int32_t r)
{
    // One coordinate may be 0; both at 0 mean no position.
    if ((last.Left != 0 || last.Top != 0) && last.Top < screenHeight - height - 100 &&
        last.Left < screenWidth - width)
        return {last.Left + 30, last.Top + 30};
    return {mainLeft + 80 + 6 * r, mainTop + 120 + 6 * r};
}

} // namespace ov
