#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ov {

namespace platform {
class IClock;
}

// Which of the main window's short messages are shown, and where: the status
// text (kind 1) or the hint text (kind 2). A held message keeps later ones
// out for its display time; status texts in the first 2000 ms after the
// window was made are dropped (start-up chatter); while the hint lock is set
// (a start-up warning in the hint text) hints are dropped, and each dropped
// non-empty hint releases the lock with a chance of 1 in 200.
class TStatusMessages
{
public:
    // The window is made now.
    explicit TStatusMessages(platform::IClock& clock);

    // The text to show and its panel (1 status, 2 hint).
    struct TShown
    {
        int32_t Kind = 1;
        std::string Text;
    };

    // Decides one message. MaximizedStatus is the active image window's status
    // line when that window is maximised; it stands in for an empty status
    // text. Nothing when the message is dropped.
    std::optional<TShown> Decide(const std::string& text, int32_t kind, bool hold, int32_t timeMs,
                                 const std::optional<std::string>& maximizedStatus);

    bool HintLock = false;
    // Draws 0 .. 199; 100 releases the hint lock.
    std::function<int32_t()> Draw;

    int32_t DisplayTime() const { return displayTime_; }
    bool Holding() const { return heldTick_ != 0; }

private:
    platform::IClock& clock_;
    uint32_t createdTick_;
    int32_t displayTime_ = 4000;
    // The tick of the held message; 0 when none is held.
    uint32_t heldTick_ = 0;
};

} // namespace ov
