#include "app/commands/CommandPath.h"

#include "app/IMDIFrame.h"
#include "app/IMainForm.h"
#include "app/commands/DocumentResolution.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "base/options/TOVOptions.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "vcl/Cursors.h"

#include <utility>

namespace ov {

namespace {

std::function<void()>& MessagePump()
{
    static std::function<void()> pump;
    return pump;
}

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
        PumpMessages();
        if (!watch.StillOpen()) return nullptr;
        if (command.BusyChecked && TOVMasterLiveFilter::IsBusy()) return nullptr;
    }
    if (command.MayDuplicate && GlobalOptions.Image.DuplicateOneOps) {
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

void PumpMessages()
{
    if (MessagePump()) MessagePump()();
}

void SetMessagePump(std::function<void()> pump)
{
    MessagePump() = std::move(pump);
}

} // namespace ov
