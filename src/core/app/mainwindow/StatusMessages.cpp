/*
 * Decides message by message whether a text reaches the status or the hint panel, and keeps the
 * hold that shuts later messages out. Decide tests the running hold first, then the rule of the
 * message's kind, and starts a new hold only for a message that got past both.
 */
#include "app/mainwindow/StatusMessages.h"

#include "base/Random.h"
#include "platform/Clock.h"

#include <cstdlib>

namespace ov {

namespace {

constexpr uint32_t StartupQuietMs = 2000;
constexpr int32_t HintLockDraws = 200;
constexpr int32_t HintLockRelease = 100;

int32_t DrawHintChance()
{
    double u = 0;
    RandomUniforms(&u, 1);
    // Truncation gives 0 to 199 for u below 1, so 0.5025 becomes 100, the one value that releases
    // the lock.
    return static_cast<int32_t>(u * HintLockDraws);
}

} // namespace

TStatusMessages::TStatusMessages(platform::IClock& clock)
    : Draw(DrawHintChance), clock_(clock), createdTick_(clock.TickCount())
{
}

std::optional<TStatusMessages::TShown>
TStatusMessages::Decide(const std::string& text, int32_t kind, bool hold, int32_t timeMs,
                        const std::optional<std::string>& maximizedStatus)
{
    if (heldTick_ != 0) {
        // The difference of two 32-bit ticks, so a hold spans the wrap of the counter.
        const int64_t since = std::llabs(static_cast<int32_t>(clock_.TickCount() - heldTick_));
        // A message that itself asks to be held replaces a running one at once.
        if (since < displayTime_ && !hold) return std::nullopt;
        heldTick_ = 0;
    }
    displayTime_ = timeMs;
    std::optional<TShown> shown;
    if (kind == 1) {
        if (clock_.TickCount() - createdTick_ <= StartupQuietMs) return std::nullopt;
        shown = TShown{1, text.empty() && maximizedStatus ? *maximizedStatus : text};
    } else if (kind == 2) {
        if (HintLock) {
            if (!text.empty() && Draw() == HintLockRelease) HintLock = false;
            return std::nullopt;
        }
        shown = TShown{2, text};
    }
    if (hold) {
        // A tick of 0 would read as "nothing held".
        const uint32_t tick = clock_.TickCount();
        heldTick_ = tick != 0 ? tick : 1;
    }
    return shown;
}

} // namespace ov
