#pragma once

#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ov {

// What the run control needs of the window (or the console) that shows a
// running script. All calls but WakeForEvents come on the GUI thread.
class IScriptRunView
{
public:
    virtual ~IScriptRunView() = default;
    // The editor's text, compiled when Run is pressed.
    virtual std::string SourceText() = 0;
    // The run state changed (stopped, running, waiting, paused): buttons,
    // editor and pause panel follow it.
    virtual void RunStateChanged() = 0;
    // A compile or run-time error: a line in the output pane and an error
    // box "Script" (a headless run writes it to standard error).
    virtual void ShowScriptError(const std::string& text) = 0;
    // Calls RunLoop again once the pending messages have been handled.
    virtual void ScheduleRunLoop() = 0;
    // The machine is on another line while running or waiting (Line 1-based).
    virtual void ShowRunningLine(int32_t line) = 0;
    // Loads the script of this name and runs it (PendingScriptName).
    virtual void RunScriptByName(const std::string& name) = 0;
    // An event was posted (any thread): DispatchEvents should run soon.
    virtual void WakeForEvents() = 0;
};

// What the timer asks of the device windows for the waits that end by
// polling; each true posts the matching event. The defaults ask the seams
// of the devices (see DefaultScriptWaitProbes).
struct TScriptWaitProbes
{
    std::function<bool()> WheelIdle;     // state 6 -> 104; kWheelWaitMs at most
    std::function<bool()> FocuserIdle;   // state 5 -> 105
    std::function<bool()> SequenceIdle;  // state 13 -> 112, 14 -> 113
    std::function<bool()> StarnetDone;   // state 11 -> 111
    std::function<bool()> TelescopeIdle; // state 7 -> 102
    // The focuser has not answered for too long: wait 5 fails.
    std::function<bool()> FocuserLost;
    // The position the focuser tells while it says it moves; none when it
    // cannot tell (a focuser that moves only relatively, a failed read).
    // Wait 5 fails once it stays the same for kFocuserStillMs.
    std::function<std::optional<int32_t>()> FocuserPosition;
};
TScriptWaitProbes DefaultScriptWaitProbes();

// The run control of the script window: it owns the script, runs it in
// slices between turns of the event loop, applies pause requests between
// slices, resumes waits from posted events and from the 200 ms timer, and
// calls OnStop whenever a run stops. The window and the headless runner
// both drive a script through it.
//
//   TScriptRunControl control(view, output);
//   control.CompileAndRun(text, true);      // runs until the first turn ends
//   ... view.ScheduleRunLoop -> control.RunLoop(); every 200 ms control.Tick();
//   ... WakeForEvents -> control.DispatchEvents();
class TScriptRunControl
{
public:
    static constexpr int32_t kTimerMs = 200;
    // A wheel that still says it moves after this long (a position of -1
    // for ever) fails the script's wait for it.
    static constexpr double kWheelWaitMs = 60000.0;
    // A focuser that says it moves while the position it tells stays the
    // same this long fails the script's wait for it: a motor that turns
    // changes the position many times a second, so a slow focuser never
    // comes near it.
    static constexpr double kFocuserStillMs = 60000.0;

    TScriptRunControl(IScriptRunView& view, IScriptOutput& output);
    // The program closes with a script still busy: see StopScript.
    ~TScriptRunControl();
    TScriptRunControl(const TScriptRunControl&) = delete;
    TScriptRunControl& operator=(const TScriptRunControl&) = delete;

    TBasicScript Script;
    // Called whenever a run stops.
    std::function<void()> OnStop;
    // Run as soon as the machine is stopped (by the timer).
    std::string PendingScriptName;
    // The program is closing: the loop ends.
    bool AppClosing = false;
    bool PauseDown = false;
    bool PauseRequested = false;
    int32_t LastShownLine = -1;
    TScriptWaitProbes Probes = DefaultScriptWaitProbes();

    uint8_t State() const { return Script.GetState(); }
    bool IsWaiting() const { return Script.IsWaiting(); }
    bool IsBusy() const { return Script.GetState() != 0; }

    // Compiles Text and runs it when stopped (Clear empties the output
    // first); false (and the error shown) on a compile error.
    bool CompileAndRun(std::string_view text, bool clear);
    // Runs slices until the script stops, waits, pauses or has had its
    // turn; then asks the view to call again.
    void RunLoop();
    // The Stop button. A run stopped while busy, or by an error, also stops
    // a mount move the script started without an end of its own.
    void StopScript();
    // The Run button: ends a timed wait; starts the editor's text when
    // stopped (clearing the output as ClearOutput says).
    void PressRun(bool clearOutput);
    // The Pause button held down or released.
    void SetPauseDown(bool down);

    // Queues Code; any thread.
    void PostEvent(uint8_t code);
    // Handles the queued events in order (GUI thread).
    void DispatchEvents();
    // One event as the window's message handler does.
    void HandleEvent(uint8_t code);
    bool EventQueued(uint8_t code);
    // The 200 ms timer.
    void Tick();

    // The run control whose script is in a run slice now, so that a built-in
    // reaches the window or console that runs it; null between slices.
    static TScriptRunControl* Running();

private:
    // Stops the run, then shows Text in the output pane and a box: every
    // run-time error and every device wait that fails ends this way.
    void FailRun(std::string text);
    void Resume(uint8_t state, bool forced);
    // In a wait for the focuser that says it moves: its position has not
    // changed for kFocuserStillMs. A position it cannot tell neither starts
    // the count nor ends it.
    bool FocuserStuck();

    IScriptRunView& view_;
    IScriptOutput& output_;
    std::mutex eventsLock_;
    std::deque<uint8_t> events_;
    // A run was started and OnStop is owed.
    bool active_ = false;
    // When the present wait for the filter wheel began (0: none).
    double wheelWaitSinceMs_ = 0.0;
    // When the focuser's position was last seen to change in the present
    // wait for it (0: not yet), and that position.
    double focuserStillSinceMs_ = 0.0;
    int32_t focuserStillAt_ = 0;
};

// The file a script name stands for: a library slot's file when the name
// is one of the slots' names (a later match wins; "<CURRENT>" stays as it
// is), else the file in the script folder when the name has no folder, else
// the name itself when that file exists; empty when none.
std::string ResolveScriptName(const std::string& name);

// "Script not found:" + CR + Name.
std::string ScriptNotFoundText(const std::string& name);
// Why the script Name, found at Path, could not be read: that the file's
// encoding cannot be read ("Cannot read the encoding of the script:" + CR +
// Path) when it is marked as one no reader takes, else ScriptNotFoundText.
std::string ScriptNotReadText(const std::string& name, const std::string& path);

} // namespace ov
