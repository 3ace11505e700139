#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The plate-solve-and-centre window ("Center") as the camera window and the
// target-list runner reach it. It registers itself with SetFormGUICenter
// while it lives.
class IFormGUICenter
{
public:
    virtual ~IFormGUICenter() = default;

    virtual void ResetStop() = 0;
    // The camera window's binning list becomes the window's own.
    virtual void CopyBinnings(const std::vector<std::string>& names) = 0;
    // A run that closes the window when it ends.
    virtual void StartAuto() = 0;
    virtual void StartManual() = 0;

    // Its exposure edit (seconds) and binning list index.
    double Exposure = 0.0;
    int32_t BinningIndex = 0;
    // The target, negative for none.
    double TargetRa = -1.0;
    double TargetDec = -1.0;
    bool WindowOpen = false;
    // The latest run sent the mount to the corrected position; cleared when
    // the window opens and at every run start.
    bool RunSucceeded = false;
};

inline IFormGUICenter* FormGUICenter()
{
    return vcl::WindowSlot<IFormGUICenter>();
}
inline void SetFormGUICenter(IFormGUICenter* window)
{
    vcl::WindowSlot<IFormGUICenter>() = window;
}

// The centre window is open (false without one).
inline bool CenterWindowOpen()
{
    const IFormGUICenter* window = FormGUICenter();
    return window && window->WindowOpen;
}

// The latest centring run succeeded (false without a centre window).
inline bool AutocenterSucceeded()
{
    const IFormGUICenter* window = FormGUICenter();
    return window && window->RunSucceeded;
}

// A test mode of the centre window: each frame a run takes is replaced by a
// copy of the active image window's image. Not saved.
inline bool& ImageWindowSource()
{
    static bool source = false;
    return source;
}

} // namespace ov
