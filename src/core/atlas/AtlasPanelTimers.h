#pragma once

#include <cstdint>

namespace ov {

// The state machines the atlas window's panel timers tick. Each works on the
// tag of its timer, as the window keeps it.

// ---- The rotator panel's press-and-hold buttons (TimerRotation, 100 ms) ----

// What a tick of the hold timer asks for.
enum class TRotatorHoldTick : uint8_t
{
    // The timer stops: the button was released, the window is hidden or the
    // hold went on for 90 ticks.
    Stop,
    // Wait for the next tick.
    Wait,
    // Press "+" (or "-") again, without modifier keys.
    RepeatPlus,
    RepeatMinus
};

// A press of "+" (Plus) or "-": the degrees to take off the rotator angle.
// Repeat: the timer already runs (the press comes from a tick), which
// doubles the step; otherwise the step turns with a Mirrored chart and Tag
// takes it, and the caller starts the timer. Ctrl and Shift halve the step
// each.
double RotatorPressStep(bool plus, bool repeat, bool mirrored, bool ctrl, bool shift, int32_t& tag);
// A tick with the timer's Tag: it counts away from 0, and from |Tag| = 4 on
// the press is repeated. Visible: the atlas window is shown.
TRotatorHoldTick RotatorHoldTick(int32_t& tag, bool visible);

// ---- The rotator's move (TimerMoveRotator, 500 ms) ----

inline constexpr int32_t kRotatorMovePolls = 60;

// The relative move that turns the field by Delta: reversed with the
// rotator option AtlasReverseAngle.
double RotatorMoveDegrees(double delta, bool reverse);
// A poll while the rotator moves: Tag counts the polls; true when the move
// is over (the rotator stopped, or Tag reached 60), Tag then 0. A move
// started with Tag 1 thus ends after at most 59 polls, about 30 s.
bool RotatorMovePoll(int32_t& tag, bool moving);

// ---- The overlaid images' blinking (TimerBlink, ImagesBlinkTime) ----

// The tag a blink starts with: odd, so the images disappear at once.
inline constexpr int32_t kBlinkStartTag = 1;
// Whether the chart draws the overlaid images: not while their Hide button
// is down, and while blinking only in the even phases.
bool MappedImagesDrawn(bool hidden, bool blinking, int32_t tag);

} // namespace ov
