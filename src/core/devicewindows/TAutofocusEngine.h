#pragma once

#include "base/stars/TStarList.h"
#include "devices/TFocusCurve.h"
#include "devicewindows/AbandonedExposure.h"
#include "devicewindows/IFormGUIAutofocus.h"

#include <cstdint>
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
class TGlobalFocuser;
class TPHD2;

// What the "Fullframe Autofocus" window's controls hold; a run reads them at
// its start.
struct TAutofocusSettings
{
    double Exposure = 3.0; // seconds, 0..20
    int32_t DarkFrames = 0;
    int32_t BinningIndex = 1;
    int32_t SubframeIndex = 0;    // 100 % - 10 % x index
    int32_t SoftBinningIndex = 0; // factor index + 1
    int32_t Step = 300;           // focuser steps, 1..99999
    int32_t Positions = 7;        // 5..19
    int32_t Method = 3;           // MeanStarQuality's method
    bool PausePHD = false;
};

// The focus value of a frame scored at position I of N: the median star
// sharpness q (0..1) of MeanStarQuality, 0.998 q at both ends of the scan,
// as round(999 q), plus 1 in the middle, so that ties lean to the centre.
int32_t FocusValue(const TAImage& frame, TStarList& stars, int32_t method, int32_t i, int32_t n);
// The same score from a sharpness q already measured.
int32_t FocusValueOf(double quality, int32_t i, int32_t n);
// The camera's frame as the run uses it: mirrored as the camera images are,
// then binned by Factor as a sum, at least 2 x 2 from 5000 pixels wide.
std::unique_ptr<TAImage> BinnedFrame(std::unique_ptr<TAImage> frame, int32_t factor);
// The camera's finished frame (TakeImage) as BinnedFrame makes it; null
// when the camera has none.
std::unique_ptr<TAImage> TakeBinnedImage(TACamera& camera, int32_t factor);
// Every "..." of the lines turned into three blanks, then Line appended: only
// the newest line of the log ends in "...".
void AppendLogLine(std::vector<std::string>& lines, const std::string& line);
// The progress bar's maximum of a run: one count per focuser wait and per
// exposure, and one for the end.
int32_t AutofocusProgressMax(int32_t positions, int32_t darks, bool automatic, bool backlash);

// The engine of the full-frame autofocus window: a run moves focuser 1
// through Positions equally spaced positions about the centre, exposes the
// main camera at each, scores the frames, fits the best position on the
// curve, goes there (from below when backlash is set) and takes a test
// exposure. A run is one synchronous loop: every wait pumps ProcessMessages
// and sleeps on the clock given at construction, so STOP (RequestStop) and
// the other windows keep working meanwhile.
//
//   TAutofocusEngine autofocus(clock);
//   autofocus.MainCamera = &camera;
//   autofocus.ProcessMessages = [&] { pumpTheEventLoop(); };
//   autofocus.FormShow();
//   autofocus.Run(false);
class TAutofocusEngine : public IFormGUIAutofocus
{
public:
    static constexpr int32_t kPumpMs = 10;
    static constexpr int32_t kRoundMs = 30;
    static constexpr int32_t kFocuserRounds = 400;
    static constexpr int32_t kWheelRounds = 200;
    static constexpr int32_t kDitherRounds = 250;
    static constexpr double kDitherSettleMs = 10000.0;
    static constexpr int32_t kResumeWaitSeconds = 30;
    static constexpr int32_t kAutoStartTicks = 2;
    static constexpr int32_t kNoDarkSide = 16;
    // Frames this wide are always binned.
    static constexpr int32_t kWideFrame = 5000;

    explicit TAutofocusEngine(platform::IClock& clock);
    ~TAutofocusEngine() override;
    TAutofocusEngine(const TAutofocusEngine&) = delete;
    TAutofocusEngine& operator=(const TAutofocusEngine&) = delete;

    // --- Surroundings, set by the owner ---

    // The camera window's main camera; null while there is none.
    TACamera* MainCamera = nullptr;
    // Focuser 1's facade; null without one (a move then fails with
    // "Focuser not connected").
    std::function<TGlobalFocuser*()> Focuser;
    // The guiding-program client; null without one.
    std::function<TPHD2*()> PHD2;
    // Processes the pending messages (the camera window's timer among them).
    std::function<void()> ProcessMessages;

    // --- What the window shows, each told when it changes ---

    std::function<void()> OnLog;
    std::function<void()> OnFocusLines;
    // Frame (levels set) and Stars are new.
    std::function<void()> OnFrame;
    // The graph: cleared, a bar of slot of count at level 0..1, the marker.
    std::function<void()> OnGraphClear;
    std::function<void(int32_t slot, int32_t count, double level)> OnGraphBar;
    std::function<void(double slot, int32_t count)> OnGraphMarker;
    std::function<void()> OnProgress;
    std::function<void()> OnButtons;
    // Settings changed from outside (SetParameters, CopyBinnings, the close).
    std::function<void()> OnSettings;
    std::function<void(bool)> OnAutoStartTimer;
    // An automatic run ended: the window closes.
    std::function<void()> OnCloseRequest;

    // --- State ---

    TAutofocusSettings Settings;
    std::vector<std::string> Binnings;
    bool Running = false;
    bool StopRequested = false;
    bool CompensationSuspended = false;
    std::unique_ptr<TAImage> Frame;
    std::unique_ptr<TAImage> Dark;
    TStarList Stars;
    TFocusCurve Curve;
    double Stretch = 0.0;
    double SavedExposure = -1.0;
    int32_t AutoStartTicks = 0;
    int32_t PendingCentre = 0;
    std::vector<std::string> Log;
    std::vector<std::string> FocusLines;
    int32_t Progress = 0;
    int32_t ProgressMax = 1;
    // The last run's best position (0 before one was found).
    int32_t BestPosition = 0;

    // --- The interface of the other windows ---

    // Clears the running flag (the camera window, before it shows the window).
    void ResetStop() override;
    void CopyBinnings(const std::vector<std::string>& names, int32_t index) override;
    // Exposure, darks, positions, step and binning index; KeepExposure
    // saves the present exposure for the close to restore.
    void SetParameters(double exposure, int32_t darks, int32_t positions, int32_t step, int32_t binning,
                       bool keepExposure) override;
    // The centre of the next run; the autofocus codes and 0 or less clear it.
    void SetStartPosition(int32_t position) override;
    // One run; Automatic (sequence, script, auto-start) takes no test
    // exposure and closes the window at the end.
    void Run(bool automatic) override;
    // Starts a run about 400 ms from now (two ticks of the auto-start timer).
    void RequestAutoStart();
    void TimerAutoStartTimer();
    bool AutoStartEnabled() const { return autoStartEnabled_; }

    // --- The window's commands and events ---

    void FormShow();
    void FormClose();
    bool CanClose() const { return !Running; }
    // START needs focuser 1 and no run.
    bool CanStart();
    // STOP: the run ends at its next test.
    void RequestStop();
    // The mouse wheel: the stretch by 0.125 a notch within -1..5.
    void ChangeStretch(int32_t notches);
    // Levels of Frame for the display, by the stretch.
    void SetFrameLevels();

    // The run log (LogLine).
    void LogLine(const std::string& line);

private:
    // The first reason a run ends early; the run then ends as after STOP.
    void AbortRun(const std::string& reason);
    void RunSteps(bool automatic);
    void FinishRun();
    void ClearRunDisplay();
    void MoveFocuser(int32_t position);
    TGlobalFocuser& ConnectedFocuser();
    // No exposure under way and no frame waiting; false when the run ends.
    bool CameraFree(TACamera& camera);
    // Exposes Seconds, waits and takes the frame into Frame; false when the
    // run ends instead.
    bool Expose(bool light, double seconds, int32_t softBinning);
    void AddFocusLine(const std::string& line);
    void Advance();
    void PumpMessages();
    void Sleep(uint32_t ms);

    bool WaitCamera();
    void WaitFocuser();
    void WaitFilterWheel();
    void WaitAfterDither();
    void WaitSeconds(int32_t seconds);

    platform::IClock& clock_;
    bool autoStartEnabled_ = false;
    bool phdPaused_ = false;
    // A stop left the camera exposing: the next run or the close drops that
    // frame.
    TAbandonedExposure abandoned_;
};

} // namespace ov
