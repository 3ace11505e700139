/*
 * Measures time as the distance between the current tick count and a stored one. Expired, Within
 * and IsQuickRepeat all rest on Elapsed, and Invalidate and WaitExpired restart through Start,
 * which also clears the owner.
 */
#include "base/TickTimer.h"

#include "platform/Clock.h"

#include <limits>

namespace ov {

namespace {

constexpr int32_t kQuickRepeatMs = 400;
constexpr uint32_t kInvalidShiftMs = 100000000;
constexpr uint32_t kWaitStepMs = 10;

} // namespace

void TTickTimer::Start(const void* owner)
{
    StartTick = platform::TickCount();
    Owner = owner;
}

uint32_t TTickTimer::Elapsed() const
{
    // Unsigned arithmetic throughout: the absolute value of the most negative
    // 32-bit difference does not fit a signed 32-bit value.
    const uint32_t diff = platform::TickCount() - StartTick;
    return diff <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? diff : 0u - diff;
}

bool TTickTimer::Expired(int32_t ms) const
{
    // Widening to 64 bits keeps the sign of Ms, so a negative interval has always expired.
    return static_cast<int64_t>(Elapsed()) > ms;
}

bool TTickTimer::Within(int32_t ms, const void* owner) const
{
    if (owner && Owner && owner != Owner) return false;
    return static_cast<int64_t>(Elapsed()) <= ms;
}

bool TTickTimer::IsQuickRepeat(const void* owner) const
{
    return Within(kQuickRepeatMs, owner);
}

void TTickTimer::Invalidate()
{
    Start(nullptr);
    // The shift must follow Start, which overwrites StartTick; Elapsed then begins at 100,000,000.
    StartTick += kInvalidShiftMs;
}

void TTickTimer::WaitExpired(int32_t ms)
{
    // The comparison is strict, so even an interval of 0 waits until the tick count changes.
    while (!Expired(ms))
        platform::SleepMs(kWaitStepMs);
    Start(nullptr);
}

} // namespace ov
