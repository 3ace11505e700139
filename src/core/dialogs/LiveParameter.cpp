/*
 * Decides whether an edit sets its track bar, so that a dragged bar is not moved by its own
 * change.
 */
#include "dialogs/LiveParameter.h"

namespace ov {

bool EditMovesTrack(TTrackGuard guard, bool trackFocused, bool hasSender)
{
    switch (guard) {
    case TTrackGuard::Sender:
        return !(trackFocused && hasSender);
    case TTrackGuard::Focus:
        return !trackFocused;
    case TTrackGuard::None:
        break;
    }
    return true;
}

} // namespace ov
