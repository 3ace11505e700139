#pragma once

#include "devicewindows/AbandonedExposure.h"
#include "devicewindows/IFormGUICenter.h"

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

// What the "Center" window's controls hold besides its exposure and binning
// (IFormGUICenter::Exposure, BinningIndex); a run reads them at its start.
struct TCenterSettings
{
    bool SoftBinning = false;     // "Software 2 x 2"
    bool Verify = true;           // "Verify with extra exposure"
    bool WaitTelescope = true;    // "Wait telescope"
    bool SyncTelescope = false;   // "Sync telescope"
    bool AutoStart = false;       // "Start automatically"
    bool AutoClose = false;       // "Close automatically in"
    int32_t AutoCloseSeconds = 5; // 1..9
    bool FullScreen = false;      // "Full screen"
};

// The plate solve of a centring run: Frame solved about (RaDeg, DecDeg) in
// a zone of Zone x Zone degrees with at least MinStars stars; on success the
// sky position of the frame's centre (degrees, J2000).
using TCenterSolver = std::function<bool(TAImage& frame, double raDeg, double decDeg, double zone,
                                         int32_t minStars, double& centreRaDeg, double& centreDecDeg)>;

// The solver of the program: TAImage::PlateSolve with the plate-solve
// options, then the centre from the solution alone.
bool PlateSolveFrameCentre(TAImage& frame, double raDeg, double decDeg, double zone, int32_t minStars,
                           double& centreRaDeg, double& centreDecDeg);

// The mount's pointing error in hours, M - C, within [-12, 12): near 0 h a
// small error must not read as about 24 h.
double CenterErrorHours(double mountRaHours, double imageRaHours);

// A camera frame as a centring run uses it: mirrored as the camera images
// are (MirrorX, MirrorY), replaced by the active image when Source is given,
// then binned 2 x 2 (a sum) when SoftBinning is set or the frame is 3000
// pixels wide or more; a wide frame also sets SoftBinning, so later runs bin
// too.
std::unique_ptr<TAImage> CenterFrame(std::unique_ptr<TAImage> frame, const TAImage* source,
                                     bool& softBinning);

// The engine of the plate-solve-and-centre window: a run exposes the main
// camera, reads where the mount believes it points (M), solves the frame
// about M, and sends the mount to the target plus the pointing error; then
// optionally syncs the mount on the target and takes a verification
// exposure. The target is TargetRa, TargetDec, or M when TargetRa < 0. A run
// is one synchronous loop: every wait pumps ProcessMessages and sleeps on
// the clock given at construction, so STOP (RequestStop) and the other
// windows keep working meanwhile. The mount is the telescope window
// (FormGUITelescope()).
//
//   TCenterEngine center(clock);
//   center.MainCamera = &camera;
//   center.ProcessMessages = [&] { pumpTheEventLoop(); };
//   center.FormShow();
//   center.Run(false);
class TCenterEngine : public IFormGUICenter
{
public:
    static constexpr int32_t kPumpMs = 10;
    static constexpr double kDefaultExposure = 3.0;
    static constexpr int32_t kDefaultBinningIndex = 1;
    static constexpr int32_t kAutoStartTicks = 2;
    static constexpr double kReuseMs = 10000.0;
    // Pointing errors above this (degrees, RA x 15 without the cosine) are
    // not corrected.
    static constexpr double kMaxErrorDeg = 5.0;
    static constexpr int32_t kWideFrame = 3000;
    static constexpr int32_t kAutoCloseTickMs = 200;
    static constexpr int32_t kScriptCloseMs = 500;
    static constexpr int32_t kScriptCloseAfterStopMs = 2000;

    explicit TCenterEngine(platform::IClock& clock);
    ~TCenterEngine() override;
    TCenterEngine(const TCenterEngine&) = delete;
    TCenterEngine& operator=(const TCenterEngine&) = delete;

    // --- Surroundings, set by the owner ---

    // The camera window's main camera; null while there is none.
    TACamera* MainCamera = nullptr;
    // Processes the pending messages (the camera window's timer among them).
    std::function<void()> ProcessMessages;
    // The plate solve; PlateSolveFrameCentre unless a test gives another.
    TCenterSolver Solve = PlateSolveFrameCentre;
    // The image of the active image window, null without one.
    std::function<const TAImage*()> ActiveImage;

    // --- What the window shows, each told when it changes ---

    std::function<void()> OnLog;
    // Frame (levels set) is new.
    std::function<void()> OnFrame;
    std::function<void()> OnProgress;
    std::function<void()> OnButtons;
    // Settings changed from outside (CopyBinnings, a start request, a wide
    // frame ticking the software binning).
    std::function<void()> OnSettings;
    std::function<void(bool)> OnAutoStartTimer;
    // The window closes now.
    std::function<void()> OnCloseRequest;
    // The window closes after Ms (the script-close timer).
    std::function<void(int32_t ms)> OnScriptClose;
    // The hourglass cursor on (a wide solve) and off.
    std::function<void(bool)> OnBusyCursor;

    // --- State ---

    TCenterSettings Settings;
    std::vector<std::string> Binnings{"1 x 1", "2 x 2", "3 x 3", "4 x 4", "6 x 6", "8 x 8"};
    // The frame as shown.
    std::unique_ptr<TAImage> Frame;
    // MsClock at the end of the last verification exposure; 0 = none.
    double LastVerifyTime = 0.0;
    double Stretch = 0.0;
    int32_t AutoStartTicks = 0;
    bool Running = false;
    bool StopRequested = false;
    bool TestExposure = false;
    bool Automatic = false;
    std::vector<std::string> Log;
    int32_t Progress = 0;
    int32_t ProgressMax = 1;
    // The automatic close counts down (Progress in ms up to ProgressMax).
    bool Countdown = false;

    // --- The interface of the other windows ---

    // Clears the running flag (the camera window, before it starts a run).
    void ResetStop() override;
    // Names become the binning list (an empty list leaves the window's own);
    // the chosen index stays when it still exists, else 1 when there are
    // several, else 0.
    void CopyBinnings(const std::vector<std::string>& names) override;
    void StartAuto() override;
    void StartManual() override;

    // --- The window's commands and events ---

    void FormShow();
    void FormClose();
    bool CanClose() const { return !Running; }
    // One run; Automatic closes the window at its end.
    void Run(bool automatic);
    // START and "Test exposure".
    void Start(bool testExposure);
    // STOP: cancels the automatic close while it counts down, else the run
    // ends at its next test.
    void RequestStop();
    void TimerAutoStartTimer();
    void TimerAutoCloseTimer();
    bool AutoStartEnabled() const { return autoStartEnabled_; }
    // The mouse wheel: the stretch by 0.125 a notch within -1..5.
    void ChangeStretch(int32_t notches);
    // Levels of Frame for the display, by the stretch.
    void SetFrameLevels();
    // The run log: every earlier "..." becomes three blanks.
    void LogLine(const std::string& line);

private:
    void RunSteps(bool reuse, bool verify);
    // Exposure (or the reused frame), mount, solve, GOTO and sync.
    void CorrectPointing(bool reuse);
    void FinishRun(bool automatic);
    // Exposes, waits and takes the frame into Frame; false (a stop) when the
    // run ends instead.
    bool Expose();
    bool WaitCamera();
    void WaitTelescope();
    void StepProgress();
    void Stop(const std::string& reason);
    void ShowFrame();
    void PumpMessages();

    platform::IClock& clock_;
    bool autoStartEnabled_ = false;
    // A stop left the camera exposing: the next run or the close drops that
    // frame.
    TAbandonedExposure abandoned_;
    // The run ended on a failure (Stop), not on STOP or the end of a test
    // exposure.
    bool runFailed_ = false;
    // The software binning the run started with.
    bool runSoftBinning_ = false;
};

} // namespace ov
