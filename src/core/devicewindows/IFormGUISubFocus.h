#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

// The focus window ("Focus Window") as the camera window reaches it. The
// camera window makes it; it registers itself with SetFormGUISubFocus while
// it lives.
class IFormGUISubFocus
{
public:
    virtual ~IFormGUISubFocus() = default;

    // The frame to focus on: the image size, the subframe as fractions in
    // the sensor's orientation, the camera mode (0 main camera, 1 its
    // integrated guide sensor, 2 the guide camera), and whether a script asks.
    virtual void SetCameraMode(int32_t imageWidth, int32_t imageHeight, double x, double y, double width,
                               double height, int32_t cameraMode, bool fromScript) = 0;
    // One step per camera-window tick.
    virtual void Tick() = 0;
    // A focuser was connected or disconnected elsewhere (the focuser windows,
    // scripts): the window refreshes its focuser controls.
    virtual void UpdateFocuserTimer() {}

    // Set by the camera window during a manual centring start.
    bool LiveView = false;
    // Set while the window is shown.
    bool WindowOpen = false;
};

inline IFormGUISubFocus* FormGUISubFocus()
{
    return vcl::WindowSlot<IFormGUISubFocus>();
}
inline void SetFormGUISubFocus(IFormGUISubFocus* window)
{
    vcl::WindowSlot<IFormGUISubFocus>() = window;
}

// The focus window is shown (false without one).
inline bool FocusWindowOpen()
{
    const IFormGUISubFocus* window = FormGUISubFocus();
    return window && window->WindowOpen;
}

} // namespace ov
