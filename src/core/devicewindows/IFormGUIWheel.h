#pragma once

#include "vcl/WindowFamily.h"

namespace ov {

// The filter-wheel window as the script window's timer asks it. The window
// registers itself with SetFormGUIWheel while it lives.
class IFormGUIWheel
{
public:
    virtual ~IFormGUIWheel() = default;
    // The wheel still turns (false when it is not connected).
    virtual bool IsMoving() const = 0;
};

inline IFormGUIWheel* FormGUIWheel()
{
    return vcl::WindowSlot<IFormGUIWheel>();
}
inline void SetFormGUIWheel(IFormGUIWheel* window)
{
    vcl::WindowSlot<IFormGUIWheel>() = window;
}

} // namespace ov
