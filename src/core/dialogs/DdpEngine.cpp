/*
 * Feeds the digital development filter from dialog controls: Params gathers seven numbers and the
 * high-pass switch, RunOperation passes them to DDPFilter, and StoreLastUsed copies them to the
 * global filter options. The enum in the header indexes kParameters, ShownValue and Params alike,
 * so these must change together. AskDdpParameters takes another path: it runs an installed
 * function that shows the dialog without a document, then learns from the DdpAccepted flag whether
 * OK closed it.
 */
#include "dialogs/DdpEngine.h"

#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"

#include <utility>

namespace ov {

namespace {

TLiveParameter DdpPercent(double errValue)
{
    return {.EditMin = 0.0,
            .EditMax = 100.0,
            .ErrValue = errValue,
            .Scale = TTrackScale::OneToOne(0, 100),
            .Marks = 10,
            .TrackIncrement = 5,
            .Guard = TTrackGuard::None};
}

// Built at its first use, so installing the dialog does not depend on the order of static
// initialisation. It stays empty until SetDdpParameterDialog fills it.
TDdpParameterDialog& DdpParameterDialog()
{
    static TDdpParameterDialog dialog;
    return dialog;
}

} // namespace

// Entries stand in the order of the enum, kBackground first and kColorStretch last; a parameter
// inserted here shifts the index of those after it.
const std::array<TLiveParameter, 7> TDdpEngine::kParameters{{
    DdpPercent(20.0),
    // The edit reaches below the bar: a white point under the histogram's
    // bright end.
    {.EditMin = -200.0,
     .EditMax = 100.0,
     .ErrValue = 30.0,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 5,
     .Guard = TTrackGuard::None},
    DdpPercent(80.0),
    {.EditMin = 0.6,
     .EditMax = 200.0,
     .Increment = 0.2,
     .Precision = 3,
     .Scale = TTrackScale::Exp(0, 500, 0.6, 80.0, 5.0),
     .Marks = 50,
     .TrackIncrement = 10},
    {.EditMin = 0.0,
     .EditMax = 100.0,
     .Increment = 5.0,
     .Scale = TTrackScale::OneToOne(0, 100),
     .Marks = 10,
     .TrackIncrement = 5,
     .Guard = TTrackGuard::None},
    DdpPercent(0.0),
    DdpPercent(0.0),
}};

namespace {

TLiveVariations DdpVariations()
{
    TLiveVariations v;
    v.ShownValues = TLiveVariations::ShownOnFormCreate;
    v.RealtimeStart = TLiveVariations::RealtimeWhenNotPreviewed;
    v.UseMask = false;
    // RunOperation sets the display range itself, once per dialog.
    v.RangeEveryPreview = false;
    v.OkRefresh = TLiveVariations::RefreshAlways;
    return v;
}

} // namespace

TDdpEngine::TDdpEngine(const ILiveDialog* owner, ILiveFilterWindow& window)
    : TLiveFilterFrame(TLiveDialog::Ddp, owner, window, DdpVariations(), kParameters)
{
    // Drops the result of an earlier dialog; from here only Accept makes it true, so a cancelled
    // dialog reads as false.
    DdpAccepted() = false;
}

double TDdpEngine::ShownValue(int32_t index) const
{
    const TFilterOptions& o = GlobalOptions.Filters;
    switch (index) {
    case kBackground:
        return o.DDPBackground;
    case kWhitePoint:
        return o.DDPWhitePoint;
    case kGamma:
        return o.DDPGamma;
    case kSigma:
        return o.DDPSigmaHP;
    case kStrength:
        return o.DDPStrengthHP;
    case kWhiteBalance:
        return o.DDPWhiteBalance;
    default:
        return o.DDPColorStretch;
    }
}

bool TDdpEngine::ShownHighPass()
{
    return GlobalOptions.Filters.DDPHighPass;
}

// Sigma and strength also fall to the 0 of the default branch, so ask HasDefault before using the
// result.
double TDdpEngine::DefaultValue(int32_t index)
{
    switch (index) {
    case kBackground:
        return 20.0;
    case kWhitePoint:
        return 30.0;
    case kGamma:
        return 80.0;
    default:
        return 0.0;
    }
}

bool TDdpEngine::ColourControlsEnabled() const
{
    return Document == nullptr || Document->IsColor();
}

TDDPParams TDdpEngine::Params() const
{
    TDDPParams p;
    p.Gamma = EditValue(kGamma);
    p.Background = EditValue(kBackground);
    p.WhitePoint = EditValue(kWhitePoint);
    p.WhiteBalance = EditValue(kWhiteBalance);
    p.ColorStretch = EditValue(kColorStretch);
    p.HighPass = Window().BoxChecked(kHighPassBox);
    p.Sigma = EditValue(kSigma);
    p.Strength = EditValue(kStrength);
    return p;
}

bool TDdpEngine::EditPreviews(int32_t index) const
{
    if (index == kWhiteBalance) return Document != nullptr && Document->IsColor();
    if (index == kSigma || index == kStrength) return Window().BoxChecked(kHighPassBox);
    return true;
}

// The controls are read and the acceptance noted before the window closes, because the waiting
// AskDdpParameters looks at both as soon as the modal call returns.
void TDdpEngine::OkWithoutDocument()
{
    StoreLastUsed();
    Accept();
    Accepted = true;
    FormClose();
    Window().CloseWindow();
}

bool TDdpEngine::RunOperation(TAImage& dest, const TAImage& source)
{
    DDPFilter(dest, &source, Params());
    // The flag is set after the filter has run, so a first run that throws leaves the range to be
    // set by the next one.
    if (!rangeSet_) {
        Document->SetDisplayRange(1000.0F, 64000.0F, 0);
        rangeSet_ = true;
    }
    return true;
}

void TDdpEngine::StoreLastUsed()
{
    TFilterOptions& o = GlobalOptions.Filters;
    const TDDPParams p = Params();
    o.DDPBackground = p.Background;
    o.DDPWhitePoint = p.WhitePoint;
    o.DDPGamma = p.Gamma;
    o.DDPHighPass = p.HighPass;
    o.DDPSigmaHP = p.Sigma;
    o.DDPStrengthHP = p.Strength;
    o.DDPWhiteBalance = p.WhiteBalance;
    o.DDPColorStretch = p.ColorStretch;
}

// Gamma leads here, unlike in the enum. With the high pass off, a sigma of 2 and a strength of 40
// are recorded as 0 and 0, though StoreLastUsed still keeps 2 and 40.
std::vector<double> TDdpEngine::HistoryValues() const
{
    const TDDPParams p = Params();
    return {p.Gamma,
            p.WhitePoint,
            p.Background,
            p.ColorStretch,
            p.WhiteBalance,
            p.HighPass ? p.Sigma : 0.0,
            p.HighPass ? p.Strength : 0.0};
}

bool& DdpAccepted()
{
    static bool accepted = false;
    return accepted;
}

void SetDdpParameterDialog(TDdpParameterDialog dialog)
{
    DdpParameterDialog() = std::move(dialog);
}

bool AskDdpParameters()
{
    if (LiveDialog(TLiveDialog::Ddp) != nullptr || !DdpParameterDialog()) return false;
    // Cleared here too, so an installed function that returns without making a dialog cannot
    // report an earlier OK.
    DdpAccepted() = false;
    DdpParameterDialog()();
    return DdpAccepted();
}

} // namespace ov
