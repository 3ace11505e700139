#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

class IMainChild;

// The MDI area of the main window as the command layer reaches it: its
// children in the order of their activation. The main window implements it
// and registers itself with SetApplicationMDIFrame.
class IMDIFrame
{
public:
    virtual ~IMDIFrame() = default;

    // The active child when it is an image window, else null.
    virtual IMainChild* ActiveMDIChild() const = 0;
    virtual int32_t MDIChildCount() const = 0;
    // Child Index: 0 the active one, MDIChildCount() - 1 the least recently
    // activated; null for a child that is not an image window.
    virtual IMainChild* MDIChild(int32_t index) const = 0;
};

// The MDI frame, null while there is none.
inline IMDIFrame* ApplicationMDIFrame()
{
    return vcl::WindowSlot<IMDIFrame>();
}
inline void SetApplicationMDIFrame(IMDIFrame* frame)
{
    vcl::WindowSlot<IMDIFrame>() = frame;
}

} // namespace ov
