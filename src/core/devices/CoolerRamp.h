#pragma once

#include <cstdint>

namespace ov {

// A slow change of the camera's cooler set point: one step every 15 s, four
// steps a minute, from the start to the end temperature (degrees Celsius).
// A plain value owned by the camera window; times on MsClock.
struct TCoolerRamp
{
    static constexpr int32_t ActiveMarker = 13571357;

    int32_t StepsDone = 0;
    int32_t StepTotal = 0;
    int32_t Spare = 0;
    int32_t Marker = 0;
    double NextStepTime = 0.0;
    double StartTemperature = 0.0;
    double EndTemperature = 0.0;
};

// Minutes x 4 steps, the first due now.
void StartCoolerRamp(TCoolerRamp& ramp, double startTemperature, double endTemperature, double minutes);
bool CoolerRampActive(const TCoolerRamp& ramp);
void CoolerRampStop(TCoolerRamp& ramp);
bool CoolerRampStepDue(const TCoolerRamp& ramp);
// The next set point (a ramp without steps gives the end temperature); the
// step after it is due in 15 s.
double CoolerRampNextSetpoint(TCoolerRamp& ramp);
// 0..100 while active (100 for a ramp without steps), else 0.
double CoolerRampPercent(const TCoolerRamp& ramp);
bool CoolerRampFinished(const TCoolerRamp& ramp);

} // namespace ov
