/*
 * Turns window pointers into integers for plug-ins and back again, comparing a returned value with
 * the present MDI children without ever dereferencing it.
 */
#include "app/plugins/PluginWindows.h"

#include "documents/IMainChild.h"
#include "ui/IMDIFrame.h"

namespace ov {

int64_t PluginWindowValue(IMainChild* window)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(window));
}

IMainChild* PluginWindowOf(int64_t value)
{
    const IMDIFrame* frame = ApplicationMDIFrame();
    if (value == 0 || frame == nullptr) return nullptr;
    for (int32_t i = 0; i < frame->MDIChildCount(); ++i) {
        IMainChild* child = frame->MDIChild(i);
        // No two live children share an address, so a closing match can end the search with null.
        if (child != nullptr && PluginWindowValue(child) == value)
            return child->IsClosing() ? nullptr : child;
    }
    return nullptr;
}

int64_t PluginWindowHandle(const IMainChild* window)
{
    return window == nullptr ? 0 : static_cast<int64_t>(window->NativeHandle());
}

} // namespace ov
