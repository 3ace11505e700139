/*
 * Sends a dither offset to the mount as up to two timed moves, one per axis; BlindDitherMoves
 * unpacks the request, gets the offset using the caller's state and hands it to DitherMoves.
 */
#include "devicewindows/TelescopeDither.h"

#include "devices/DitherGenerator.h"
#include "devices/TTelescope.h"
#include "platform/Clock.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

constexpr int32_t kLongestSkippedDitherMs = 9;
constexpr uint32_t kDitherAxisPauseMs = 50;

} // namespace

void DitherMoves(TTelescope& driver, double dx, double dy)
{
    // The limit is tested after rounding, so 9.4 is skipped while 9.6 goes out as 10; past it, dx
    // cannot be zero.
    const int32_t a = RoundClamped(std::fabs(dx));
    if (a > kLongestSkippedDitherMs) {
        if (dx > 0.0)
            driver.MoveEast(a);
        else
            driver.MoveWest(a);
        platform::SleepMs(kDitherAxisPauseMs);
    }
    const int32_t b = RoundClamped(std::fabs(dy));
    if (b > kLongestSkippedDitherMs) {
        if (dy > 0.0)
            driver.MoveNorth(b);
        else
            driver.MoveSouth(b);
    }
}

void BlindDitherMoves(TTelescope& driver, TDitherState& state, int32_t packed)
{
    const TDitherParam param = UnpackDitherParam(packed);
    double dx = 0.0;
    double dy = 0.0;
    NextDitherOffset(state, param.X, param.Y, param.Spiral, true, dx, dy);
    DitherMoves(driver, dx, dy);
}

} // namespace ov
