/*
 * Drives the low-pass and high-pass dialogs from one engine. The highPass_ flag selects both the
 * filter and the slot of last-used values, so it must be set before the shown values are read, and
 * must stay the same until they are stored. The edits are converted to whole numbers on their way
 * to the filter.
 */
#include "dialogs/LHPassEngine.h"

#include "base/image/StoredImage.h"
#include "dialogs/LiveLastValues.h"
#include "imaging/LowpassFilter.h"
#include "ui/NumEditLogic.h"

#include <algorithm>

namespace ov {

namespace {

constexpr TLiveVariations kLowPassVariations{.RangeEveryPreview = false,
                                             .OkRefresh = TLiveVariations::RefreshAlways};

} // namespace

const std::array<TLiveParameter, 3> TLowPassEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Increment = 1.0,
     .Whole = true,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 1},
    {.EditMin = 0.0,
     .EditMax = 500.0,
     .Increment = 1.0,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 1},
    kOpacityPercent,
}};

TLowPassEngine::TLowPassEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::LowPass, owner, window, kLowPassVariations, kParameters)
{
}

double TLowPassEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TLowPass& last = LiveLastValues().LowPass[highPass_ ? 1 : 0];
    switch (index) {
    case kStrength:
        return last.Strength;
    case kAdaptive:
        return last.Adaptive;
    default:
        return last.Opacity;
    }
}

bool TLowPassEngine::ShownAdaptiveOn() const
{
    return LiveLastValues().LowPass[highPass_ ? 1 : 0].AdaptiveOn;
}

int32_t TLowPassEngine::PassedAdaptive() const
{
    if (!Window().BoxChecked(kAdaptiveBox)) return 0;
    // Zero is what an unchecked box passes, so a checked box passes at least 1: an edit of 0 gives
    // 1 and is not mistaken for off.
    return std::max(1, NumEditIntValue(EditValue(kAdaptive)));
}

bool TLowPassEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    const int32_t strength = NumEditIntValue(EditValue(kStrength));
    // The filters take transparency, the complement of the opacity shown: 70 % opacity is passed
    // as 30.
    const int32_t transparency = 100 - NumEditIntValue(EditValue(kOpacity));
    if (highPass_)
        HighpassFilter(dest, &source, KernelPlane(), strength, PassedAdaptive(), transparency);
    else
        LowpassFilter(dest, &source, KernelPlane(), strength, PassedAdaptive(), transparency);
    return true;
}

void TLowPassEngine::StoreLastUsed()
{
    TLiveLastValues::TLowPass& last = LiveLastValues().LowPass[highPass_ ? 1 : 0];
    last.Strength = EditValue(kStrength);
    // The edit is stored as it stands and the box separately, so switching adaptive off does not
    // lose its value. With 250 and the box unchecked, 250 is remembered while the history records
    // 0.
    last.Adaptive = EditValue(kAdaptive);
    last.Opacity = EditValue(kOpacity);
    last.AdaptiveOn = Window().BoxChecked(kAdaptiveBox);
}

std::vector<double> TLowPassEngine::HistoryValues() const
{
    return {EditValue(kStrength), static_cast<double>(PassedAdaptive()), EditValue(kOpacity)};
}

} // namespace ov
