/*
 * Drives a live dialog in which edits and clicks preview at once, without a button. Showing the
 * form opens the gate for previews, and the handlers for edits and clicks check it. OK stores the
 * values and sets Accepted, which Closing reads to decide whether the image's range, views and
 * modified flag are updated.
 */
#include "dialogs/ColourLiveEngine.h"

#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"

namespace ov {

namespace {

TLiveVariations ColourLiveVariations()
{
    TLiveVariations v;
    v.ShownValues = TLiveVariations::ShownOnFormCreate;
    v.RangeEveryPreview = false;
    v.OkRefresh = TLiveVariations::RefreshNothing;
    v.HasPreview = false;
    v.HasRealtime = false;
    v.DropUnpreviewedLevel = false;
    return v;
}

} // namespace

TColourLiveEngine::TColourLiveEngine(TLiveDialog kind, const ILiveDialog* owner, ILiveFilterWindow& window,
                                     IColourLiveControls& controls,
                                     std::span<const TLiveParameter> parameters)
    : TLiveFilterFrame(kind, owner, window, ColourLiveVariations(), parameters), controls_(controls)
{
}

void TColourLiveEngine::FormShow()
{
    Accepted = false;
    visible_ = true;
    if (StartPreviews()) PreviewNow();
}

void TColourLiveEngine::ParameterChanged(int32_t index)
{
    // Until FormShow sets visible_, filling the edits with their start values triggers no preview.
    if (visible_ && EditPreviews(index)) PreviewNow();
}

void TColourLiveEngine::ControlClicked(bool focused)
{
    if (visible_ && focused) PreviewNow();
}

void TColourLiveEngine::OkClick()
{
    // A second OK on a closed dialog would otherwise add another history item.
    if (Closed() || Document == nullptr) return;
    BeforeOk();
    StoreLastUsed();
    if (!HistoryAtClose()) {
        AddHistoryItem(Document->History(), Document->Image->HasActiveMask());
        Document->NotifyHistoryWindows();
    }
    // Set before FormClose, because Closing returns early without it.
    Accepted = true;
    FormClose();
    Window().CloseWindow();
}

void TColourLiveEngine::Closing()
{
    if (Document == nullptr || !Accepted) return;
    if (Previewed) {
        if (HistoryAtClose()) {
            AddHistoryItem(Document->History(), Document->Image->HasActiveMask());
            Document->NotifyHistoryWindows();
        }
        Document->ComputeImageRangeRounded();
        Document->UpdateAllViews();
        Document->SetModified(true);
    }
}

} // namespace ov
