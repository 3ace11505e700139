#pragma once

#include "documents/forms/IFormGUIMain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAutofocusEngine;
class TAutoguideEngine;
class TCameraConnection;
class TExposureEngine;
class TFocusGuide;
class TSequenceRunner;
class TSubFocusEngine;
class TSubGuideEngine;
class TSequencerModel;

// The camera control window of a run without windows: the same exposure
// engine, camera connection, focus and guide page, sequence runner and
// sequencer rows as the window's, with the controls kept as plain state. It
// makes the observatory device facades, as the window does, and the
// focus and guide windows' and the full-frame autofocus and autoguide
// engines when a script asks for them. The headless loop
// calls Tick every 150 ms, as the window's timer would.
//
//   InstallHeadlessCameraWindow();      // OpenCameraControlWindow makes it
//   ... every 150 ms: if (auto* w = HeadlessCameraWindow()) w->Tick(); ...
//   ReleaseHeadlessCameraWindow();
class THeadlessCameraWindow final : public IFormGUIMain
{
public:
    static constexpr int32_t kTickMs = 150;

    THeadlessCameraWindow();
    ~THeadlessCameraWindow() override;
    THeadlessCameraWindow(const THeadlessCameraWindow&) = delete;
    THeadlessCameraWindow& operator=(const THeadlessCameraWindow&) = delete;

    // One pass of the camera window's timer and of the autofocus and
    // autoguide engines' timers.
    void Tick();

    TExposureEngine& Engine() { return *engine_; }
    TCameraConnection& Connection() { return *connection_; }
    TSequenceRunner& Runner() { return *runner_; }
    TSequencerModel& SequencerModel();
    // The full-frame autofocus engine of this window, made on first use.
    TAutofocusEngine& HeadlessAutofocus();
    // The full-frame autoguide engine, likewise; its 200 ms timer and its
    // posted messages run on this window's ticks.
    TAutoguideEngine& HeadlessAutoguide();
    // The focus window's engine, likewise; the exposure engine ticks it.
    TSubFocusEngine& HeadlessSubFocus();
    // A new subframe guide engine for each guide window a script opens (the
    // window is freed on close); the exposure engine ticks it.
    TSubGuideEngine& NewHeadlessSubGuide();
    // Whether a script showed the window (ShowWindow) and did not hide it.
    bool Shown = false;

    // IFormGUIMain.
    void EnableFocusOnSelected() override {}
    void ForgetCalibrationImage(TAstroDocument* document) override;
    bool CameraConnected() const override;
    TPHD2* GuidingProgram() override;
    void SaveOptions() override {}
    void SaveBinnings() override {}
    void SaveWindowPositions() override {}
    void Release() override {}
    void SetStatus(const std::string& text, bool highlight) override;
    void ClickScripts() override {}
    bool SequenceActive() const override;
    void ShowAutoguide() override;
    void StartFocusGuide(bool guide, bool guideCamera, bool fromScript, TFocusStarRecord* star) override;
    void TakeGuideFrame(int32_t cameraMode, double seconds) override;
    bool StartFocusExposure(double seconds) override;
    void SetFocusExposure(double seconds) override;
    void ShowAutofocus() override;
    void RunAutofocus(bool run) override;
    bool StartSequence(std::string& message) override;
    void StopSequence(bool refreshStart) override;
    void AbortSequence() override;
    void PauseSequence() override;
    void ResumeSequence() override;
    void Dither(bool wait) override;
    void ShowWindow() override { Shown = true; }
    void HideWindow() override { Shown = false; }
    TACamera* Camera(bool guide) override;
    std::vector<std::string> DriverNames(bool guide) override;
    int32_t DriverIndex(bool guide) override;
    void SelectDriverAndSetup(bool guide, int32_t index) override;
    void DisableCameraControls() override {}
    void DisableGuiderControls() override {}
    void ShowExposureTime(double seconds) override;
    bool StartExposureStep(bool dark, bool pauseFirst) override;
    void PressStart() override;
    void SetBinningIndex(int32_t index, bool alsoFocus) override;
    void SetGuideBinningIndex(int32_t index) override;
    void SetSubframePercent(double width, double height, double x, double y) override;
    void SetAutoDark(bool on) override;
    void SelectAutoDark() override;
    IFormGUISeq* SequenceWindow() override;
    void SetAutosave(bool on) override;
    void SetSequenceNewWindow(bool on) override;
    std::string SequenceFolder() override;
    void SetSequenceFile(const std::string& name, const std::string& folder) override;
    TASequence* Sequence() override;

private:
    class TSequencerRows;
    struct TParts;

    // The rows' totals into the Sequence page, as the sequencer window
    // tells the camera window after every change.
    void TakeSequencerTotals();
    void AfterConnection();

    // The camera's tick alone, and the pump of the engines' synchronous
    // runs, which ticks the camera every 150 ms meanwhile.
    void TickEngine();
    void PumpWhileRunning();

    std::unique_ptr<TParts> parts_;
    TExposureEngine* engine_ = nullptr;
    TCameraConnection* connection_ = nullptr;
    TSequenceRunner* runner_ = nullptr;
    TFocusGuide* focusGuide_ = nullptr;
    bool engineTicking_ = false;
    bool timersRunning_ = false;
    double nextRunningTickMs_ = 0.0;
};

// The camera window of a run without windows: installs the makers through
// which OpenCameraControlWindow and the focus page make it and its
// autofocus engine; Release frees the window and the device facades and
// takes the makers back.
void InstallHeadlessCameraWindow();
void ReleaseHeadlessCameraWindow();
// The window, null while none was made.
THeadlessCameraWindow* HeadlessCameraWindow();

} // namespace ov
