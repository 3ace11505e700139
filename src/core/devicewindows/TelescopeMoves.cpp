/*
 * Translates directions and button tags into mount motion, either as driver moves or as new
 * coordinates for an emulated GOTO. The eight direction buttons share one table, which gives
 * StartDirectionMove its driver call and EmulatedDirectionTarget its signs, while the four step
 * buttons use a separate tag numbering. The target functions only update the caller's coordinates
 * and send nothing to the mount.
 */
#include "devicewindows/TelescopeMoves.h"

#include "base/NumericHelpers.h"
#include "devices/TTelescope.h"

#include <array>
#include <cstdlib>

namespace ov {

namespace {

using TMoveCall = void (TTelescope::*)(int32_t);

// A direction button: its move, and which way it steps the GOTO emulation
// (+1 north or east, -1 south or west).
struct TDirectionButton
{
    TMoveCall Move;
    int8_t DecSign;
    int8_t RaSign;
};

// Rows stand in Tag order, row 0 for Tag 1, so reordering them would rewire the buttons.
constexpr std::array<TDirectionButton, 8> kDirectionButtons = {{
    {&TTelescope::MoveNorthEast, 1, 1},
    {&TTelescope::MoveNorth, 1, 0},
    {&TTelescope::MoveNorthWest, 1, -1},
    {&TTelescope::MoveEast, 0, 1},
    {&TTelescope::MoveWest, 0, -1},
    {&TTelescope::MoveSouthEast, -1, 1},
    {&TTelescope::MoveSouth, -1, 0},
    {&TTelescope::MoveSouthWest, -1, -1},
}};

const TDirectionButton* DirectionButton(int32_t tag)
{
    if (tag < 1 || tag > 8) return nullptr;
    return &kDirectionButtons[static_cast<size_t>(tag - 1)];
}

void MoveTargetBy(double raStepDeg, double decStepDeg, double& raHours, double& dec)
{
    // Folded whatever the step: a large step typed in must not reach the
    // mount as an RA outside 0..24 h.
    raHours = FloorModReal(raHours + raStepDeg / 15.0, 24.0);
    // Dec stops at the pole instead of crossing it: 88 plus a step of 5 gives 90, and RA is not
    // turned by 12 h.
    dec = ClampReal(dec + decStepDeg, -90.0, 90.0);
}

} // namespace

bool MoveInDirection(TTelescope& driver, std::string_view direction, int32_t ms, bool bumpMark)
{
    const bool negative = ms < 0;
    // In 64 bits: the magnitude of the most negative int32 does not fit.
    const int64_t magnitude = std::llabs(int64_t{ms});
    // A request of 10000 ms is still timed; 10001 becomes -1 and runs until stopped.
    const int32_t t = magnitude > kLongestTimedMoveMs ? -1 : static_cast<int32_t>(magnitude);
    char letter = direction.empty() ? '\0' : direction.front();
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');

    TMoveCall move = nullptr;
    switch (letter) {
    case 'E':
        move = negative ? &TTelescope::MoveWest : &TTelescope::MoveEast;
        break;
    case 'W':
        move = negative ? &TTelescope::MoveEast : &TTelescope::MoveWest;
        break;
    case 'N':
        move = negative ? &TTelescope::MoveSouth : &TTelescope::MoveNorth;
        break;
    case 'S':
        move = negative ? &TTelescope::MoveNorth : &TTelescope::MoveSouth;
        break;
    default:
        break;
    }
    // Both marks are set before the move and cleared after it; left set, they would still mark the
    // driver's later moves.
    driver.BumpMove = bumpMark;
    driver.GuidePulse = true;
    // No move, no failure of one: an earlier refusal is not this call's.
    driver.MoveFailed = false;
    if (move) (driver.*move)(t);
    driver.BumpMove = false;
    driver.GuidePulse = false;
    return move != nullptr;
}

void StartDirectionMove(TTelescope& driver, int32_t tag)
{
    if (const TDirectionButton* button = DirectionButton(tag)) (driver.*button->Move)(-1);
}

// Index 2 with Ctrl gives 0.25 / 8 = 0.03125 degrees.
double EmulatedStepDegrees(int32_t index, bool ctrl)
{
    double d = 5.0;
    if (index == 1) d = 1.0;
    if (index == 2) d = 0.25;
    if (index == 3) d = 0.05;
    return ctrl ? d / 8.0 : d;
}

void EmulatedDirectionTarget(int32_t tag, double step, double& raHours, double& dec)
{
    const TDirectionButton* button = DirectionButton(tag);
    if (!button) return;
    // Tag 3 with a step of 3 adds 3 degrees to Dec and takes 0.2 h from RA.
    MoveTargetBy(button->RaSign * step, button->DecSign * step, raHours, dec);
}

bool EmulatedStepTarget(int32_t tag, double stepX, double stepY, double& raHours, double& dec,
                        int32_t& sleepMs)
{
    switch (tag) {
    case 1:
        MoveTargetBy(0.0, stepY, raHours, dec);
        break;
    case 2:
        MoveTargetBy(0.0, -stepY, raHours, dec);
        break;
    case 3:
        MoveTargetBy(stepX, 0.0, raHours, dec);
        break;
    case 4:
        MoveTargetBy(-stepX, 0.0, raHours, dec);
        break;
    default:
        return false;
    }
    // The sleep follows the step of the axis that moved: 5 degrees give 600 ms.
    sleepMs = RoundClamped((tag <= 2 ? stepY : stepX) * 100.0) + 100;
    return true;
}

void TimedStepMove(TTelescope& driver, int32_t tag, double stepX, double stepY)
{
    // Steps are seconds here, and kLongestTimedMoveMs is not applied: 20 s goes out as 20000 ms.
    const int32_t y = RoundClamped(stepY * 1000.0);
    const int32_t x = RoundClamped(stepX * 1000.0);
    switch (tag) {
    case 1:
        driver.MoveNorth(y);
        break;
    case 2:
        driver.MoveSouth(y);
        break;
    case 3:
        driver.MoveEast(x);
        break;
    case 4:
        driver.MoveWest(x);
        break;
    default:
        break;
    }
}

} // namespace ov
