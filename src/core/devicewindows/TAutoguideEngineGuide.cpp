// The autoguider's guiding proper: the reference frame, the measurement and
// correction of each frame, the reference refresh and dithering.
#include "devicewindows/TAutoguideEngine.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/GuideHistory.h"
#include "devicewindows/GuideCorrection.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "vcl/Format.h"

#include <algorithm>

namespace ov {

// Drives the run by its step counter: step 1000 sets the reference, later steps are measured and
// corrected, and then the next exposure starts. At step 1000 the second block is skipped because
// the counter is not yet above 1000. It becomes 1001 at the end, so the first correction comes
// with the following frame.
void TAutoguideEngine::HandleFrameReady()
{
    // Kept in a local because MeasureAndCorrect may return after another run has begun. Without
    // the comparison below, the old call would advance the new run's step and start a second
    // exposure.
    const uint32_t run = runStarts_;
    if (GuideRun.Step == 1000) {
        ReferenceFrame();
        if (State == RunStopped) return;
    }
    if ((State == RunGuiding || State == RunStarting) && GuideRun.Step > 1000) {
        State = RunGuiding;
        MeasureAndCorrect();
    }
    // The pulse's wait lets messages run: a restart, or Stop then Start, in
    // it began a run of its own with its own first exposure.
    if (runStarts_ != run) return;
    if (State != RunStopped) {
        if (Settled == SettleDone) RemoveTrailingLine("Dithering");
        GuideRun.Step += 1;
        StartExposure(GuideRun.Exposure, true);
    } else {
        ResetGuideRun();
    }
}

// Makes the current star list the reference for later shifts and clears what belonged to the
// previous one. It sets State to RunStopped when no star is left after the SNR cut, so the caller
// must look at State before it goes on.
void TAutoguideEngine::ReferenceFrame()
{
    const TGuideFFOptions& ff = GlobalOptions.GuideFF;
    LastShift = TGuideShift{};
    if (OnErrors) OnErrors(0.0, 0.0, true);
    ResetDitherState(DitherState);
    if (TTelescopeControl* scope = Scope()) scope->ResetGuideBuffers();
    Current.CopyTo(Reference);
    bool changed = false;
    if (GuideRun.AutoExposure) {
        // Cleared before the adjustment, so the retaken reference frame does not adjust the
        // exposure a second time.
        GuideRun.AutoExposure = false;
        const double psnr = Reference.Count() > 0 ? Reference.Items()[0].SN : ff.PSNRMin;
        changed = AdjustGuideExposure(ff, psnr, GuideRun.Exposure);
        if (changed) {
            // The step goes from 1000 to 999 here and HandleFrameReady adds 1, so the next frame,
            // taken with the new exposure, comes in at step 1000 again and becomes the reference.
            GuideRun.Step -= 1;
            const std::string text = vcl::Format("Change exposure: %4.1f s", {GuideRun.Exposure});
            AddLog(text);
            LogWrite(LogAutoguide, text, false);
        }
    }
    if (!changed) {
        Reference.DeleteBelowSNR(ff.PSNRMin);
        if (Reference.Count() == 0) {
            AddLog("No stars found");
            State = RunStopped;
            NoStarsStop = true;
            SettleDeadline = Now() + kNoStarsSettleMs;
            return;
        }
    }
    Reference.ShiftInsideImage(Frame->Width(), Frame->Height(), kReferenceMargin);
}

void TAutoguideEngine::MeasureAndCorrect()
{
    const TGuideOptions& guide = GlobalOptions.Guide;
    LastShift = MeasureGuideShift(Current, Reference, GlobalOptions.GuideFF.PSNRMin, guide.DontGuideMAX,
                                  guide.CalAngle(false));
    if (TTelescopeControl* scope = Scope()) scope->SetStarLost(LastShift.Lost);
    if (OnErrors) OnErrors(LastShift.RA, LastShift.Dec, LastShift.Lost);
    Correct(LastShift.RA, LastShift.Dec);
    // The candidate is laid back by this frame's shift, so a refresh needs a star that was found
    // and a mount that has settled.
    if (Settled == SettleDone && !LastShift.Lost) {
        OfferRefresh(LastShift.Dx, LastShift.Dy);
        if (platform::DeadlineReached(Now(), RefreshState.Stamp + TRefreshState::TakeOverMs))
            TakeOverCandidate();
    }
    AddGuideHistory(*History, LastShift.RA, LastShift.Dec, static_cast<int32_t>(clock_.TickCount()));
    SendAverages();
}

void TAutoguideEngine::SendAverages()
{
    double ra = 0.0;
    double dec = 0.0;
    GuideHistoryAverages(*History, ra, dec);
    if (OnAverages) OnAverages(vcl::Format("AVG= %4.2f  %4.2f", {ra, dec}));
}

// Sends the pulses for one measured error and then waits them out. The start time is taken before
// sending, so the sending counts towards the wait: with 400 ms of pulses and 30 ms spent sending,
// about 370 ms remain.
void TAutoguideEngine::Correct(double ra, double dec)
{
    const TGuideOptions& guide = GlobalOptions.Guide;
    const double t0 = Now();
    // 1. to 7.
    TGuideCorrectionRules rules;
    rules.DecSouth = guide.EnableDecSouth;
    rules.DecNorth = guide.EnableDecNorth;
    TGuideCorrector corrector{Settled, AdaptiveGain, PierSide, Declination, OnPulse};
    const TGuidePulses sent = CorrectGuideErrors(ra, dec, rules, corrector, Scope());
    // 8. The pulse runs out while the messages are handled.
    if (sent.Total() <= 0) {
        if (OnPulse) OnPulse("", ' ');
    } else {
        WaitUntil(t0 + sent.Total());
    }
    // 9.
    if (GlobalOptions.Debug.ShowAdapt && OnAdaptiveFactors)
        OnAdaptiveFactors(AdaptiveFactorsText(AdaptiveGain));
}

// --- The reference refresh ---

void TAutoguideEngine::OfferRefresh(double dx, double dy)
{
    // One candidate waits at a time; the next is considered only after this one has been taken
    // over.
    if (RefreshState.Candidate) return;
    const double now = Now();
    if (!platform::DeadlineReached(now, RefreshState.Stamp + TRefreshState::EarliestMs)) return;
    const double psnrMin = GlobalOptions.GuideFF.PSNRMin;
    // The weak stars are removed from copies, so Current and Reference stay whole if the candidate
    // is turned down.
    auto candidate = std::make_unique<TStarList>();
    TStarList reference;
    Current.CopyTo(*candidate);
    Reference.CopyTo(reference);
    candidate->DeleteBelowSNR(psnrMin);
    reference.DeleteBelowSNR(psnrMin);
    if (candidate->Count() == 0 || reference.Count() == 0) return;
    // After UncheckedMs without a refresh the quality test is skipped.
    bool accepted = platform::DeadlineReached(now, RefreshState.Stamp + TRefreshState::UncheckedMs);
    if (!accepted) {
        const int32_t n = std::min(candidate->Count(), reference.Count());
        // One star fewer is tolerated, and a mean SNR up to 0.5 lower over the same number of
        // stars. With 5 reference stars at 20.0 and 4 candidate stars, a candidate mean of 19.6
        // passes and 19.4 does not.
        accepted = candidate->Count() >= reference.Count() - 1 &&
                   !(reference.MeanSNR(n) > candidate->MeanSNR(n) + 0.5);
    }
    if (!accepted) return;
    // Laid onto the reference's guiding point, not the star's present one.
    candidate->Shift(-dx, -dy);
    RefreshState.Candidate = std::move(candidate);
}

// Replaces the reference with the waiting candidate, if there is one, and restarts the refresh
// clock, from which EarliestMs, UncheckedMs and TakeOverMs are all counted.
void TAutoguideEngine::TakeOverCandidate()
{
    if (!RefreshState.Candidate) return;
    RefreshState.Candidate->CopyTo(Reference);
    RefreshState.Candidate.reset();
    RefreshState.Stamp = Now();
}

// Takes the candidate over at once, without waiting for TakeOverMs.
void TAutoguideEngine::NotifyImage()
{
    TakeOverCandidate();
}

// --- Dithering ---

void TAutoguideEngine::Dither(double dx, double dy)
{
    dx = ClampReal(dx, -kDitherLimit, kDitherLimit);
    dy = ClampReal(dy, -kDitherLimit, kDitherLimit);
    // Must come before the shift: a candidate still waiting lies on the old guiding point, and
    // taking it over later would undo the dither.
    TakeOverCandidate();
    Reference.Shift(dx, dy);
    Reference.ShiftInsideImage(Frame->Width(), Frame->Height(), kReferenceMargin);
    DitherMark = true;
    AdaptiveRAHold(AdaptiveGain);
    AddLog("Dithering");
    LogWrite(LogAutoguide, "Dithering", false);
}

void TAutoguideEngine::DitherRequest(int32_t packed)
{
    if (!WindowOpen) return;
    const TDitherParam param = UnpackDitherParam(packed);
    double dx = 0.0;
    double dy = 0.0;
    NextDitherOffset(DitherState, param.X, param.Y, param.Spiral, false, dx, dy);
    Dither(dx, dy);
}

int32_t TAutoguideEngine::GenericMessage(int32_t wParam, int32_t lParam)
{
    // Settling starts anew after a dither request, which also holds back the reference refresh
    // until Settled is SettleDone again.
    if (wParam == 1 && !GlobalOptions.Guide.DitherModeBlind) {
        DitherRequest(lParam);
        Settled = SettleReset;
    }
    return kGenericAnswer;
}

} // namespace ov
