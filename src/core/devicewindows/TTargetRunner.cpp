/*
 * Steps a run over a target list, with state_ deciding what each Tick does and which state
 * follows. Start checks devices and list and sets the first state; Select then takes a pending
 * target and discards it, queues it or passes it on to the slew and the states after it. From the
 * autosave state on, CommonStep first makes sure that there is a current target, which the state
 * code dereferences without a test. Failed targets go through FailTarget back to Select, while
 * some errors end the whole run. LogStatus feeds the status line and the log throughout.
 */
#include "devicewindows/TTargetRunner.h"

#include "base/FileNameHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/TATargetList.h"
#include "devicewindows/TTelescopeControl.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ov {

namespace {

// LogStatus thins out messages that begin like this, so a text repeated on each tick has to start
// with these words.
constexpr const char* kWaitingOn = "Waiting on";

} // namespace

// Uses only the fraction of the day: a value ending in .75 gives 64800 seconds and "18:00:00". The
// small addend keeps a time stored just below a full second from showing the second before, and
// the clamp keeps it from reaching 24:00:00.
std::string TargetLogTime(double localTime)
{
    const double day = localTime - std::floor(localTime);
    int64_t seconds = static_cast<int64_t>(std::floor(day * 86400.0 + 1e-6));
    seconds = std::clamp<int64_t>(seconds, 0, 86399);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// Takes off the part of the running frame not yet exposed. With 50 percent, 4 frames and a
// fraction of 0.2, 0.8 of 25 percent is subtracted, which leaves 30 percent and position 300. A
// frame count of zero is treated as one.
int32_t TargetProgressPosition(double percent, double exposureFraction, int32_t frames)
{
    const double done = percent - (1.0 - exposureFraction) * 100.0 / std::max(frames, 1);
    return static_cast<int32_t>(std::lround(10.0 * std::clamp(done, 0.0, 100.0)));
}

bool TargetDoneToggle(int32_t pressX, int32_t pressY, int32_t releaseX, int32_t releaseY, int32_t listWidth,
                      int32_t row, int32_t currentRow)
{
    // In a list 500 pixels wide this accepts 3 to 25. The limit grows with the list's width.
    if (releaseX < 3 || releaseX >= 0.052 * listWidth) return false;
    // More than 3 pixels of movement either way is taken as a drag, not a click.
    if (std::abs(releaseX - pressX) > 3 || std::abs(releaseY - pressY) > 3) return false;
    if (row < 0) return false;
    return currentRow == TATargetList::kNoCurrent || row > currentRow;
}

std::string TargetSequenceName(const std::string& path)
{
    return ChangeFileExt(ExtractFileName(path), "");
}

TTargetMenuState TTargetRunner::MenuState(int32_t selected, const TTargetListMenu& listMenu) const
{
    TTargetMenuState menu;
    const bool idle = state_ == StateStop;
    menu.RowSelected = list_.ValidIndex(selected);
    // Of the flags here, only this one and DeleteAll depend on the run being idle; Delete, Paste,
    // Sort and Save are limited by what listMenu already says.
    menu.MainChangeSequence = menu.RowSelected && idle;
    menu.ResetAllSequences = list_.Count() > 0;
    menu.Delete = listMenu.Delete;
    // A run has no current target until its first target is taken.
    menu.DeleteAll = listMenu.DeleteAll && idle;
    menu.Paste = listMenu.Paste;
    menu.Sort = listMenu.Sort;
    menu.Save = listMenu.Save;
    return menu;
}

bool TTargetRunner::SetSequence(int32_t row, const std::string& sequenceName)
{
    TATargetItem* item = list_.GetItem(row);
    if (!item) return false;
    list_.CurrentSequence = sequenceName;
    item->SequenceName = sequenceName;
    host_.RepaintList();
    return true;
}

bool TTargetRunner::CopySequenceToAll(int32_t row)
{
    const TATargetItem* item = list_.GetItem(row);
    if (!item) return false;
    // SetAllSequences takes no argument and works from CurrentSequence, so the name has to be set
    // first. ResetAllSequences does the same with an empty name.
    list_.CurrentSequence = item->SequenceName;
    list_.SetAllSequences();
    host_.RepaintList();
    return true;
}

void TTargetRunner::ResetAllSequences()
{
    list_.CurrentSequence.clear();
    list_.SetAllSequences();
    host_.RepaintList();
}

bool TTargetRunner::DeleteAll()
{
    // Clearing the list during a run would take away the target that the states work on.
    if (state_ != StateStop) return false;
    list_.Clear();
    host_.RepaintList();
    return true;
}

bool TTargetRunner::MoveTarget(int32_t from, int32_t to)
{
    if (!list_.MoveTarget(from, to)) return false;
    host_.RepaintList();
    return true;
}

// Shows and logs a message, but a waiting message reaches the status line only on even calls and
// the log on each 120th. With one call per 500 ms tick that is once a second and once a minute.
// The counter runs over all messages, not just the waiting ones.
void TTargetRunner::LogStatus(const std::string& message)
{
    ++logCalls_;
    const bool waiting = message.rfind(kWaitingOn, 0) == 0;
    if (!waiting || logCalls_ % 2 == 0) status_ = message;
    if (!waiting || logCalls_ % 120 == 0)
        logLines_.push_back(TargetLogTime(host_.LocalTime()) + "  " + message);
    // Any message hides the gauge, even one that was thinned out; the next ShowProgress brings it
    // back.
    gaugeVisible_ = false;
}

std::string TTargetRunner::StartProblems()
{
    std::string problems;
    if (!host_.CameraConnected())
        problems += "Camera not connected.\r";
    else if (host_.CameraBusy())
        problems += "Camera is busy.\r";
    // Only the own autoguider is tested here; trouble with the guiding program shows up when
    // TickGuide starts it.
    if (Settings.AutoguideIndex == 1 && !host_.GuideCameraConnected()) problems += "Guider not connected.\r";
    if (!host_.TelescopeConnected()) problems += "Telescope not connected.\r";
    const TATargetItem* first = list_.GetItem(0);
    // An empty name means the sequence now in the sequencer. Select loads nothing for such a
    // target, so the sequencer's content has to be checked as well.
    const bool currentSequence = first != nullptr && first->SequenceName.empty();
    if (first == nullptr)
        problems += "Target list is empty.\r";
    else if (currentSequence && host_.SequenceEmpty())
        problems += "\"Current\" sequence is empty.\r";
    bool needsWheel = false;
    bool needsFocuser = false;
    list_.SequenceNeeds(needsWheel, needsFocuser);
    // The devices used by the sequencer's own sequence are added to those the list reports.
    if (currentSequence) {
        needsWheel = needsWheel || host_.SequenceUsesWheel();
        needsFocuser = needsFocuser || host_.SequenceUsesFocuser();
    }
    if (needsWheel && !host_.WheelConnected()) problems += "Filter wheel not connected.\r";
    if (needsFocuser && !host_.FocuserConnected()) problems += "Focuser not connected.\r";
    list_.CheckSequences(problems);
    // The order matters: the orbits are loaded only if the list has a dynamic target and they are
    // not loaded yet. This check therefore has a lasting effect when it succeeds.
    if (list_.HasDynamic() && !host_.OrbitsLoaded() && !host_.LoadOrbits(Settings.OrbitDir))
        problems += "Cannot open MPCORB.dat from " + Settings.OrbitDir + "\r";
    return problems;
}

// Resets the run only after all checks have passed, so a refused start keeps the old log and
// marks. Nothing moves yet; the next Tick calls Select.
bool TTargetRunner::Start()
{
    host_.ShowSequencer();
    const std::string problems = StartProblems();
    if (!problems.empty()) {
        host_.ShowWarning("Target list", problems);
        return false;
    }
    currentName_.clear();
    completed_ = 0;
    runMarks_ = false;
    list_.ResetStates();
    state_ = StateNext;
    running_ = true;
    logLines_.clear();
    // A pause left from an earlier run ends without touching the sequence,
    // which is not running yet.
    paused_ = false;
    host_.RepaintList();
    return true;
}

void TTargetRunner::StopAll(bool fromButton, bool abortExposure)
{
    state_ = StateStop;
    host_.StopGoto();
    // Without the button the camera's sequence is left running, though the goto is stopped in both
    // cases.
    if (fromButton) host_.StopSequence(abortExposure);
    paused_ = false;
    list_.SetCurrent(nullptr);
    host_.RepaintList();
    LogStatus("Stopped");
    running_ = false;
}

void TTargetRunner::StopIfRunning()
{
    // A run that ended by itself is already in StateStop but still counts as running until the
    // next Tick clears the flag, so both are tested.
    if (state_ != StateStop || running_) StopAll(false, false);
}

// Repeated calls with the same value do nothing, so the sequence gets one pause and one resume.
// Tick looks at the flag before it selects, centres, guides or starts a sequence; a slew or wait
// under way goes on.
void TTargetRunner::SetPaused(bool paused)
{
    if (paused == paused_) return;
    paused_ = paused;
    LogStatus(paused ? "Paused" : "Resumed");
    host_.PauseSequence(paused);
}

void TTargetRunner::Log(const std::string& text, bool indented)
{
    // Messages from outside a running sequence are dropped, so they cannot mix with those of
    // slewing or guiding.
    if (state_ != StateSequenceRun) return;
    LogStatus(indented && !currentName_.empty() ? currentName_ + "    " + text : text);
}

void TTargetRunner::ShowProgress(const std::string& text, double percent, int32_t frames)
{
    if (state_ != StateSequenceRun) return;
    gaugeText_ = text;
    gaugePosition_ = TargetProgressPosition(percent, host_.ExposureProgress(), frames);
    gaugeVisible_ = true;
}

void TTargetRunner::ClearRunMarks()
{
    if (state_ != StateStop || !runMarks_) return;
    runMarks_ = false;
    host_.RepaintList();
}

// Marks the current target finished and done, then returns to selection. The count of completed
// targets is not raised.
void TTargetRunner::FailTarget()
{
    if (TATargetItem* item = list_.Current()) {
        item->RunState = TATargetItem::RunFinished;
        item->SetDone(true);
    }
    host_.RepaintList();
    state_ = StateNext;
}

// Runs on each tick from the autosave state on. It keeps the current target while that is still
// pending, and otherwise takes the next pending one. With none left it sets StateStop and returns
// false, so that Tick does nothing more.
bool TTargetRunner::CommonStep()
{
    // The target being worked on stays pending until it is done; a pending
    // target moved or sorted above it must not take its place mid-run.
    TATargetItem* next = list_.Current();
    if (next == nullptr || list_.CurrentIndex() == TATargetList::kNoCurrent || next->IsDone() ||
        next->RunState != TATargetItem::RunPending)
        next = list_.NextPending();
    if (next == nullptr) {
        state_ = StateStop;
        LogStatus("Stopped");
        return false;
    }
    currentName_ = next->Name;
    list_.SetCurrent(next);
    // The target's name is turned into a valid file name first, since it may hold characters that
    // files do not allow.
    host_.SetAutosaveName(MakeValidFileName(next->Name));
    host_.SelectCurrentRow();
    return true;
}

void TTargetRunner::Tick()
{
    // Relies on the numeric order of the states: all those that need a target have to stay at or
    // above StateAutosave.
    if (state_ >= StateAutosave && !CommonStep()) return;
    switch (state_) {
    // Clears up after a run on the tick after it ended, and again on each idle tick.
    case StateStop:
        list_.SetCurrent(nullptr);
        paused_ = false;
        running_ = false;
        gaugeVisible_ = false;
        host_.RepaintList();
        return;
    case StateWaitQueued: {
        // Covers a target that became pending during the wait, including the one promoted below on
        // the tick before.
        if (list_.NextPending() != nullptr) {
            state_ = StateNext;
            return;
        }
        double altitude = -90.0;
        TATargetItem* best = list_.BestQueued(host_.JulianDate(), altitude);
        if (best == nullptr) {
            state_ = StateNext;
            return;
        }
        LogStatus(vcl::Format("Waiting on: %s  ,  Altitude = %6.3f°", {best->Name, altitude}));
        // Once the best queued target has reached the limit it becomes pending; the next tick then
        // goes back to Select.
        if (altitude >= Settings.SkipAltitude) best->RunState = TATargetItem::RunPending;
        list_.SetCurrent(best);
        return;
    }
    case StateNext:
        if (!paused_) Select();
        return;
    case StateAutosave:
        // The slew is the default, and the state is set back only while autosave is off. Starting
        // from 3, the counter gives one warning and keeps the state for two more ticks; the third
        // goes on to the slew even without autosave.
        state_ = StateGoto;
        if (!host_.AutosaveOn()) {
            if (autosaveTicks_ == 3) LogStatus("WARNING: Autosave not enabled");
            if (--autosaveTicks_ > 0) state_ = StateAutosave;
        }
        return;
    case StateGoto:
        TickGoto();
        return;
    case StateSlewing:
        if (host_.IsSlewing()) return;
        LogStatus("Telescope arrived");
        state_ = Settings.AutoCenter ? StateCenter : StateGuide;
        return;
    case StateCenter: {
        if (paused_) return;
        // With either window already open, both centring and autoguiding are passed over.
        if (host_.AutofocusWindowOpen() || host_.CenterWindowOpen()) {
            state_ = StateSequence;
            return;
        }
        const TATargetItem& item = *list_.Current();
        LogStatus("Centering:  " + item.Name + " ...");
        host_.StartCentering(item.RA, item.Dec);
        state_ = StateCenterWait;
        return;
    }
    case StateCenterWait:
        if (host_.CenterWindowOpen()) return;
        // A failed centring is only logged; the target goes on to guiding all the same.
        LogStatus(std::string("Centering:  ") + (host_.AutocenterSucceeded() ? "OK" : "error"));
        state_ = StateGuide;
        return;
    case StateGuide:
        TickGuide();
        return;
    case StateGuideWait:
        TickGuideWait();
        return;
    case StateSequence: {
        if (paused_) return;
        // Set before the start because Log and ShowProgress accept calls in this state only, and
        // the camera may already report while it starts.
        state_ = StateSequenceRun;
        std::string message;
        if (host_.StartSequence(message)) {
            LogStatus(UsesAutoguide() ? "Starting sequence with autoguide" : "Starting sequence");
        } else {
            LogStatus("ERROR: cannot start sequence. " + message);
            // A sequence that cannot start ends the whole run, not just this target.
            state_ = StateStop;
        }
        return;
    }
    case StateSequenceRun:
        // The end is seen only by the sequence no longer being active; the target then counts as
        // completed.
        if (host_.SequenceActive()) return;
        LogStatus(list_.Current()->Name + " completed");
        ++completed_;
        runMarks_ = true;
        state_ = StateDone;
        return;
    case StateDone:
        list_.Current()->RunState = TATargetItem::RunFinished;
        state_ = StateNext;
        return;
    default:
        state_ = StateStop;
    }
}

// Slews to the current target. Either failure, of the lookup or of the goto, gives up this target
// only.
void TTargetRunner::TickGoto()
{
    TATargetItem& item = *list_.Current();
    std::string extra;
    if (item.IsDynamic()) {
        double ra = 0.0;
        double dec = 0.0;
        if (!host_.ResolveTarget(item.Name, ra, dec)) {
            LogStatus("ERROR: Cannot find dynamic coordinates: " + item.Name);
            FailTarget();
            return;
        }
        // The fresh position is written into the item, so the later centring uses it too.
        item.RA = ra;
        item.Dec = dec;
        host_.RepaintList();
        extra = "  (updated)";
    }
    const std::string text = item.Name + "   " + item.CoordinatesText();
    if (host_.GotoRaDec(item.RA, item.Dec)) {
        LogStatus("Telescope goto:  " + text + extra);
        state_ = StateSlewing;
    } else {
        LogStatus("ERROR: Telescope goto:  " + text);
        FailTarget();
    }
}

void TTargetRunner::GuideFailed(const std::string& message)
{
    LogStatus(message + list_.Current()->Name);
    // Without the skip option the sequence runs on this target unguided.
    if (Settings.GuideSkipOnFail)
        FailTarget();
    else
        state_ = StateSequence;
}

void TTargetRunner::TickGuide()
{
    if (paused_) return;
    if (!UsesAutoguide()) {
        state_ = StateSequence;
        return;
    }
    LogStatus("Starting autoguide ...");
    if (!StartAutoguide()) {
        GuideFailed("Autoguide did not start for: ");
        return;
    }
    // Taken after StartAutoguide has returned, so time spent inside that call does not count
    // towards the timeout of ten minutes.
    guideStartMs_ = host_.MsClock();
    state_ = StateGuideWait;
    TickGuideWait();
}

void TTargetRunner::TickGuideWait()
{
    // Tested again on each tick, so switching autoguiding off in the settings ends the wait.
    if (!UsesAutoguide()) {
        state_ = StateSequence;
        return;
    }
    LogStatus("Waiting on autoguide ...");
    bool guiding = false;
    bool failed = false;
    AutoguideStatus(guiding, failed);
    // Guiding is tested first, so success wins even on the tick where the time runs out.
    if (guiding)
        state_ = StateSequence;
    else if (failed || host_.MsClock() - guideStartMs_ >= kGuideTimeoutMs)
        GuideFailed("Autoguide failed for: ");
}

// For the own autoguider the result is true once it has started, whether or not a guide star
// turned up. The guiding program has to answer 1.
bool TTargetRunner::StartAutoguide()
{
    if (Settings.AutoguideIndex == 1) {
        if (!host_.StartOwnAutoguide()) return false;
        host_.WaitForGuideStar(host_.MsClock() + kGuideStarWaitMs);
        return true;
    }
    return host_.PHD2Guide(Settings.GuidePHDPixel, Settings.GuidePHDTime, Settings.GuidePHDTimeOut) == 1;
}

// Both results may be false, which means still starting and keeps TickGuideWait waiting. For the
// own autoguider any text other than "Guiding" and "Stopped" does that.
void TTargetRunner::AutoguideStatus(bool& guiding, bool& failed)
{
    if (Settings.AutoguideIndex == 1) {
        const std::string state = host_.OwnAutoguideState();
        guiding = state == "Guiding";
        failed = state == "Stopped";
        return;
    }
    bool stopped = false;
    guiding = host_.PHD2State(stopped);
    failed = !guiding && stopped;
}

bool TTargetRunner::StopAutoguide()
{
    if (Settings.AutoguideIndex == 1) {
        host_.StopOwnAutoguide();
        return true;
    }
    return host_.PHD2StopCapture() == 1;
}

// Decides what to do with the next pending target: load its sequence, check its altitude, then
// discard it, queue it or hand it on. With nothing pending it waits for the queued ones or ends
// the run.
void TTargetRunner::Select()
{
    TATargetItem* next = list_.NextPending();
    if (next != nullptr && !next->SequenceName.empty()) {
        const std::string file = TargetSequenceFile(next->SequenceName);
        host_.ShowSequencer();
        // A sequence that is missing or does not load stops the run before the altitude is even
        // looked at.
        if (file.empty() || !host_.LoadSequence(file)) {
            LogStatus("Sequence not found: " + GlobalOptions.SequenceDir() + next->SequenceName + ".txt");
            state_ = StateStop;
            return;
        }
    }
    if (next != nullptr && Settings.SkipBelow) {
        list_.SetCurrent(next);
        const TTargetAltitude altitude = ComputeTargetAltitude(next->RA, next->Dec, Settings.SkipAltitude,
                                                               Settings.QueueAscending, host_.JulianDate());
        const auto degrees = static_cast<int32_t>(std::lround(altitude.Altitude));
        if (TargetUnobservable(altitude)) {
            next->SetDone(true);
            host_.RepaintList();
            LogStatus(vcl::Format("Discarded: %s  ,  Altitude = %d°", {next->Name, degrees}));
            // state_ is still StateNext here, so the next tick tries the following target.
            return;
        }
        if (!altitude.AboveNow) {
            next->RunState = TATargetItem::RunQueued;
            host_.RepaintList();
            LogStatus(vcl::Format("Queued for later: %s  ,  Altitude = %d°", {next->Name, degrees}));
            state_ = StateWaitQueued;
            return;
        }
    }
    if (next == nullptr) {
        double altitude = -90.0;
        // Queued targets are waited for only with both options on; otherwise the run ends here.
        if (Settings.QueueAscending && Settings.SkipBelow && list_.BestQueued(host_.JulianDate(), altitude)) {
            LogStatus("Waiting for queued objects ...");
            state_ = StateWaitQueued;
            return;
        }
        state_ = StateStop;
        LogStatus("Targets completed:  " + std::to_string(completed_));
        // The autoguider is stopped at the end of the run; the next tick, in StateStop, clears the
        // running flag.
        if (UsesAutoguide()) StopAutoguide();
        return;
    }
    autosaveTicks_ = 3;
    state_ = StateAutosave;
    if (UsesAutoguide()) {
        // Guiding is stopped before the telescope slews, since it would otherwise work against the
        // move. The next state waits for the next tick, and a failed stop is only logged.
        LogStatus(StopAutoguide() ? "Stopping autoguide" : "Cannot stop autoguide");
        return;
    }
    // With no autoguider to stop, the autosave step runs in the same tick. The nested call goes no
    // deeper, because that state does not call Select.
    Tick();
}

} // namespace ov
