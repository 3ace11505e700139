#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The seam between the guider functions of scripts and the guide camera,
// the subframe guide window and the full-frame autoguide window: class
// methods without state, reached through the windows' interfaces.
class TFGuider
{
public:
    // As TFCamera::Connect on the guide camera's list.
    static bool Connect(const std::string& name);
    // Refused while a guide or focus window is open, the guide camera busy
    // or no camera window.
    static bool Disconnect();
    // One full guide-camera frame of Seconds (below 0: the page's time).
    static bool ShortExposure(double seconds);
    // The page's guide exposure, clamped to 0..5 s.
    static void SetExposureTime(double seconds);
    static void Binning(int32_t n);
    static void SetTemperature(double setpoint, double power);
    static double GetTemperature();
    // A guide window is shown.
    static bool GuideWindowActive();
    // Every shown guide window waits for a settled star at most Ms.
    static void WaitStar(int32_t ms);
    // Guiding stops (the subframe window's axes unticked, the full-frame
    // window's Stop); Close also closes the windows.
    static void Stop();
    static void Close();
    // The reference of every shown guide window moved by (Dx, Dy) pixels, or
    // the dither request of the camera window, which the caller has opened;
    // it waits for its settle time.
    static void MoveReference(double dx, double dy, bool useCameraWindow);
    static std::string GuideLogText();
    static void GuideLogClear();
    // The telescope's last guide correction lost the star.
    static bool LostStar();
    static void FlipImagesX(bool on);
    static void FlipImagesY(bool on);
    static std::string AutoGuideStatus();
    // Guiding or the automatic calibration in the full-frame autoguide
    // window; false without the camera window or while that window runs.
    static bool FullFrameAutoGuide();
    static bool Calibrate();
    static bool CalibrationOk();
};

} // namespace ov
