#pragma once

#include <cstdint>
#include <string_view>

namespace ov {

class TTelescope;

// The timed and continuous moves of the telescope window's Move page and of
// its public MoveDirection. Durations in milliseconds, -1 meaning: start the
// motion and return without stopping it.

// The longest MoveDirection that is timed; longer ones start a motion that
// runs until stopped.
constexpr int32_t kLongestTimedMoveMs = 10000;

// Moves Driver in Direction ("N", "S", "E", "W", any case; the first letter
// counts) for |Ms|, the opposite way when Ms is negative; any other letter
// moves nothing. The driver is told it is a guide pulse and, with BumpMark,
// a bump through the active-optics unit's relay port. True when a move went
// out; the driver's MoveFailed then tells whether the mount took it (false
// after a call that moved nothing).
bool MoveInDirection(TTelescope& driver, std::string_view direction, int32_t ms, bool bumpMark);

// The direction buttons of the Move page, by their Tag: 1 NE, 2 N, 3 NW,
// 4 E, 5 W, 6 SE, 7 S, 8 SW. A continuous move (until StopAll) that way;
// nothing for another Tag.
void StartDirectionMove(TTelescope& driver, int32_t tag);

// The step of the GOTO emulation in degrees for the step choice Index
// (0 5°, 1 1°, 2 15', 3 3'; any other 5°), an eighth of it with Ctrl.
double EmulatedStepDegrees(int32_t index, bool ctrl);

// The emulated GOTO of direction button Tag from RaHours, Dec by Step
// degrees: north adds to Dec, east adds Step / 15 hours to RA; RA wrapped
// into 0..24, Dec clamped to +-90.
void EmulatedDirectionTarget(int32_t tag, double step, double& raHours, double& dec);

// The step buttons by Tag (1 N, 2 S, 3 E, 4 W): the emulated GOTO target
// from RaHours, Dec by StepX (RA) or StepY (Dec) degrees, and the sleep after
// it (Round(step x 100) + 100 ms); false for another Tag.
bool EmulatedStepTarget(int32_t tag, double stepX, double stepY, double& raHours, double& dec,
                        int32_t& sleepMs);
// The same buttons as timed moves of StepX (E, W) or StepY (N, S) seconds.
void TimedStepMove(TTelescope& driver, int32_t tag, double stepX, double stepY);

} // namespace ov
