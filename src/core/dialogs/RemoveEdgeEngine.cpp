/*
 * Levels a brightness step directly in the document's image, inside the selected rectangle or
 * along a line through two points. ApplyClick checks that the place is usable in the current mode
 * and then goes through the frame's preview, whose work is done by RunOperation. Each run backs up
 * the area first and uses up the selection or the points, so a further repair needs a new place.
 * UndoClick works on that backup, which lasts until Closing drops it.
 */
#include "dialogs/RemoveEdgeEngine.h"

#include "base/history/THistoryList.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/EdgeRepair.h"
#include "vcl/UiServices.h"

#include <algorithm>

namespace ov {

namespace {

constexpr TLiveVariations kRemoveEdgeVariations{.FixedHelpTopic = TRemoveEdgeEngine::kHelpTopic,
                                                .HasRealtime = false};

} // namespace

const std::array<TLiveParameter, 1> TRemoveEdgeEngine::kParameters{{
    {.EditMin = 4.0, .EditMax = 5000.0, .Increment = 1.0, .Whole = true, .ErrValue = 40.0, .Scale = {}},
}};

TRemoveEdgeEngine::TRemoveEdgeEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::RemoveEdge, owner, window, kRemoveEdgeVariations, kParameters)
{
}

double TRemoveEdgeEngine::ShownValue(int32_t) const
{
    return LiveLastValues().RemoveEdge.Width;
}

int32_t TRemoveEdgeEngine::ShownMode()
{
    const TLiveLastValues::TRemoveEdge& last = LiveLastValues().RemoveEdge;
    // Free is tested first, so it wins should both flags be set; StoreLastUsed derives them from
    // one mode and sets at most one.
    return last.Free ? kFree : last.Vertical ? kVertical : kHorizontal;
}

int32_t TRemoveEdgeEngine::Mode() const
{
    // An index of -1 becomes kHorizontal and one above 2 becomes kFree, so callers get one of the
    // three modes.
    return std::clamp(Window().ListIndex(kModeList), kHorizontal, kFree);
}

void TRemoveEdgeEngine::ModeClicked(bool focused)
{
    if (focused) OtherChanged();
}

bool TRemoveEdgeEngine::HasPlace() const
{
    return Document->HasRectSelection() || Document->PointCount() == 2;
}

bool TRemoveEdgeEngine::PlaceAllowed() const
{
    // A rectangle takes precedence: in Free mode it is refused even when two points exist as well.
    // Document is used unchecked, so callers must rule out null first.
    return Document->HasRectSelection() ? Mode() != kFree : Document->PointCount() == 2;
}

void TRemoveEdgeEngine::ApplyClick()
{
    if (Document == nullptr || Closed()) return;
    if (!PlaceAllowed()) {
        vcl::UiServices().Beep();
        return;
    }
    ButPreviewClick();
}

bool TRemoveEdgeEngine::RunOperation(TAImage& dest, const TAImage&)
{
    TAstroDocument& document = *Document;
    const bool vertical = Mode() == kVertical;
    if (document.HasRectSelection()) {
        const TSelRect r = document.SelRect;
        // The filter reads and writes the same image, so the old pixels must be saved before it
        // runs.
        dest.BackupRect(r.X1, r.Y1, r.X2, r.Y2, 0);
        RemoveEdgeFilter(dest, dest, r.X1, r.Y1, r.X2, r.Y2, vertical);
        document.SetSelectionKind(0);
    } else {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        document.GetPointPixel(0, x1, y1);
        document.GetPointPixel(1, x2, y2);
        // Both ends move to the middle row, which makes the line exactly horizontal: rows 100 and
        // 105 both become 102, as the division drops the half.
        if (Mode() == kHorizontal) y1 = y2 = (y1 + y2) / 2;
        if (vertical) x1 = x2 = (x1 + x2) / 2;
        const auto width = static_cast<int32_t>(EditValue(kWidth));
        dest.BackupRect(x1, y1, x2, y2, width / 2);
        RemoveEdgeLinesFilter(dest, dest, x1, y1, x2, y2, width);
        // Saving must come before clearing, or RestorePoints in UndoClick would have no points to
        // bring back.
        document.SavePoints();
        document.ClearPoints();
    }
    applied_ = true;
    return true;
}

void TRemoveEdgeEngine::UndoClick()
{
    if (Document == nullptr || Closed() || !applied_ || Busy()) return;
    Comparing = false;
    Document->Image->RestoreRect();
    // The pixels have just changed, so the image range is computed again before the views are
    // redrawn.
    Document->ComputeImageRangeRounded();
    if (Mode() == kFree) Document->RestorePoints();
    Document->UpdateAllViews();
}

void TRemoveEdgeEngine::OkClick()
{
    if (Document == nullptr || Closed()) return;
    if (!HasPlace() && !Previewed) {
        vcl::UiServices().Beep();
        return;
    }
    // A change with nowhere to apply it keeps what was applied.
    if (Changed && !PlaceAllowed()) Changed = false;
    ButOKClick();
}

void TRemoveEdgeEngine::StoreLastUsed()
{
    TLiveLastValues::TRemoveEdge& last = LiveLastValues().RemoveEdge;
    last.Width = static_cast<int32_t>(EditValue(kWidth));
    last.Vertical = Mode() == kVertical;
    last.Free = Mode() == kFree;
}

void TRemoveEdgeEngine::AddHistoryItem(THistoryList& history, bool) const
{
    history.AddEvent(HistoryCode(), false, "");
}

void TRemoveEdgeEngine::Closing()
{
    if (Document != nullptr) Document->Image->ClearRectBackup();
}

} // namespace ov
