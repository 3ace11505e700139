#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The full-frame autofocus window ("Fullframe Autofocus") as the camera
// window and the sequence runner reach it. It registers itself with
// SetFormGUIAutofocus while it lives.
class IFormGUIAutofocus
{
public:
    virtual ~IFormGUIAutofocus() = default;

    virtual void ResetStop() = 0;
    // The camera window's binning names and chosen index.
    virtual void CopyBinnings(const std::vector<std::string>& names, int32_t index) = 0;
    virtual void SetParameters(double exposure, int32_t value1, int32_t value2, int32_t value3,
                               int32_t value4, bool useOwnExposure) = 0;
    virtual void SetStartPosition(int32_t offset) = 0;
    // Runs to its end before it returns.
    virtual void Run(bool fromSequence) = 0;
    // Arms the auto-start timer: the run starts at the window's next ticks.
    virtual void RequestAutoStart() {}

    bool WindowOpen = false;
};

inline IFormGUIAutofocus* FormGUIAutofocus()
{
    return vcl::WindowSlot<IFormGUIAutofocus>();
}
inline void SetFormGUIAutofocus(IFormGUIAutofocus* window)
{
    vcl::WindowSlot<IFormGUIAutofocus>() = window;
}

inline bool AutofocusWindowOpen()
{
    const IFormGUIAutofocus* window = FormGUIAutofocus();
    return window && window->WindowOpen;
}

// When the camera window last sent a dither (MsClock); the autofocus run
// waits until the guiding has settled from it.
inline double& LastDitherTime()
{
    static double time = 0.0;
    return time;
}

} // namespace ov
