#pragma once

#include "base/image/TAImage.h"
#include "devices/AdaptiveRA.h"
#include "devices/DitherGenerator.h"
#include "devices/TCInstructionQueue.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "documents/drawing/TImg32.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ov {

namespace platform {
class IClock;
}

class TACamera;
class TBWImage;
class TTelescopeControl;
struct TBinningLists;
struct TFocusGuidePanel;
struct TGuideHistory;

// The engine of the "Guide Window": it guides on one star inside a small
// subframe read again and again from a camera. The camera window's timer
// calls Tick, which starts the next exposure when its time has come,
// processes a finished frame, measures the star, corrects the mount through
// the telescope window's engine and records the error; it never waits for a
// pulse, it only starts the next exposure after it. Calibrate measures the
// mount's guide rates in six steps, pumping messages while it waits (the
// camera window's timer goes on ticking).
//
//   TSubGuideEngine guide(clock);
//   guide.MainCamera = &main;  guide.GuideCamera = &guider;
//   guide.Panel = &page.Panel;  guide.Binnings = &lists;
//   guide.Telescope = [&] { return &scope; };
//   guide.SetCameraMode(1568, 1056, 0.45, 0.45, 0.05, 0.05, 2, nullptr);
//   guide.FormShow();
//   ...guide.Tick() from the camera window's timer...
//   guide.MarkStar(TSubGuideEngine::MarkByUser);
class TSubGuideEngine final : public IFormGUISubGuide
{
public:
    // Who marks the star: the "Mark star" button (ticks the axes), the
    // calibration (leaves them), or the clearing of the mark.
    enum TMarkSender
    {
        MarkByUser,
        MarkByCalibration,
        MarkClear,
    };
    // Ticks after a show or resize that do nothing.
    static constexpr int32_t kQuietTicks = 3;
    static constexpr float kHotPixelStrength = 60.0f;
    // The display's frame: a grey rectangle this far inside its edges.
    static constexpr int32_t kFrameInset = 10;
    // The slit: star within this distance of the lock, buttons shown this
    // long after the last mouse action, edge zone of the buttons.
    static constexpr double kSlitCapture = 4.5;
    static constexpr double kSlitButtonsMs = 5000.0;
    static constexpr int32_t kSlitEdge = 28;
    static constexpr double kDitherLimit = 10.0;
    static constexpr int32_t kGenericAnswer = 170;
    // The calibration's pump.
    static constexpr uint32_t kCalibrationStepMs = 200;

    explicit TSubGuideEngine(platform::IClock& clock);
    ~TSubGuideEngine() override;
    TSubGuideEngine(const TSubGuideEngine&) = delete;
    TSubGuideEngine& operator=(const TSubGuideEngine&) = delete;

    // --- What the camera and telescope windows lend ---

    TACamera* MainCamera = nullptr;
    TACamera* GuideCamera = nullptr;
    // The Focus/Guide page (exposures, dark and hot-pixel boxes) and the
    // binning lists.
    const TFocusGuidePanel* Panel = nullptr;
    const TBinningLists* Binnings = nullptr;
    // The telescope window's engine, null without a telescope window.
    std::function<TTelescopeControl*()> Telescope;
    // Processes pending messages (the camera window's timer among them)
    // while the calibration waits.
    std::function<void()> ProcessMessages;

    // --- What the window does for the engine ---

    // A frame was processed: the image box and the error labels follow.
    std::function<void()> OnFrame;
    // The status bar's text.
    std::function<void(const std::string&)> OnStatus;
    // The caption.
    std::function<void(const std::string&)> OnCaption;
    // "Enable", "RA", "Dn", "Ds" changed (state or enabled).
    std::function<void()> OnAxes;
    // A pulse went out (the arrow's letter, ' ' for "AO Bump").
    std::function<void(const std::string&, char)> OnPulse;
    // The busy cursor during the calibration.
    std::function<void(bool)> OnBusy;
    // The calibration stored results: the options page and, after a bump
    // calibration, the telescope window's bump options follow.
    std::function<void()> OnCalibrationResult;
    // The settings summary is to be rewritten.
    std::function<void()> OnSettings;
    // The slit buttons' timer restarts.
    std::function<void()> OnSlitTimer;
    // The history was cleared or a frame recorded: the statistics page.
    std::function<void()> OnHistory;
    // The developer's adaptive-gain figures go to "Calibrate".
    std::function<void(const std::string&)> OnAdaptiveFactors;
    // The window is to close (CloseWindow from a script).
    std::function<void()> OnCloseWindow;

    // --- IFormGUISubGuide ---

    // A camera mode outside 0..2 raises "Guide - Wrong cameraMode".
    void SetCameraMode(int32_t imageWidth, int32_t imageHeight, double x, double y, double width,
                       double height, int32_t cameraMode, const TBWImage* dark) override;
    int32_t GuideState() const override { return CameraMode; }
    void Tick() override;
    void CancelPending() override { ExposurePending = false; }
    // A script's "setoption": the axis as if its box had been clicked.
    void EnableGuideAxis(int32_t axis, bool on) override;
    void DisableAxes() override;
    void EnableRA(bool on) override;
    void Dither(double dx, double dy) override;
    std::vector<std::string> GuideLogText() const override;
    void ClearGraph() override;
    void ShowFlips() override
    {
        if (OnAxes) OnAxes();
    }
    void CloseWindow() override
    {
        if (OnCloseWindow) OnCloseWindow();
    }

    // --- The window's moments and commands ---

    void FormShow();
    // Waits for the camera queue, forgets the exposure; a running
    // calibration ends at its next wait.
    void FormClose();
    void FormResize() { TickCount = 0; }
    void MarkStar(TMarkSender sender);
    // The six-step calibration; returns at its end.
    void Calibrate();
    void DitherRequest(int32_t packed);
    // "OV_GENERIC": code 1 dithers unless dithering is blind; always 170.
    int32_t GenericMessage(int32_t wParam, int32_t lParam);
    // "Enable": toggles "RA" ("Dn" and "Ds" follow as the options allow).
    void ToggleEnable();
    // The telescope was connected: side of pier and declination again.
    void ReadTelescope();
    // "Guide on slit" switched on: the lock on whole pixels.
    void SlitModeChanged();
    // The slit buttons: the lock one step towards an edge.
    void SlitStep(double dx, double dy) { Dither(dx, dy); }

    // --- State ---

    int32_t CameraMode = 0;
    TAImage Frame;
    TAImage Dark;
    std::unique_ptr<TBWImage> FullDark;
    // The frame as displayed, with its grey frame.
    TImg32 FrameBitmap{true};
    double LockX = 0.0;
    double LockY = 0.0;
    double StarX = 0.0;
    double StarY = 0.0;
    double NextExposure = 0.0;
    double Exposure = 0.5;
    // Left, top, width, height in 1/100000 of the sensor (top from the top).
    int32_t Subframe[4] = {0, 0, 100000, 100000};
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t PierSide = 0;
    double Declination = 0.0;
    TDitherState DitherState;
    // The lock is drawn in the dither colour once.
    bool DitherMark = false;
    TAdaptiveRA AdaptiveGain;
    std::unique_ptr<TGuideHistory> History;
    int32_t TickCount = 0;
    int32_t FrameCount = 0;
    bool ExposurePending = false;
    bool UseDark = false;
    bool TakeDark = true;
    bool LightStarted = false;
    bool Calibrating = false;
    bool CalibrationFailed = false;
    bool DisplayValid = false;
    bool InvertFrame = false;
    bool TestPixels = false;
    // The axes of the correction and whether they can be ticked now.
    bool AxisRA = false;
    bool AxisDn = false;
    bool AxisDs = false;
    bool AxesEnabled = false;
    // The slit menu's "Ignore brighter stars".
    bool IgnoreBrighter = false;
    // The error of the latest frame along the calibrated axes.
    double ErrorRA = 0.0;
    double ErrorDec = 0.0;
    std::string RAText = "RA ";
    std::string DecText = "DE ";
    // The latest pulse: its text and arrow letter (' ' none or a bump).
    std::string PulseText;
    char PulseArrow = ' ';
    std::string Status;
    std::string Caption = "Guide Window";

    // A star is marked.
    bool StarMarked() const { return LockX != 0.0 || LockY != 0.0; }

    // --- Steps the tests reach ---

    void StartExposure();
    void ProcessFrame();
    void DisplayAndRecord();
    void Correct();

private:
    TACamera* Camera() const;
    int32_t CameraSlot() const;
    double Now() const;
    void SetStatus(const std::string& text);
    void SetCaption(const std::string& text);
    void AxesChanged();
    void ReadPierAndDeclination();
    // Step H's pieces (TSubGuideEngineCalibrate.cpp).
    struct TCalibration;
    // Pulse and wait: false when the window closed meanwhile.
    bool PulseAndWait(const char* letter, int32_t ms);
    // Sleeps one pump step and lets messages run.
    void PumpStep();
    bool CalibrateRA(TCalibration& run);
    // Pulses in the letter's direction until the run's total is paid back;
    // with TakeStart each pulse's end becomes the star's start position.
    bool PayBack(TCalibration& run, const char* letter, bool takeStart);
    bool ReturnRA(TCalibration& run);
    bool CalibrateBacklash(TCalibration& run);
    bool CalibrateDec(TCalibration& run);
    bool CentreDec(TCalibration& run);
    // A stopped or failed calibration: "Calibration stopped".
    void EndCalibration();
    void FinishCalibration(const TCalibration& run);

    platform::IClock& clock_;
    // The correction's pulse callback: keeps the pulse for the image box
    // and tells the window.
    std::function<void(const std::string&, char)> showPulse_;
    TCameraFrameBuffer buffer_;
    std::minstd_rand testPixelRandom_{1};
};

} // namespace ov
