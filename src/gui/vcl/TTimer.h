#pragma once

#include "vcl/Events.h"
#include "vcl/TComponent.h"

#include <QTimer>

#include <cstdint>

namespace ov::platform {
class TManualClock;
}

namespace ov::vcl {

// A timer of the GUI thread: while Enabled with an Interval above 0 it calls
// OnTimer every Interval milliseconds. Setting Enabled or Interval starts the
// period anew. Created enabled with an interval of 1000 ms.
class TTimer : public TComponent
{
public:
    explicit TTimer(TCustomForm* owner = nullptr);
    ~TTimer() override;

    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

    // Enabled with an interval above 0.
    bool Running() const { return enabled_ && interval_ > 0; }

private:
    friend bool FireTimer(TTimer& timer);
    friend void AdvanceTimers(uint32_t ms);
    friend void SetManualTimers(platform::TManualClock* clock);

    void Restart();
    void Fire();

    uint32_t interval_ = 1000;
    bool enabled_ = true;
    QTimer qtTimer_;
    // With manual timers: milliseconds until the next tick.
    uint32_t remaining_ = 0;
};

// Test hooks: timers in virtual time, so no test waits.
//
// SetManualTimers(&clock) makes every timer manual: none runs a real timer
// any more; they tick only through AdvanceTimers, which also moves Clock on.
// nullptr gives the timers real time back, each starting its period anew.
// Install the same clock with platform::SetClock when the code under test
// reads the time.
//
//   platform::TManualClock clock;
//   SetManualTimers(&clock);
//   AdvanceTimers(250);     // every tick due within 250 ms, in time order
//   SetManualTimers(nullptr);
void SetManualTimers(platform::TManualClock* clock);

// Moves the clock on by Ms and fires every tick that falls due on the way, in
// time order (ties in creation order of the timers); a handler sees the clock
// at its tick. Timers started, stopped or freed by handlers count from then.
void AdvanceTimers(uint32_t ms);

// With manual timers: a tick of a running Timer now, its period starting anew;
// false (and no call) when it is not running.
bool FireTimer(TTimer& timer);

} // namespace ov::vcl
