/*
 * Reset takes a snapshot of the open documents and Next steps through it; a window opened
 * meanwhile joins only after another Reset.
 */
#include "app/commands/TOVMasterGroup.h"

#include "documents/IMainChild.h"
#include "ui/IMDIFrame.h"

namespace ov {

void TOVMasterGroup::Reset()
{
    Index = -1;
    Current = nullptr;
    Documents.clear();
    const IMDIFrame* frame = ApplicationMDIFrame();
    if (frame == nullptr) return;
    // Runs backwards because child 0 is the active window, which must come last.
    for (int32_t i = frame->MDIChildCount() - 1; i >= 0; --i)
        if (const IMainChild* child = frame->MDIChild(i))
            if (TAstroDocument* document = child->GetDocument()) Documents.push_back(document);
}

bool TOVMasterGroup::Next()
{
    ++Index;
    if (Index < static_cast<int32_t>(Documents.size())) {
        Current = Documents[static_cast<size_t>(Index)];
        return true;
    }
    Current = nullptr;
    return false;
}

} // namespace ov
