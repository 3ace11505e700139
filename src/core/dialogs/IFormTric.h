#pragma once

#include "vcl/WindowFamily.h"

namespace ov {

class TAstroDocument;

// The trichromy window as the command layer reaches it; it stores itself
// with SetFormTric while it lives.
class IFormTric
{
public:
    virtual ~IFormTric() = default;

    // Document is closing: it leaves every channel that holds it and the
    // alignment choice becomes none.
    virtual void DocumentClosing(TAstroDocument* document) = 0;
};

inline IFormTric* FormTric()
{
    return vcl::WindowSlot<IFormTric>();
}
inline void SetFormTric(IFormTric* window)
{
    vcl::WindowSlot<IFormTric>() = window;
}

} // namespace ov
