#pragma once

namespace ov {

// A wait of a set length on the program's millisecond clock (MsClock), such
// as the pause between the frames of a sequence. A plain value owned by the
// window that waits; Start 0 means stopped.
struct TWaitTimer
{
    double Start = 0.0;
    double End = 0.0;
};

// Start := now (1 when now is exactly 0, so that a start at 0 still runs);
// End := Start + round(Seconds x 1000).
void StartWaitTimer(TWaitTimer& timer, double seconds);
void StopWaitTimer(TWaitTimer& timer);
bool WaitTimerRunning(const TWaitTimer& timer);
// Running and its end reached (DeadlineReached).
bool WaitTimerDue(const TWaitTimer& timer);
// Where now lies between Start and End, 0..1.
double WaitTimerProgress(const TWaitTimer& timer);
// Now into the record's End field: the camera window's own time stamps.
void StampNow(TWaitTimer& timer);

} // namespace ov
