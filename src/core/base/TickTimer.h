#pragma once

#include <cstdint>

namespace ov {

// A time-out or double-action timer owned by its user: the tick count when it
// was started and the object it was started for (may be null). The elapsed
// time is now − start taken as a signed 32-bit value and made absolute, so it
// stays right across the wrap of the tick counter and a start in the future
// counts like one in the past.
struct TTickTimer
{
    uint32_t StartTick = 0;
    const void* Owner = nullptr;

    // Starts the timer now for Owner.
    void Start(const void* owner);
    // Milliseconds since the start, 0 .. 2^31.
    uint32_t Elapsed() const;
    // More than Ms milliseconds have passed.
    bool Expired(int32_t ms) const;
    // At most Ms milliseconds have passed, and Owner is not a different object
    // than the one the timer was started for (null on either side matches).
    bool Within(int32_t ms, const void* owner) const;
    // A second action on the same object within 400 ms.
    bool IsQuickRepeat(const void* owner) const;
    // Restarts the timer for no owner, far enough from now that Expired is
    // true and Within false for any interval below 100,000,000 ms.
    void Invalidate();
    // Blocks the calling thread, sleeping in steps of 10 ms, until Expired(Ms);
    // then starts the timer again for no owner.
    void WaitExpired(int32_t ms);
};

} // namespace ov
