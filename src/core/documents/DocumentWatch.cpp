/*
 * Remembers a document and its window, then compares addresses with the frame's current children
 * to tell whether both are still there.
 */
#include "documents/DocumentWatch.h"

#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "ui/IMDIFrame.h"

#include <cstdint>

namespace ov {

// The view is taken now because StillOpen cannot read it from a document that may be gone.
TDocumentWatch::TDocumentWatch(TAstroDocument* document)
    : document_(document), view_(document != nullptr ? document->View : nullptr)
{
}

bool TDocumentWatch::StillOpen() const
{
    if (document_ == nullptr) return false;
    if (view_ == nullptr) return true;
    const IMDIFrame* frame = ApplicationMDIFrame();
    if (frame == nullptr) return false;
    for (int32_t i = 0; i < frame->MDIChildCount(); ++i) {
        if (frame->MDIChild(i) != view_) continue;
        return !view_->IsClosing() && view_->GetDocument() == document_;
    }
    return false;
}

} // namespace ov
