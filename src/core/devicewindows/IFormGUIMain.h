#pragma once

#include "vcl/WindowFamily.h"

namespace ov {

class TAstroDocument;

// The camera control window as the documents reach it. It registers itself
// with SetFormGUIMain while it lives.
class IFormGUIMain
{
public:
    virtual ~IFormGUIMain() = default;

    // A rectangle was selected on an image: the "Focus on selected" button
    // becomes usable.
    virtual void EnableFocusOnSelected() = 0;
    // Document is closing: when it is the window's automatic dark or flat
    // frame, that automatic calibration is switched off.
    virtual void ForgetCalibrationImage(TAstroDocument* document) = 0;
};

// The camera window, null while it does not exist.
inline IFormGUIMain* FormGUIMain()
{
    return vcl::WindowSlot<IFormGUIMain>();
}
inline void SetFormGUIMain(IFormGUIMain* window)
{
    vcl::WindowSlot<IFormGUIMain>() = window;
}

} // namespace ov
