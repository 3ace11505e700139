// The autoguider's window-level life: preparing, exposing, the camera timer,
// the posted messages, the log and the dark frame. Measuring, correcting,
// refreshing and dithering are in TAutoguideEngineGuide.cpp.
#include "devicewindows/TAutoguideEngine.h"

#include "base/NumericHelpers.h"
#include "base/TimeUTC.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraBuffers.h"
#include "devices/DecSpeedFactor.h"
#include "devices/DeviceLog.h"
#include "devices/GuideHistory.h"
#include "devices/SideOfPier.h"
#include "devices/TACamera.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/TTelescopeControl.h"
#include "imagefiles/OpenImageFile.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// The frame and the dark before anything arrived.
constexpr int32_t kNoDarkSide = 16;
// A failed exposure is bridged after this pause.
constexpr uint32_t kGuideFailurePauseMs = 200;
constexpr uint32_t kGuidePumpStepMs = 10;
constexpr uint32_t kGuideClosePauseMs = 500;
constexpr int32_t kExpoGaugeMax = 1000;
// Compared with GuideRun.ErrorCount in FrameFailed: a guiding run bridges four camera failures and
// stops at the fifth.
constexpr int32_t kFailuresToStop = 5;

// Gives a black 16 x 16 image, so Frame and Dark are non-null from construction on. HasDark takes
// this size as the sign that no dark is loaded.
std::unique_ptr<TAImage> EmptyGuideImage()
{
    auto image = std::make_unique<TAImage>();
    image->Resize(kNoDarkSide, kNoDarkSide, false);
    image->Fill(0.0f);
    return image;
}

} // namespace

TAutoguideEngine::TAutoguideEngine(platform::IClock& clock)
    : Frame(EmptyGuideImage()), Dark(EmptyGuideImage()), History(std::make_unique<TGuideHistory>()),
      clock_(clock)
{
    ResetGuideGraphScale(*History);
    History->Scale = StepGraphScale(History->Scale, 1);
}

TAutoguideEngine::~TAutoguideEngine()
{
    // The global pointer is cleared only while it still names this engine, so another engine
    // registered meanwhile stays reachable.
    if (FormGUIAutoguide() == this) SetFormGUIAutoguide(nullptr);
}

double TAutoguideEngine::Now() const
{
    return clock_.MsClock();
}

TTelescopeControl* TAutoguideEngine::Scope() const
{
    // Null both without a callback and when the callback has no telescope window to give, so
    // callers test the result at each use instead of keeping it.
    return Telescope ? Telescope() : nullptr;
}

void TAutoguideEngine::SetTimer(bool on)
{
    // The engine has no timer of its own: it keeps the flag and tells the owner, whose ticks call
    // TimerExpoTimer.
    timerEnabled_ = on;
    if (OnTimer) OnTimer(on);
}

void TAutoguideEngine::Gauge(int32_t value)
{
    if (OnGauge) OnGauge(value);
}

// --- The log ---

void TAutoguideEngine::AddLog(const std::string& text)
{
    Log.push_back(text);
    if (OnLog) OnLog();
}

void TAutoguideEngine::ClearLog()
{
    Log.clear();
    if (OnLog) OnLog();
}

void TAutoguideEngine::RemoveTrailingLine(const std::string& text)
{
    if (Log.empty() || Log.back() != text) return;
    Log.pop_back();
    if (OnLog) OnLog();
}

void TAutoguideEngine::LogDarkLines()
{
    std::string darkLine;
    std::string hotLine;
    // The dark is judged against the size Frame has at this moment, so the lines depend on which
    // frame was last set up.
    GuideDarkLines(Dark->HasSize(Frame->Width(), Frame->Height()), GlobalOptions.GuideFF, darkLine, hotLine);
    AddLog(darkLine);
    if (!hotLine.empty()) AddLog(hotLine);
}

// --- The interface of the other windows ---

void TAutoguideEngine::ResetGuideRun()
{
    // Step falls to 0, which means not guiding. State is left alone, so callers that end a run
    // must set it themselves.
    GuideRun = TGuideRun{};
    LogWrite(LogAutoguide, "Reset", false);
}

void TAutoguideEngine::Prepare()
{
    ResetGuideRun();
    FrameDone = false;
    State = RunStopped;
    if (!DarkLoadPending) return;
    // Cleared before the attempt, so a missing or unreadable file is tried once and not again at
    // each Prepare.
    DarkLoadPending = false;
    const TGuideFFOptions& options = GlobalOptions.GuideFF;
    if (!options.DarkInMemory && !options.DarkFilename.empty() && LoadDarkFile(options.DarkFilename))
        AddLog("Dark frame opened");
}

bool TAutoguideEngine::LoadDarkFile(const std::string& fileName)
{
    std::unique_ptr<TAImage> image;
    try {
        image = OpenImage(fileName, 0, false);
    } catch (const std::exception&) {
        // A throwing reader and one that returns null end in the same branch below. Dark and Frame
        // keep their old contents in both cases.
        image.reset();
    }
    if (!image) {
        AddLog("Cannot open dark frame");
        LogWrite(LogAutoguide, "Cannot open dark frame", true);
        return false;
    }
    SetDark(*image);
    return true;
}

void TAutoguideEngine::SetDark(const TAImage& image)
{
    image.CopyTo(*Dark);
    // The dark also replaces the shown frame, so the OnFrame below displays what was loaded.
    image.CopyTo(*Frame);
    if (OnFrame) OnFrame();
}

bool TAutoguideEngine::HasDark() const
{
    return Dark->Width() > kNoDarkSide || Dark->Height() > kNoDarkSide;
}

void TAutoguideEngine::CopyBinnings(const std::vector<std::string>& names, int32_t index)
{
    (void)index;
    Binnings = names;
    const int32_t count = static_cast<int32_t>(names.size());
    // A choice that still fits the new list is kept. Otherwise the second entry is taken when
    // there is one: index 3 with two names becomes 1, and with one name or none it becomes 0.
    if (BinningIndex >= 0 && BinningIndex < count) return;
    BinningIndex = count > 1 ? 1 : 0;
}

void TAutoguideEngine::RequestRestart()
{
    // StartGuide refuses a run that is under way but accepts RunStarting, so the state has to
    // change before the message is handled. Posting lets the current call finish first.
    State = RunStarting;
    PostMessage(MsgRestart, 9, 9);
}

std::string TAutoguideEngine::StateText() const
{
    static constexpr const char* kStates[] = {"Stopped",   "Calibrating", "Guiding",
                                              "DarkFrame", "Exposure",    "Looping"};
    // State indexes the table directly, so the order of the texts must follow the values of the
    // Run constants.
    return State >= 0 && State <= RunStarting ? kStates[State] : kStates[0];
}

void TAutoguideEngine::StartSettleWait()
{
    SettleDeadline = Now() + kSettleWaitMs;
}

void TAutoguideEngine::StartStarWait(double deadlineMs)
{
    // The deadline is a point in time on the clock that Now() reads, not a duration.
    PauseDeadline = deadlineMs;
    Settled = GuideSettle::Reset;
    StarWait = true;
}

void TAutoguideEngine::CloseWindow()
{
    if (OnCloseRequest)
        OnCloseRequest();
    else
        FormClose();
}

bool TAutoguideEngine::SettleDue() const
{
    return platform::DeadlineReached(Now(), SettleDeadline);
}

bool TAutoguideEngine::PauseDue() const
{
    return platform::DeadlineReached(Now(), PauseDeadline);
}

std::string TAutoguideEngine::SettleCountdownText() const
{
    return SettleCountdown(Now(), SettleDeadline);
}

std::vector<std::string> TAutoguideEngine::GuideLogText() const
{
    return GuideHistoryToText(*History);
}

void TAutoguideEngine::ClearGraph()
{
    InitGuideHistory(*History, static_cast<int32_t>(clock_.TickCount()));
    if (OnErrors) OnErrors(0.0, 0.0, false);
    SendAverages();
    if (OnGraphCleared) OnGraphCleared();
}

// --- Commands ---

void TAutoguideEngine::FormShow()
{
    WindowOpen = true;
    // Zero means that no end is known; ShowExposureProgress then shows half the gauge.
    ExposureEnd = 0.0;
    if (TTelescopeControl* scope = Scope()) scope->ResetGuideBuffers();
}

void TAutoguideEngine::FormClose()
{
    // Only an exposure in progress needs the pause and the emptied camera queue below; a stopped
    // window closes at once.
    const bool pending = State != RunStopped && Camera != nullptr;
    ResetGuideRun();
    if (pending) {
        clock_.SleepMs(kGuideClosePauseMs);
        Camera->WaitQueue();
    }
    // WindowOpen and State are both cleared before the script event goes out, so a calibration
    // request still in the queue is dropped by RunPostedMessages.
    WindowOpen = false;
    State = RunStopped;
    if (ScriptWaitsForGuider()) PostScriptEvent(seGuiderReady);
}

bool TAutoguideEngine::StartGuide()
{
    if (State != RunStopped && State != RunStarting) return false;
    TTelescopeControl* scope = Scope();
    if (!scope || !scope->IsConnected()) {
        // A restart that cannot run must not leave the run state hanging.
        State = RunStopped;
        return false;
    }
    const TGuideFFOptions& ff = GlobalOptions.GuideFF;
    const TGuideOptions& guide = GlobalOptions.Guide;

    // 1. The settle wait, the names of saved frames, the mount's speed.
    StartSettleWait();
    FrameNamePrefix = GuideFramePrefix(NowLocal());
    FrameCounter = 0;
    if (scope->GuideIsMain()) scope->SetMoveSpeed(1);
    // 2. A fresh run.
    GuideRun = TGuideRun{1000, 0, ff.ExpoInit, true};
    ++runStarts_;
    ResetAdaptiveRA(AdaptiveGain);
    RefreshState.Candidate.reset();
    RefreshState.Stamp = Now();
    NoStarsStop = false;
    State = RunStarting;
    Settled = GuideSettle::Reset;
    // Cleared before the limits, pier side, declination and dark lines are added, so the log
    // describes this run alone.
    ClearLog();
    // 3. The history and the labels.
    if (History->Count == 0) InitGuideHistory(*History, static_cast<int32_t>(clock_.TickCount()));
    if (OnErrors) OnErrors(0.0, 0.0, false);
    // 4. The exposure limits.
    const std::string limits = vcl::Format("%3.1f s  (%3.1f - %3.1f)", {ff.ExpoInit, ff.ExpoMin, ff.ExpoMax});
    AddLog("Guide:  " + limits);
    LogWrite(LogAutoguide, "Exposures: " + limits, false);
    // 5. The side of pier.
    PierSide = 0;
    if (guide.InvertPierSideRA) {
        // The shift by one turns a reading of -1 into 0, the value PierSide also has when the
        // option is off.
        PierSide = scope->ReadSideOfPier() + 1;
        AddLog(std::string(PierSidesMatch(PierSide, guide.CalibrationSideOfPierIndex)
                               ? "Same side of pier: "
                               : "Other side of pier: ") +
               SideOfPierLetter(PierSide) + "-" + SideOfPierLetter(guide.CalibrationSideOfPierIndex));
    }
    // 6. The declination for "User + Cos(dec)". A failed read leaves the
    // declination unknown (0) rather than taking the driver's -1 for it.
    Declination = 0.0;
    if (guide.CorrectionRAIndex == 2) {
        clock_.SleepMs(50);
        double ra = 0.0;
        double dec = 0.0;
        if (scope->ReadRaDec(ra, dec)) Declination = dec;
        const std::string text = vcl::Format(
            "Using Cos(d): %d\xC2\xB0 -> %4.2f X",
            {RoundClamped(Declination), DecSpeedFactor(Declination, guide.CalibrationDeclination)});
        AddLog(text);
        LogWrite(LogAutoguide, text, false);
    }
    // 7. Darks and the slit.
    LogDarkLines();
    // Slit shifts and the excluded star belong to the previous reference. An excluded position of
    // (0, 0) means none.
    SlitOffsetX = SlitOffsetY = 0.0;
    ExcludedX = ExcludedY = 0;
    // 8. The first frame.
    StartExposure(GuideRun.Exposure, true);
    // True says that the run was begun. If the first exposure fails, FrameFailed has already
    // called Stop by now, because Step is still 1000.
    return true;
}

void TAutoguideEngine::Stop()
{
    // Stop does not cancel a running exposure. Its frame still arrives and is shown, but with Step
    // at 0 FrameArrived posts no message for it.
    if (State != RunStopped) AddLog("Stopped");
    State = RunStopped;
    ResetGuideRun();
    NoStarsStop = false;
}

bool TAutoguideEngine::TestExposure()
{
    if (State != RunStopped) return false;
    // Step stays 0, so the frame is only processed and shown; FrameArrived then sets the state
    // back to stopped.
    State = RunExposure;
    ClearLog();
    AddLog(vcl::Format("Test exposure:  %3.1f s", {GlobalOptions.GuideFF.ExpoInit}));
    StartExposure(GlobalOptions.GuideFF.ExpoInit, true);
    return true;
}

void TAutoguideEngine::ShiftReference(double dx, double dy)
{
    Reference.Shift(dx, dy);
    SlitOffsetX += dx;
    SlitOffsetY += dy;
    if (OnFrame) OnFrame();
}

void TAutoguideEngine::ExcludeStar(int32_t x, int32_t y)
{
    // Takes effect when ProcessFrame next runs, and only in slit mode.
    ExcludedX = x;
    ExcludedY = y;
    if (OnFrame) OnFrame();
}

void TAutoguideEngine::ChangeStretch(int32_t steps)
{
    Stretch = ClampReal(Stretch + 0.125 * steps, -1.0, 10.0);
    // While running, the next frame picks up the new value through FrameSettings. One step takes
    // the initial 2.5 to 2.625.
    if (State != RunStopped) return;
    Levels = GuideDisplayLevels(*Frame, Stretch);
    if (OnFrame) OnFrame();
}

void TAutoguideEngine::RefreshSoon()
{
    // Backdates the stamp by 1500000 ms, which leaves 300000 ms until TakeOverMs (1800000).
    RefreshState.Stamp = Now() - 1500000.0;
}

void TAutoguideEngine::RefreshNow()
{
    TakeOverCandidate();
}

// --- Exposures ---

void TAutoguideEngine::StartExposure(double seconds, bool light)
{
    // ExposeAndWait polls this flag, so it must fall before anything here can fail and raise it
    // again.
    FrameDone = false;
    TACamera* camera = GuideCamera;
    cameraSlot_ = 0;
    // A main camera that offers binning modes takes precedence over GuideCamera and is addressed
    // through slot 1.
    if (MainCamera && MainCamera->OffersBinningModes()) {
        camera = MainCamera;
        cameraSlot_ = 1;
    }
    if (!camera) {
        // Takes the ordinary failure path, so a missing camera counts as an error and still raises
        // FrameDone for a waiting caller.
        FrameFailed(TACamera::FastIdle);
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    // The queue is emptied first, so that no earlier instruction is still running when the
    // subframe and binning change. It runs again after the throw-away exposure, so the window used
    // below comes from the last setup.
    const auto applyWindow = [&] {
        camera->WaitQueue();
        camera->ResetFastState();
        camera->ClearSubframe(cameraSlot_);
        camera->SetBinning(BinningIndex, cameraSlot_);
        camera->ApplyWindow(cameraSlot_, width, height);
    };
    applyWindow();
    if (ClearGuideChipPending && ClearGuideChipPending()) {
        if (ClearGuideChip) ClearGuideChip();
        applyWindow();
    }
    // Sides of 0 become 1 and oversized ones are capped before they size the frame and the buffer.
    width = std::clamp(width, 1, TACamera::kMaxFrameSide);
    height = std::clamp(height, 1, TACamera::kMaxFrameSide);
    Frame->Resize(width, height, false);
    // Each exposure gets its own shared buffer, so a camera still holding the previous one cannot
    // write into this frame. The cast makes the product size_t before it can overflow an int.
    buffer_ = std::make_shared<std::vector<uint16_t>>(static_cast<size_t>(width) * height);
    StampImageBufferHeader(*buffer_, width, height);
    ExposureEnd = Now() + seconds * 1000.0;
    Gauge(0);
    camera->StartGuideExposure(seconds, light ? 1 : 0, cameraSlot_, buffer_);
    camera->RunQueueInline();
    Camera = camera;
    // Camera is set before the ticks begin, since TimerExpoTimer does nothing without it.
    SetTimer(true);
}

void TAutoguideEngine::TimerExpoTimer()
{
    if (!Camera) return;
    Camera->FinishFastExposure();
    const uint8_t state = Camera->FastState();
    // TakeFastError is asked last and only if the state itself shows no failure.
    if (state == TACamera::FastIdle || state == 5 || state == 6 || Camera->TakeFastError()) {
        FrameFailed(state);
        return;
    }
    if (state == TACamera::FastDone) {
        Camera->ResetFastState();
        // The exposure is closed completely before the frame is processed, so an exposure started
        // from a callback is not undone here afterwards.
        Camera = nullptr;
        SetTimer(false);
        Gauge(0);
        ProcessFrame(true);
        // Raised only after ProcessFrame, so a caller waiting on it finds the new stars in
        // Current.
        FrameDone = true;
        FrameArrived();
        return;
    }
    ShowExposureProgress();
}

void TAutoguideEngine::ShowExposureProgress()
{
    if (ExposureEnd == 0.0) {
        Gauge(kExpoGaugeMax / 2);
    } else if (platform::DeadlineReached(Now(), ExposureEnd)) {
        Gauge(kExpoGaugeMax);
    } else {
        // The floor prevents a division by zero. With ExpoInit at 2 s and 500 ms left, 1 - 500 / 2
        // / 1000 gives 0.75, so the gauge shows 750.
        const double seconds = std::max(GlobalOptions.GuideFF.ExpoInit, 0.001);
        Gauge(RoundClamped(ClampReal(1.0 - (ExposureEnd - Now()) / seconds / 1000.0, 0.0, 1.0) *
                           kExpoGaugeMax));
    }
}

void TAutoguideEngine::FrameFailed(uint8_t state)
{
    if (state == TACamera::FastIdle) {
        AddLog("Camera idle");
    } else {
        AddLog("Camera error!");
        LogWrite(LogAutoguide, "Guide camera error", true);
    }
    // Camera is null when StartExposure found no camera to use.
    if (Camera) Camera->ResetFastState();
    Camera = nullptr;
    SetTimer(false);
    Gauge(0);
    // Blackened so that the old stars are not detected again and taken for a new measurement.
    Frame->Fill(0.0f);
    if (OnFrame) OnFrame();
    FrameDone = true;
    GuideRun.ErrorCount += 1;
    // Failures are bridged only above step 1000, once a reference exists. A first guide frame
    // (1000), a test exposure or a calibration frame (0) stops at the first failure.
    if (GuideRun.ErrorCount >= kFailuresToStop || GuideRun.Step <= 1000) {
        Stop();
        return;
    }
    clock_.SleepMs(kGuideFailurePauseMs);
    // The empty frame gives no stars: the run goes on without a pulse.
    ProcessFrame(false);
    FrameArrived();
}

void TAutoguideEngine::FrameArrived()
{
    if (GuideRun.Step >= 1000) {
        if (SaveImages) SaveFrame();
        // Posted instead of handled here, so measuring and correcting begin after the timer call
        // has returned.
        PostMessage(MsgFrameReady, 7, 7);
    } else {
        GuideRun.Step = 0;
    }
    if (State == RunExposure) {
        State = RunStopped;
        // Logged only now, when Frame has the size of the exposure just taken and can be compared
        // with the dark.
        LogDarkLines();
    }
}

void TAutoguideEngine::SaveFrame()
{
    const std::string name =
        GuideFrameFileName(GlobalOptions.Guide.SaveFolder, FrameNamePrefix, FrameCounter);
    // Counted before the outcome is known, so a failed save also uses up its number. The failure
    // is logged and guiding goes on.
    FrameCounter += 1;
    bool saved = false;
    try {
        saved = Frame->SaveToFits(name, false);
    } catch (const std::exception&) {
        saved = false;
    }
    if (saved) return;
    AddLog("ERROR - Save image");
    LogWrite(LogAutoguide, "Cannot save image", true);
}

TGuideFrameSettings TAutoguideEngine::FrameSettings() const
{
    const TGuideFFOptions& ff = GlobalOptions.GuideFF;
    TGuideFrameSettings settings;
    // The two mirror settings cancel out: the frame is flipped only when exactly one of them is
    // set.
    settings.MirrorX = GlobalOptions.CameraImage.MirrorX() != GlobalOptions.Guide.FlipH;
    settings.MirrorY = GlobalOptions.CameraImage.MirrorY() != GlobalOptions.Guide.FlipV;
    settings.SoftBinning = SoftBinning;
    // Frames taken for a dark must stay raw; subtracting the old dark would spoil the new one.
    settings.UseDark = State != RunDarkFrame;
    settings.DarkMethod = ff.DarkMethodIndex;
    settings.HotPixels = ff.DarkHotPixelsEnabled;
    settings.HotPixelsValue = ff.DarkHotPixelsValue;
    settings.Stretch = Stretch;
    settings.PSNRMin = ff.PSNRMin;
    return settings;
}

void TAutoguideEngine::ProcessFrame(bool fromCamera)
{
    // The size test keeps the load from reading past the end of the buffer. After a failure
    // nothing is loaded and the blackened frame goes through the same steps.
    if (fromCamera && buffer_ &&
        buffer_->size() >= static_cast<size_t>(Frame->Width()) * static_cast<size_t>(Frame->Height()))
        Frame->Main->LoadFromInt16(buffer_->data(), false, false);
    Levels = PrepareGuideFrame(*Frame, Dark.get(), FrameSettings());
    if (GlobalOptions.Debug.Generic && BlankFrameHeld && BlankFrameHeld()) Frame->Fill(100.0f);
    // Detection comes after PrepareGuideFrame, so it sees the frame with the dark and flip
    // settings applied.
    DetectGuideStars(*Frame, GlobalOptions.GuideFF.PSNRMin, Current);
    if (GlobalOptions.GuideFF.SlitMode && (ExcludedX != 0 || ExcludedY != 0)) {
        Current.DeleteInsideRect(ExcludedX - 4, ExcludedX + 4, ExcludedY - 4, ExcludedY + 4);
        // Removed from the reference as well, so the excluded star has no partner left to be
        // matched with. The reference does not get it back when the exclusion ends.
        Reference.DeleteInsideRect(ExcludedX - 4, ExcludedX + 4, ExcludedY - 4, ExcludedY + 4);
    }
    if (OnFrame) OnFrame();
}

// --- Posted messages ---

void TAutoguideEngine::PostMessage(int32_t message, int32_t wParam, int32_t lParam)
{
    posted_.push_back({message, wParam, lParam});
    if (OnPost) OnPost();
}

bool TAutoguideEngine::RunPostedMessages()
{
    bool any = false;
    while (!posted_.empty()) {
        const TPosted posted = posted_.front();
        // Copied and removed before it is handled, because a handler may pump messages or post new
        // ones. A nested call then cannot run it twice, and messages posted by a handler are still
        // run in this loop.
        posted_.pop_front();
        any = true;
        if (posted.Message == MsgFrameReady && posted.WParam == 7 && posted.LParam == 7) {
            HandleFrameReady();
        } else if (posted.Message == MsgRestart && posted.WParam == 9 && posted.LParam == 9) {
            StartGuide();
        } else if (posted.Message == MsgCalibrate && posted.WParam == 8 && posted.LParam == 8) {
            // Closing the window or "Stop" since the request withdraws it.
            if (WindowOpen && State == RunCalibrating) Calibrate(true);
        }
    }
    return any;
}

void TAutoguideEngine::WaitUntil(double deadline)
{
    while (!platform::DeadlineReached(Now(), deadline)) {
        // Pumping can stop the run or close the window, so callers must check State again after
        // the wait. A deadline already past returns without pumping.
        if (ProcessMessages) ProcessMessages();
        clock_.SleepMs(kGuidePumpStepMs);
    }
}

} // namespace ov
