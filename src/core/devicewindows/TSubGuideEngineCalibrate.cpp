// The guide window's calibration: pulses west until the star moved far
// enough for the RA rate and the image angle, back east, takes up the Dec
// backlash, pulses north for the Dec rate and its sense, and back south. It
// runs inside one call; the frames keep coming through the camera window's
// timer while it lets the messages run.
#include "devicewindows/TSubGuideEngine.h"

#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/GuideTexts.h"
#include "devicewindows/GuideCalibrationSteps.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <cmath>
#include <numbers>

namespace ov {

namespace {

// Waits of a pulse: past its end and a margin, then for two new frames.
constexpr double kSubGuidePulseMarginMs = 500.0;
constexpr int32_t kSubGuidePulseWaitSteps = 20;
constexpr int32_t kSubGuideFrameWaitSteps = 50;
constexpr int32_t kSubGuideFramesAfterPulse = 2;
// The star is left to settle before the first pulse.
constexpr int32_t kSubGuideStartSteps = 10;
// The pulses that take the star back, within these lengths.
constexpr int32_t kSubGuideReturnPulseMin = 100;
constexpr int32_t kSubGuideReturnPulseMax = 2000;
constexpr int32_t kSubGuideBacklashPulses = 10;
constexpr double kSubGuideBacklashMovement = 2.0;
constexpr int32_t kSubGuideBacklashAllowance = 100;

} // namespace

// Carries one run from step to step: each step leaves X0, Y0 and Total as the next one needs them.
struct TSubGuideEngine::TCalibration : TCalibrationSetup
{
    // The star's position the pulses are measured from.
    double X0 = 0.0;
    double Y0 = 0.0;
    // The RA pulses still to take back, then the Dec pulses.
    double Total = 0.0;
    int32_t SetupNumber() const { return Setup2 ? 2 : 1; }
};

// The star position, FrameCount and WindowOpen may all have changed when this returns, so the
// waiting loops test the members again on each pass.
void TSubGuideEngine::PumpStep()
{
    clock_.SleepMs(kCalibrationStepMs);
    if (ProcessMessages) ProcessMessages();
}

// Sends one pulse, then waits for its end and for frames, both within step limits. A true result
// only says that the window is still open, not that a pulse went out or that frames came, so the
// callers judge the star's movement themselves.
bool TSubGuideEngine::PulseAndWait(const char* letter, int32_t ms)
{
    // For a pulse of 1000 ms the wait runs to 1500 ms from now, unless the step limit of the loop
    // ends it earlier.
    const double deadline = Now() + ms + kSubGuidePulseMarginMs;
    // Looked up for each pulse: the pumping may have closed its window.
    if (TTelescopeControl* scope = Telescope ? Telescope() : nullptr) scope->MoveDirection(letter, ms, true);
    // Counted from the sending of the pulse, so frames that arrive during the first wait already
    // count towards the two.
    const int32_t frames = FrameCount;
    for (int32_t i = 0;
         i < kSubGuidePulseWaitSteps && !platform::DeadlineReached(Now(), deadline) && WindowOpen; ++i)
        PumpStep();
    for (int32_t i = 0;
         i < kSubGuideFrameWaitSteps && FrameCount - frames < kSubGuideFramesAfterPulse && WindowOpen; ++i)
        PumpStep();
    // The window closed meanwhile: the calibration stops here.
    return WindowOpen;
}

void TSubGuideEngine::Calibrate()
{
    // 1.
    if (Calibrating) return;
    CalibrationFailed = false;
    TTelescopeControl* scope = Telescope ? Telescope() : nullptr;
    if (!scope || !scope->IsConnected()) {
        vcl::ShowInfoBox("Calibration", "Telescope is not connected");
        return;
    }
    if (!WindowOpen) {
        vcl::ShowInfoBox("Calibration", "Please open the Guide Window around a star, without Marking it");
        return;
    }
    // 2.
    const TGuideOptions& guide = GlobalOptions.Guide;
    // From here on each way out has to take back both the busy signal and Calibrating, or the next
    // call would return at once. EndCalibration, FinishCalibration and the failure end of
    // CalibrateBacklash do so.
    if (OnBusy) OnBusy(true);
    Calibrating = true;
    MarkStar(MarkByCalibration);
    TCalibration run{MakeCalibrationSetup(guide, scope->BumpCalibrating, scope->HasAO())};
    std::string status = guide.CalibrateOnlyRA ? "Calibration only in RA" : "Calibrating RA ..";
    std::string sideText;
    std::string decText;
    scope->ShowSideOfPier(sideText, decText);
    std::string side = sideText;
    if (!decText.empty()) side += (side.empty() ? "" : "  ") + decText;
    side = std::string(TrimText(side));
    if (!side.empty()) status += "  " + side;
    if (scope->BumpCalibrating) status += "  Calibration for Bumps";
    SetStatus(status);
    SetCaption("Calibration ... 1 / 6");
    for (int32_t i = 0; i < kSubGuideStartSteps && WindowOpen; ++i)
        PumpStep();
    if (!WindowOpen) return EndCalibration();
    // Read after the settling steps, because CalibrateRA measures all its distances from this
    // point.
    run.X0 = StarX;
    run.Y0 = StarY;

    // 3. to 7.
    if (!CalibrateRA(run)) return;
    // CalibrateRA has already ended the run when it returns false, whereas ReturnRA and CentreDec
    // leave that to this caller.
    if (!ReturnRA(run)) return EndCalibration();
    if (!guide.CalibrateOnlyRA) {
        if (!run.AOMode && !CalibrateBacklash(run)) return;
        if (!CalibrateDec(run)) return;
        if (!CentreDec(run)) return EndCalibration();
    }
    // 8.
    FinishCalibration(run);
}

// Adds pulses until the axis object stops asking for more, then stores the RA rate and angle. Each
// measurement is the whole distance from X0, Y0, not the step since the last pulse.
bool TSubGuideEngine::CalibrateRA(TCalibration& run)
{
    SetCaption("Calibration RA ... 2 / 6");
    TCalibrationAxis axis(run.Pulse, run.RATarget, true);
    double angle = 0.0;
    for (;;) {
        if (!PulseAndWait("w", axis.Length())) {
            EndCalibration();
            return false;
        }
        // Start minus present position, the reverse of the order in CalibrateDec. A star that went
        // from (100, 100) to (70, 60) gives dx = 30 and dy = 40, so a distance of 50 pixels and an
        // angle of about 53 degrees.
        const double dx = run.X0 - StarX;
        const double dy = run.Y0 - StarY;
        angle = std::atan2(dy, dx);
        if (axis.Measured(std::hypot(dx, dy)) != TCalibrationAxis::Continue || CalibrationFailed) break;
    }
    // 4.
    if (axis.Speed() < kSlowestCalibrationSpeed) {
        // A star that is too slow leaves by the same exit as a flag raised during the loop.
        // EndCalibration clears the flag, so the test has to come before that call.
        CalibrationFailed = true;
        vcl::ShowWarningBox("Calibration",
                            "The Telescope is not moving or its speed is less than 0.3 pixels per "
                            "second.\rSee the documention about Autoguide.");
    }
    if (CalibrationFailed) {
        EndCalibration();
        return false;
    }
    // 5.
    const std::string warning = CalibrationSpeedWarning(axis.Speed());
    // CalibrateBacklash looks for this "Warning" prefix and then leaves the text in place.
    if (!warning.empty()) SetStatus("Warning: " + warning);
    TGuideOptions& guide = GlobalOptions.Guide;
    // Stored before the Dec steps because CalibrateDec reads the angle back from the options. The
    // RA result therefore remains if a later step stops the run.
    StoreCalibrationRA(guide, run.Setup2, axis.Speed(), angle);
    if (OnCalibrationResult) OnCalibrationResult();
    run.Total = axis.Total();
    return true;
}

// Sends Total back in pulses of at most 2000 ms: 4500 becomes 2000, 2000 and 500. A rest of 100 ms
// or less clamps to the minimum, which ends the loop, so it is not sent. False means the window
// closed; the caller then ends the calibration.
bool TSubGuideEngine::PayBack(TCalibration& run, const char* letter, bool takeStart)
{
    for (int32_t m = ClampInt(RoundClamped(run.Total), kSubGuideReturnPulseMin, kSubGuideReturnPulseMax);
         m > kSubGuideReturnPulseMin;
         m = ClampInt(RoundClamped(run.Total), kSubGuideReturnPulseMin, kSubGuideReturnPulseMax)) {
        if (!PulseAndWait(letter, m)) return false;
        // Renewed after each pulse, so the position after the last one becomes the origin for the
        // backlash test.
        if (takeStart) {
            run.X0 = StarX;
            run.Y0 = StarY;
        }
        run.Total -= m;
    }
    return true;
}

bool TSubGuideEngine::ReturnRA(TCalibration& run)
{
    // 6.
    SetCaption("Calibration ... 3 / 6");
    return PayBack(run, "e", true);
}

// Pulses north until the star is 2 pixels from where the RA return left it, which shows that the
// Dec gear has taken hold. The distance adds up over the pulses, ten at most.
bool TSubGuideEngine::CalibrateBacklash(TCalibration& run)
{
    SetCaption("Calibration ... 4 / 6");
    if (Status.rfind("Warning", 0) != 0) SetStatus("Backlash in DEC ..");
    for (int32_t i = 1; i <= kSubGuideBacklashPulses; ++i) {
        if (!PulseAndWait("n", BacklashPulse(run.Pulse, i))) {
            EndCalibration();
            return false;
        }
        if (std::hypot(StarX - run.X0, StarY - run.Y0) >= kSubGuideBacklashMovement) return true;
    }
    // The lock stays: the user sees where the star should have gone from.
    if (OnBusy) OnBusy(false);
    // Calibrating is still set while the box is open, so a second start in that time returns at
    // once.
    vcl::ShowWarningBox("Calibration", "The Telescope is not moving in DEC.");
    Calibrating = false;
    SetCaption("Guide Window");
    return false;
}

bool TSubGuideEngine::CalibrateDec(TCalibration& run)
{
    // A new origin, so that the movement made while taking up the backlash is not counted in the
    // Dec rate.
    run.X0 = StarX;
    run.Y0 = StarY;
    SetStatus("Calibrating DEC ..");
    SetCaption("Calibration ... 5 / 6");
    TGuideOptions& guide = GlobalOptions.Guide;
    const double a = guide.CalAngle(run.Setup2) * std::numbers::pi / 180.0;
    TCalibrationAxis axis(run.Pulse, run.DecTarget, false);
    double d = 0.0;
    double y = 0.0;
    for (;;) {
        if (!PulseAndWait("n", axis.Length())) {
            EndCalibration();
            return false;
        }
        const double dx = StarX - run.X0;
        const double dy = StarY - run.Y0;
        // Only the part of the movement at right angles to the RA direction counts. With an angle
        // of 90 degrees, dx = -30 and dy = 4 give y = 30; the 4 pixels along RA drop out. The sign
        // of y is stored as the sense of Dec.
        y = -dx * std::sin(a) + dy * std::cos(a);
        d = std::fabs(y);
        if (axis.Measured(d) != TCalibrationAxis::Continue) break;
    }
    StoreCalibrationDec(guide, run.Setup2, d, axis.Total(), y > 0.0);
    if (OnCalibrationResult) OnCalibrationResult();
    run.Total = axis.Total();
    return true;
}

bool TSubGuideEngine::CentreDec(TCalibration& run)
{
    SetStatus("Centering ..");
    SetCaption("Calibration ... 6 / 6");
    // Going south turns the drive round, so extra time is added for the backlash. With a Pulse of
    // 1000 and a Total of 3000 this makes 3600 ms, sent as 2000 and 1600.
    if (!run.AOMode) run.Total += run.Pulse / 2 + kSubGuideBacklashAllowance;
    return PayBack(run, "s", false);
}

void TSubGuideEngine::FinishCalibration(const TCalibration& run)
{
    const std::string caption = "Calibration  =  " + CalibrationText(GlobalOptions.Guide, run.SetupNumber());
    SetCaption(caption);
    LogWrite(LogAutoguide, caption, false);
    // Messages run once more while Calibrating is still set; the mark is cleared before the flag
    // is released.
    if (ProcessMessages) ProcessMessages();
    MarkStar(MarkClear);
    Calibrating = false;
    if (OnBusy) OnBusy(false);
    SetStatus("Ready");
    if (OnSettings) OnSettings();
}

// The shared way out of a stopped run. It resets flags and texts only; an RA result already stored
// is kept.
void TSubGuideEngine::EndCalibration()
{
    if (OnBusy) OnBusy(false);
    Calibrating = false;
    CalibrationFailed = false;
    SetStatus("Calibration stopped");
    SetCaption("Guide Window");
}

} // namespace ov
