#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>

namespace ov {

// The target-list window ("Target list") as its runner and the scripts
// reach it. It registers itself with SetFormGUITargets while it lives.
class IFormGUITargets
{
public:
    virtual ~IFormGUITargets() = default;

    virtual void Log(const std::string& text, bool indented) = 0;
    virtual void ShowProgress(const std::string& timeText, int32_t percent, int32_t steps) = 0;
    // Ends a running target list (scripts, before they stop the sequence).
    virtual void StopIfRunning() {}

    bool Placed = false;
};

inline IFormGUITargets* FormGUITargets()
{
    return vcl::WindowSlot<IFormGUITargets>();
}
inline void SetFormGUITargets(IFormGUITargets* window)
{
    vcl::WindowSlot<IFormGUITargets>() = window;
}

// Through the window when it exists; nothing otherwise.
inline void TargetsLog(const std::string& text, bool indented)
{
    if (IFormGUITargets* window = FormGUITargets()) window->Log(text, indented);
}
inline void TargetsShowProgress(const std::string& timeText, int32_t percent, int32_t steps)
{
    if (IFormGUITargets* window = FormGUITargets()) window->ShowProgress(timeText, percent, steps);
}

} // namespace ov
