/*
 * Drives a live dialog from its handlers to the document: previews compute from the undo image
 * into the document's image, OK records the result, and one close path keeps or reverts it.
 * Previews and OK go through Run, which holds the document and counts depth_; requests arriving
 * while depth_ is above zero set a flag that Settle works off afterwards. Changed says whether
 * image and edits may disagree, Previewed whether there is a result to restore from, Accepted
 * whether it stays.
 */
#include "dialogs/LiveFilterFrame.h"

#include "base/image/RangeFold.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "vcl/Cursors.h"

#include <exception>
#include <optional>

namespace ov {

TLiveFilterFrame::TLiveFilterFrame(TLiveDialog kind, const ILiveDialog* owner, ILiveFilterWindow& window,
                                   const TLiveVariations& variations,
                                   std::span<const TLiveParameter> parameters)
    : kind_(kind), owner_(owner), window_(window), variations_(variations), parameters_(parameters)
{
}

void TLiveFilterFrame::FormCreate()
{
    Previewed = false;
    Changed = true;
    Accepted = false;
}

void TLiveFilterFrame::Bind(TAstroDocument* document)
{
    Document = document;
}

// The focus test breaks the loop between the two controls: a track bar that moves because a number
// was typed has no focus, so its handler writes nothing back and the typed value is not rounded to
// a bar step.
std::optional<double> TLiveFilterFrame::TrackChanged(int32_t index, int32_t position, bool trackFocused) const
{
    if (!trackFocused || index < 0 || index >= static_cast<int32_t>(parameters_.size())) return std::nullopt;
    return parameters_[static_cast<size_t>(index)].Scale.Value(position);
}

std::optional<int32_t> TLiveFilterFrame::EditChanged(int32_t index, double value, bool trackFocused,
                                                     bool hasSender)
{
    OtherChanged();
    if (index < 0 || index >= static_cast<int32_t>(parameters_.size())) return std::nullopt;
    const TLiveParameter& parameter = parameters_[static_cast<size_t>(index)];
    if (!EditMovesTrack(parameter.Guard, trackFocused, hasSender)) return std::nullopt;
    return parameter.Scale.Position(value);
}

void TLiveFilterFrame::OtherChanged()
{
    Changed = true;
    // Preview overwrites Changed when it ends; this second flag carries the change past that
    // point.
    if (running_) changedMeanwhile_ = true;
}

void TLiveFilterFrame::PreviewIfRealtime()
{
    if (!realtime_ || Document == nullptr || closed_) return;
    if (depth_ > 0) {
        previewAsked_ = true;
        return;
    }
    Run([this] { Preview(); });
}

// When idle, this recomputes even if nothing changed; put off during a run, it is dropped by
// Settle if Changed is false by then.
void TLiveFilterFrame::ButPreviewClick()
{
    if (Document == nullptr || closed_ || !CancelAllowed()) return;
    if (depth_ > 0) {
        previewAsked_ = true;
        return;
    }
    Run([this] { Preview(); });
}

void TLiveFilterFrame::ButRealtimeClick()
{
    if (closed_) return;
    realtime_ = !realtime_;
    window_.ShowRealtimeDown(realtime_);
    RealtimeSwitched();
    if (!realtime_) {
        window_.FocusFirstTrack();
        return;
    }
    const bool wanted =
        variations_.RealtimeStart == TLiveVariations::RealtimeWhenChanged ? Changed : !Previewed;
    if (!wanted || Document == nullptr) return;
    if (depth_ > 0) {
        previewAsked_ = true;
        return;
    }
    Run([this] { Preview(); });
}

void TLiveFilterFrame::ButCompareClick()
{
    // The undo image is not shown while the operation may still read it.
    if (Document == nullptr || closed_ || depth_ > 0) return;
    Comparing = !Comparing;
    if (Comparing)
        Document->ShowUndoImage();
    else
        Document->UpdateAllViews();
}

void TLiveFilterFrame::ButOKClick()
{
    if (closed_ || !CancelAllowed()) return;
    if (Document == nullptr) {
        OkWithoutDocument();
        return;
    }
    if (depth_ > 0) {
        okAsked_ = true;
        return;
    }
    Run([this] { Ok(); });
}

int32_t TLiveFilterFrame::HelpTopic(int32_t buttonContext) const
{
    return variations_.FixedHelpTopic != 0 ? variations_.FixedHelpTopic : buttonContext;
}

bool TLiveFilterFrame::FormCloseQuery()
{
    // Tests running_, not depth_: Settle and Ok call CloseWindow with depth_ still above zero, and
    // that close has to pass.
    if (!running_) return true;
    closeAsked_ = true;
    return false;
}

void TLiveFilterFrame::FormClose()
{
    // CloseWindow leads back here after its callers have already run FormClose, and closed_ turns
    // that second pass into a no-op.
    if (closed_ || running_) return;
    Closing();
    if (!Accepted && Document != nullptr) {
        // After a cancelled preview Previewed is false too, since Preview has already put the undo
        // image back, so just the level remains to drop.
        if (Previewed) {
            Document->RestoreUndoAndFree();
            Document->UpdateAllViews();
        } else if (variations_.DropUnpreviewedLevel) {
            Document->DiscardUndo();
        }
    }
    closed_ = true;
    if (Document != nullptr && variations_.FocusMainOnClose) Document->FocusMainWindow();
    ClearSlot();
    LiveDialogClosed(Document);
}

void TLiveFilterFrame::DocumentClosed(TAstroDocument* document)
{
    if (document == nullptr || !UsesDocument(document) || closed_) return;
    if (running_) {
        closeAsked_ = true;
        return;
    }
    // The image is restored here, before the document goes.
    FormClose();
    window_.CloseWindow();
}

void TLiveFilterFrame::FormDestroy()
{
    ClearSlot();
    FreePreviewData();
}

template <class F> void TLiveFilterFrame::Run(F&& action)
{
    TAstroDocument* held = Document;
    held->Hold();
    ++depth_;
    std::exception_ptr error;
    try {
        action();
    } catch (...) {
        // The exception waits so that a close asked meanwhile is still carried out and the hold is
        // released; the first error is the one rethrown.
        error = std::current_exception();
    }
    try {
        Settle();
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    --depth_;
    held->ReleaseHold();
    if (error) std::rethrow_exception(error);
}

void TLiveFilterFrame::Settle()
{
    // A close outranks a waiting OK, and OK a waiting preview. The flags are read afresh after
    // each step, because the step may itself run the operation and collect new requests; a
    // completed close leaves the others undone.
    while (!closed_) {
        if (closeAsked_) {
            closeAsked_ = false;
            FormClose();
            window_.CloseWindow();
        } else if (okAsked_) {
            okAsked_ = false;
            Ok();
        } else if (previewAsked_) {
            previewAsked_ = false;
            if (Changed) Preview();
        } else {
            return;
        }
    }
}

bool TLiveFilterFrame::Preview(bool byOk)
{
    previewByOk_ = byOk;
    TAstroDocument& document = *Document;
    if (variations_.UseMask) document.CopyMaskToUndo();
    // The source is the undo image each time, so previews replace one another instead of piling
    // up.
    const TAImage& source = *document.GetUndoImage();
    changedMeanwhile_ = false;
    bool completed = false;
    std::optional<TRangeFold> fold;
    if (variations_.RangeEveryPreview) fold.emplace(*document.Image);
    {
        std::optional<vcl::THourglass> hourglass;
        if (WantsHourglass()) hourglass.emplace();
        const bool disable = variations_.DisableWhileComputing;
        if (disable) window_.ShowComputing(true);
        running_ = true;
        // Points into the local fold, so both the normal path and the catch clear it before the
        // fold goes away.
        rangeFold_ = fold ? &*fold : nullptr;
        try {
            completed = RunOperation(*document.Image, source);
        } catch (...) {
            rangeFold_ = nullptr;
            running_ = false;
            if (disable) window_.ShowComputing(false);
            throw;
        }
        rangeFold_ = nullptr;
        running_ = false;
        if (disable) window_.ShowComputing(false);
    }
    if (!completed) {
        // Cancelled: the image is the undo image again, the level stays.
        document.RestoreFromUndo();
        Previewed = false;
        Changed = true;
        Comparing = false;
        window_.ShowCompareButton(false);
        document.UpdateAllViews();
        return false;
    }
    // An operation that handed over every row leaves nothing to take.
    if (fold && !fold->Store()) document.ComputeImageRangeRounded();
    document.UpdateAllViews();
    Previewed = true;
    // If a strength goes from 5 to 7 during the run, the image may hold the result for 5; Changed
    // stays true, so a waiting preview or OK's loop computes again.
    Changed = changedMeanwhile_;
    if (variations_.HasCompare) window_.ShowCompareButton(true);
    Comparing = false;
    return true;
}

void TLiveFilterFrame::Ok()
{
    TAstroDocument& document = *Document;
    bool previewed = false;
    // A change made while the preview ran is previewed too, so that the
    // result and the recorded values agree.
    while (Changed) {
        if (!Preview(true)) {
            // A cancelled preview abandons OK: Accepted is still false, so nothing is stored and
            // the close goes the way of a Cancel.
            FormClose();
            window_.CloseWindow();
            return;
        }
        previewed = true;
    }
    switch (variations_.OkRefresh) {
    case TLiveVariations::RefreshWhenComparing:
        if (Comparing) document.UpdateAllViews();
        break;
    case TLiveVariations::RefreshWhenNotPreviewed:
        if (!previewed) document.UpdateAllViews();
        break;
    case TLiveVariations::RefreshAlways:
        document.ComputeImageRangeRounded();
        document.UpdateAllViews();
        break;
    case TLiveVariations::RefreshNothing:
        break;
    }
    StoreLastUsed();
    document.SetModified(true);
    AddHistoryItem(document.History(), variations_.UseMask && document.Image->HasActiveMask());
    document.NotifyHistoryWindows();
    // Has to precede FormClose, which would otherwise put the undo image back over the result.
    Accepted = true;
    Accept();
    FormClose();
    window_.CloseWindow();
}

void TLiveFilterFrame::AcceptParameters()
{
    StoreLastUsed();
    Accept();
    Accepted = true;
    FormClose();
    window_.CloseWindow();
}

void TLiveFilterFrame::AddHistoryItem(THistoryList& history, bool masked) const
{
    const std::vector<double> values = HistoryValues();
    // The last argument is the index of the last value: four values give 3.
    history.AddFilterParams(HistoryCode(), masked, values, static_cast<int32_t>(values.size()) - 1);
}

void TLiveFilterFrame::ClearSlot()
{
    // Reached from both FormClose and FormDestroy; the comparison spares a newer dialog of the
    // same kind that has taken the slot in between.
    ILiveDialog*& slot = LiveDialog(kind_);
    if (slot == owner_) slot = nullptr;
}

} // namespace ov
