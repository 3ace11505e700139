/*
 * Runs the hot pixel dialog's filter and remembers its settings. The mode list picks one of three
 * filters and the strength edit feeds whichever runs. The same clamped mode also goes into the
 * last-used values and the history code, so all three agree as long as the list is unchanged
 * between the calls.
 */
#include "dialogs/HotEngine.h"

#include "dialogs/LiveLastValues.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/MedianAdaptiveFilter.h"

#include <algorithm>

namespace ov {

namespace {

constexpr TLiveVariations kHotVariations{.OkRefresh = TLiveVariations::RefreshWhenNotPreviewed,
                                         .FixedHelpTopic = THotEngine::kHelpTopic};

} // namespace

const std::array<TLiveParameter, 1> THotEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Increment = 1.0,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 10,
     .Guard = TTrackGuard::Focus},
}};

THotEngine::THotEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Hot, owner, window, kHotVariations, kParameters)
{
}

double THotEngine::ShownValue(int32_t) const
{
    return LiveLastValues().Hot.Strength;
}

int32_t THotEngine::ShownMode()
{
    // The stored mode is clamped before use, so a 0 shows as mode 1 and a 7 as mode 3.
    return std::clamp(LiveLastValues().Hot.Mode, 1, 3);
}

int32_t THotEngine::Mode() const
{
    // The list counts from 0 and modes from 1. An index of -1 would give 0, which the clamp turns
    // into mode 1.
    return std::clamp(Window().ListIndex(kModeList) + 1, 1, 3);
}

void THotEngine::ModeClicked(bool focused)
{
    OtherChanged();
    if (focused) PreviewIfRealtime();
}

bool THotEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    const auto strength = static_cast<float>(EditValue(kStrength));
    switch (Mode()) {
    case 1:
        HotPixelPlainFilter(dest, source, strength);
        break;
    case 2:
        MedianAdaptiveFilter(dest, source, strength);
        break;
    default:
        HotPixelBayerFilter(dest, source, strength);
        break;
    }
    return true;
}

void THotEngine::StoreLastUsed()
{
    LiveLastValues().Hot = {EditValue(kStrength), Mode()};
}

uint8_t THotEngine::HistoryCode() const
{
    // The clamp in Mode keeps this within 10 to 12; mode 2 gives 11.
    return static_cast<uint8_t>(9 + Mode());
}

} // namespace ov
