/*
 * Gives the live filter frame its denoise parts: the parameters, the operation and what is
 * remembered. Values go from the last-used store to the controls, from the controls into
 * DenoiseFilter, and back to the store through StoreLastUsed. The kernel counts from 1 for the
 * filter and the history but from 0 in the list and the store.
 */
#include "dialogs/DenoiseEngine.h"

#include "dialogs/LiveLastValues.h"
#include "imaging/DenoiseFilter.h"

#include <algorithm>

namespace ov {

// The entries must stand in the order of kSigma and kOpacity, which index them.
const std::array<TLiveParameter, 2> TDenoiseEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Increment = 0.1,
     .Scale = TTrackScale::Square(0, 1000, 10.0),
     .Marks = 100,
     .TrackIncrement = 10},
    kOpacityPercent,
}};

namespace {

constexpr TLiveVariations kDenoiseVariations{
    .OkRefresh = TLiveVariations::RefreshAlways, .Cancellable = true, .DisableWhileComputing = true};

} // namespace

TDenoiseEngine::TDenoiseEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Denoise, owner, window, kDenoiseVariations, kParameters)
{
}

double TDenoiseEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TDenoise& last = LiveLastValues().Denoise;
    return index == kSigma ? last.Sigma : last.Opacity;
}

int32_t TDenoiseEngine::ShownKernelIndex()
{
    return LiveLastValues().Denoise.KernelIndex;
}

int32_t TDenoiseEngine::Kernel() const
{
    // An index outside the list is clamped first: -1 gives kernel 1, 5 gives kernel 3.
    return std::clamp(Window().ListIndex(kKernelList), 0, 2) + 1;
}

bool TDenoiseEngine::Reports() const
{
    return PreviewByOk() || !RealtimeDown() || Window().OkFocused();
}

bool TDenoiseEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // Opacity is edited in percent and passed as a fraction, 75 as 0.75.
    return DenoiseFilter(dest, &source, static_cast<float>(EditValue(kSigma)),
                         static_cast<float>(EditValue(kOpacity) / 100.0), Kernel(), true, Reports());
}

void TDenoiseEngine::StoreLastUsed()
{
    TLiveLastValues::TDenoise& last = LiveLastValues().Denoise;
    last.Sigma = EditValue(kSigma);
    last.Opacity = EditValue(kOpacity);
    last.KernelIndex = Kernel() - 1;
}

std::vector<double> TDenoiseEngine::HistoryValues() const
{
    return {EditValue(kSigma), EditValue(kOpacity), static_cast<double>(Kernel())};
}

} // namespace ov
