#pragma once

#include "devices/TASequence.h"
#include "devices/WaitTimer.h"
#include "devicewindows/CameraControls.h"
#include "devicewindows/TCoolerControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ov {

class ICameraDocuments;
class TACamera;
class TAImage;
class TAstroDocument;
class TFilterWheelControl;

// The camera window's controls the exposure engine reads. The window keeps
// them current.
struct TCameraPanel
{
    // Image page.
    std::string FitsObject;
    std::string FitsComment;
    bool ImaNewWindow = true;
    bool PlateSolveImg = false;
    bool AutoDark = false;
    bool AutoFlat = false;
    // Sequence page.
    bool Autosave = false;
    bool SeqNewWindow = false;
    bool DarkSeq = false;
    bool PlateSolveSeq = false;
    // Settings page: the pause between frames (seconds), the binning list
    // and the subframe in percent of the shown frame.
    int32_t ExpoPause = 0;
    std::vector<std::string> BinningNames;
    int32_t BinningIndex = 0;
    bool DarkImg = false;
    double SubX = 0.0;
    double SubY = 0.0;
    double SubW = 100.0;
    double SubH = 100.0;
    // The exposure-time box, seconds: its last readable value.
    double ExposureSeconds = 3.0;
    // The box holds no number of seconds (its text in ExposureText): an
    // exposure that would take its time is refused, with the text.
    bool ExposureRefused = false;
    std::string ExposureText;
    // The filter the wheel stands on, as its window names it; empty
    // without a wheel.
    std::string FilterName;
};

// The exposure gauge and, during a sequence, the sequence gauge to its left.
// Positions in thousandths.
struct TExposureGauges
{
    bool Visible = false;
    bool SequenceVisible = false;
    std::string Caption = " ";
    int32_t Position = 0;
    std::string SequenceCaption;
    int32_t SequencePosition = 0;
};

// The camera window's exposure engine: driven by the window's 150 ms timer
// on the GUI thread, it starts exposures of the main camera, follows them
// tick by tick through the camera's states, turns a read-out into an image
// document (orientation, size, calibration, header, window, autosave), keeps
// the gauges and the status line, wakes waiting scripts and hands the ticks
// to the focus and guide windows. The window shows what it leaves in its
// fields and forwards the user's actions.
//
//   TExposureEngine engine(mainCamera, guideCamera, documents);
//   engine.Panel.ExposureSeconds = 1.0;
//   engine.StartExposureStep(false, false);
//   ...every 150 ms: engine.Tick(); show engine.Gauges and StatusText...
class TExposureEngine
{
public:
    // Needed memory before anything was read out, MB.
    static constexpr int32_t kInitialNeededMemoryMB = 150;
    // Below this much available memory a lost frame is a memory error.
    static constexpr int32_t kDownloadMemoryMB = 700;

    TExposureEngine(TACamera& mainCamera, TACamera& guideCamera, ICameraDocuments& documents);
    ~TExposureEngine();
    TExposureEngine(const TExposureEngine&) = delete;
    TExposureEngine& operator=(const TExposureEngine&) = delete;

    TCameraPanel Panel;
    TASequence Sequence;
    // The Temp. page's set points and ramp; the tick steps the ramp.
    TCoolerControl Cooler;
    // The binning lists of the last connections.
    TBinningLists BinningLists;
    // The held step button of the exposure time.
    TExposureStepper ExposureStepper;

    // --- The window's state ---

    // Set while a SETUP runs: the tick does nothing.
    bool Connecting = false;
    bool PlateSolvePending = false;
    bool StoppedByUser = false;
    double ExposureEndMs = 0.0;
    double NextStatusMs = 0.0;
    int32_t ErrorCountdown = 0;
    int32_t NeededMemoryMB = kInitialNeededMemoryMB;
    // Chosen by the user; not owned. ForgetCalibrationImage clears them.
    TAstroDocument* AutoDarkDocument = nullptr;
    TAstroDocument* AutoFlatDocument = nullptr;
    TWaitTimer PauseTimer;
    // The window is shown: the statistics are refreshed only then.
    bool WindowVisible = true;
    // The filter-wheel window's engine, not owned; null without one.
    TFilterWheelControl* Wheel = nullptr;

    // --- What the window shows ---

    std::string StatusText;
    std::string StatisticsText;
    std::string TemperatureText = "00.0\xC2\xB0";
    std::string StartCaption = "START";
    TExposureGauges Gauges;

    // Told of every change of StatusText, so the window repaints at once.
    std::function<void()> OnStatus;
    // The exposure box shows Seconds ("%.6g").
    std::function<void(double seconds)> OnExposureTime;
    // The binning list shows Index.
    std::function<void(int32_t index)> OnBinningIndex;
    // The binnings and exposure are to be remembered (SaveBinnings).
    std::function<void()> OnSaveBinnings;
    // A step button changed the exposure box to Text.
    std::function<void(const std::string& text)> OnExposureStepText;

    // The sequence runner's steps on the tick: a frame was handed over
    // (Document null when it was lost), an exposure was started, and the
    // gate at the end of every tick that reaches the camera states.
    std::function<void(TAstroDocument* document)> OnFrameHandedOver;
    std::function<void()> OnExposureStarted;
    std::function<void()> OnGate;
    // A sequence frame the camera did not start (not ready, busy, low
    // memory, a guide window in the way); nothing would start the next.
    std::function<void()> OnSequenceFrameRefused;

    // --- Operations ---

    // Text into the status line; with Log and the device log on also into
    // the log (sequencer category).
    void SetStatus(const std::string& text, bool log);
    // Without a connected camera, at most once a second: the local and the
    // universal time and how to begin.
    void ShowIdleClock();
    // One timer tick.
    void Tick();
    // Starts one exposure (START, each frame of a sequence, scripts): true
    // when it was started. With PauseFirst and a pause set, the pause timer
    // starts instead and the tick starts the exposure when it is due.
    bool StartExposureStep(bool dark, bool pauseFirst);
    // The ready image as a document, null when it was lost.
    TAstroDocument* ImageDownloaded();
    void UpdateGauges();
    void ShowDownloadGauge();
    // The camera's direct-mode call at the end of an exposure.
    void DownloadCallback();
    // The seconds the sequence still needs; never more than at the last call
    // during one sequence.
    double SequenceSecondsLeft();
    // Called before Document closes: the chosen dark and flat and the last
    // frame's window let go of it.
    void ForgetCalibrationImage(TAstroDocument* document);
    // The chosen dark comes from a guider: "guider" in its name, any case,
    // or the guider's 328 x 247 frame.
    static bool AutoDarkIsGuiderDark(const TAstroDocument& document);
    void MarkSequenceCameraError();
    // The subframe guide window lets the main camera expose.
    bool GuiderAllowsExposure();
    // A step button pressed (its step in ms) and let go; the tick repeats
    // a held step. They step Panel.ExposureSeconds.
    void PressExposureStep(int32_t stepMs);
    void ReleaseExposureStep() { ExposureStepper.Release(); }
    void ExposureRepeatTick();
    // The end of a wheel move, on the tick: "Filter wheel moving ..." while
    // it turns (not during a sequence), then the status cleared and the
    // wheel's move mark too.
    void FilterWheelTick();
    // Before an exposure: up to 30 looks 600 ms apart while the wheel turns.
    void WaitForFilterWheel();
    // Starts a new sequence's remaining time.
    void ResetSequenceSecondsLeft() { secondsLeft_ = 99999.0; }
    // A new sequence's saved frames: with ReplaceOld (the user agreed to
    // overwrite old files) a frame takes its name even when an earlier run's
    // file has it; a name this run wrote already is never taken again.
    void BeginSequenceFiles(bool replaceOld);

private:
    void ShowSteppedExposure();
    void ShowStatistics();
    void TickGuideWindows();
    void TickCameraStates();
    // The focusers' software temperature compensation, while the main camera
    // rests and no focusing window is open.
    void TickTemperatureCompensation();
    // Up to 30 x 600 ms while focuser 1 moves.
    void WaitForFocuser();
    // Up to 30 looks 600 ms apart while Moving, the status naming Device
    // with growing dots.
    void WaitWhileMoving(const std::string& device, const std::function<bool()>& moving);
    void HandOverImage();
    void PlateSolveStep();
    bool IsSequenceFrame();
    void Calibrate(TAImage& image);
    void WriteHeader(TAstroDocument& document, double exposure, bool dark);
    void Autosave(TAstroDocument& document);
    std::string ObjectNameForHeader(double ra, double dec);
    void LostImage(const std::string& text);

    TACamera& main_;
    TACamera& guide_;
    ICameraDocuments& documents_;
    double nextIdleClockMs_ = 0.0;
    double secondsLeft_ = 99999.0;
    // The window the camera made for its previous frame; not owned, cleared
    // when it closes.
    TAstroDocument* lastFrameDocument_ = nullptr;
    bool replaceOldFiles_ = false;
    std::set<std::string> sequenceFiles_;
};

} // namespace ov
