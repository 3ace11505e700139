/*
 * Runs timers in one of two modes: each on its own QTimer, or, while a manual clock is installed,
 * on a countdown in remaining_ that AdvanceTimers lowers. A registry shared by all timers holds
 * that clock and the list of living timers, which the constructor and destructor keep up to date.
 * Setters and mode changes go through Restart, which picks the mode.
 */
#include "vcl/TTimer.h"

#include "platform/Clock.h"

#include <algorithm>
#include <vector>

namespace ov::vcl {

namespace {

// GUI thread only, like the timers.
struct TTimerRegistry
{
    std::vector<TTimer*> Timers; // creation order
    platform::TManualClock* Clock = nullptr;
};

TTimerRegistry& Registry()
{
    static TTimerRegistry registry;
    return registry;
}

} // namespace

TTimer::TTimer(TCustomForm* owner) : TComponent(owner)
{
    Registry().Timers.push_back(this);
    QObject::connect(&qtTimer_, &QTimer::timeout, [this] { Fire(); });
    Restart();
}

TTimer::~TTimer()
{
    std::vector<TTimer*>& timers = Registry().Timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TTimer::SetInterval(uint32_t ms)
{
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart()
{
    qtTimer_.stop();
    remaining_ = interval_;
    // QTimer takes a signed int, so longer intervals are capped.
    if (Running() && !Registry().Clock)
        qtTimer_.start(static_cast<int>(std::min<uint32_t>(interval_, INT32_MAX)));
}

void TTimer::Fire()
{
    if (OnTimer) OnTimer(this);
}

void SetManualTimers(platform::TManualClock* clock)
{
    Registry().Clock = clock;
    for (TTimer* timer : Registry().Timers)
        timer->Restart();
}

bool FireTimer(TTimer& timer)
{
    if (!Registry().Clock || !timer.Running()) return false;
    timer.remaining_ = timer.interval_;
    timer.Fire();
    return true;
}

void AdvanceTimers(uint32_t ms)
{
    TTimerRegistry& registry = Registry();
    if (!registry.Clock) return;
    uint32_t left = ms;
    for (;;) {
        TTimer* next = nullptr;
        // The strict comparison lets the timer created first win a tie. The list is searched anew
        // each round, since a handler may have changed it.
        for (TTimer* t : registry.Timers)
            if (t->Running() && (!next || t->remaining_ < next->remaining_)) next = t;
        if (!next || next->remaining_ > left) break;
        const uint32_t step = next->remaining_;
        // With intervals of 100 and 250, advancing by 250 takes steps of 100, 100 and 50: the
        // first timer ticks at 100 and 200, the second at 250.
        for (TTimer* t : registry.Timers)
            if (t->Running()) t->remaining_ -= step;
        left -= step;
        registry.Clock->AdvanceMs(step);
        // The next period is set before the handler runs, which may stop,
        // restart or free this timer.
        next->remaining_ = next->interval_;
        next->Fire();
    }
    for (TTimer* t : registry.Timers)
        if (t->Running()) t->remaining_ -= left;
    registry.Clock->AdvanceMs(left);
}

} // namespace ov::vcl
