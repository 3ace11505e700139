#pragma once

#include "vcl/WindowFamily.h"

namespace ov {

class TAstroDocument;

// The apply-macro window as the command layer reaches it; it stores itself
// with SetFormAppMacro while it lives.
class IFormAppMacro
{
public:
    virtual ~IFormAppMacro() = default;

    // Document is closing: its entry ("[ " + display name + " ]") leaves the
    // image list and the label follows.
    virtual void DocumentClosing(TAstroDocument* document) = 0;
};

inline IFormAppMacro* FormAppMacro()
{
    return vcl::WindowSlot<IFormAppMacro>();
}
inline void SetFormAppMacro(IFormAppMacro* window)
{
    vcl::WindowSlot<IFormAppMacro>() = window;
}

} // namespace ov
