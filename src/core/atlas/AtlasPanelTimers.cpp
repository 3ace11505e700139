/*
 * Steps the rotator and blink timers as plain functions that keep no state between calls: what
 * must last is in the tag the caller passes. A press sets the tag to 1 or -1, and the hold ticks
 * move it away from 0, its sign giving the direction to repeat.
 */
#include "atlas/AtlasPanelTimers.h"

#include "vcl/Rounding.h"

#include <cstdlib>

namespace ov {

namespace {

constexpr int32_t kRotatorRepeatFrom = 4;
constexpr int32_t kRotatorHoldTicks = 90;

} // namespace

double RotatorPressStep(bool plus, bool repeat, bool mirrored, bool ctrl, bool shift, int32_t& tag)
{
    double x = plus ? 1.0 : -1.0;
    if (repeat) {
        x *= 2.0;
    } else {
        // A repeat skips the mirroring because its direction comes from the tag, which was stored
        // after the flip.
        if (mirrored) x = -x;
        tag = RoundClamped(x);
    }
    if (ctrl) x *= 0.5;
    if (shift) x *= 0.5;
    return x;
}

TRotatorHoldTick RotatorHoldTick(int32_t& tag, bool visible)
{
    const int32_t a = tag;
    if (std::abs(a) > kRotatorHoldTicks || a == 0 || !visible) return TRotatorHoldTick::Stop;
    if (a > 0) {
        tag = a + 1;
        return a >= kRotatorRepeatFrom ? TRotatorHoldTick::RepeatPlus : TRotatorHoldTick::Wait;
    }
    tag = a - 1;
    return a <= -kRotatorRepeatFrom ? TRotatorHoldTick::RepeatMinus : TRotatorHoldTick::Wait;
}

double RotatorMoveDegrees(double delta, bool reverse)
{
    return reverse ? -delta : delta;
}

bool RotatorMovePoll(int32_t& tag, bool moving)
{
    ++tag;
    if (tag < kRotatorMovePolls && moving) return false;
    tag = 0;
    return true;
}

bool MappedImagesDrawn(bool hidden, bool blinking, int32_t tag)
{
    return !hidden && !(blinking && (tag & 1) != 0);
}

} // namespace ov
