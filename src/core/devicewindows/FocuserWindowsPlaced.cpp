/*
 * Holds one shared record, created on the first call.
 */
#include "devicewindows/FocuserWindowsPlaced.h"

namespace ov {

TFocuserWindowsPlaced& FocuserWindowsPlaced()
{
    static TFocuserWindowsPlaced placed;
    return placed;
}

} // namespace ov
