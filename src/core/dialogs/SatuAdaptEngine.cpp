/*
 * Raises saturation adaptively, with separate percentages for highlights and background. The
 * last-used values live in one static object that fills the edits through ShownValue and is
 * written back by StoreLastUsed. Between those two, the edits hold the current settings, and
 * RunOperation and HistoryValues read them from there.
 */
#include "dialogs/SatuAdaptEngine.h"

#include "imaging/HueSaturation.h"

namespace ov {

namespace {

TSatuAdaptLastValues& SatuAdaptUnitValues()
{
    // Created with the struct's defaults on the first call and then shared by all callers, so a
    // change through the returned reference is seen everywhere.
    static TSatuAdaptLastValues values;
    return values;
}

constexpr TLiveParameter kSatuAdaptPercent{.EditMin = 0.0,
                                           .EditMax = 100.0,
                                           .Scale = TTrackScale::OneToOne(0, 100),
                                           .Marks = 20,
                                           .Guard = TTrackGuard::Focus};

} // namespace

TSatuAdaptLastValues& SatuAdaptLastValues()
{
    return SatuAdaptUnitValues();
}

void ResetSatuAdaptLastValues()
{
    // Assigns defaults to the existing object instead of replacing it, so references handed out
    // earlier stay valid.
    SatuAdaptUnitValues() = TSatuAdaptLastValues();
}

const std::array<TLiveParameter, 3> TSatuAdaptEngine::kParameters{{
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Increment = 2.0,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 20,
     .Guard = TTrackGuard::Focus},
    kSatuAdaptPercent,
    kSatuAdaptPercent,
}};

TSatuAdaptEngine::TSatuAdaptEngine(const ILiveDialog* owner, ILiveFilterWindow& window,
                                   IColourLiveControls& controls)
    : TColourLiveEngine(TLiveDialog::SatuAdapt, owner, window, controls, kParameters)
{
}

double TSatuAdaptEngine::ShownValue(int32_t index) const
{
    const TSatuAdaptLastValues& last = SatuAdaptLastValues();
    switch (index) {
    case kSaturation:
        return last.Saturation;
    case kHighlights:
        return last.Highlights;
    default:
        return last.Background;
    }
}

bool TSatuAdaptEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    // The edits hold percentages while the filter is given fractions: a highlights value of 80 is
    // passed as 0.8.
    SaturateFilterAdaptive(dest, source, static_cast<float>(EditValue(kSaturation) / 100.0),
                           static_cast<float>(EditValue(kHighlights) / 100.0),
                           static_cast<float>(EditValue(kBackground) / 100.0));
    return true;
}

void TSatuAdaptEngine::StoreLastUsed()
{
    // Filled by position, so the order must match the struct: saturation, highlights, background.
    SatuAdaptLastValues() = {EditValue(kSaturation), EditValue(kHighlights), EditValue(kBackground)};
}

std::vector<double> TSatuAdaptEngine::HistoryValues() const
{
    // Percentages are recorded as typed, not the fractions given to the filter; a reader of the
    // item has to divide by 100 itself.
    return {EditValue(kSaturation), EditValue(kHighlights), EditValue(kBackground)};
}

} // namespace ov
