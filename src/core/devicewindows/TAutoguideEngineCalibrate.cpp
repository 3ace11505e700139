// The autoguider's own calibration: pulses west until the stars moved far
// enough to give the RA rate and the image angle, takes up the Dec backlash,
// pulses north for the Dec rate and its sense, and stores the result in the
// guide options (setup 2 while the telescope window calibrates its bumps).
#include "devicewindows/TAutoguideEngine.h"

#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/GuideTexts.h"
#include "devicewindows/GuideCalibrationSteps.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

// A frame wait's pass; the camera timer's period when nobody else ticks it.
constexpr uint32_t kCalibrationPumpMs = 10;
// Shifts searched: the usual one, then a wider one that tells a mount too
// fast for the first from a field that was lost.
constexpr double kCalibrationShift = 16.0;
constexpr double kCalibrationWideShift = 32.0;
constexpr int32_t kSettleExtraMs = 1500;
constexpr int32_t kBacklashPulses = 10;
// The Dec step needs this much movement after the backlash pulses.
constexpr double kBacklashMovement = 2.0;

} // namespace

// One calibration's settings and what its steps pass on.
struct TAutoguideEngine::TCalibrationRun : TCalibrationSetup
{
    bool Automatic = false;
    double Expo = 0.0;   // seconds
    double Settle = 0.0; // ms waited after a pulse beyond its length
};

void TAutoguideEngine::RequestCalibration()
{
    State = RunCalibrating;
    PostMessage(MsgCalibrate, 8, 8);
}

void TAutoguideEngine::ExposeAndWait(double seconds, bool light)
{
    StartExposure(seconds, light);
    double nextTick = Now() + kTimerMs;
    while (!FrameDone && State != RunStopped) {
        if (ProcessMessages) {
            ProcessMessages();
        } else if (platform::DeadlineReached(Now(), nextTick)) {
            // Without the owner's pump nothing else ticks the camera timer.
            nextTick = Now() + kTimerMs;
            TimerExpoTimer();
        }
        clock_.SleepMs(kCalibrationPumpMs);
    }
}

void TAutoguideEngine::CalibrationPulse(const char* direction, int32_t ms, double settle)
{
    const double t0 = Now();
    // Looked up for each pulse: the pumping may have closed the window.
    if (TTelescopeControl* scope = Scope()) scope->MoveDirection(direction, ms, true);
    WaitUntil(t0 + ms + settle);
}

void TAutoguideEngine::LogAndWarn(const std::string& text, bool warn)
{
    AddLog(text);
    if (warn) vcl::ShowWarningBox("Autoguide", text);
}

void TAutoguideEngine::DeleteLastLogLines(int32_t count)
{
    for (int32_t i = 0; i < count && !Log.empty(); ++i)
        Log.pop_back();
    if (OnLog) OnLog();
}

bool TAutoguideEngine::CalibrationShift(double angleDeg, TGuideShift& shift, std::string& failure) const
{
    const double psnrMin = GlobalOptions.GuideFF.PSNRMin;
    shift = MeasureGuideShift(Current, Reference, psnrMin, kCalibrationShift, angleDeg);
    if (shift.Score >= 1.0) return true;
    shift = MeasureGuideShift(Current, Reference, psnrMin, kCalibrationWideShift, angleDeg);
    failure = shift.Score < 1.0 ? "Failed - No match found" : "Failed - Telescope too fast";
    return false;
}

void TAutoguideEngine::Calibrate(bool automatic)
{
    // 1.
    ResetGuideRun();
    State = RunCalibrating;
    TTelescopeControl* scope = Scope();
    // 2.
    if (!scope || !scope->IsConnected()) {
        LogAndWarn("Telescope not connected", automatic);
        State = RunStopped;
        // A script waits for the end of the calibration it asked for.
        if (OnCalibrationEnd) OnCalibrationEnd(automatic);
        return;
    }
    // 3.
    if (scope->GuideIsMain()) scope->SetMoveSpeed(1);
    ClearLog();
    if (OnErrors) OnErrors(0.0, 0.0, false);
    CalibrationOk = false;
    const TGuideOptions& guide = GlobalOptions.Guide;
    TCalibrationRun run{MakeCalibrationSetup(guide, scope->BumpCalibrating, scope->HasAO())};
    run.Automatic = automatic;
    run.Expo = GlobalOptions.GuideFF.ExpoInit;
    run.Settle = RoundClamped(guide.PauseAfterPulse * 1000.0) + kSettleExtraMs;
    // 4.
    if (scope->BumpCalibrating) AddLog("Calibration for Bumps");
    if (guide.CalibrateOnlyRA) AddLog("Calibration only in RA");
    std::string sideText;
    std::string decText;
    scope->ShowSideOfPier(sideText, decText);
    if (!sideText.empty()) AddLog(sideText);
    if (!decText.empty()) AddLog(decText);
    AddLog("CAL 1 / 4 ... First exposure");

    // 5. to 11.
    if (CalibrateFirstFrame(run) && CalibrateRA(run)) {
        if (guide.CalibrateOnlyRA)
            CalibrationOk = true;
        else if ((run.AOMode || CalibrateBacklash(run)) && CalibrateDec(run))
            CalibrationOk = true;
    }

    // 12.
    if (State == RunStopped) AddLog("Calibration stopped");
    State = RunStopped;
    ResetGuideRun();
    if (OnCalibrationEnd) OnCalibrationEnd(automatic);
}

bool TAutoguideEngine::CalibrateFirstFrame(TCalibrationRun& run)
{
    bool first = true;
    for (;;) {
        ExposeAndWait(run.Expo, true);
        if (State == RunStopped) return false;
        if (Current.Count() == 0) {
            LogAndWarn("Failed - no stars found", run.Automatic);
            return false;
        }
        // Only the first frame may change the exposure.
        if (!first || !AdjustGuideExposure(GlobalOptions.GuideFF, Current.Items()[0].SN, run.Expo)) break;
        first = false;
        AddLog(vcl::Format("Change exposure: %4.1f s", {run.Expo}));
    }
    Current.CopyTo(Reference);
    if (OnFrame) OnFrame();
    return true;
}

bool TAutoguideEngine::CalibrateRA(TCalibrationRun& run)
{
    TGuideOptions& guide = GlobalOptions.Guide;
    TCalibrationAxis axis(run.Pulse, run.RATarget, true);
    double angle = 0.0;
    for (;;) {
        // 6.1, 6.2
        const int32_t k = axis.Count() + 1;
        AddLog("CAL 2 / 4 ... Pulse RA: " + std::to_string(k));
        CalibrationPulse("w", axis.Length(), run.Settle);
        if (State == RunStopped) return false;
        AddLog("CAL 2 / 4 ... Exposure: " + std::to_string(k));
        ExposeAndWait(run.Expo, true);
        if (State == RunStopped) return false;
        if (OnFrame) OnFrame();
        // 6.3
        TGuideShift shift;
        std::string failure;
        if (!CalibrationShift(0.0, shift, failure)) {
            LogAndWarn(failure, run.Automatic);
            return false;
        }
        // 6.4: the stars' way back to the reference.
        const double dx = -shift.Dx;
        const double dy = -shift.Dy;
        angle = std::atan2(dy, dx);
        // 6.5
        const TCalibrationAxis::TStep step = axis.Measured(std::hypot(dx, dy));
        if (step == TCalibrationAxis::Reached) break;
        if (k < TCalibrationAxis::kMostPulses) DeleteLastLogLines(2);
        if (step == TCalibrationAxis::GaveUp) break;
    }
    // 7.
    if (axis.Speed() < kSlowestCalibrationSpeed) {
        AddLog("Failed - No movement");
        if (!run.Automatic)
            vcl::ShowWarningBox("Calibration", "The Telescope is not moving, or its speed is less than 0.3 "
                                               "pixels per second.\rSee the documention about Autoguide.");
        return false;
    }
    const std::string warning = CalibrationSpeedWarning(axis.Speed());
    if (!warning.empty()) AddLog(warning);
    StoreCalibrationRA(guide, run.Setup2, axis.Speed(), angle);
    AddLog(CalibrationRAText(guide, run.Setup2 ? 2 : 1));
    Current.CopyTo(Reference);
    return true;
}

bool TAutoguideEngine::CalibrateBacklash(TCalibrationRun& run)
{
    AddLog("CAL 3 / 4 ... Backlash");
    for (int32_t i = 1; i <= kBacklashPulses; ++i) {
        CalibrationPulse("n", BacklashPulse(run.Pulse, i), run.Settle);
        DeleteLastLogLines(1);
        AddLog("CAL 3 / 4 ... Backlash: " + std::to_string(i));
        if (State == RunStopped) return false;
        ExposeAndWait(run.Expo, true);
        if (State == RunStopped) return false;
        const TGuideShift shift =
            MeasureGuideShift(Current, Reference, GlobalOptions.GuideFF.PSNRMin, kCalibrationShift, 0.0);
        if (std::hypot(shift.Dx, shift.Dy) >= kBacklashMovement) {
            Current.CopyTo(Reference);
            return true;
        }
    }
    AddLog("Failed");
    LogAndWarn("No movement in DEC", run.Automatic);
    return false;
}

bool TAutoguideEngine::CalibrateDec(TCalibrationRun& run)
{
    TGuideOptions& guide = GlobalOptions.Guide;
    if (OnFrame) OnFrame();
    TCalibrationAxis axis(run.Pulse, run.DecTarget, false);
    double d = 0.0;
    double y = 0.0;
    for (;;) {
        // 10.1, 10.2
        const int32_t j = axis.Count() + 1;
        AddLog("CAL 4 / 4 ... Pulse DEC: " + std::to_string(j));
        CalibrationPulse("n", axis.Length(), run.Settle);
        if (State == RunStopped) return false;
        AddLog("CAL 4 / 4 ... Exposure: " + std::to_string(j));
        ExposeAndWait(run.Expo, true);
        if (State == RunStopped) return false;
        if (OnFrame) OnFrame();
        // 10.3
        TGuideShift shift;
        std::string failure;
        if (!CalibrationShift(guide.CalAngle(run.Setup2), shift, failure)) {
            LogAndWarn(failure, run.Automatic);
            LogWrite(LogAutoguide, "Calibration: " + failure, true);
            return false;
        }
        // 10.4: the way back along the calibrated axes.
        y = -shift.Dec;
        d = std::fabs(y);
        // 10.5
        if (axis.Measured(d) != TCalibrationAxis::Continue) break;
        DeleteLastLogLines(2);
    }
    // 11.
    StoreCalibrationDec(guide, run.Setup2, d, axis.Total(), y < 0.0);
    AddLog("CAL OK");
    const std::string text = CalibrationText(guide, run.Setup2 ? 2 : 1);
    AddLog("CAL = " + text);
    LogWrite(LogAutoguide, "Calibration = " + text, false);
    return true;
}

} // namespace ov
