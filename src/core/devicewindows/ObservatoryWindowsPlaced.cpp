/*
 * Keeps one program-wide set of placement flags, all false at first.
 */
#include "devicewindows/ObservatoryWindowsPlaced.h"

namespace ov {

TObservatoryWindowsPlaced& ObservatoryWindowsPlaced()
{
    static TObservatoryWindowsPlaced placed;
    return placed;
}

} // namespace ov
