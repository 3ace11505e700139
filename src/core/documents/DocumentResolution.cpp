/*
 * Finds the document a command works on by asking the MDI frame for its windows. The other lookups
 * build on ActiveDocument, except the window count, which walks the children directly. Without a
 * frame they find nothing: null, false or a count of 0.
 */
#include "documents/DocumentResolution.h"

#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "ui/IMDIFrame.h"

namespace ov {

TAstroDocument* ActiveDocument()
{
    const IMDIFrame* frame = ApplicationMDIFrame();
    if (frame == nullptr) return nullptr;
    IMainChild* child = frame->ActiveMDIChild();
    if (child == nullptr) return nullptr;
    TAstroDocument* document = child->GetDocument();
    // The link must hold both ways: a window whose document names another view, or none, does not
    // count as active.
    if (document == nullptr || document->View != child) return nullptr;
    return document;
}

bool ResolveDocument(TAstroDocument*& document)
{
    if (document != nullptr) return true;
    // The caller's pointer is overwritten, and stays null when nothing is active.
    document = ActiveDocument();
    return document != nullptr && document->HasView();
}

int32_t CountImageWindows()
{
    const IMDIFrame* frame = ApplicationMDIFrame();
    if (frame == nullptr) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < frame->MDIChildCount(); ++i)
        if (frame->MDIChild(i) != nullptr) ++count;
    return count;
}

TAstroDocument* FindDocumentOfSize(int32_t width, int32_t height)
{
    if (TAstroDocument* active = ActiveDocument(); active != nullptr && active->HasSize(width, height))
        return active;
    const IMDIFrame* frame = ApplicationMDIFrame();
    if (frame == nullptr) return nullptr;
    // Counting down makes the highest index win when several windows match.
    for (int32_t i = frame->MDIChildCount() - 1; i >= 0; --i) {
        const IMainChild* child = frame->MDIChild(i);
        TAstroDocument* document = child != nullptr ? child->GetDocument() : nullptr;
        if (document != nullptr && document->Kind == 1 && document->HasSize(width, height)) return document;
    }
    return nullptr;
}

TAstroDocument* ActiveCalibratedDocument()
{
    TAstroDocument* document = ActiveDocument();
    return document != nullptr && document->HasAstrometry() ? document : nullptr;
}

IMainChild* ActiveDocumentForm()
{
    const TAstroDocument* document = ActiveDocument();
    return document != nullptr ? document->View : nullptr;
}

} // namespace ov
