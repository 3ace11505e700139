/*
 * Passes the sigma and opacity edits to the Gaussian filter and keeps them in the shared last
 * values, which ShownValue reads back.
 */
#include "dialogs/GaussEngine.h"

#include "dialogs/LiveLastValues.h"
#include "imaging/GaussFilter.h"

namespace ov {

// The entries must stand in the order of the enum, since the edits are addressed by kSigma and
// kOpacity.
const std::array<TLiveParameter, 2> TGaussEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 400.0,
     .Increment = 0.1,
     .Precision = 3,
     .Scale = TTrackScale::Exp(0, 1000, 0.0, 400.0, 5.0),
     .Marks = 10,
     .TrackIncrement = 10},
    kOpacityPercent,
}};

TGaussEngine::TGaussEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Gauss, owner, window, TLiveVariations{}, kParameters)
{
}

double TGaussEngine::ShownValue(int32_t index) const
{
    const TLiveLastValues::TGauss& last = LiveLastValues().Gauss;
    return index == kSigma ? last.Sigma : last.Opacity;
}

bool TGaussEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The filter takes the share of the source to keep, not the opacity: 75 percent passes 0.25,
    // and 100 percent passes 0.
    GaussFilter(dest, &source, EditValue(kSigma), 1.0 - EditValue(kOpacity) / 100.0, RangeFold());
    return true;
}

void TGaussEngine::StoreLastUsed()
{
    TLiveLastValues::TGauss& last = LiveLastValues().Gauss;
    last.Sigma = EditValue(kSigma);
    last.Opacity = EditValue(kOpacity);
}

std::vector<double> TGaussEngine::HistoryValues() const
{
    return {EditValue(kSigma), EditValue(kOpacity)};
}

} // namespace ov
