/*
 * Both commands step through the open documents with the inherited Reset and Next and refresh the
 * views.
 */
#include "app/commands/TOVMasterAnnotations.h"

#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"

namespace ov {

void TOVMasterAnnotations::DeselectAll()
{
    Reset();
    while (Next()) {
        TAnnotationList& list = *Current->Annotations;
        // Documents without a selection are skipped and need no redraw.
        if (LastSelectedAnnotation(list) == nullptr) continue;
        for (const auto& annotation : list.Items)
            annotation->SetSelected(false);
        Current->UpdateAllViews();
        Current->NotifyAnnotationWindow();
    }
}

void TOVMasterAnnotations::SetShown(bool shown)
{
    // Set before the views update, so they paint the new state.
    GlobalOptions.AnnotationsVisible = shown;
    Reset();
    while (Next())
        Current->UpdateAllViews();
}

} // namespace ov
