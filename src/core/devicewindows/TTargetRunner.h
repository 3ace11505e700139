#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TATargetItem;
class TATargetList;
struct TTargetListMenu;

// What the target runner reaches of the other windows and devices. The
// target window implements it over the camera, telescope, sequencer,
// centring and guiding windows; tests record the calls.
class ITargetRunnerHost
{
public:
    virtual ~ITargetRunnerHost() = default;

    // Camera window.
    virtual bool CameraConnected() = 0;
    virtual bool CameraBusy() = 0;
    virtual bool GuideCameraConnected() = 0;
    virtual bool AutosaveOn() = 0;
    virtual void SetAutosaveName(const std::string& name) = 0;
    virtual void ShowSequencer() = 0;
    // False with the reason in Message.
    virtual bool StartSequence(std::string& message) = 0;
    virtual bool SequenceActive() = 0;
    // Abort: the running exposure is cut as well.
    virtual void StopSequence(bool abort) = 0;
    virtual void PauseSequence(bool pause) = 0;
    virtual void StartCentering(double raHours, double dec) = 0;
    // Fraction of the running exposure already taken, 0..1.
    virtual double ExposureProgress() = 0;

    // Sequencer window and its current sequence.
    virtual bool LoadSequence(const std::string& path) = 0;
    virtual bool SequenceEmpty() = 0;
    virtual bool SequenceUsesWheel() = 0;
    virtual bool SequenceUsesFocuser() = 0;
    virtual bool WheelConnected() = 0;
    virtual bool FocuserConnected() = 0;

    // Telescope window.
    virtual bool TelescopeConnected() = 0;
    virtual bool GotoRaDec(double raHours, double dec) = 0;
    virtual bool ResolveTarget(const std::string& name, double& raHours, double& dec) = 0;
    virtual bool IsSlewing() = 0;
    virtual void StopGoto() = 0;

    // Centring and autofocus windows.
    virtual bool AutofocusWindowOpen() = 0;
    virtual bool CenterWindowOpen() = 0;
    virtual bool AutocenterSucceeded() = 0;

    // The own autoguider: started (false when refused), its state text
    // ("Guiding", "Stopped", ...), a guide-star wait until DeadlineMs as a
    // script's, and its STOP button when its window is open.
    virtual bool StartOwnAutoguide() = 0;
    virtual std::string OwnAutoguideState() = 0;
    virtual void WaitForGuideStar(double deadlineMs) = 0;
    virtual void StopOwnAutoguide() = 0;
    // The guiding program; 1 for success like its client.
    virtual int32_t PHD2Guide(double settlePixels, double settleTime, double timeOut) = 0;
    virtual bool PHD2State(bool& stopped) = 0;
    virtual int32_t PHD2StopCapture() = 0;

    // Minor-planet orbits.
    virtual bool OrbitsLoaded() = 0;
    virtual bool LoadOrbits(const std::string& folder) = 0;

    // The clocks: MsClock, the Julian date and the local time (days).
    virtual double MsClock() = 0;
    virtual double JulianDate() = 0;
    virtual double LocalTime() = 0;

    // The window: a warning box, the list's row of the current target (an
    // error there is ignored) and a repaint of the list.
    virtual void ShowWarning(const std::string& caption, const std::string& text) = 0;
    virtual void SelectCurrentRow() = 0;
    virtual void RepaintList() = 0;
};

// The settings a run reads (saved from the window's Options page).
struct TTargetRunnerSettings
{
    bool AutoCenter = false;
    int32_t AutoguideIndex = 0; // 0 none, 1 own autoguider, 2 guiding program
    int32_t SkipAltitude = 10;
    bool QueueAscending = false;
    bool SkipBelow = false;
    bool GuideSkipOnFail = true;
    double GuidePHDPixel = 0.8;
    double GuidePHDTime = 5.0;
    double GuidePHDTimeOut = 60.0;
    std::string OrbitDir;
};

// What the window's menus offer for the selected row (-1 for none): the
// telescope window's list items and the runner's own.
struct TTargetMenuState
{
    bool RowSelected = false;        // change, reset or copy the row's sequence
    bool MainChangeSequence = false; // the main menu's: a row is selected while idle
    bool ResetAllSequences = false;  // the list has targets
    bool Delete = false;             // a row other than the current target
    bool DeleteAll = false;          // targets, while idle
    bool Paste = false;
    bool Sort = false;
    bool Save = false;
};

// The target-list runner: a state machine stepped every 500 ms that takes
// each target of the list in turn through altitude check, slew, centring,
// autoguide start and sequence. It never blocks; it waits by staying in a
// state across ticks.
class TTargetRunner
{
public:
    enum : int32_t
    {
        StateStop = 0,
        StateWaitQueued = 1,
        StateNext = 2,
        StateAutosave = 3,
        StateGoto = 4,
        StateSlewing = 5,
        StateCenter = 6,
        StateCenterWait = 7,
        StateGuide = 8,
        StateGuideWait = 9,
        StateSequence = 10,
        StateSequenceRun = 11,
        StateDone = 12
    };
    static constexpr int32_t kTickMs = 500;
    // An autoguider that neither guides nor fails within this counts as a
    // failed start.
    static constexpr double kGuideTimeoutMs = 600000.0;
    static constexpr double kGuideStarWaitMs = 60000.0;

    TTargetRunner(TATargetList& list, ITargetRunnerHost& host) : list_(list), host_(host) {}

    TTargetRunnerSettings Settings;

    // The start checks; false after the warning box when one failed.
    bool Start();
    void Tick();
    // STOP ALL; FromButton also stops the camera's sequence (AbortExposure
    // cuts the running exposure).
    void StopAll(bool fromButton, bool abortExposure);
    void SetPaused(bool paused);
    // For the camera window while a sequence runs.
    void Log(const std::string& text, bool indented);
    void ShowProgress(const std::string& text, double percent, int32_t frames);
    void ClearRunMarks();
    // The script's stop of the sequencer: a running or stoppable runner.
    void StopIfRunning();

    // The menu commands on the list; each repaints it. The menus offer them
    // as MenuState says (ListMenu: the telescope window's list items for the
    // same row), and each refuses what its item would not offer.
    TTargetMenuState MenuState(int32_t selected, const TTargetListMenu& listMenu) const;
    // The row's sequence, and the one the list gives all its targets, become
    // SequenceName (empty: the sequencer's current sequence).
    bool SetSequence(int32_t row, const std::string& sequenceName);
    // Every target gets the row's sequence.
    bool CopySequenceToAll(int32_t row);
    void ResetAllSequences();
    // Refused while a run goes on.
    bool DeleteAll();
    // The selected target moves to the row under the drop point.
    bool MoveTarget(int32_t from, int32_t to);

    void LogStatus(const std::string& message);
    // The collected problems of the start checks, each followed by CR.
    std::string StartProblems();

    int32_t State() const { return state_; }
    bool Running() const { return running_; }
    bool Paused() const { return paused_; }
    int32_t Completed() const { return completed_; }
    bool RunMarksShown() const { return runMarks_; }
    const std::string& CurrentName() const { return currentName_; }
    // The status line, the log lines and the gauge.
    const std::string& StatusText() const { return status_; }
    const std::vector<std::string>& LogLines() const { return logLines_; }
    bool GaugeVisible() const { return gaugeVisible_; }
    int32_t GaugePosition() const { return gaugePosition_; }
    const std::string& GaugeText() const { return gaugeText_; }
    bool UsesAutoguide() const { return Settings.AutoguideIndex == 1 || Settings.AutoguideIndex == 2; }

private:
    bool CommonStep();
    void Select();
    void FailTarget();
    void TickGoto();
    void TickGuide();
    void TickGuideWait();
    bool StartAutoguide();
    void AutoguideStatus(bool& guiding, bool& failed);
    bool StopAutoguide();
    void GuideFailed(const std::string& message);

    TATargetList& list_;
    ITargetRunnerHost& host_;
    int32_t state_ = StateStop;
    bool running_ = false;
    bool paused_ = false;
    bool runMarks_ = false;
    int32_t completed_ = 0;
    int32_t autosaveTicks_ = 0;
    int64_t logCalls_ = 0;
    double guideStartMs_ = 0.0;
    std::string currentName_;
    std::string status_ = "Ready";
    std::vector<std::string> logLines_;
    bool gaugeVisible_ = false;
    int32_t gaugePosition_ = 0;
    std::string gaugeText_;
};

// The sequence gauge's position 0..1000.
int32_t TargetProgressPosition(double percent, double exposureFraction, int32_t frames);
// Whether a left release toggles the done flag of Row: inside the first
// column, near the press, and below the current target while there is one.
bool TargetDoneToggle(int32_t pressX, int32_t pressY, int32_t releaseX, int32_t releaseY, int32_t listWidth,
                      int32_t row, int32_t currentRow);
// The sequence name of a chosen sequence file: its name without folder and
// extension.
std::string TargetSequenceName(const std::string& path);
// "hh:mm:ss" of a local date-time value, always with colons.
std::string TargetLogTime(double localTime);

} // namespace ov
