/*
 * Runs one in-place command on a document, from the checks to the menus. Whatever can refuse comes
 * before the undo level is made, so a refusal needs no rollback; a throwing algorithm is rolled
 * back from that level by ApplyUndoable.
 */
#include "app/commands/CommandPath.h"
#include "documents/DocumentWatch.h"
#include "ui/MessagePump.h"

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "ui/IMainForm.h"
#include "vcl/Cursors.h"

#include <utility>

namespace ov {

namespace {

// The algorithm on a document whose undo level is prepared; a failure puts
// the image back as it was before the error leaves.
void ApplyUndoable(TAstroDocument& document, const std::function<void(TAstroDocument&)>& apply)
{
    const bool modified = document.IsModified();
    try {
        apply(document);
    } catch (...) {
        document.RestoreUndoAndFree();
        document.SetModified(modified);
        throw;
    }
}

} // namespace

TAstroDocument* RunInPlaceCommand(TAstroDocument* document, const TInPlaceCommand& command)
{
    if (!ResolveDocument(document)) return nullptr;
    if (command.BusyChecked && TOVMasterLiveFilter::IsBusy()) return nullptr;
    if (command.Prepare && !command.Prepare(*document)) return nullptr;
    if (command.PumpBeforeWork) {
        const TDocumentWatch watch(document);
        // The pump can close the document, so the watch is asked before the pointer is used again.
        PumpMessages();
        if (!watch.StillOpen()) return nullptr;
        // Asked again because a message just processed may have opened a live dialog.
        if (command.BusyChecked && TOVMasterLiveFilter::IsBusy()) return nullptr;
    }
    if (command.MayDuplicate && GlobalOptions.Image.DuplicateOneOps) {
        // Duplicated only after the checks, so a refusal leaves no stray copy; from here on the
        // undo level, history item and return value belong to the duplicate.
        document = document->Duplicate();
        if (document == nullptr) return nullptr;
    }
    if (command.ReadsOutside) document->SetOutsideValue();
    {
        const vcl::THourglass hourglass;
        document->PrepareUndo();
        if (command.Apply) ApplyUndoable(*document, command.Apply);
        if (command.AddHistory) command.AddHistory(*document);
        document->ImageChanged();
        document->NotifyHistoryWindows();
        if (IMainForm* main = ApplicationMainForm()) {
            if (command.ChangesImageMenus) main->UpdateImageMenus(document);
            main->UpdateUndoMenus(document);
        }
    }
    return document;
}

} // namespace ov
