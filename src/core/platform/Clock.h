#pragma once

#include <atomic>
#include <cstdint>

namespace ov::platform {

// The millisecond clocks all timer-driven code compares against. MsClock and
// TickCount count milliseconds on the monotonic clock in an unsigned 32-bit
// value that wraps after 2^32 ms (about 49.7 days); code that compares them
// must allow for the wrap (see DeadlineReached and TTickTimer). TickCount64 is
// the same clock without the wrap, for waits that may outlast it.
class IClock
{
public:
    virtual ~IClock() = default;
    // The common millisecond clock, as a double.
    virtual double MsClock() const = 0;
    // The system tick count in milliseconds.
    virtual uint32_t TickCount() const = 0;
    // The same count in 64 bits: it never wraps, and its low 32 bits are TickCount.
    virtual uint64_t TickCount64() const = 0;
    // Blocks the calling thread for about Ms milliseconds.
    virtual void SleepMs(uint32_t ms) = 0;
};

// A clock that only moves when told to: SleepMs advances it instead of
// sleeping, so code that waits on the clock runs in virtual time.
class TManualClock final : public IClock
{
public:
    explicit TManualClock(uint32_t startMs = 0) : now_(startMs) {}

    void SetMs(uint32_t ms) { now_.store(ms); }
    // Moves the clock on by Ms; the 32-bit readings wrap like the real ones.
    void AdvanceMs(uint32_t ms) { now_.fetch_add(ms); }
    uint32_t Ms() const { return static_cast<uint32_t>(now_.load()); }

    double MsClock() const override { return static_cast<double>(Ms()); }
    uint32_t TickCount() const override { return Ms(); }
    uint64_t TickCount64() const override { return now_.load(); }
    void SleepMs(uint32_t ms) override { AdvanceMs(ms); }

private:
    std::atomic<uint64_t> now_;
};

// Installs Clock for the whole process (nullptr: the real clock again). The
// caller keeps it alive while it is installed.
void SetClock(IClock* clock);
// The installed clock.
IClock& Clock();

// The calls of the installed clock.
double MsClock();
uint32_t TickCount();
uint64_t TickCount64();
void SleepMs(uint32_t ms);

// True when a deadline in MsClock milliseconds has come: Now + 0.5 > Deadline
// (half a millisecond of slack), or Deadline lies more than 1.5e9 ms away in
// either direction, which means it was taken on the other side of a wrap of
// the clock and must not keep the caller waiting. A NaN counts as reached.
bool DeadlineReached(double now, double deadline);

} // namespace ov::platform
