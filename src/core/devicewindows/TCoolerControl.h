#pragma once

#include "devices/CoolerRamp.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

class TACamera;

// The cooler of the main camera as the camera window's Temp. page drives it:
// one set point sent at once, or a ramp that sends a new set point every
// 15 s from the current to the target temperature. Every set point asks for
// confirmation first; without a connected camera the user is warned and a
// ramp stops.
//
//   TCoolerControl cooler(mainCamera);
//   cooler.StartRamp(-10.0, 5);     // asks, then ramps over 5 minutes
//   ...every timer tick: cooler.Tick(windowVisible);
class TCoolerControl
{
public:
    // Set points go out with full power.
    static constexpr double kPower = 100.0;

    explicit TCoolerControl(TACamera& mainCamera);

    TCoolerRamp Ramp;
    // The ramp gauge, 0..100, and whether the ramp warms the sensor (the
    // gauge's warm colour) or cools it.
    int32_t GaugePosition = 0;
    bool Warming = false;

    // Status texts for the window's status line.
    std::function<void(const std::string&)> OnStatus;
    // The ramp started, stepped or stopped: the buttons and the gauge follow.
    std::function<void()> OnChanged;

    bool RampRunning() const { return CoolerRampActive(Ramp); }
    // "Camera" / "Camera is not connected." when the main camera is not OK;
    // true when it is.
    bool WarnNotConnected() const;
    // The single set point, after confirmation; it stops any ramp.
    void SendSingle(double target);
    // Reads the sensor's temperature and, after confirmation, ramps from
    // there to Target over Minutes.
    void StartRamp(double target, int32_t minutes);
    void StopRamp();
    // The camera window's tick: the next set point of a running ramp when it
    // is due and the camera can take it; the end of a finished ramp.
    void Tick(bool windowVisible);

private:
    void Status(const std::string& text);
    void Changed();

    TACamera& camera_;
};

} // namespace ov
