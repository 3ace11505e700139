/*
 * Supplies the colour attenuation dialog with its parameter ranges, its filter call and its
 * remembered values, while the base class drives the previews. The values shown at the start come
 * from one record that lasts for the run; accepted settings are written back to it, and the
 * history entry is read from it. StoreLastUsed therefore has to run before HistoryValues for the
 * entry to describe the accepted settings.
 */
#include "dialogs/CorrectChannelEngine.h"

#include "base/image/TAImage.h"
#include "imaging/CorrectChannelFilter.h"

namespace ov {

namespace {

TCorrectChannelLastValues& CorrectChannelUnitValues()
{
    static TCorrectChannelLastValues values;
    return values;
}

constexpr TLiveParameter CorrectChannelTenths(double editMin, double errValue)
{
    return {.EditMin = editMin,
            .EditMax = 500.0,
            .Increment = 0.1,
            .ErrValue = errValue,
            .Scale = TTrackScale::Fractions(0, 1000, 10),
            .Guard = TTrackGuard::Focus};
}

} // namespace

TCorrectChannelLastValues& CorrectChannelLastValues()
{
    return CorrectChannelUnitValues();
}

void ResetCorrectChannelLastValues()
{
    CorrectChannelUnitValues() = TCorrectChannelLastValues();
}

// The order must match the enum of the class, whose constants serve as indexes for the edits.
const std::array<TLiveParameter, 4> TCorrectChannelEngine::kParameters{{
    CorrectChannelTenths(0.0, 0.0),
    CorrectChannelTenths(0.0, 0.0),
    CorrectChannelTenths(-100.0, 30.0),
    CorrectChannelTenths(-100.0, 0.0),
}};

TCorrectChannelEngine::TCorrectChannelEngine(const ILiveDialog* owner, ILiveFilterWindow& window,
                                             IColourLiveControls& controls)
    : TColourLiveEngine(TLiveDialog::CorrectChannel, owner, window, controls, kParameters)
{
}

double TCorrectChannelEngine::ShownValue(int32_t index) const
{
    const TCorrectChannelLastValues& last = CorrectChannelLastValues();
    switch (index) {
    case kCoarse:
        return last.Coarse;
    case kFine:
        return last.Fine;
    case kBackground:
        return last.Background;
    // Covers kRange and any index outside the enum.
    default:
        return last.Range;
    }
}

void TCorrectChannelEngine::BeforeOk()
{
    // The box is cleared before the preview because RunOperation reads it; in the other order the
    // area display would remain.
    if (!Window().BoxChecked(kShowBox)) return;
    Controls().SetBoxChecked(kShowBox, false);
    PreviewNow();
}

// The edits hold percentages and the filter takes fractions, so 30 becomes 0.3.
bool TCorrectChannelEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The filter only reads its source (it takes a pointer so that it can
    // work without one).
    CorrectChannelFilter(dest, const_cast<TAImage*>(&source), Window().ListIndex(kColourList),
                         static_cast<float>(EditValue(kCoarse) / 100.0),
                         static_cast<float>(EditValue(kFine) / 100.0),
                         static_cast<float>(EditValue(kBackground) / 100.0),
                         static_cast<float>(EditValue(kRange) / 100.0), Window().BoxChecked(kShowBox));
    return true;
}

void TCorrectChannelEngine::StoreLastUsed()
{
    // The values are assigned by position, so their order must follow the fields of the struct.
    CorrectChannelLastValues() = {EditValue(kCoarse), EditValue(kFine), EditValue(kBackground),
                                  EditValue(kRange), Window().ListIndex(kColourList)};
}

std::vector<double> TCorrectChannelEngine::HistoryValues() const
{
    const TCorrectChannelLastValues& last = CorrectChannelLastValues();
    return {last.Coarse, last.Fine, last.Background, last.Range, last.ColourIndex + 1.0};
}

} // namespace ov
