/*
 * Keeps a wait as two time stamps that the queries compare with the clock at each call, so nothing
 * fires by itself and the owner must poll.
 */
#include "devices/WaitTimer.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace ov {

void StartWaitTimer(TWaitTimer& timer, double seconds)
{
    const double now = platform::MsClock();
    timer.Start = now == 0.0 ? 1.0 : now;
    timer.End = timer.Start + std::nearbyint(seconds * 1000.0);
}

void StopWaitTimer(TWaitTimer& timer)
{
    timer.Start = 0.0;
}

bool WaitTimerRunning(const TWaitTimer& timer)
{
    return timer.Start > 0.0;
}

bool WaitTimerDue(const TWaitTimer& timer)
{
    return WaitTimerRunning(timer) && platform::DeadlineReached(platform::MsClock(), timer.End);
}

double WaitTimerProgress(const TWaitTimer& timer)
{
    const double span = timer.End - timer.Start;
    // An empty or negative span counts as finished, which also avoids a division by zero.
    if (span <= 0.0) return 1.0;
    return std::clamp((platform::MsClock() - timer.Start) / span, 0.0, 1.0);
}

void StampNow(TWaitTimer& timer)
{
    timer.End = platform::MsClock();
}

} // namespace ov
