/*
 * Carries one use of a plug-in dialog from the pending hand-over to its end. TakeOver moves the
 * three globals into the engine, Preview and Compare change what the views show, Ok records the
 * result, and Close settles the undo level and lets go of the document and both callbacks. The
 * methods reach the image through Document(), so one that has closed turns into null and is left
 * alone. Accepted, set by Ok, is what makes Close keep the result, so Ok must come before Close.
 */
#include "app/plugins/PluginDialogEngine.h"

#include "app/plugins/PluginPending.h"
#include "app/plugins/PluginWindows.h"
#include "base/history/HistoryCodes.h"
#include "base/history/THistoryList.h"
#include "documents/uAstroDoc.h"

namespace ov {

void TPluginDialogEngine::TakeOver(int32_t flags, bool hasList)
{
    watch_.reset();
    // The watch must be built before ClearPendingPlugin below sets the global to null.
    if (PendingPluginDocument != nullptr) watch_.emplace(PendingPluginDocument);
    process_ = PendingPluginProcess;
    event_ = PendingPluginEvent;
    ClearPendingPlugin();
    const bool document = Document() != nullptr;
    previewEnabled_ = document && (flags & (PI_DIALOG_PREVIEW | PI_DIALOG_REALTIME)) != 0;
    realtimeShown_ = document && (flags & PI_DIALOG_REALTIME) != 0;
    Previewed = false;
    Comparing = false;
    Accepted = false;
    PreviewPending = true;
    timerWanted_ = event_ != nullptr && hasList;
}

TAstroDocument* TPluginDialogEngine::Document() const
{
    return watch_ && watch_->StillOpen() ? watch_->Document() : nullptr;
}

void TPluginDialogEngine::SendEvent(int32_t row) const
{
    if (event_ != nullptr) event_(row);
}

void TPluginDialogEngine::Preview()
{
    TAstroDocument* document = Document();
    if (document == nullptr || process_ == nullptr) return;
    process_(PluginWindowValue(document->View), PluginWindowHandle(document->View));
    // The plug-in may have closed the image meanwhile.
    document = Document();
    // UpdateAllViews and the flags below are skipped then, so PreviewPending stays set.
    if (document == nullptr) return;
    document->UpdateAllViews();
    Previewed = true;
    PreviewPending = false;
    window_.ShowCompareButton(true);
    Comparing = false;
}

void TPluginDialogEngine::Compare()
{
    TAstroDocument* document = Document();
    if (document == nullptr) return;
    Comparing = !Comparing;
    if (Comparing)
        document->ShowUndoImage();
    else
        document->UpdateAllViews();
}

bool TPluginDialogEngine::Ok(const std::string& caption)
{
    // After an earlier preview the flag is false, and the plug-in does not run a second time.
    if (PreviewPending) Preview();
    Accepted = true;
    if (process_ == nullptr) return true;
    if (TAstroDocument* document = Document()) {
        if (document->IsRealValued())
            document->ComputeImageRange();
        else
            document->ComputeImageRangeRounded();
        // This also brings the result back on screen when Compare had left the undo image showing.
        document->UpdateAllViews();
        document->SetModified(true);
        document->History().AddEvent(kHistoryKindPlugin, document->Image->HasActiveMask(), caption);
        document->NotifyHistoryWindows();
    }
    return false;
}

void TPluginDialogEngine::Close()
{
    TAstroDocument* document = Document();
    // After OK neither branch runs, so the undo level stays with the document.
    if (!Accepted && document != nullptr) {
        if (Previewed) {
            document->RestoreUndoAndFree();
            document->UpdateAllViews();
        } else {
            document->DiscardUndo();
        }
    }
    if (document != nullptr) document->FocusMainWindow();
    // One use only: a later close of the hidden dialog touches nothing.
    watch_.reset();
    process_ = nullptr;
    event_ = nullptr;
}

} // namespace ov
