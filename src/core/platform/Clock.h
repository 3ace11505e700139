#pragma once

#include <atomic>
#include <cstdint>

namespace ov::platform {

// The millisecond clocks all timer-driven code compares against, on the
// monotonic clock, which starts at boot. MsClock counts the milliseconds as a
// double without a wrap (a double holds them exactly for 285,000 years), so
// "now >= next" and "now - start > limit" stay true however long the machine
// has been running. TickCount is the same count cut to 32 bits: it wraps
// after 2^32 ms (about 49.7 days), and code that compares it must use
// unsigned differences (see TTickTimer). TickCount64 is the count in 64 bits.
class IClock
{
public:
    virtual ~IClock() = default;
    // The common millisecond clock, as a double; it never wraps.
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
    // Moves the clock on by Ms; the 32-bit readings wrap like the real ones,
    // MsClock and TickCount64 go on past 2^32.
    void AdvanceMs(uint32_t ms) { now_.fetch_add(ms); }
    // The 32-bit reading, as TickCount.
    uint32_t Ms() const { return static_cast<uint32_t>(now_.load()); }

    double MsClock() const override { return static_cast<double>(now_.load()); }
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

// True when a deadline in MsClock milliseconds has come: Now + 0.5 >
// Deadline (half a millisecond of slack). A NaN counts as reached.
bool DeadlineReached(double now, double deadline);

} // namespace ov::platform
