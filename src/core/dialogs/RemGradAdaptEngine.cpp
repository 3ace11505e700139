/*
 * Connects the adaptive gradient filter to the live filter frame through one low-pass value and a
 * divide box. The box is read from the window by the filter run, by StoreLastUsed and by
 * HistoryCode, and the engine keeps no copy of it.
 */
#include "dialogs/RemGradAdaptEngine.h"

#include "dialogs/LiveLastValues.h"
#include "imaging/GradientAdaptive.h"

namespace ov {

namespace {

constexpr TLiveVariations kRemGradAdaptVariations{.RangeEveryPreview = false,
                                                  .OkRefresh = TLiveVariations::RefreshAlways,
                                                  .Cancellable = true,
                                                  .FixedHelpTopic = TRemGradAdaptEngine::kHelpTopic,
                                                  .HasRealtime = false,
                                                  .ButtonsIdleWhileBusy = true};

} // namespace

const std::array<TLiveParameter, 1> TRemGradAdaptEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Whole = true,
     .ErrValue = 50.0,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 1,
     .Guard = TTrackGuard::None},
}};

TRemGradAdaptEngine::TRemGradAdaptEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::RemGradAdapt, owner, window, kRemGradAdaptVariations, kParameters)
{
}

double TRemGradAdaptEngine::ShownValue(int32_t) const
{
    // The index is ignored because the dialog has a single parameter.
    return LiveLastValues().RemGradAdapt.LowPass;
}

bool TRemGradAdaptEngine::ShownDivide()
{
    return LiveLastValues().RemGradAdapt.Divide;
}

bool TRemGradAdaptEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The filter's own result is passed on instead of a fixed true, so the frame learns when a
    // run, which can be cancelled, did not succeed.
    return RemoveGradientAdaptive(dest, &source, EditValue(kLowPass), Window().BoxChecked(kDivideBox));
}

void TRemGradAdaptEngine::StoreLastUsed()
{
    TLiveLastValues::TRemGradAdapt& last = LiveLastValues().RemGradAdapt;
    last.LowPass = EditValue(kLowPass);
    last.Divide = Window().BoxChecked(kDivideBox);
}

uint8_t TRemGradAdaptEngine::HistoryCode() const
{
    // The code itself tells divide from subtract, so HistoryValues needs to hold the low pass
    // alone.
    return Window().BoxChecked(kDivideBox) ? 38 : 39;
}

std::vector<double> TRemGradAdaptEngine::HistoryValues() const
{
    return {EditValue(kLowPass)};
}

} // namespace ov
