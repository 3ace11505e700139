/*
 * Moves a set point in equal steps from a start to an end temperature. After StartCoolerRamp the
 * owner polls CoolerRampStepDue and takes a value from CoolerRampNextSetpoint whenever it is true.
 * Reaching the last step does not end the ramp: it stays active until CoolerRampStop clears the
 * marker.
 */
#include "devices/CoolerRamp.h"

#include "base/NumericHelpers.h"
#include "platform/Clock.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

constexpr double kCoolerStepMs = 15000.0;

// Steps done over the total, 1 for a ramp without steps (it is over at once).
double CoolerRampFraction(const TCoolerRamp& ramp)
{
    if (ramp.StepTotal <= 0) return 1.0;
    return std::min(static_cast<double>(ramp.StepsDone) / ramp.StepTotal, 1.0);
}

} // namespace

void StartCoolerRamp(TCoolerRamp& ramp, double startTemperature, double endTemperature, double minutes)
{
    ramp.StepsDone = 0;
    // Ten minutes make 40 steps, and a negative time makes none. The cap keeps the product at
    // 4000000, well inside an int32_t.
    ramp.StepTotal = RoundClamped(ClampReal(minutes, 0.0, 1e6) * 4.0);
    ramp.Marker = TCoolerRamp::ActiveMarker;
    ramp.NextStepTime = platform::MsClock();
    ramp.StartTemperature = startTemperature;
    ramp.EndTemperature = endTemperature;
}

bool CoolerRampActive(const TCoolerRamp& ramp)
{
    return ramp.Marker == TCoolerRamp::ActiveMarker;
}

void CoolerRampStop(TCoolerRamp& ramp)
{
    ramp.Marker = 0;
}

bool CoolerRampStepDue(const TCoolerRamp& ramp)
{
    return platform::DeadlineReached(platform::MsClock(), ramp.NextStepTime);
}

double CoolerRampNextSetpoint(TCoolerRamp& ramp)
{
    // Counting first makes the first value already one step away from the start: 20 to -20 degrees
    // in 40 steps begins with 19.
    ++ramp.StepsDone;
    ramp.NextStepTime = platform::MsClock() + kCoolerStepMs;
    return ramp.StartTemperature + (ramp.EndTemperature - ramp.StartTemperature) * CoolerRampFraction(ramp);
}

double CoolerRampPercent(const TCoolerRamp& ramp)
{
    if (!CoolerRampActive(ramp)) return 0.0;
    return 100.0 * CoolerRampFraction(ramp);
}

bool CoolerRampFinished(const TCoolerRamp& ramp)
{
    return ramp.StepsDone >= ramp.StepTotal;
}

} // namespace ov
