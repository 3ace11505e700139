/*
 * Turns the shown radius, strength, opacity and approximation into a call of LocalHistoFilter. The
 * frame gets the parameter table at construction; opening values come from LiveLastValues, and
 * StoreLastUsed puts the current ones back there. The approximation box also decides whether
 * Realtime can be used, whether edits preview and whether a large image shows the hourglass.
 */
#include "dialogs/LocalHistoEngine.h"

#include "dialogs/LiveLastValues.h"
#include "documents/uAstroDoc.h"
#include "imaging/LocalHistoFilter.h"

#include <cmath>

namespace ov {

// Entries stand in the order of kRadius, kStrength and kOpacity. The radius bar ends at 400 while
// the edit goes to 500, so a radius of 450 leaves the bar at its end.
const std::array<TLiveParameter, 3> TLocalHistoEngine::kParameters{{
    {.EditMin = 10.0,
     .EditMax = 500.0,
     .Whole = true,
     .ErrValue = 20.0,
     .Scale = TTrackScale::Exp(0, 1000, 10.0, 400.0, 2.0, 0),
     .Marks = 100,
     .TrackIncrement = 10},
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .ErrValue = 10.0,
     .Scale = TTrackScale::Exp(0, 1000, 0.0, 100.0, 2.0, 1),
     .Marks = 100,
     .TrackIncrement = 10},
    kOpacityPercent,
}};

namespace {

constexpr TLiveVariations kLocalHistoVariations{
    .OkRefresh = TLiveVariations::RefreshAlways, .Cancellable = true, .DisableWhileComputing = true};

} // namespace

TLocalHistoEngine::TLocalHistoEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::LocalHisto, owner, window, kLocalHistoVariations, kParameters)
{
}

double TLocalHistoEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TLocalHisto& last = LiveLastValues().LocalHisto;
    switch (index) {
    case kRadius:
        return last.Radius;
    case kStrength:
        return last.Strength;
    default:
        return last.Opacity;
    }
}

bool TLocalHistoEngine::ShownApprox()
{
    return LiveLastValues().LocalHisto.Approx;
}

void TLocalHistoEngine::ApproxClicked(bool on)
{
    // Realtime is let up before OtherChanged, so it is no longer down when the change is handled.
    if (!on && RealtimeDown()) ButRealtimeClick();
    OtherChanged();
}

bool TLocalHistoEngine::EditPreviews(int32_t) const
{
    return RealtimeEnabled();
}

bool TLocalHistoEngine::WantsHourglass() const
{
    if (Document == nullptr || !Window().BoxChecked(kApproxBox)) return false;
    const TAImage& image = *Document->Image;
    // Widened before the multiplication so that a large image cannot overflow. Exactly 10,000,000
    // pixels, such as 4000 x 2500, shows no hourglass.
    const int64_t pixels = int64_t{image.Main->Width} * image.Main->Height;
    return pixels > kHourglassPixels && (Window().PreviewFocused() || Window().OkFocused());
}

bool TLocalHistoEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The radius is rounded to a whole pixel and the percents become fractions: strength 10 is
    // passed as 0.1.
    return LocalHistoFilter(dest, &source, static_cast<int32_t>(std::nearbyint(EditValue(kRadius))),
                            EditValue(kStrength) / 100.0, EditValue(kOpacity) / 100.0,
                            Window().BoxChecked(kApproxBox));
}

void TLocalHistoEngine::StoreLastUsed()
{
    TLiveLastValues::TLocalHisto& last = LiveLastValues().LocalHisto;
    last.Radius = EditValue(kRadius);
    last.Strength = EditValue(kStrength);
    last.Opacity = EditValue(kOpacity);
    last.Approx = Window().BoxChecked(kApproxBox);
}

std::vector<double> TLocalHistoEngine::HistoryValues() const
{
    return {EditValue(kRadius), EditValue(kStrength), EditValue(kOpacity),
            Window().BoxChecked(kApproxBox) ? 1.0 : 0.0};
}

} // namespace ov
