#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The star around which a guide or focus window opens, as a script asks for
// it: the half side of the square, the detection scale and saturation level
// of the brightest-star search, the exposure, and a given position (X below
// 0: search the brightest star).
struct TScriptStarBox
{
    int32_t HalfBox = 11;
    double Scale = 1.0;
    double Saturation = -1.0;
    double Exposure = -1.0;
    int32_t X = -1;
    int32_t Y = -1;
};

// The seam between the camera functions of scripts and the camera window:
// class methods without state over the window's interface, so that the same
// calls drive the window and the windowless camera engine of a headless run.
// Each opens the camera window when it needs it; a camera that is not
// connected is left alone (nothing done, 0 answered).
class TFCamera
{
public:
    // The main camera with the driver of that name in the window's list
    // (mapped through the plug-in aliases), or the selected one for an empty
    // name; a connected camera on that entry answers true at once. Also
    // called by the connect-all dialog.
    static bool Connect(const std::string& name);
    // The same for the main camera (Guide false) or the guide camera.
    static bool ConnectRole(bool guide, const std::string& name);
    // Refused while a guide or focus window is open, the camera busy or no
    // camera window; true without doing anything for a camera not connected.
    // With All also the telescope and the guide camera.
    static bool Disconnect(bool all);
    // One exposure of Seconds: "%.6g" into the exposure box, started, then
    // 60 ms of sleep; whether it started.
    static bool Start(double seconds, bool dark);
    // The same as a light frame stacked into the active image.
    static bool StartAndStack(double seconds);
    // Presses START while the main camera exposes (which stops it).
    static void Stop();
    static bool IsExposing();
    // Exposure and focus binning lists at index N - 1 (clamped).
    static void Binning(int32_t n);
    // Size and offset in percent, through the subframe OK button.
    static void Subframe(double width, double height, double x, double y);
    static void EnableDark(bool on);
    static void SelectDark();
    static void SetTemperature(double setpoint, double power);
    static double GetTemperature();
    static double GetGain();
    static double GetOffset();
    static void SetGain(double value);
    static void SetOffset(double value);
    // Opens the subframe guide window, or the focus window, around a star;
    // whether a star was found and the window opened.
    static bool StartAutoGuide(const TScriptStarBox& box);
    static bool AutoFocus(const TScriptStarBox& box);
    // Arms a full-frame autofocus run (Positions below 1: the autofocus
    // options' darks, positions, step and binning); false while one is open.
    static bool FullFrameAutoFocus(double seconds, int32_t darks, int32_t positions, int32_t step,
                                   int32_t binning);
    // Closes the guide windows that are shown.
    static void StopAutoGuide();
    static void ShowDialog();
    static void HideDialog();
};

} // namespace ov
