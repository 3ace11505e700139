#pragma once

#include "devicewindows/GuideSettle.h"
#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TBWImage;

// The subframe guide window ("Guide Window") as the camera window reaches
// it. It registers itself with SetFormGUISubGuide while it lives.
class IFormGUISubGuide
{
public:
    virtual ~IFormGUISubGuide() = default;

    // The frame to guide on (as IFormGUISubFocus::SetCameraMode) and the
    // dark plane to subtract, or none.
    virtual void SetCameraMode(int32_t imageWidth, int32_t imageHeight, double x, double y, double width,
                               double height, int32_t cameraMode, const TBWImage* dark) = 0;
    // The camera mode it guides with: 0 main camera, 1 the main camera's
    // integrated guide sensor, 2 the guide camera.
    virtual int32_t GuideState() const = 0;
    // One step per camera-window tick.
    virtual void Tick() = 0;
    // Forgets its pending guide exposure.
    virtual void CancelPending() = 0;
    // Scripts switch a guided axis on or off as its check box would, its
    // click handler firing: 0 RA (CbEnableX), 1 Dec north (CbEnableYN), 2 Dec
    // south (CbEnableYS).
    virtual void EnableGuideAxis(int32_t axis, bool on)
    {
        (void)axis;
        (void)on;
    }

    // What scripts ask of it (they reach the shown window through
    // ShownGuideWindow). Unticks "RA", "Dn" and "Ds": no more pulses.
    virtual void DisableAxes() {}
    // Ticks or unticks "RA" as a click would ("Dn" and "Ds" follow it).
    virtual void EnableRA(bool /*on*/) {}
    // Moves the guiding position by (dx, dy) pixels, each within -10..10.
    virtual void Dither(double /*dx*/, double /*dy*/) {}
    // The guide history as log text, and its clearing.
    virtual std::vector<std::string> GuideLogText() const { return {}; }
    virtual void ClearGraph() {}
    // The guide options' FlipH and FlipV changed: the check boxes follow.
    virtual void ShowFlips() {}
    // Closes the window (it is freed on close).
    virtual void CloseWindow() {}
    // A script's wait for a guide star: settling gives up at the deadline
    // (MsClock), and the next correction counts again from unsettled.
    void SetPauseDeadline(double deadlineMs)
    {
        SettleDeadline = deadlineMs;
        Settled = GuideSettle::Reset;
    }

    // 0 after a dither or a frame, 1 settling, 2 settled; the camera window
    // reads it and sets it back to 0.
    int32_t Settled = GuideSettle::Reset;
    // When settling gives up (MsClock); scripts set it through
    // SetPauseDeadline.
    double SettleDeadline = 0.0;
    // Marks the guide star by itself after its first frame.
    bool AutoMark = false;
    bool WindowOpen = false;
};

inline IFormGUISubGuide* FormGUISubGuide()
{
    return vcl::WindowSlot<IFormGUISubGuide>();
}
inline void SetFormGUISubGuide(IFormGUISubGuide* window)
{
    vcl::WindowSlot<IFormGUISubGuide>() = window;
}

inline bool GuideWindowOpen()
{
    const IFormGUISubGuide* window = FormGUISubGuide();
    return window && window->WindowOpen;
}

// There is at most one subframe guide window: the shown one, or null.
inline IFormGUISubGuide* ShownGuideWindow()
{
    return GuideWindowOpen() ? FormGUISubGuide() : nullptr;
}

} // namespace ov
