/*
 * Points the telescope at a target by exposing, plate solving the frame and sending a GOTO
 * corrected by the pointing error found. A start, direct or through the auto-start timer, leads to
 * Run, which checks the camera, prepares the state and calls RunSteps; that waits for a slewing
 * mount, corrects the pointing once and may take a verification frame. The waits handle messages,
 * so a stop or a closing window can arrive in the middle of a run. Each step therefore looks at
 * StopRequested, which failures set too, and FinishRun ends every started run.
 */
#include "devicewindows/TCenterEngine.h"

#include "base/NumberTexts.h"
#include "base/SexagesimalTexts.h"
#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/GuideTexts.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TACamera.h"
#include "devicewindows/RunCameraWait.h"
#include "devicewindows/RunFrames.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/TAutofocusEngine.h"
#include "platform/Clock.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ov {

namespace {

constexpr uint32_t kCenterSettleMs = 100;
constexpr uint32_t kCenterSlewCheckMs = 50;
constexpr int32_t kCenterNoFrameSide = 16;
// The whole sensor, in 1/100000 of it.
constexpr int32_t kCenterFullFrame = 100000;
// Solves over zones wider than this take a while: the hourglass shows.
constexpr double kCenterSlowZone = 5.0;
constexpr int32_t kCenterSoftBinning = 2;

} // namespace

// --- The pieces of a run ---

bool PlateSolveFrameCentre(TAImage& frame, double raDeg, double decDeg, double zone, int32_t minStars,
                           double& centreRaDeg, double& centreDecDeg)
{
    if (!frame.PlateSolve(raDeg, decDeg, zone, zone, minStars)) return false;
    return frame.CenterCoordinates(false, centreRaDeg, centreDecDeg);
}

// Mount minus image in hours, brought into the range from -12 up to but not including 12, so an
// error across 0h stays small. Mount 0.1 and image 23.9 give -23.8, which becomes 0.2; the other
// way round gives -0.2.
double CenterErrorHours(double mountRaHours, double imageRaHours)
{
    double d = std::fmod(mountRaHours - imageRaHours, 24.0);
    if (d < -12.0) d += 24.0;
    if (d >= 12.0) d -= 24.0;
    return d;
}

// Takes over the camera frame and returns the one to solve. A source image replaces the pixels
// after the mirroring, so it is used as it stands, and the width is tested after that copy. A wide
// frame is binned even when not asked for, and softBinning comes back true to tell the caller.
std::unique_ptr<TAImage> CenterFrame(std::unique_ptr<TAImage> frame, const TAImage* source, bool& softBinning)
{
    if (!frame) return frame;
    MirrorCameraFrame(*frame);
    if (source != nullptr) source->CopyTo(*frame);
    const bool wide = frame->Width() >= TCenterEngine::kWideFrame;
    if (!softBinning && !wide) return frame;
    if (wide) softBinning = true;
    return SoftBinnedFrame(std::move(frame), kCenterSoftBinning);
}

// --- The engine ---

TCenterEngine::TCenterEngine(platform::IClock& clock) : Frame(std::make_unique<TAImage>()), clock_(clock)
{
    // The window's own until the options or a request say otherwise.
    Exposure = kDefaultExposure;
    BinningIndex = kDefaultBinningIndex;
    // A small black frame stands in until the first exposure, so Frame is never null for the
    // drawing and solving code.
    Frame->Resize(kCenterNoFrameSide, kCenterNoFrameSide, false);
    Frame->Fill(0.0f);
}

TCenterEngine::~TCenterEngine()
{
    // Only its own registration is withdrawn; another engine may have registered since.
    if (FormGUICenter() == this) SetFormGUICenter(nullptr);
}

void TCenterEngine::ResetStop()
{
    Running = false;
    if (OnButtons) OnButtons();
}

void TCenterEngine::CopyBinnings(const std::vector<std::string>& names)
{
    // A camera window without a list leaves the window's own.
    if (!names.empty()) Binnings = names;
    const int32_t count = static_cast<int32_t>(Binnings.size());
    // An index the new list lacks falls back to the second entry, or to the first when there are
    // fewer than two.
    if (BinningIndex < 0 || BinningIndex >= count) BinningIndex = count > 1 ? 1 : 0;
    if (OnSettings) OnSettings();
}

// Starts the countdown to an automatic run. Automatic is remembered until the timer fires and then
// decides how the run ends.
void TCenterEngine::StartAuto()
{
    if (OnSettings) OnSettings();
    Automatic = true;
    AutoStartTicks = 0;
    autoStartEnabled_ = true;
    if (OnAutoStartTimer) OnAutoStartTimer(true);
}

void TCenterEngine::StartManual()
{
    if (OnSettings) OnSettings();
    Automatic = false;
    if (!Settings.AutoStart) return;
    AutoStartTicks = 0;
    autoStartEnabled_ = true;
    if (OnAutoStartTimer) OnAutoStartTimer(true);
}

// Counts ticks up to kAutoStartTicks and then runs once. The timer is switched off before Run
// because Run handles messages, and a further tick would otherwise come in during the run.
void TCenterEngine::TimerAutoStartTimer()
{
    if (!autoStartEnabled_) return;
    AutoStartTicks += 1;
    if (AutoStartTicks < kAutoStartTicks) return;
    autoStartEnabled_ = false;
    if (OnAutoStartTimer) OnAutoStartTimer(false);
    Run(Automatic);
    Automatic = false;
}

void TCenterEngine::FormShow()
{
    WindowOpen = true;
    RunSucceeded = false;
    TestExposure = false;
    // A verification frame from an earlier showing must not be reused, and zero means there is
    // none.
    LastVerifyTime = 0.0;
    Countdown = false;
    Progress = 0;
    if (OnButtons) OnButtons();
    if (OnProgress) OnProgress();
}

void TCenterEngine::FormClose()
{
    // A negative RA means no target; the next run then centres on the mount's own position unless
    // a target is set again.
    TargetRa = -1.0;
    autoStartEnabled_ = false;
    if (OnAutoStartTimer) OnAutoStartTimer(false);
    Countdown = false;
    WindowOpen = false;
    // Once closed, the camera window takes the frames again.
    abandoned_.Release(MainCamera);
    if (ScriptWaitsForAutocenter()) PostScriptEvent(seCenteringDone);
}

void TCenterEngine::Start(bool testExposure)
{
    if (Running) return;
    // Set before Run, which reads it to choose the steps and clears it at the end.
    TestExposure = testExposure;
    Run(false);
}

void TCenterEngine::RequestStop()
{
    // During the auto-close countdown no run is active, so a stop just cancels the closing.
    // Otherwise it only raises the flag, and the run ends when it next looks at it.
    if (Countdown) {
        Countdown = false;
        Progress = 0;
        if (OnProgress) OnProgress();
        if (OnButtons) OnButtons();
        return;
    }
    StopRequested = true;
    LogLine("Stopping ...");
}

void TCenterEngine::TimerAutoCloseTimer()
{
    if (!Countdown) return;
    Progress = std::min(Progress + kAutoCloseTickMs, ProgressMax);
    if (OnProgress) OnProgress();
    if (Progress < ProgressMax) return;
    // Cleared before the close request, so a further tick does not ask for the close again.
    Countdown = false;
    if (OnButtons) OnButtons();
    if (OnCloseRequest) OnCloseRequest();
}

void TCenterEngine::ChangeStretch(int32_t notches)
{
    Stretch = SteppedStretch(Stretch, notches);
    ShowFrame();
}

void TCenterEngine::SetFrameLevels()
{
    SetStretchLevels(*Frame, Stretch);
}

void TCenterEngine::LogLine(const std::string& line)
{
    AppendLogLine(Log, line);
    if (OnLog) OnLog();
}

void TCenterEngine::ShowFrame()
{
    SetFrameLevels();
    if (OnFrame) OnFrame();
}

void TCenterEngine::StepProgress()
{
    // A stopped run fills the bar at once; otherwise it moves one step and is capped, since a wait
    // for a slewing mount adds a step that the maximum does not count.
    Progress = StopRequested ? ProgressMax : std::min(Progress + 1, ProgressMax);
    if (OnProgress) OnProgress();
}

// Ends the run as a failure. Only the first reason is logged: once a stop is under way, later
// errors are its consequences. runFailed_ is set in any case, so FinishRun can tell a failure from
// the stop a test exposure sets itself.
void TCenterEngine::Stop(const std::string& reason)
{
    if (!StopRequested) LogLine(reason);
    StopRequested = true;
    runFailed_ = true;
}

// --- Waits ---

void TCenterEngine::PumpMessages()
{
    PumpRunMessages(ProcessMessages, clock_);
}

// True only when an image is ready. Ends that have a failure text are passed to Stop.
bool TCenterEngine::WaitCamera()
{
    const TCameraWaitEnd end = WaitCameraFrame(
        MainCamera, StopRequested, [this] { PumpMessages(); }, abandoned_);
    if (const char* failure = CameraWaitFailure(end)) Stop(failure);
    if (end != TCameraWaitEnd::ImageReady) return false;
    StepProgress();
    return true;
}

void TCenterEngine::WaitTelescope()
{
    // Looked up at every pass: the window may close while messages run.
    for (IFormGUITelescope* scope = FormGUITelescope(); scope && scope->IsSlewing();
         scope = FormGUITelescope()) {
        PumpMessages();
        if (StopRequested) break;
        clock_.SleepMs(kPumpMs);
    }
    StepProgress();
}

// Takes one frame into Frame and shows it, returning false on a stop or an error. An exposure left
// behind by a stopped run is waited for first, because the camera cannot start another until that
// one is done.
bool TCenterEngine::Expose()
{
    TACamera* camera = MainCamera;
    if (camera == nullptr || !camera->CameraOK()) {
        Stop("Camera not connected");
        return false;
    }
    if (!AwaitAbandonedExposure(*camera, abandoned_, StopRequested, [this] { PumpMessages(); })) return false;
    if (!StartRunExposure(*camera, Exposure, 1)) {
        Stop("Camera error during exposure");
        return false;
    }
    if (!WaitCamera()) return false;
    std::unique_ptr<TAImage> frame = MainCamera->TakeImage();
    if (!frame) {
        Stop("Camera error during exposure");
        return false;
    }
    const TAImage* source = ImageWindowSource() && ActiveImage ? ActiveImage() : nullptr;
    // The run's own copy of the setting goes in. If the frame was wide it comes back true, and the
    // setting is switched on so that the window shows what was done.
    bool softBinning = runSoftBinning_;
    Frame = CenterFrame(std::move(frame), source, softBinning);
    if (softBinning && !Settings.SoftBinning) {
        Settings.SoftBinning = true;
        if (OnSettings) OnSettings();
    }
    ShowFrame();
    return true;
}

// --- The run ---

void TCenterEngine::Run(bool automatic)
{
    if (Running) return;
    TACamera* camera = MainCamera;
    const bool connected = camera != nullptr && camera->CameraOK();
    // Someone else's exposure or frame is not the run's to take; what a
    // stopped run left is.
    const bool busy = connected && !abandoned_.Owns(*camera) &&
                      (camera->IsExposureBusy() || camera->ExposureState() == TACamera::ExpImageReady);
    // Both refusals leave before Running is set, so FinishRun is not needed. An automatic run
    // still asks for the close, or the window would stay open with nothing to do.
    if (!connected || busy) {
        LogLine(connected ? "Camera is busy" : "Camera not connected");
        if (automatic && OnCloseRequest) OnCloseRequest();
        TestExposure = false;
        return;
    }
    // A verification frame of the last 10 s serves as the first frame.
    if (Countdown) {
        Countdown = false;
        Progress = 0;
    }
    // Zero in LastVerifyTime excludes the case of no frame. Automatic runs and test exposures
    // always take a new one.
    const bool reuse = !automatic && !TestExposure && LastVerifyTime > 0.0 &&
                       std::abs(clock_.MsClock() - LastVerifyTime) <= kReuseMs;
    if (!reuse) Frame->Fill(0.0f);
    ShowFrame();
    Log.clear();
    if (OnLog) OnLog();
    Running = true;
    // Cleared here and not at the end, so a stop asked for while idle does not end the next run.
    StopRequested = false;
    runFailed_ = false;
    RunSucceeded = false;
    const bool verify = !automatic && Settings.Verify;
    runSoftBinning_ = Settings.SoftBinning;
    if (OnButtons) OnButtons();
    // One correction pass.
    Progress = 0;
    // One step for the exposure and one for the move, plus one for the verification frame.
    ProgressMax = 2 + (verify ? 1 : 0);
    if (OnProgress) OnProgress();
    // Every way out of a run passes the end: a failure must not leave the
    // window running.
    try {
        RunSteps(reuse, verify);
    } catch (const std::exception& error) {
        Stop(error.what());
    }
    FinishRun(automatic);
}

void TCenterEngine::RunSteps(bool reuse, bool verify)
{
    // The full frame at the window's binning.
    MainCamera->SetSubframe(0, 0, kCenterFullFrame, kCenterFullFrame, 0);
    MainCamera->SetBinning(BinningIndex, 0);
    clock_.SleepMs(kCenterSettleMs);
    IFormGUITelescope* scope = FormGUITelescope();
    if (!TestExposure && Settings.WaitTelescope && scope && scope->IsSlewing()) {
        LogLine("Waiting telescope ...");
        clock_.SleepMs(kCenterSlewCheckMs);
        WaitTelescope();
    }
    CorrectPointing(reuse);
    // The verification frame.
    if (StopRequested || !verify) return;
    LogLine("Exposure (verify) ...");
    // The time is kept only for a frame that really arrived, as it is what allows the next run to
    // reuse Frame.
    if (Expose()) LastVerifyTime = clock_.MsClock();
}

void TCenterEngine::CorrectPointing(bool reuse)
{
    if (StopRequested) return;
    if (reuse) {
        LogLine("Reusing last exposure");
        // A frame serves once: the mount moves after it, so it no longer shows where the telescope
        // points.
        LastVerifyTime = 0.0;
    } else {
        LogLine("Exposure ...");
        if (!Expose()) return;
    }
    // A test exposure only shows the frame.
    if (TestExposure) {
        // Skips the pointing and the verification frame. runFailed_ stays false, so FinishRun
        // still logs OK.
        StopRequested = true;
        return;
    }
    // The mount's own idea of where it points: M.
    IFormGUITelescope* scope = FormGUITelescope();
    if (scope == nullptr || !scope->IsConnected()) {
        Stop("Telescope: not connected");
        return;
    }
    double mountRa = 0.0, mountDec = 0.0;
    if (!scope->ReadRaDec(mountRa, mountDec)) {
        Stop("Telescope: Cannot read RA/DEC");
        return;
    }
    // The target T, and the frame solved about M.
    const bool target = TargetRa >= 0.0;
    // RA is in hours here and in degrees for the solver and the texts, hence the factors of 15.
    // Without a target the mount's reading is the goal, and the run only corrects the pointing
    // error.
    const double targetRa = target ? TargetRa : mountRa;
    const double targetDec = target ? TargetDec : mountDec;
    LogLine("Center: " + RADecToText(targetRa * 15.0, targetDec));
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    const double zone = options.CenterRegionFactor();
    const bool slow = zone > kCenterSlowZone;
    if (slow && OnBusyCursor) OnBusyCursor(true);
    double centreRa = 0.0, centreDec = 0.0;
    bool solved = false;
    try {
        solved =
            Solve && Solve(*Frame, mountRa * 15.0, mountDec, zone, options.CenterStars, centreRa, centreDec);
    } catch (...) {
        // The cursor is put back before the exception goes on to Run, which logs it as a failure.
        if (slow && OnBusyCursor) OnBusyCursor(false);
        throw;
    }
    if (slow && OnBusyCursor) OnBusyCursor(false);
    // C, and the pointing error M - C.
    if (!solved) {
        LogLine("Image: Cannot plate solve");
        LogLine(std::string(10, ' ') + CalibrationAgeText());
        StopRequested = true;
        return;
    }
    const char* label = ": ";
    if (options.GotoJNow) {
        // The solution is in J2000 while the mount works in the equinox of date, so the centre is
        // converted before the two are subtracted. Otherwise precession would count as pointing
        // error.
        PrecessFromJ2000(NowUTCJulian(), centreRa, centreDec);
        label = "(JNow): ";
    }
    LogLine("Image" + std::string(label) + RADecToText(centreRa, centreDec));
    LogLine("Telescope: " + RADecToText(mountRa * 15.0, mountDec));
    // With the mount reading 10.00h and the image centred at 10.02h, dRa is -0.02h and the log
    // shows +18.0 arcmin. For a target of 10.00h the GOTO then goes to 9.98h, which brings the
    // true pointing to 10.00h.
    const double dRa = CenterErrorHours(mountRa, centreRa / 15.0);
    const double dDec = mountDec - centreDec;
    LogLine("Distance (arcmin): " + FormatFloatSigned("0.0", -dRa * 900.0) + " , " +
            FormatFloatSigned("0.0", -dDec * 60.0));
    // The corrected GOTO: T plus the error.
    if (std::abs(dRa * 15.0) > kMaxErrorDeg || std::abs(dDec) > kMaxErrorDeg) {
        // Guards against a large move on a wrong solution. The RA part is in degrees of
        // coordinate, not scaled by the declination.
        Stop("Telescope is too far away");
        return;
    }
    if (StopRequested) return;
    // A refused GOTO moved nothing: no sync on a position the mount never
    // reached, and the run is no success.
    scope = FormGUITelescope();
    if (scope == nullptr || !scope->GotoRaDec(targetRa + dRa, targetDec + dDec)) {
        Stop("Telescope: GOTO refused");
        return;
    }
    // Set as soon as the GOTO is accepted; a stop during the move or a failed verification frame
    // does not take it back.
    RunSucceeded = true;
    LogLine("Moving telescope ...");
    WaitTelescope();
    if (!Settings.SyncTelescope || StopRequested) return;
    // The mount now reads the target plus the error, so syncing to the plain target removes the
    // error from its later readings. The window is looked up again because it may have closed
    // during the wait.
    if ((scope = FormGUITelescope()) != nullptr) scope->SyncTo(targetRa, targetDec);
    LogLine("Syncing telescope");
}

// Writes the result, frees the window for the next run and chooses how it closes: an automatic run
// through OnScriptClose, sooner or later depending on a stop, a manual one through a countdown if
// the option is set.
void TCenterEngine::FinishRun(bool automatic)
{
    // A test exposure ends as a stop only when it failed.
    LogLine((TestExposure && !runFailed_) || !StopRequested ? "OK" : "Centering stopped");
    StepProgress();
    Running = false;
    if (OnButtons) OnButtons();
    // The close releases a waiting script and the centre-window flag.
    if (automatic && !TestExposure && OnScriptClose)
        OnScriptClose(StopRequested ? kScriptCloseAfterStopMs : kScriptCloseMs);
    if (Settings.AutoClose && !automatic && !TestExposure && !StopRequested) {
        Countdown = true;
        Progress = 0;
        // The bar now counts milliseconds, so 10 seconds give a maximum of 10000, which
        // TimerAutoCloseTimer fills.
        ProgressMax = RoundClamped(Settings.AutoCloseSeconds * 1000.0);
        if (OnProgress) OnProgress();
        if (OnButtons) OnButtons();
    }
    // Cleared last, because the closing decisions above still depend on it.
    TestExposure = false;
}

} // namespace ov
