#pragma once

#include "vcl/FormFactory.h"
#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

class TAstroDocument;

// The preprocessing window as the command layer reaches it; it stores itself
// with SetFormPreproc while it lives.
class IFormPreproc
{
public:
    virtual ~IFormPreproc() = default;

    // Document is closing: its entry ("[ " + display name + " ]") leaves each
    // of the six file lists and the list captions follow.
    virtual void DocumentClosing(TAstroDocument* document) = 0;
    // Shows the window modally for a run in Mode (0 preprocessing, 1 batch
    // photometry); true when it closed with OK.
    virtual bool ExecuteForRun(int32_t) { return false; }
};

inline IFormPreproc* FormPreproc()
{
    return vcl::WindowSlot<IFormPreproc>();
}
inline void SetFormPreproc(IFormPreproc* window)
{
    vcl::WindowSlot<IFormPreproc>() = window;
}
// The window, made by its factory on the first run; null without one.
inline IFormPreproc* EnsureFormPreproc()
{
    if (IFormPreproc* window = FormPreproc()) return window;
    return vcl::TFormFactory<IFormPreproc>::Ensure();
}

} // namespace ov
