#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

class IFormGUISeq;
class IFormGUIWheel;
class TACamera;
class TAstroDocument;
class TExposureEngine;
class TGuideOptions;
class TPHD2;
struct TDitherWait;
struct TMasterSlave;

// The Sequence page's controls the runner reads; the window keeps them
// current and takes back what the runner changes (the suffix code).
struct TSequencePanel
{
    // The page PGMain shows; the Sequence page is 1.
    int32_t ActivePage = 0;
    bool Sequencer = false;
    bool DitherGuide = false;
    int32_t SeqMin = 1;
    int32_t SeqMax = 5;
    std::string SeqFile;
    std::string SeqSep = "_";
    std::string SeqDir;
};

// The camera window's sequence runner: START, STOP and SKIP in one button,
// the checks and preparation of a sequence, the filter and focuser moves
// before each frame, the bookkeeping after it, the gate that holds the next
// exposure while anything else needs the telescope (pause, meridian flip,
// script, dither settling, autoguider, the partner of a two-session run),
// the dither requests and the master/slave messages. It rides on the
// exposure engine's tick; everything runs on the GUI thread.
//
//   TSequenceRunner runner(engine, mainCamera, ditherWait, session);
//   runner.Panel.ActivePage = TSequenceRunner::kPageSequence;
//   std::string message;
//   runner.CheckSequenceStart(false, message);   // the START button
//   ...every 150 ms: engine.Tick() (which calls the runner's gate)...
class TSequenceRunner
{
public:
    static constexpr int32_t kPageSequence = 1;
    // How long a partner's message counts as "waiting at its gate".
    static constexpr double kSessionWindowMs = 2000.0;

    TSequenceRunner(TExposureEngine& engine, TACamera& mainCamera, TDitherWait& ditherWait,
                    TMasterSlave& session);
    ~TSequenceRunner();
    TSequenceRunner(const TSequenceRunner&) = delete;
    TSequenceRunner& operator=(const TSequenceRunner&) = delete;

    TSequencePanel Panel;
    // The sequencer window, not owned; null without one.
    IFormGUISeq* Sequencer = nullptr;
    // The guiding-program client, not owned; null without one.
    TPHD2* PHD = nullptr;
    // The pause button is shown (during a sequence).
    bool PauseButtonVisible = false;
    // The guiding program accepted the last dither.
    bool DitherAccepted = false;

    // --- Hooks the window sets ---
    // The pause button shown or hidden.
    std::function<void(bool visible)> OnPauseButton;
    // A start check failed on an edit: "EdSeqFile" or "EdSeqDir" takes the focus.
    std::function<void(const std::string& control)> OnFocusControl;
    // The dark-frame box of the Sequence page was unticked.
    std::function<void()> OnDarkSeqUnticked;
    // The exposure time joins the exposure list (RememberExposureTime).
    std::function<void(double seconds)> OnRememberExposure;
    // Opens the script window (its button on the Setup page).
    std::function<void()> OnOpenScriptWindow;
    // The Sequence page is to be shown.
    std::function<void()> OnShowSequencePage;
    // Lets the window's messages run.
    std::function<void()> ProcessMessages;

    // --- START, STOP, SKIP ---

    // The START button: Message ends as "OK" or the reason nothing started.
    void CheckSequenceStart(bool fromScript, std::string& message);
    // Scripts: true when the sequence started.
    bool StartSequence(std::string& message);
    void PrepareSequence(bool fromScript, std::string& message);
    void StopSequence(bool refreshStart);
    // The target runner's stop: the sequence and a running exposure.
    void AbortSequence();
    // The pause button: paused toggles.
    void TogglePause();
    // Only during a sequence, and only in their direction.
    void PauseSequence();
    void ResumeSequence();
    void ShowPauseButton(bool visible);
    // The START caption: "START SEQ" on the Sequence page, "START" elsewhere,
    // when the main driver is initialised, no sequence runs and the camera
    // is idle (or FromCode).
    void RefreshStartCaption(bool fromCode);

    // --- Frame steps ---
    void MoveWheelForStep();
    void MoveFocuserForStep();
    void RunSequenceScript();
    // After the hand-over of a frame; Document null when it was lost.
    void FrameHandedOver(TAstroDocument* document);
    void ExposureStarted();
    // Once a tick while a sequence runs and its next frame is pending.
    void Gate();
    // A frame the camera did not start ends the sequence, which would
    // otherwise wait for ever.
    void FrameRefused();

    // --- Dithering, two sessions, centring ---
    // A dither request; the time goes to LastDitherTime.
    void Dither(bool wait);
    bool DitherGuidingProgram();
    // The generic message of the other instance: codes 11 and 12 are stamped
    // and answered 170; anything else 0.
    int32_t WndProc(int32_t wParam, int32_t lParam);
    void StartCentering(bool automatic, double exposure, int32_t binning, double ra, double dec);

    // The generic message's lParam of a dither by the guide options.
    static int32_t DitherMessageParam(const TGuideOptions& options);
    // The dither button's summary: "..." when unticked, else "22/1", "Sp/3",
    // "P/1", "B/2".
    static std::string DitherSummary(const TGuideOptions& options, bool ticked);

private:
    IFormGUIWheel* WheelWindow() const;
    // The sequence ends where it stands: reset, sequencer released, pause
    // button hidden.
    void EndSequence();
    void RunAutofocusForStep(int32_t position, float autofocusExposure);
    // A gate text; logged ones reach the device log once per change.
    void GateStatus(const std::string& text, bool logged);
    bool MasterGate();
    bool SlaveGate();

    TExposureEngine& engine_;
    TACamera& main_;
    TDitherWait& ditherWait_;
    TMasterSlave& session_;
    std::string lastGateLog_;
};

} // namespace ov
