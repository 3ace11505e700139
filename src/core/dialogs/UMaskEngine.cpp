/*
 * Connects the unsharp mask filter to the live dialog frame through three parameters: sigma,
 * coefficient and adaptive. ShownValue supplies numbers from the shared last-used record,
 * RunOperation filters with the current edits, and StoreLastUsed writes the edits back to that
 * record.
 */
#include "dialogs/UMaskEngine.h"

#include "dialogs/LiveLastValues.h"
#include "imaging/UnsharpMask.h"

namespace ov {

namespace {

constexpr TLiveVariations kUMaskVariations{.OkRefresh = TLiveVariations::RefreshWhenNotPreviewed};

} // namespace

// The edit and track ranges are separate: the second edit accepts up to 50 while its track scale
// is built to 20. Designated initializers must follow the member order of TLiveParameter, and an
// omitted Guard keeps its default.
const std::array<TLiveParameter, 3> TUMaskEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 400.0,
     .Increment = 0.2,
     .Precision = 3,
     .Scale = TTrackScale::Exp(0, 1000, 0.0, 400.0, 5.0),
     .Marks = 10,
     .TrackIncrement = 10,
     .Guard = TTrackGuard::None},
    {.EditMin = 0.0,
     .EditMax = 50.0,
     .Increment = 0.2,
     .Precision = 3,
     .Scale = TTrackScale::Exp(0, 1000, 0.0, 20.0, 3.0),
     .Marks = 10,
     .TrackIncrement = 10},
    {.EditMin = 0.0,
     .EditMax = 1.0,
     .Increment = 0.01,
     .Precision = 3,
     .Scale = TTrackScale::Fractions(0, 100, 100),
     .Marks = 10,
     .TrackIncrement = 1},
}};

TUMaskEngine::TUMaskEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::UMask, owner, window, kUMaskVariations, kParameters)
{
}

double TUMaskEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TUMask& last = LiveLastValues().UMask;
    switch (index) {
    case kSigma:
        return last.Sigma;
    case kCoefficient:
        return last.Coefficient;
    // Any index other than the first two named ones yields the adaptive value.
    default:
        return last.Adaptive;
    }
}

bool TUMaskEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    UnsharpMaskFilter(dest, &source, EditValue(kSigma), EditValue(kCoefficient), EditValue(kAdaptive));
    return true;
}

void TUMaskEngine::StoreLastUsed()
{
    TLiveLastValues::TUMask& last = LiveLastValues().UMask;
    last.Sigma = EditValue(kSigma);
    last.Coefficient = EditValue(kCoefficient);
    last.Adaptive = EditValue(kAdaptive);
}

// Keeps the argument order of UnsharpMaskFilter in RunOperation.
std::vector<double> TUMaskEngine::HistoryValues() const
{
    return {EditValue(kSigma), EditValue(kCoefficient), EditValue(kAdaptive)};
}

} // namespace ov
