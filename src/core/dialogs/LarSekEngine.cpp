/*
 * Computes the Larson-Sekanina image from the undo image and the four edits, and keeps a mark at
 * the comet's centre. The detected centre has to be in place before the edits are filled, since
 * ShownValue hands it out. The base frame decides when RunOperation, StoreLastUsed and Closing
 * run.
 */
#include "dialogs/LarSekEngine.h"

#include "base/options/TOVOptions.h"
#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/CometFilters.h"

namespace ov {

namespace {

// RangeEveryPreview keeps its default of true, so the range and the views are already up to date
// when OK finishes.
constexpr TLiveVariations kLarSekVariations{
    .UseMask = false, .OkRefresh = TLiveVariations::RefreshNothing, .HasCompare = false};

} // namespace

// The centre edits reach 30000 pixels; a text that is no number reads 100.
const std::array<TLiveParameter, 4> TLarSekEngine::kParameters{{
    {.EditMin = -30.0,
     .EditMax = 30.0,
     .Increment = 0.1,
     .Scale = TTrackScale::Fractions(-80, 80, 10),
     .Marks = 16,
     .TrackIncrement = 2},
    {.EditMin = 0.0,
     .EditMax = 90.0,
     .Increment = 0.5,
     .Scale = TTrackScale::Fractions(0, 300, 10),
     .Marks = 15,
     .TrackIncrement = 2},
    {.EditMin = 0.0, .EditMax = 30000.0, .Increment = 0.1, .ErrValue = 100.0, .Scale = {}},
    {.EditMin = 0.0, .EditMax = 30000.0, .Increment = 0.1, .ErrValue = 100.0, .Scale = {}},
}};

TLarSekEngine::TLarSekEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::LarSek, owner, window, kLarSekVariations, kParameters)
{
}

// Delta R and angle come from the last-used values, the centre from this document's detection.
double TLarSekEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TLarSek& last = LiveLastValues().LarSek;
    switch (index) {
    case kDeltaR:
        return last.DeltaR;
    case kAngle:
        return last.Angle;
    case kX:
        return centre_.DetectedX;
    default:
        return centre_.DetectedY;
    }
}

bool TLarSekEngine::ShownBlackBorder()
{
    return GlobalOptions.Image.LarSekBlackBorder;
}

// Does nothing before Bind, so edits filled ahead of it draw no mark.
void TLarSekEngine::CentreChanged(bool visible)
{
    if (visible && Document != nullptr) centre_.Mark(*Document, EditValue(kX), EditValue(kY));
}

bool TLarSekEngine::RunOperation(TAImage& dest, const TAImage&)
{
    LarSekFilter(dest, *Document->GetUndoImage(), EditValue(kX), EditValue(kY), EditValue(kDeltaR),
                 EditValue(kAngle), Window().BoxChecked(kBlackBorderBox));
    // Later previews leave the levels alone, so a display stretch set meanwhile is not reset.
    if (!symmetricSet_) {
        dest.SetSymmetricLevels();
        symmetricSet_ = true;
    }
    return true;
}

void TLarSekEngine::StoreLastUsed()
{
    LiveLastValues().LarSek = {EditValue(kDeltaR), EditValue(kAngle)};
    GlobalOptions.Image.LarSekBlackBorder = Window().BoxChecked(kBlackBorderBox);
}

std::vector<double> TLarSekEngine::HistoryValues() const
{
    return {EditValue(kDeltaR), EditValue(kAngle), EditValue(kX), EditValue(kY)};
}

// Runs ahead of the frame's undo restore, and after OK as well, so the mark goes either way.
void TLarSekEngine::Closing()
{
    if (Document != nullptr) TCometCentre::ClearMark(*Document);
}

} // namespace ov
