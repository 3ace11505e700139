#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The full-frame autoguide window ("FullFrame autoguide") as the camera
// window reaches it. It registers itself with SetFormGUIAutoguide while it
// lives.
class IFormGUIAutoguide
{
public:
    // Its run states.
    static constexpr int32_t RunStopped = 0;
    static constexpr int32_t RunCalibrating = 1;
    static constexpr int32_t RunGuiding = 2;
    static constexpr int32_t RunDarkFrame = 3;
    static constexpr int32_t RunExposure = 4;
    static constexpr int32_t RunStarting = 5;
    // Its settle states.
    static constexpr int32_t SettleReset = 0;
    static constexpr int32_t Settling = 1;
    static constexpr int32_t SettleDone = 2;

    virtual ~IFormGUIAutoguide() = default;

    virtual void Prepare() = 0;
    virtual void CopyBinnings(const std::vector<std::string>& names, int32_t index) = 0;
    // A new main-camera image exists.
    virtual void NotifyImage() = 0;
    // Settling must end within 120000 ms from now.
    virtual void StartSettleWait() = 0;
    virtual bool PauseDue() const = 0;
    virtual bool SettleDue() const = 0;
    virtual std::string SettleCountdownText() const = 0;
    // Guiding starts again from its first step at the next timer pass.
    virtual void RequestRestart() = 0;
    // Calibrating, guiding or on its way to either.
    bool Running() const { return RunState != RunStopped; }

    // --- Scripts ---
    // A script waits for a settled guide star until DeadlineMs (MsClock):
    // the settling is counted anew.
    virtual void StartStarWait(double deadlineMs)
    {
        (void)deadlineMs;
        SettleState = SettleReset;
        StarWait = true;
    }
    // The automatic calibration at the next pass of the messages; whether
    // the last one succeeded.
    virtual void RequestCalibration() {}
    virtual bool CalibrationSucceeded() const { return false; }
    // "Calibrating", "Guiding", "DarkFrame", "Exposure", "Looping", "Stopped".
    virtual std::string StateText() const { return "Stopped"; }
    // The guide history as log lines, and emptied.
    virtual std::vector<std::string> GuideLogText() const { return {}; }
    virtual void ClearGraph() {}
    // The guide reference moved by (Dx, Dy) pixels.
    virtual void Dither(double dx, double dy)
    {
        (void)dx;
        (void)dy;
    }
    // Its Stop button; CloseWindow closes the window as its Close button.
    virtual void Stop() {}
    virtual void CloseWindow() {}

    int32_t RunState = RunStopped;
    int32_t SettleState = SettleReset;
    bool StarsLost = false;
    bool WindowOpen = false;
    // A script waits for a settled star: the pause deadline ends that wait
    // in any state.
    bool StarWait = false;
};

inline IFormGUIAutoguide* FormGUIAutoguide()
{
    return vcl::WindowSlot<IFormGUIAutoguide>();
}
inline void SetFormGUIAutoguide(IFormGUIAutoguide* window)
{
    vcl::WindowSlot<IFormGUIAutoguide>() = window;
}

inline bool AutoguideWindowOpen()
{
    const IFormGUIAutoguide* window = FormGUIAutoguide();
    return window && window->WindowOpen;
}

} // namespace ov
