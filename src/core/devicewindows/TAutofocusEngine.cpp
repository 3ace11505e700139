/*
 * Runs the full-frame autofocus as one synchronous sequence: Run prepares the state, RunSteps
 * moves, exposes, scores and fits, and FinishRun resumes guiding and frees the window. The waits
 * pump messages, so window events, STOP and even another Run call can arrive in the middle of a
 * step. StopRequested is the shared signal: RequestStop and AbortRun set it, and the steps test it
 * between actions. Focuser errors travel as exceptions up to Run. Some effects outlast a run, as
 * temperature compensation and a saved exposure are put back only by FormClose.
 */
#include "devicewindows/TAutofocusEngine.h"

#include "astrometry/StarSharpness.h"
#include "base/NumericHelpers.h"
#include "base/SliderScales.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TPHD2.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/RunCameraWait.h"
#include "devicewindows/RunFrames.h"
#include "devicewindows/ScriptEvents.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr double kEndPenalty = 0.998;
constexpr double kQualityScale = 999.0;
constexpr uint32_t kStartPauseMs = 100;
// The test exposure is scored as the middle of five: bonus, no penalty.
constexpr int32_t kTestSlot = 2;
constexpr int32_t kTestCount = 5;
constexpr int32_t kMinPositions = 5;
constexpr int32_t kMaxPositions = 19;
constexpr int32_t kMaxStep = 99999;
constexpr double kMaxExposure = 20.0;
// Positions that name no centre: the autofocus codes.
constexpr int32_t kCentreHereCode = 99999;
constexpr int32_t kLastCentreCode = 98999999;

std::unique_ptr<TAImage> BlankImage(int32_t width, int32_t height, bool color)
{
    auto image = std::make_unique<TAImage>();
    image->Resize(width, height, color);
    image->Fill(0.0f);
    return image;
}

} // namespace

// --- The pieces of a run ---

int32_t FocusValueOf(double quality, int32_t i, int32_t n)
{
    double q = quality;
    // With q = 0.8 and 7 positions, an inner slot scores round(799.2) = 799, the middle slot 3
    // scores 800, and slots 0 and 6 score round(797.6) = 798.
    if (i == 0 || i == n - 1) q *= kEndPenalty;
    return RoundClamped(q * kQualityScale) + (i == n / 2 ? 1 : 0);
}

int32_t FocusValue(const TAImage& frame, TStarList& stars, int32_t method, int32_t i, int32_t n)
{
    double quality = 0.0;
    // A frame that cannot be measured counts as sharpness 0, so the scan goes on with a low point
    // instead of ending.
    if (!MeanStarQuality(frame, &stars, method, quality)) quality = 0.0;
    return FocusValueOf(quality, i, n);
}

std::unique_ptr<TAImage> BinnedFrame(std::unique_ptr<TAImage> frame, int32_t factor)
{
    if (!frame) return frame;
    MirrorCameraFrame(*frame);
    // The width tested is that of the unbinned frame. Factor 1 on a frame 5000 pixels wide becomes
    // 2, while factor 3 stays 3.
    if (factor <= 1 && frame->Width() < TAutofocusEngine::kWideFrame) return frame;
    return SoftBinnedFrame(std::move(frame), std::max(factor, 2));
}

std::unique_ptr<TAImage> TakeBinnedImage(TACamera& camera, int32_t factor)
{
    return BinnedFrame(camera.TakeImage(), factor);
}

void AppendLogLine(std::vector<std::string>& lines, const std::string& line)
{
    for (std::string& text : lines) {
        // The blanks are as long as the dots, so the search can go on at at + 3. The new line is
        // pushed only after this loop and so keeps its dots.
        for (size_t at = text.find("..."); at != std::string::npos; at = text.find("...", at + 3))
            text.replace(at, 3, "   ");
    }
    lines.push_back(line);
}

int32_t AutofocusProgressMax(int32_t positions, int32_t darks, bool automatic, bool backlash)
{
    return 2 * positions + darks + (automatic ? 0 : 1) + (backlash ? 2 : 0) + 1;
}

// --- The engine ---

TAutofocusEngine::TAutofocusEngine(platform::IClock& clock)
    : Frame(BlankImage(kNoDarkSide, kNoDarkSide, false)), Dark(BlankImage(kNoDarkSide, kNoDarkSide, false)),
      clock_(clock)
{
    // Frame and Dark hold small blank images from the start, so SetFrameLevels and ClearRunDisplay
    // can dereference them before any exposure.
    ClearFocusCurve(Curve);
}

TAutofocusEngine::~TAutofocusEngine()
{
    // Another engine may have registered itself since; only this one's own registration is
    // withdrawn.
    if (FormGUIAutofocus() == this) SetFormGUIAutofocus(nullptr);
}

void TAutofocusEngine::ResetStop()
{
    Running = false;
    if (OnButtons) OnButtons();
}

void TAutofocusEngine::CopyBinnings(const std::vector<std::string>& names, int32_t index)
{
    // The camera window's choice is its own; the window keeps its index.
    (void)index;
    Binnings = names;
    const int32_t count = static_cast<int32_t>(names.size());
    // An index that the new list lacks falls back to the second entry, or to 0 when there are
    // fewer than two, an empty list included.
    if (Settings.BinningIndex < 0 || Settings.BinningIndex >= count)
        Settings.BinningIndex = count > 1 ? 1 : 0;
    if (OnSettings) OnSettings();
}

void TAutofocusEngine::SetParameters(double exposure, int32_t darks, int32_t positions, int32_t step,
                                     int32_t binning, bool keepExposure)
{
    // Must come before Exposure is overwritten below. A SavedExposure of -1 means that nothing is
    // kept.
    if (keepExposure) SavedExposure = Settings.Exposure;
    Settings.Exposure = ClampReal(exposure, 0.0, kMaxExposure);
    Settings.DarkFrames = std::max(darks, 0);
    Settings.Positions = std::clamp(positions, kMinPositions, kMaxPositions);
    Settings.Step = std::clamp(step, 1, kMaxStep);
    // An index outside Binnings, such as -1, leaves the present choice, so CopyBinnings has to
    // fill the list before an index can take effect.
    if (binning >= 0 && binning < static_cast<int32_t>(Binnings.size())) Settings.BinningIndex = binning;
    if (OnSettings) OnSettings();
}

void TAutofocusEngine::SetStartPosition(int32_t position)
{
    // 0 stands for "no centre given": RunSteps then takes the focuser's position at its start.
    // Thus 99998 is kept as a centre, while 99999 and 99000000 become 0.
    const bool code = position <= 0 || position == kCentreHereCode || position > kLastCentreCode;
    PendingCentre = code ? 0 : position;
}

void TAutofocusEngine::RequestAutoStart()
{
    // A repeated request starts the count over.
    AutoStartTicks = 0;
    autoStartEnabled_ = true;
    if (OnAutoStartTimer) OnAutoStartTimer(true);
}

void TAutofocusEngine::TimerAutoStartTimer()
{
    if (!autoStartEnabled_) return;
    AutoStartTicks += 1;
    if (AutoStartTicks < kAutoStartTicks) return;
    // Disarmed before Run, which does not return until the run is over and pumps messages
    // meanwhile; later ticks then stop at the flag test above.
    autoStartEnabled_ = false;
    if (OnAutoStartTimer) OnAutoStartTimer(false);
    Run(true);
}

void TAutofocusEngine::FormShow()
{
    WindowOpen = true;
    if (OnButtons) OnButtons();
}

void TAutofocusEngine::FormClose()
{
    autoStartEnabled_ = false;
    if (OnAutoStartTimer) OnAutoStartTimer(false);
    // Compensation returns at the close and not at the end of a run, so several runs in one window
    // share one suspension. The flag is set only if RunSteps found compensation on.
    if (CompensationSuspended) {
        CompensationSuspended = false;
        if (TGlobalFocuser* focuser = Focuser ? Focuser() : nullptr) focuser->SetTempComp(true);
    }
    WindowOpen = false;
    // Once closed, the camera window takes the frames again.
    abandoned_.Release(MainCamera);
    // A waiting script is told at the close, not when the run ends; an automatic run leads here
    // through OnCloseRequest.
    if (ScriptWaitsForAutofocus()) PostScriptEvent(seAutofocusDone);
    if (SavedExposure > 0.0) {
        Settings.Exposure = SavedExposure;
        if (OnSettings) OnSettings();
    }
    SavedExposure = -1.0;
}

bool TAutofocusEngine::CanStart()
{
    TGlobalFocuser* focuser = Focuser ? Focuser() : nullptr;
    return !Running && focuser != nullptr && focuser->IsConnected();
}

void TAutofocusEngine::RequestStop()
{
    // Only sets the flag. The waits and loops see it at their next test, and Run clears it when a
    // new run begins.
    StopRequested = true;
    LogLine("Stopping ...");
}

void TAutofocusEngine::ChangeStretch(int32_t notches)
{
    Stretch = SteppedStretch(Stretch, notches);
    SetFrameLevels();
    if (OnFrame) OnFrame();
}

void TAutofocusEngine::SetFrameLevels()
{
    SetStretchLevels(*Frame, Stretch);
}

void TAutofocusEngine::LogLine(const std::string& line)
{
    AppendLogLine(Log, line);
    if (OnLog) OnLog();
}

void TAutofocusEngine::AddFocusLine(const std::string& line)
{
    FocusLines.push_back(line);
    if (OnFocusLines) OnFocusLines();
}

void TAutofocusEngine::Advance()
{
    Progress = std::min(Progress + 1, ProgressMax);
    if (OnProgress) OnProgress();
}

// --- Waits ---

void TAutofocusEngine::PumpMessages()
{
    PumpRunMessages(ProcessMessages, clock_);
}

void TAutofocusEngine::Sleep(uint32_t ms)
{
    clock_.SleepMs(ms);
}

bool TAutofocusEngine::WaitCamera()
{
    const TCameraWaitEnd end = WaitCameraFrame(
        MainCamera, StopRequested, [this] { PumpMessages(); }, abandoned_);
    // An end other than ImageReady returns false without Advance, so the progress counts only
    // frames that arrived.
    if (const char* failure = CameraWaitFailure(end)) AbortRun(failure);
    if (end != TCameraWaitEnd::ImageReady) return false;
    Advance();
    return true;
}

void TAutofocusEngine::WaitFocuser()
{
    // Throws when the focuser is gone, which ends the run through the handler in Run.
    TGlobalFocuser& focuser = ConnectedFocuser();
    // IsMoving is first asked in the eighth round, after 240 ms of sleep, then every eighth. The
    // 400 rounds bound the wait at 12 s of sleep plus the pumping. STOP is not tested here; the
    // callers do that afterwards.
    for (int32_t i = 0; i < kFocuserRounds; ++i) {
        PumpMessages();
        Sleep(kRoundMs);
        // The moving flag of some drivers is only true a while after the
        // move was sent.
        if (i % 8 == 7 && !focuser.IsMoving()) break;
    }
    Advance();
}

void TAutofocusEngine::WaitFilterWheel()
{
    for (int32_t i = 0; i < kWheelRounds; ++i) {
        PumpMessages();
        Sleep(kRoundMs);
        // Looked up anew after each pump, since the messages handled there may close the wheel
        // window; a null wheel ends the wait.
        const IFormGUIWheel* wheel = FormGUIWheel();
        if (i % 4 == 0 && (wheel == nullptr || !wheel->IsMoving())) break;
    }
}

void TAutofocusEngine::WaitAfterDither()
{
    for (int32_t i = 0; i < kDitherRounds; ++i) {
        // The absolute difference also ends the wait when the clock has jumped back and the dither
        // time lies far ahead of it. If the dither is old enough at the first round, nothing is
        // logged.
        if (std::abs(clock_.MsClock() - LastDitherTime()) > kDitherSettleMs) break;
        if (i == 0) LogLine("Waiting for autoguide ..");
        PumpMessages();
        Sleep(kRoundMs);
    }
}

void TAutofocusEngine::WaitSeconds(int32_t seconds)
{
    // A round is reckoned as 10 ms of pumping and 30 ms of sleep, so 30 s makes 30000 / 40 = 750
    // rounds. With StopRequested already set there is no wait at all.
    const int32_t rounds = seconds * 1000 / (kPumpMs + kRoundMs);
    for (int32_t i = 0; i < rounds && !StopRequested; ++i) {
        PumpMessages();
        Sleep(kRoundMs);
    }
}

// --- The run ---

TGlobalFocuser& TAutofocusEngine::ConnectedFocuser()
{
    TGlobalFocuser* focuser = Focuser ? Focuser() : nullptr;
    // Throwing lets MoveFocuser and WaitFocuser do without result checks; Run catches it and
    // passes the text to AbortRun.
    if (focuser == nullptr) throw EOrvetica("Focuser not connected");
    return *focuser;
}

void TAutofocusEngine::MoveFocuser(int32_t position)
{
    ConnectedFocuser().GotoAbsolute(position);
}

void TAutofocusEngine::AbortRun(const std::string& reason)
{
    // After STOP the flag is already set, so a failure that follows is not logged as the reason.
    if (!StopRequested) {
        LogLine(reason);
        LogWrite(LogFocuser, reason, true);
    }
    StopRequested = true;
}

void TAutofocusEngine::ClearRunDisplay()
{
    Frame->Fill(0.0f);
    // Zeroes the dark but keeps its size. RunSteps adds new darks straight into it when the size
    // still fits, so without this the last run's dark would enter the sum.
    Dark->Fill(0.0f);
    Stars.Clear();
    if (OnFrame) OnFrame();
    if (OnGraphClear) OnGraphClear();
    Log.clear();
    FocusLines.clear();
    if (OnLog) OnLog();
    if (OnFocusLines) OnFocusLines();
    // The fit must see the points of this run only.
    ClearFocusCurve(Curve);
}

bool TAutofocusEngine::CameraFree(TACamera& camera)
{
    // Goes first because an exposure left over from an earlier stop would otherwise be reported
    // below as a busy camera.
    if (!AwaitAbandonedExposure(camera, abandoned_, StopRequested, [this] { PumpMessages(); })) return false;
    // Someone else's exposure or frame is not ours to take.
    if (camera.IsExposureBusy() || camera.ExposureState() == TACamera::ExpImageReady) {
        AbortRun("Camera is busy");
        return false;
    }
    return true;
}

bool TAutofocusEngine::Expose(bool light, double seconds, int32_t softBinning)
{
    // Run has checked MainCamera for null before any exposure.
    TACamera& camera = *MainCamera;
    if (!CameraFree(camera)) return false;
    if (!StartRunExposure(camera, seconds, light ? 1 : 0)) {
        AbortRun("Camera error during exposure");
        return false;
    }
    if (!WaitCamera()) return false;
    std::unique_ptr<TAImage> frame = TakeBinnedImage(camera, softBinning);
    if (!frame) {
        AbortRun("Camera error during exposure");
        return false;
    }
    // Replaced only once a new frame is in hand; after a failure the previous one stays on
    // display.
    Frame = std::move(frame);
    return true;
}

void TAutofocusEngine::Run(bool automatic)
{
    // Refuses a nested call made from pumped messages. It returns before the close request, so the
    // window is not asked to close under the active run.
    if (Running) return;
    if (MainCamera == nullptr || !MainCamera->CameraOK()) {
        LogLine("Camera not connected");
        LogWrite(LogFocuser, "Camera not connected during Autofocus", true);
    } else {
        ClearRunDisplay();
        // Set before the first wait, because from then on START or a timer can call in again.
        Running = true;
        StopRequested = false;
        phdPaused_ = false;
        if (OnButtons) OnButtons();
        // Every way out of a run passes here: a focuser that fails must not
        // leave the window running or the guiding program paused.
        try {
            RunSteps(automatic);
        } catch (const std::exception& error) {
            AbortRun(error.what());
        }
        FinishRun();
    }
    // Comes after FinishRun has cleared Running, as CanClose refuses during a run. An automatic
    // start without a camera closes the window too.
    if (automatic && OnCloseRequest) OnCloseRequest();
}

void TAutofocusEngine::RunSteps(bool automatic)
{
    TACamera& camera = *MainCamera;
    // 4. The run's figures.
    const int32_t method = Settings.Method;
    const double exposure = Settings.Exposure;
    const TFocuserOptions& focuserOptions = GlobalOptions.Focuser;
    // A negative step turns the whole scan round, backlash approach included, since the positions
    // below are all built from s.
    const int32_t s = focuserOptions.AutoFocusInvertStep ? -Settings.Step : Settings.Step;
    const int32_t n = std::clamp(Settings.Positions, kMinPositions, kMaxPositions);
    const int32_t darks = std::max(Settings.DarkFrames, 0);
    const int32_t softBinning = Settings.SoftBinningIndex + 1;
    const bool backlash = focuserOptions.AutoFocusBacklash;
    // 5. The progress bar.
    Progress = 0;
    ProgressMax = AutofocusProgressMax(n, darks, automatic, backlash);
    if (OnProgress) OnProgress();
    // 6. The centred subframe and the binning.
    const int32_t percent = 100 - 10 * std::clamp(Settings.SubframeIndex, 0, 5);
    // Index 2 gives 80 %: the corner at 20 * 500 = 10000 and the sides 80000, in units of 1/100000
    // of the sensor, which centres the subframe.
    camera.SetSubframe((100 - percent) * 500, (100 - percent) * 500, percent * 1000, percent * 1000, 0);
    camera.SetBinning(Settings.BinningIndex, 0);
    // 7. The hardware compensation would move the focuser under the scan; one
    // the driver offers but that is off stays off.
    TGlobalFocuser* focuser = Focuser ? Focuser() : nullptr;
    if (focuser && focuser->GetTempComp()) {
        focuser->SetTempComp(false);
        CompensationSuspended = true;
    }
    // 8. The centre and the first position.
    int32_t centre = PendingCentre;
    // A given centre serves one run; the next starts from the focuser's own position unless
    // SetStartPosition is called again.
    PendingCentre = 0;
    if (centre == 0) centre = focuser ? focuser->GetPosition() : 0;
    // Centre 10000 with 7 positions of 300 gives 10000 - 3 * 300 = 9100, and the scan ends at
    // 10900. The centre falls on slot n / 2, the one FocusValueOf favours.
    const int32_t p0 = centre - (n / 2) * s;
    // 9.
    Sleep(kStartPauseMs);
    LogWrite(LogFocuser, "Starting autofocus", false);
    // 10.
    if (Settings.PausePHD) {
        if (TPHD2* phd = PHD2 ? PHD2() : nullptr) phd->SetPaused(true);
        // Set whatever SetPaused returned, so FinishRun sends the resume even if the pause was not
        // confirmed.
        phdPaused_ = true;
        LogLine("Pausing PHD guide...");
        LogWrite(LogFocuser, "Pausing PHD guide", false);
    }
    // 11. The approach, from below the first position with backlash.
    const int32_t approach = backlash ? s : 0;
    LogLine(vcl::Format("Focuser goto  %d %s...", {p0 - approach, backlash ? "(backlash) " : ""}));
    // The wait for this move comes after the darks, which need no focus and can be exposed while
    // the focuser travels.
    MoveFocuser(p0 - approach);
    // 12.
    if (const IFormGUIWheel* wheel = FormGUIWheel(); wheel && wheel->IsMoving()) {
        LogLine("Waiting filter wheel ...");
        WaitFilterWheel();
    }
    // 13. The dark master.
    if (darks > 0) {
        for (int32_t i = 1; i <= darks && !StopRequested; ++i) {
            LogLine(vcl::Format("Dark frame  %d / %d ...", {i, darks}));
            if (!Expose(false, exposure, softBinning)) break;
            SetFrameLevels();
            if (OnFrame) OnFrame();
            // The size is known only once a frame has arrived. A dark that already fits was zeroed
            // by ClearRunDisplay, so either way the sum starts from 0.
            if (!Dark->HasSize(Frame->Width(), Frame->Height()) || Dark->IsColor() != Frame->IsColor())
                Dark = BlankImage(Frame->Width(), Frame->Height(), Frame->IsColor());
            Dark->AddImage(*Frame);
        }
        // Turns the sum into the mean of the darks asked for. If STOP cut the loop short, the scan
        // takes no frame that would use it.
        Dark->MultiplyConstant(1.0 / darks);
    } else {
        Dark = BlankImage(kNoDarkSide, kNoDarkSide, false);
    }
    // 14, 15.
    WaitFocuser();
    if (backlash) {
        LogLine(vcl::Format("Focuser goto  %d ...", {p0}));
        MoveFocuser(p0);
        WaitFocuser();
    }
    // 16. The scan.
    for (int32_t i = 0; i < n; ++i) {
        if (StopRequested) break;
        const int32_t position = p0 + i * s;
        if (i > 0) {
            LogLine(vcl::Format("Focuser goto  %d ...", {position}));
            MoveFocuser(position);
            WaitFocuser();
        }
        // WaitFocuser reports no stop, so the flag is tested again after the wait, before an
        // exposure is started.
        if (StopRequested) break;
        if (i == 0) WaitAfterDither();
        if (StopRequested) break;
        LogLine(vcl::Format("Exposure  %d / %d ...", {i + 1, n}));
        if (!Expose(true, exposure, softBinning)) break;
        // A dark of another size or colour type is left out, and the frame is then scored as it
        // is.
        if (darks > 0 && Dark->HasSize(Frame->Width(), Frame->Height()) &&
            Dark->IsColor() == Frame->IsColor())
            Frame->SubtractImage(*Dark);
        SetFrameLevels();
        // Also fills Stars, so it must precede OnFrame, which announces frame and stars together.
        const int32_t value = FocusValue(*Frame, Stars, method, i, n);
        if (OnFrame) OnFrame();
        // Spreads the scores 200 to 950 over the height of the graph: 575 gives (0.575 - 0.2) /
        // 0.75 = 0.5.
        if (OnGraphBar) OnGraphBar(i, n, MapRangeClamped(0.2, 0.95, value / 1000.0, 0.0, 1.0));
        AddFocusLine(vcl::Format("Pos. %.5d -> Focus %.3d", {position, value}));
        AddFocusPoint(Curve, position, value);
    }
    // A partial curve is not fitted: the focuser gets no further move and BestPosition keeps its
    // earlier value.
    if (StopRequested) return;
    // 17. The fit.
    const double best = FocusCurveBest(Curve);
    BestPosition = RoundClamped(FocusCurvePositionAt(Curve, best));
    if (OnGraphMarker) OnGraphMarker(best, n);
    AddFocusLine(vcl::Format("Pos. %.5d <- Best focus", {BestPosition}));
    // 18. There, from the same side as the scan.
    if (backlash) {
        LogLine(vcl::Format("Focuser goto  %d (backlash) ...", {BestPosition - s}));
        MoveFocuser(BestPosition - s);
        WaitFocuser();
    }
    LogLine(vcl::Format("Focuser goto  %d ...", {BestPosition}));
    if (LogEnabled())
        LogWrite(LogFocuser, vcl::Format("Autofocus best position:  %d", {BestPosition}), false);
    MoveFocuser(BestPosition);
    WaitFocuser();
    // 19. The test exposure.
    if (automatic || StopRequested) return;
    LogLine("Exposure  test ...");
    if (!Expose(true, exposure, softBinning)) return;
    if (darks > 0 && Dark->HasSize(Frame->Width(), Frame->Height()) && Dark->IsColor() == Frame->IsColor())
        Frame->SubtractImage(*Dark);
    SetFrameLevels();
    // Shown for comparison with the scan; it is not added to Curve, and BestPosition stays.
    const int32_t value = FocusValue(*Frame, Stars, method, kTestSlot, kTestCount);
    if (OnFrame) OnFrame();
    AddFocusLine(vcl::Format("Pos. %.5d -> Focus %.3d", {BestPosition, value}));
}

void TAutofocusEngine::FinishRun()
{
    // 20. The guiding program goes on, also after a stop.
    if (phdPaused_) {
        phdPaused_ = false;
        TPHD2* phd = PHD2 ? PHD2() : nullptr;
        const bool resumed = phd && phd->SetPaused(false);
        LogLine("Resuming PHD guide ...");
        LogWrite(LogFocuser, "Resuming PHD guide", false);
        // Messages are pumped here with Running still set, so no new run can start. A STOP during
        // this wait makes the run end as stopped, because the flag is read afterwards.
        WaitSeconds(kResumeWaitSeconds);
        // A request the program did not confirm is sent once more.
        if (!resumed && phd) phd->SetPaused(false);
    }
    // 21.
    const char* end = StopRequested ? "Autofocus stopped" : "Autofocus complete";
    LogLine(end);
    LogWrite(LogFocuser, end, false);
    if (StopRequested) {
        // A stopped run skips steps, so the bar is filled at once instead of by one count.
        Progress = ProgressMax;
        if (OnProgress) OnProgress();
    } else {
        Advance();
    }
    // Cleared last, just before OnButtons, so that CanStart sees the run as over when the buttons
    // are refreshed.
    Running = false;
    if (OnButtons) OnButtons();
}

} // namespace ov
