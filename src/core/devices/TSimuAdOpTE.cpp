/*
 * Keeps the step position of a simulated active-optics unit and turns its moves into shifts of the
 * camera and guider simulators' skies. AOMove has two paths: a pending BumpMove acts as a mount
 * move and leaves X and Y alone, otherwise the steps change X and Y.
 */
#include "devices/TSimuAdOpTE.h"

#include "devices/TSXAdOpTE.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// In the order the unit takes them: the move's bit, the simulators'
// direction and the step's sign on each axis.
struct TSimuAODirection
{
    int32_t Bit;
    int32_t SimDirection;
    int32_t Dx;
    int32_t Dy;
};
// AOMove walks this table in order, so bits 6 move north first, then west. East and west swap
// codes between bit and simulator direction.
constexpr TSimuAODirection kSimuAODirections[] = {{4, 4, 0, 1}, {8, 8, 0, -1}, {1, 2, 1, 0}, {2, 1, -1, 0}};

void ShiftSimulatedSkies(int32_t direction, int32_t ms, bool activeOptics)
{
    CamSimMountMove(SimuCamera(), direction, ms, activeOptics);
    CamSimMountMove(SimuGuider(), direction, ms, activeOptics);
}

} // namespace

bool TSimuAdOpTE::Connect(int32_t port, bool, bool)
{
    PortNumber = port;
    BumpMove = false;
    return true;
}

bool TSimuAdOpTE::AOCenter(bool)
{
    CamSimResetShift(SimuCamera());
    CamSimResetShift(SimuGuider());
    X = 0;
    Y = 0;
    DriverWait(1000);
    return true;
}

bool TSimuAdOpTE::AOPosition(double& x, double& y)
{
    x = std::clamp(X, -Travel, Travel) / static_cast<double>(Travel);
    y = std::clamp(Y, -Travel, Travel) / static_cast<double>(Travel);
    return true;
}

void TSimuAdOpTE::AOSetPosition(double x, double y)
{
    const auto steps = [](double v) {
        return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1.0, 1.0) * Travel));
    };
    // One call sets one axis and keeps the other; a tie sets Y. The skies are not shifted here.
    if (std::fabs(x) > std::fabs(y))
        X = steps(x);
    else
        Y = steps(y);
}

void TSimuAdOpTE::AOMove(int32_t bits, int32_t ms)
{
    if (BumpMove) {
        // The request serves one move only. It is handled before the zero test below, so a bump of
        // 0 ms still uses it up.
        BumpMove = false;
        for (const TSimuAODirection& d : kSimuAODirections) {
            if (!(bits & d.Bit)) continue;
            if (TTelescopeSimulator* simulator = TelescopeSimulatorWindow())
                simulator->PostCode(SimAOBump, d.SimDirection);
            ShiftSimulatedSkies(d.SimDirection, ms, false);
        }
        return;
    }
    if (ms == 0) return;
    const int32_t steps = AOStepCount(ms);
    for (const TSimuAODirection& d : kSimuAODirections) {
        if (!(bits & d.Bit)) continue;
        const int32_t oldX = X;
        const int32_t oldY = Y;
        X = std::clamp(X + d.Dx * steps, -Travel, Travel);
        Y = std::clamp(Y + d.Dy * steps, -Travel, Travel);
        // Only steps really made shift the skies: at X = 48, five steps east stop at 50, so 2
        // steps give 66 ms.
        const int32_t moved = std::abs(X - oldX) + std::abs(Y - oldY);
        if (moved > 0) ShiftSimulatedSkies(d.SimDirection, UnitsPerStep * moved, true);
    }
}

} // namespace ov
