/*
 * Runs the comet model filter from the dialog's edits, type list and boxes. The start values come
 * from the last-used record, except the centre, which comes from detection and so must be found
 * before the values are shown. Each run filters the undo image and may then widen the display
 * range. On closing, the centre mark is removed.
 */
#include "dialogs/CometEngine.h"

#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/CometFilters.h"

#include <algorithm>

namespace ov {

namespace {

constexpr TLiveVariations kCometVariations{.UseMask = false};

} // namespace

// The entries stand in the order of kRadius, kExponent, kX and kY, which index them.
const std::array<TLiveParameter, 4> TCometEngine::kParameters{{
    {.EditMin = 3.0,
     .EditMax = 5000.0,
     .Increment = 1.0,
     .Precision = 3,
     .Scale = TTrackScale::Exp(0, 1000, 3.0, 2000.0, 5.0),
     .Marks = 100,
     .TrackIncrement = 10},
    {.EditMin = 0.5, .EditMax = 2.0, .Increment = 0.01, .Precision = 3, .ErrValue = 1.0, .Scale = {}},
    {.EditMin = 0.0, .EditMax = 30000.0, .Increment = 0.1, .ErrValue = 100.0, .Scale = {}},
    {.EditMin = 0.0, .EditMax = 30000.0, .Increment = 0.1, .ErrValue = 100.0, .Scale = {}},
}};

TCometEngine::TCometEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Comet, owner, window, kCometVariations, kParameters)
{
}

double TCometEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TComet& last = LiveLastValues().Comet;
    switch (index) {
    case kRadius:
        return last.Radius;
    case kExponent:
        return last.Exponent;
    case kX:
        return centre_.DetectedX;
    default:
        return centre_.DetectedY;
    }
}

bool TCometEngine::ShownFade()
{
    return LiveLastValues().Comet.Fade;
}

bool TCometEngine::ShownVisualize()
{
    return LiveLastValues().Comet.Visualize;
}

int32_t TCometEngine::ShownType()
{
    return LiveLastValues().Comet.Type;
}

double TCometEngine::VisualizeShare(int32_t type)
{
    switch (type) {
    case 0:
        return 0.1;
    case 2:
    case 3:
        return 0.5;
    default:
        return 1.0;
    }
}

void TCometEngine::CentreChanged(bool visible)
{
    // Edits filled before the form is visible leave the document's mark alone.
    if (visible && Document != nullptr) centre_.Mark(*Document, EditValue(kX), EditValue(kY));
}

int32_t TCometEngine::Type() const
{
    // An index outside the list is brought into 0 .. 5, so -1 counts as type 0.
    return std::clamp(Window().ListIndex(kTypeList), 0, 5);
}

bool TCometEngine::RunOperation(TAImage& dest, const TAImage&)
{
    // The input is the undo image, so repeated previews do not pile up on each other.
    CometFilter(dest, *Document->GetUndoImage(), EditValue(kX), EditValue(kY), EditValue(kRadius),
                EditValue(kExponent), Type(), Window().BoxChecked(kFadeBox));
    if (Window().BoxChecked(kVisualizeBox)) {
        // The range is brought up to date before the levels and the maximum are read for the
        // display.
        Document->ComputeImageRangeRounded();
        const TDisplayLevels levels = dest.AutoLevelsValues();
        const double b = VisualizeShare(Type());
        // Blends the automatic white with the maximum: for type 0, white 1000 and maximum 11000
        // give 100 + 9900 = 10000. For types with a share of 1 it stays at the automatic white.
        const double high = levels.White * b + dest.Maximum * (1.0 - b);
        Document->SetDisplayRange(levels.Black, static_cast<float>(high), Document->DisplayMode());
    }
    return true;
}

void TCometEngine::StoreLastUsed()
{
    // The values are positional and must keep the order of the record's fields.
    LiveLastValues().Comet = {EditValue(kRadius), EditValue(kExponent), Type(), Window().BoxChecked(kFadeBox),
                              Window().BoxChecked(kVisualizeBox)};
}

std::vector<double> TCometEngine::HistoryValues() const
{
    // The order is part of the history item's format; the type is stored from 1, so type 0 is
    // written as 1.
    return {EditValue(kRadius),   static_cast<double>(Type() + 1),
            EditValue(kExponent), Window().BoxChecked(kFadeBox) ? 1.0 : 0.0,
            EditValue(kX),        EditValue(kY)};
}

void TCometEngine::Closing()
{
    if (Document != nullptr) TCometCentre::ClearMark(*Document);
}

} // namespace ov
