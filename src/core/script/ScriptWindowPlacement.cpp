/*
 * Derives the window's new rectangle from a copy of the given one, so the caller's bounds stay
 * untouched and an unplaced window comes back with its old position.
 */
#include "script/ScriptWindowPlacement.h"

#include <cmath>

namespace ov {

TScriptWindowBounds PlaceScriptWindow(const TScriptWindowBounds& window, bool created, bool visible,
                                      const TScriptWindowBounds& reference, bool referenceIsMain,
                                      bool reposition, int32_t screenHeight)
{
    TScriptWindowBounds result = window;
    bool place = reposition;
    if (created) {
        if (referenceIsMain) {
            result.Height = result.Width;
            result.Left = reference.Left + 300;
            result.Top = reference.Top + 150;
            return result;
        }
        result.Width = reference.Width;
        // Under the default rounding mode exact halves go to the even number; a reference height
        // of 500 gives 740.
        result.Height = static_cast<int32_t>(std::nearbyint(1.48 * reference.Height));
        place = true;
    } else {
        place = place && !referenceIsMain && visible && result.Height < screenHeight - reference.Height - 6;
    }
    if (!place) return result;
    result.Left = reference.Left;
    const int32_t bottom = reference.Top + reference.Height;
    result.Top = bottom < screenHeight - result.Height ? bottom + 6 : reference.Top - result.Height - 6;
    if (result.Top < 0) {
        // Adding the negative top keeps the bottom edge in place: top -40 with height 500 becomes
        // top 0 with height 460.
        result.Height += result.Top;
        result.Top = 0;
    }
    return result;
}

} // namespace ov
