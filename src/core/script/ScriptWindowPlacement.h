#pragma once

#include <cstdint>

namespace ov {

struct TScriptWindowBounds
{
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TScriptWindowBounds&) const = default;
};

// Where the script window goes next to a reference form (the main window
// when there is none or it is hidden).
//
// A new window next to the main window is square (its width kept) at the
// main window's left + 300, top + 150; next to another form it takes that
// form's width and 1.48 times its height (rounded) and is placed. An
// existing window is placed only when asked (Reposition), the reference is
// not the main window, the window is visible and its height is below the
// screen height - the reference's height - 6. Placing puts it at the
// reference's left, 6 pixels below it when there is room below, else 6
// above it; a negative top is cut off the window's height.
TScriptWindowBounds PlaceScriptWindow(const TScriptWindowBounds& window, bool created, bool visible,
                                      const TScriptWindowBounds& reference, bool referenceIsMain,
                                      bool reposition, int32_t screenHeight);

} // namespace ov
