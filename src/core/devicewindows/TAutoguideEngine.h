#pragma once

#include "base/stars/TStarList.h"
#include "devices/AdaptiveRA.h"
#include "devices/DitherGenerator.h"
#include "devices/TCInstructionQueue.h"
#include "devicewindows/AutoguideFrame.h"
#include "devicewindows/IFormGUIAutoguide.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

namespace platform {
class IClock;
}

class TACamera;
class TAImage;
struct TGuideHistory;
class TTelescopeControl;

// The run of guide frames: 0 not guiding, 1000 the next frame becomes the
// reference, above 1000 one count per guiding frame.
struct TGuideRun
{
    int32_t Step = 0;
    int32_t ErrorCount = 0; // camera failures in this run
    double Exposure = 0.0;  // seconds
    bool AutoExposure = false;
};

// The candidate that will replace the reference during a long run.
struct TRefreshState
{
    static constexpr double EarliestMs = 180000.0;
    static constexpr double UncheckedMs = 360000.0;
    static constexpr double TakeOverMs = 1800000.0;

    double Stamp = 0.0;
    std::unique_ptr<TStarList> Candidate;
};

// The engine of the "FullFrame autoguide" window: it takes whole frames with
// the guide camera (or the guide chip of the main camera), finds their
// stars, compares them with the reference stars and hands the errors to the
// telescope window's engine, which sends the pulses. It is the autoguide
// window the camera window, the telescope window and the scripts reach
// (State, Settled, NoStarsStop, the settle and pause deadlines).
//
// Everything runs on one thread. The owner calls TimerExpoTimer every
// 200 ms while TimerEnabled, and runs the posted messages (1031 a frame is
// ready, 1032 calibrate, 1033 restart) after the call that posted them has
// returned: RunPostedMessages, scheduled when OnPost fires. Waits pump
// through ProcessMessages and sleep on the clock given at construction.
//
//   TAutoguideEngine guide(clock);
//   guide.GuideCamera = &camera;
//   guide.Telescope = [&] { return &scope; };
//   guide.FormShow();
//   guide.StartGuide();
//   // every 200 ms: guide.TimerExpoTimer(); guide.RunPostedMessages();
class TAutoguideEngine : public IFormGUIAutoguide
{
public:
    static constexpr int32_t MsgFrameReady = 1031;
    static constexpr int32_t MsgCalibrate = 1032;
    static constexpr int32_t MsgRestart = 1033;
    static constexpr int32_t kTimerMs = 200;
    static constexpr double kSettleWaitMs = 120000.0;
    static constexpr double kNoStarsSettleMs = 5000.0;
    // The arms of the error target.
    static constexpr int32_t kTargetSize = 72;
    // The reference is kept this far inside the frame.
    static constexpr int32_t kReferenceMargin = 4;
    static constexpr double kDitherLimit = 10.0;
    // The answer to every "OV_GENERIC" message.
    static constexpr int32_t kGenericAnswer = 170;

    explicit TAutoguideEngine(platform::IClock& clock);
    ~TAutoguideEngine() override;
    TAutoguideEngine(const TAutoguideEngine&) = delete;
    TAutoguideEngine& operator=(const TAutoguideEngine&) = delete;

    // --- Surroundings, set by the owner ---

    // The cameras of the camera window; null while there is none.
    TACamera* MainCamera = nullptr;
    TACamera* GuideCamera = nullptr;
    // The telescope window's engine, null without a telescope window.
    std::function<TTelescopeControl*()> Telescope;
    // The camera window's throw-away guide exposure.
    std::function<bool()> ClearGuideChipPending;
    std::function<void()> ClearGuideChip;
    // Processes pending messages while a correction waits for its pulse.
    std::function<void()> ProcessMessages;
    // A message was posted: RunPostedMessages must run once the current
    // call has returned.
    std::function<void()> OnPost;
    // The 200 ms timer is switched on or off.
    std::function<void(bool)> OnTimer;
    // ClearGraph emptied the history (and sent zero errors and averages):
    // the window redraws its graphs, however the clearing was asked for.
    std::function<void()> OnGraphCleared;
    // The log memo changed (a line added, removed or all cleared).
    std::function<void()> OnLog;
    // A frame was processed (Frame, Current, the levels), or needs redrawing.
    std::function<void()> OnFrame;
    // The error labels and target: "+0.00"-style texts, or lost.
    std::function<void(double ra, double dec, bool lost)> OnErrors;
    // A pulse went out: the letter of the axis ("W", "E", "N", "S") and of
    // the direction in the image; "AO Bump" has no letter.
    std::function<void(const std::string& status, char arrow)> OnPulse;
    // The exposure gauge, 0..1000.
    std::function<void(int32_t)> OnGauge;
    // The average label changed (LabAvg).
    std::function<void(const std::string&)> OnAverages;
    // The debug aid of the developer switch: Ctrl and Shift are held.
    std::function<bool()> BlankFrameHeld;
    // A calibration ended (not when it could not start): the settings
    // summary is shown again, the bump options after a bump calibration,
    // and a calibration asked for by message closes the window.
    std::function<void(bool automatic)> OnCalibrationEnd;
    // The dark frame gauge, 0..1000.
    std::function<void(int32_t)> OnDarkGauge;
    // The developer's view of the adaptive RA gain after each correction
    // (the debug switch ShowAdapt): the factor now and its mean so far.
    std::function<void(const std::string&)> OnAdaptiveFactors;

    // --- The window's choices ---

    int32_t BinningIndex = 0;
    std::vector<std::string> Binnings;
    bool SoftBinning = false;
    bool SaveImages = false;

    // --- Window state ---

    std::unique_ptr<TAImage> Frame;
    std::unique_ptr<TAImage> Dark; // 16 x 16: no dark
    TACamera* Camera = nullptr;    // of the running exposure
    double ExposureEnd = 0.0;
    double Stretch = 2.5;
    TStarList Reference;
    TStarList Current;
    TDitherState DitherState;
    // The crosses take the dither colour once.
    bool DitherMark = false;
    TAdaptiveRA AdaptiveGain;
    TGuideRun GuideRun;
    int32_t PierSide = 0;
    int32_t ExcludedX = 0;
    int32_t ExcludedY = 0;
    int32_t ClickX = 0;
    int32_t ClickY = 0;
    double Declination = 0.0;
    double SlitOffsetX = 0.0;
    double SlitOffsetY = 0.0;
    bool FrameDone = false;
    bool DarkLoadPending = true;
    TRefreshState RefreshState;
    std::unique_ptr<TGuideHistory> History;
    double PauseDeadline = 0.0;
    double SettleDeadline = 0.0;
    int32_t& Settled = SettleState;
    int32_t& State = RunState;
    bool CalibrationOk = false;
    bool& NoStarsStop = StarsLost;
    std::string FrameNamePrefix;
    int32_t FrameCounter = 0;
    TGuideLevels Levels;
    // The last guide errors and whether the star was lost.
    TGuideShift LastShift;
    // The log memo; the status label shows its last line.
    std::vector<std::string> Log;

    // --- The interface the other windows use ---

    void Prepare() override;
    void CopyBinnings(const std::vector<std::string>& names, int32_t index) override;
    void NotifyImage() override;
    void StartSettleWait() override;
    bool PauseDue() const override;
    bool SettleDue() const override;
    std::string SettleCountdownText() const override;
    void RequestRestart() override;
    std::string StateText() const;
    void Dither(double dx, double dy);
    void DitherRequest(int32_t packed);
    // "OV_GENERIC": code 1 dithers; the answer is always 170.
    int32_t GenericMessage(int32_t wParam, int32_t lParam);
    std::vector<std::string> GuideLogText() const;
    void ClearGraph();
    // The calibration and the master dark, synchronous: they expose, wait
    // for the frames pumping messages, and return at their end. "Stop" (or a
    // camera failure) ends either at its next step. The calibration's
    // result is CalibrationOk and the calibration of the guide options.
    void Calibrate(bool automatic);
    void TakeDarks();
    // Calibration at the next pass of the messages, as message 1032 asks
    // (automatic: warnings in boxes, the window closes at the end).
    void RequestCalibration();
    // Scripts: the pause deadline of a star wait, the calibration's result,
    // and the window's close (OnCloseRequest, set by the window).
    void StartStarWait(double deadlineMs) override;
    bool CalibrationSucceeded() const override { return CalibrationOk; }
    void CloseWindow() override;
    std::function<void()> OnCloseRequest;

    // --- The window's commands and events ---

    void FormShow();
    // The window closes: the run ends; a script waiting for the guider is
    // released.
    void FormClose();
    // "Start Guide" (and message 1033): false, nothing started, unless
    // stopped with a connected telescope.
    bool StartGuide();
    void Stop() override;
    // "Test exposure".
    bool TestExposure();
    // The slit buttons: the reference moved by (Dx, Dy) pixels, counted
    // into SlitOffsetX and SlitOffsetY.
    void ShiftReference(double dx, double dy);
    // "Exclude this star" at an image position.
    void ExcludeStar(int32_t x, int32_t y);
    // The mouse wheel: the stretch by Steps of 0.125 within -1..10; a
    // stopped window shows the frame again at once.
    void ChangeStretch(int32_t steps);
    // The reference refresh's test aids ("Min", "Max").
    void RefreshSoon();
    void RefreshNow();
    // The dark frame lines in the log.
    void LogDarkLines();
    // "Reset" in the device log.
    void ResetGuideRun();
    // Loads the dark file (the options' name) into Dark and Frame; false,
    // with "Cannot open dark frame" logged, when it cannot.
    bool LoadDarkFile(const std::string& fileName);
    // Copies Image into Dark and Frame.
    void SetDark(const TAImage& image);
    bool HasDark() const;

    // --- The timer and the messages ---

    void TimerExpoTimer();
    bool TimerEnabled() const { return timerEnabled_; }
    void PostMessage(int32_t message, int32_t wParam, int32_t lParam);
    // Runs what was posted, in order; false when nothing was.
    bool RunPostedMessages();

    // --- Steps the tests and the calibration reach ---

    // Starts one exposure of Seconds; Light false takes a dark.
    void StartExposure(double seconds, bool light);
    // The frame's preparation, star detection and display.
    void ProcessFrame(bool fromCamera);
    void MeasureAndCorrect();
    // One correction of errors along the calibrated axes.
    void Correct(double ra, double dec);
    void OfferRefresh(double dx, double dy);
    void TakeOverCandidate();
    void AddLog(const std::string& text);
    void ClearLog();

private:
    // The history's mean errors to the average label.
    void SendAverages();
    // Runs started so far: a frame handled while a new run began is that run's no more.
    uint32_t runStarts_ = 0;
    struct TPosted
    {
        int32_t Message;
        int32_t WParam;
        int32_t LParam;
    };

    TTelescopeControl* Scope() const;
    double Now() const;
    void SetTimer(bool on);
    void Gauge(int32_t value);
    void FrameFailed(uint8_t state);
    void FrameArrived();
    void ShowExposureProgress();
    void HandleFrameReady();
    void ReferenceFrame();
    void SaveFrame();
    // Until the deadline, pumping messages, 10 ms a pass.
    void WaitUntil(double deadline);
    void RemoveTrailingLine(const std::string& text);
    TGuideFrameSettings FrameSettings() const;

    // The calibration's and the master dark's steps
    // (TAutoguideEngineCalibrate.cpp, TAutoguideEngineDark.cpp).
    struct TCalibrationRun;
    // Exposes and waits for the frame until it came or the run was stopped;
    // without ProcessMessages it ticks the camera timer itself.
    void ExposeAndWait(double seconds, bool light);
    void CalibrationPulse(const char* direction, int32_t ms, double settle);
    void LogAndWarn(const std::string& text, bool warn);
    void DeleteLastLogLines(int32_t count);
    // The shift of Current against Reference within 16 pixels, turned by
    // AngleDeg as guiding turns it; false, with the failure's text, when
    // nothing matched there.
    bool CalibrationShift(double angleDeg, TGuideShift& shift, std::string& failure) const;
    bool CalibrateFirstFrame(TCalibrationRun& run);
    bool CalibrateRA(TCalibrationRun& run);
    bool CalibrateBacklash(TCalibrationRun& run);
    bool CalibrateDec(TCalibrationRun& run);

    platform::IClock& clock_;
    bool timerEnabled_ = false;
    int32_t cameraSlot_ = 0;
    TCameraFrameBuffer buffer_;
    std::deque<TPosted> posted_;
};

} // namespace ov
