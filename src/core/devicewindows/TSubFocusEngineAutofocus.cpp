// The subframe autofocus of the focus window: the chosen focuser steps
// through N positions s apart around where it stands, each position is
// scored by its E settled frames, the curve's best position is fitted and
// the focuser goes there (from below when the backlash correction is on).
#include "devicewindows/TSubFocusEngine.h"

#include "base/SliderScales.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/SubFocusRules.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

// Values from this share of the scale up fill the bar from empty to full.
constexpr double kPositionBarFrom = 0.2;
constexpr double kPositionBarTo = 0.95;
constexpr double kPositionValueScale = 1000.0;
// The legacy method's values have no fixed top: the first position sets it.
constexpr double kSubFocusLegacyFactor = 2.2;
constexpr int32_t kSubFocusLegacyMethod = 4;

} // namespace

void TSubFocusEngine::AutofocusChanged()
{
    if (OnAutofocus) OnAutofocus();
}

void TSubFocusEngine::SetStat(const std::string& text)
{
    StatText = text;
}

void TSubFocusEngine::ClearGraph()
{
    if (Graph.HasPixels()) Graph.DrawStripes(GraphBackground);
}

void TSubFocusEngine::DrawGraphBar(double slot, double value)
{
    if (!Graph.HasPixels()) return;
    Graph.DrawBarMeter(slot, runPositions_, kFocusBarTop, kFocusBarBottom,
                       MapRangeClamped(kPositionBarFrom, kPositionBarTo, value, 0.0, 1.0), false);
}

void TSubFocusEngine::StartAutofocus()
{
    TGlobalFocuser* focuser = Focuser();
    if (focuser == nullptr || !focuser->IsConnected()) return;
    AutoCounter = 0;
    AutoRunning = true;
    Settled = false;
    BacklashApproach = focuser->Options().AutoFocusBacklash;
    BacklashFinal = BacklashApproach;
    // The edits stay live during the run: a run goes on with what it started
    // with, or a smaller count would end it at an unrelated position.
    runStep_ = focuser->Options().AutoFocusInvertStep ? -AutoStep : AutoStep;
    runPositions_ = AutoPositions;
    runExposures_ = AutoExposures;
    AutofocusChanged();
    AutofocusStep();
}

void TSubFocusEngine::StopAutofocus()
{
    AutoRunning = false;
    AutofocusChanged();
    if (ScriptWaitsForAutofocus()) {
        PostScriptEvent(seAutofocusDone);
        if (OnCloseWindow) OnCloseWindow();
    }
}

void TSubFocusEngine::AutofocusStep()
{
    TGlobalFocuser* focuser = Focuser();
    if (focuser == nullptr || !focuser->IsConnected()) return;
    const int32_t position = focuser->GetPosition();
    const int32_t step = runStep_;
    const int32_t n = runPositions_;

    if (AutoCounter == 0) {
        ClearFocusCurve(Curve);
        AutoCounter = 1;
        Memo.clear();
        ClearGraph();
        ExposuresHere = 0;
        PositionValues.SetSize(runExposures_, 0.0);
        SetStat("Starting autofocus ...");
        // A focuser that compensates by itself would move under the run.
        if (focuser->GetTempComp()) {
            focuser->SetTempComp(false);
            CompensationSuspended[static_cast<size_t>(focuser->Number() - 1)] = true;
        }
        focuser->GotoAbsolute(position - (n / 2) * step - (BacklashApproach ? step : 0));
    } else if (AutoCounter == 1 && BacklashApproach) {
        BacklashApproach = false;
        SetStat("Backlash correction ...");
        focuser->GotoAbsolute(position + step);
    } else if (AutoCounter <= n) {
        AutofocusPosition(*focuser, position, step);
    } else if (AutoCounter == n + 1) {
        AutofocusFit(*focuser, step);
    } else {
        AutofocusFinal(*focuser);
    }
    AutofocusChanged();
}

void TSubFocusEngine::AutofocusPosition(TGlobalFocuser& focuser, int32_t position, int32_t step)
{
    const int32_t value = RoundClamped(CurrentValue.Mean());
    ++ExposuresHere;
    SetStat(vcl::Format("Position %d/%d, Exposure %d/%d, Focus = %d",
                        {AutoCounter, runPositions_, ExposuresHere, runExposures_, value}));
    PositionValues.Add(value);
    if (ExposuresHere < runExposures_) return;
    ++AutoCounter;
    ExposuresHere = 0;
    const double v = PositionValues.MeanOfTopTwo();
    AddFocusPoint(Curve, position, v);
    if (Method() == kSubFocusLegacyMethod && AutoCounter == 2) LegacyScale = kSubFocusLegacyFactor * v;
    const double scale = Method() == kSubFocusLegacyMethod ? LegacyScale : kPositionValueScale;
    DrawGraphBar(AutoCounter - 2, scale != 0.0 ? v / scale : 0.0);
    Memo.push_back(vcl::Format("Pos.%.5d -> Foc.%d", {position, RoundClamped(v)}));
    PositionValues.SetSize(runExposures_, 0.0);
    if (AutoCounter > runPositions_)
        AutofocusFit(focuser, step);
    else
        focuser.GotoAbsolute(position + step);
}

void TSubFocusEngine::AutofocusFit(TGlobalFocuser& focuser, int32_t step)
{
    ++AutoCounter;
    const double f = FocusCurveBest(Curve);
    BestPosition = RoundClamped(FocusCurvePositionAt(Curve, f));
    if (BestPosition == 0) {
        Memo.push_back("Failed");
        SetStat("Failed");
        StopAutofocus();
        return;
    }
    Memo.push_back(vcl::Format("Pos.%.5d <- Best focus", {BestPosition}));
    if (Graph.HasPixels()) Graph.DrawBarMeter(f, runPositions_, kFocusBarTop, kFocusBarBottom, 0.0, true);
    if (BacklashFinal) {
        BacklashFinal = false;
        SetStat("Goto backlash position ...");
        focuser.GotoAbsolute(BestPosition - step);
        return;
    }
    AutofocusFinal(focuser);
}

void TSubFocusEngine::AutofocusFinal(TGlobalFocuser& focuser)
{
    if (AutoCounter >= kAutofocusFinalMove) {
        SetStat("Autofocus complete.");
        StopAutofocus();
        return;
    }
    AutoCounter = kAutofocusFinalMove;
    SetStat("Goto best position ...");
    focuser.GotoAbsolute(BestPosition);
}

} // namespace ov
