/*
 * Drives an exposure sequence on top of the exposure engine, from the start request to its end,
 * and readies filter wheel, focuser and script for its steps. CheckSequenceStart takes each press
 * or scripted start and, by the camera's state, stops, skips a wait, starts one exposure or calls
 * PrepareSequence, which validates, fills the sequence and marks its first frame as pending. The
 * engine calls back through hooks the constructor installs. The sequence itself lives in the
 * engine, so its IsActive() is the state that the methods here test before they act, and ending it
 * comes before the START caption is refreshed.
 */
#include "devicewindows/TSequenceRunner.h"

#include "base/FileNameHelpers.h"
#include "base/TickTimer.h"
#include "base/TimeUTC.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/DitherWait.h"
#include "devices/IFormGUITelescope.h"
#include "devices/MasterSlave.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/IFormGUISeq.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/TExposureEngine.h"
#include "devicewindows/TFilterWheelControl.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "platform/FileServices.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <filesystem>

namespace ov {

namespace {

constexpr const char* kSequenceCaption = "Sequence";
constexpr uint32_t kStopSleepMs = 100;
constexpr uint32_t kMoveSleepMs = 100;
// A partner stamp that no gate counts as recent.
constexpr double kNeverHeard = -1.0e12;

bool AutosaveFolderExists(const std::string& folder)
{
    // With the error code passed in, is_directory answers false for an unreadable or malformed
    // path instead of throwing, so such a folder is reported like a missing one.
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

} // namespace

TSequenceRunner::TSequenceRunner(TExposureEngine& engine, TACamera& mainCamera, TDitherWait& ditherWait,
                                 TMasterSlave& session)
    : engine_(engine), main_(mainCamera), ditherWait_(ditherWait), session_(session)
{
    // The hooks capture this and the engine is held by reference, so the engine must outlive the
    // runner and the runner must stay at one address.
    engine_.OnFrameHandedOver = [this](TAstroDocument* document) { FrameHandedOver(document); };
    engine_.OnExposureStarted = [this] { ExposureStarted(); };
    engine_.OnGate = [this] { Gate(); };
    engine_.OnSequenceFrameRefused = [this] { FrameRefused(); };
}

TSequenceRunner::~TSequenceRunner()
{
    // Without this the engine would call into a freed runner at its next frame or gate.
    engine_.OnFrameHandedOver = nullptr;
    engine_.OnExposureStarted = nullptr;
    engine_.OnGate = nullptr;
    engine_.OnSequenceFrameRefused = nullptr;
}

IFormGUIWheel* TSequenceRunner::WheelWindow() const
{
    return engine_.Wheel;
}

// One call acts as START, STOP or SKIP. The message is a refusal until the camera and window tests
// have passed, then "OK" unless a later step refuses; a stop or a skip therefore also reports
// "OK". StartSequence takes its result from that text, so the word must stay the same in both.
void TSequenceRunner::CheckSequenceStart(bool fromScript, std::string& message)
{
    message = "Camera busy";
    if (!main_.CameraOK()) return;
    // These tests come before the STOP branch, so with one of these windows open this call does
    // not stop a running sequence either. StopSequence and AbortSequence do not look at the
    // windows.
    if (FocusWindowOpen() || AutofocusWindowOpen() || CenterWindowOpen()) {
        message = "Please close the Focus or the Center window";
        engine_.SetStatus(message, false);
        return;
    }
    if (!engine_.GuiderAllowsExposure()) {
        message = "Please close the Guide window";
        engine_.SetStatus(message, false);
        return;
    }
    message = "OK";
    engine_.StoppedByUser = false;
    TASequence& sequence = engine_.Sequence;
    // Read once: the tests below go by the state at entry, even after RequestStop and the sleep
    // may have changed it.
    const uint8_t state = main_.ExposureState();
    if (state != TACamera::ExpIdle) {
        // STOP.
        if (state == TACamera::ExpExposing) {
            main_.RequestStop();
            engine_.StoppedByUser = true;
            engine_.StartCaption = "START";
            platform::SleepMs(kStopSleepMs);
        }
        // False leaves the caption alone: an exposing camera has just been given "START", and the
        // refused case refreshes it below, once the sequence is inactive and the states are reset.
        if (sequence.IsActive()) StopSequence(false);
        if (state == TACamera::ExpRefused) {
            engine_.SetStatus("Camera error during exposure or download", false);
            LogWrite(LogCamera, "Camera error during exposure or download", true);
            main_.ResetExposureState();
            main_.ResetFastState();
            RefreshStartCaption(true);
        }
        return;
    }
    if (WaitTimerRunning(engine_.PauseTimer)) {
        // SKIP: the next tick starts the exposure.
        engine_.PauseTimer.End = platform::MsClock();
        return;
    }
    if (Panel.ActivePage == kPageSequence) {
        engine_.ResetSequenceSecondsLeft();
        // An unusable separator is replaced silently, whereas an unusable file name or folder
        // refuses the start.
        if (!IsValidFileName(Panel.SeqSep)) Panel.SeqSep = "_";
        // With autosave on, a bad name or folder refuses scripted starts as well. With it off,
        // only a start by hand is questioned, and only if the option asks for it.
        if (engine_.Panel.Autosave) {
            if (!IsValidFileName(Panel.SeqFile)) {
                if (OnFocusControl) OnFocusControl("EdSeqFile");
                message = "Invalid file name\r\r" + Panel.SeqFile;
                vcl::ShowErrorBox(kSequenceCaption, message);
                return;
            }
            if (!AutosaveFolderExists(Panel.SeqDir)) {
                if (OnFocusControl) OnFocusControl("EdSeqDir");
                message = "Folder not found:\r\r" + Panel.SeqDir;
                vcl::ShowErrorBox(kSequenceCaption, message);
                return;
            }
        } else if (!fromScript && GlobalOptions.Camera.ConfirmAutosave &&
                   vcl::AskOkCancel(kSequenceCaption, "Autosave is NOT enabled, continue ?") != vcl::IDOK) {
            message = "Autosave is NOT enabled";
            return;
        }
    }
    // Reached with the camera idle and no wait running, that is between two frames: a press there
    // ends the sequence instead of starting a second one.
    if (sequence.IsActive()) {
        StopSequence(true);
        return;
    }
    if (OnRememberExposure) OnRememberExposure(engine_.Panel.ExposureSeconds);
    if (AutoguideWindowOpen()) FormGUIAutoguide()->StartSettleWait();
    // A sequence is only prepared here and its first frame left pending, while the other pages
    // start their single exposure at once.
    if (Panel.ActivePage == kPageSequence)
        PrepareSequence(fromScript, message);
    else
        engine_.StartExposureStep(engine_.Panel.DarkImg, true);
}

// Unlike CheckSequenceStart this never toggles: a busy camera or an active sequence is refused
// first, because CheckSequenceStart would take the call as a request to stop.
bool TSequenceRunner::StartSequence(std::string& message)
{
    if (!main_.CameraOK()) {
        message = "Camera not connected";
    } else if (main_.IsExposureBusy()) {
        message = "Camera busy";
    } else if (engine_.Sequence.IsActive()) {
        message = "Sequence already in progress";
    } else if (Panel.Sequencer && (Sequencer == nullptr || Sequencer->IsEmpty())) {
        message = "Sequence is empty";
    } else {
        // A script starts a sequence whatever page the window shows.
        Panel.ActivePage = kPageSequence;
        if (OnShowSequencePage) OnShowSequencePage();
        CheckSequenceStart(true, message);
    }
    return message == "OK";
}

// Checks made before sequence.Start() can simply return. After it, each refusal has to reset the
// sequence first, or it would stay active and StartSequence would answer "Sequence already in
// progress" from then on.
void TSequenceRunner::PrepareSequence(bool fromScript, std::string& message)
{
    message = "OK";
    TASequence& sequence = engine_.Sequence;
    if (Panel.Sequencer) {
        std::string refusal;
        const IFormGUIWheel* wheel = WheelWindow();
        const TGlobalFocuser* focuser = GlobalFocuser(1);
        if (Sequencer == nullptr || Sequencer->IsEmpty())
            refusal = "Sequence is empty.";
        else if (Sequencer->UsesFilterWheel() && !(wheel && wheel->IsConnected()))
            refusal = "Filter wheel not connected.";
        else if (Sequencer->UsesFocuser() && !(focuser && focuser->IsConnected()))
            refusal = "Focuser not connected.";
        // Only the first reason found is reported. A start by hand gets a box, a scripted one just
        // the message, and both are logged. Wheel and focuser are required only if the rows use
        // them.
        if (!refusal.empty()) {
            message = refusal;
            if (!fromScript) vcl::ShowWarningBox(kSequenceCaption, refusal);
            LogWrite(LogSequencer, refusal, true);
            return;
        }
    }
    if (IFormGUITelescope* telescope = FormGUITelescope()) telescope->ResetDither();
    ditherWait_.Cancel();
    // A dither asked for by an ended sequence is not the new one's.
    session_.DitherPending = false;
    sequence.Start();
    sequence.SetRange(Panel.SeqMin, Panel.SeqMax, true);
    sequence.CameraExposure = engine_.Panel.ExposureSeconds;
    sequence.SetNames(Panel.SeqDir, Panel.SeqFile, Panel.SeqSep);
    if (Panel.Sequencer) {
        Sequencer->BuildSequence(sequence);
        engine_.Panel.DarkSeq = false;
        if (OnDarkSeqUnticked) OnDarkSeqUnticked();
        // The name is tested without its folder, so a path holding only a folder, or a name of
        // blanks, counts as no script.
        if (sequence.Script.RunScript && TrimText(ExtractFileName(sequence.Script.FileName)).empty()) {
            message = "Script filename not defined.";
            vcl::ShowErrorBox(kSequenceCaption, message);
            Sequencer->ShowScriptPage();
            sequence.Reset();
            return;
        }
        // Opened now because the script check further down refuses the start when there is still
        // no script window.
        if (FormScript() == nullptr && OnOpenScriptWindow) OnOpenScriptWindow();
    }
    bool replaceOld = false;
    // Only the first frame's name, made with the present time, is looked up; later frames are not
    // tested here. A scripted start is not asked and goes on with replaceOld false.
    if (engine_.Panel.Autosave && !fromScript && platform::FileExists(sequence.FrameFileName(NowLocal()))) {
        if (vcl::AskOkCancel(kSequenceCaption, "Overwrite old files ?") != vcl::IDOK) {
            message = "Overwrite old files ?";
            sequence.Reset();
            return;
        }
        replaceOld = true;
    }
    engine_.BeginSequenceFiles(replaceOld);
    // The wheel goes first since a missing filter ends the sequence; MoveFocuserForStep then
    // returns at once, and the status text still holds the wheel's reason for the message below.
    MoveWheelForStep();
    MoveFocuserForStep();
    if (!sequence.IsActive()) {
        // The first frame's filter is missing.
        message = engine_.StatusText;
        return;
    }
    if (sequence.Script.RunScript) {
        IFormScript* script = FormScript();
        if (script == nullptr || script->ExecutorState() != 0) {
            message =
                script == nullptr ? "The script window is not available" : "A script is already running";
            vcl::ShowWarningBox(kSequenceCaption, message);
            sequence.Reset();
            return;
        }
        if (!script->LoadScriptFile(sequence.Script.FileName)) {
            message = "Cannot load script: " + sequence.Script.FileName;
            if (Sequencer) Sequencer->ShowScriptPage();
            sequence.Reset();
            return;
        }
        script->ClearOutput();
        if (sequence.Script.RunBefore) sequence.Script.ScriptPending = 1;
    }
    // Set last, after every refusal has had its chance to return, so that no frame is pending for
    // a sequence that was turned down.
    sequence.NextFramePending = true;
    if (Sequencer) Sequencer->ShowProgress("<reset>", sequence);
}

// The ending shared by a stop and a missing filter. It leaves status, caption and camera alone, so
// the caller sets those afterwards.
void TSequenceRunner::EndSequence()
{
    engine_.Sequence.Reset();
    if (Sequencer) Sequencer->SetRunning(false);
    ShowPauseButton(false);
}

// Does nothing without an active sequence. The exposure under way is not interrupted: callers that
// want this request it from the camera themselves, as CheckSequenceStart and AbortSequence do.
void TSequenceRunner::StopSequence(bool refreshStart)
{
    TASequence& sequence = engine_.Sequence;
    if (!sequence.IsActive()) return;
    EndSequence();
    // The frame still being read out is placed as a sequence frame.
    sequence.StoppedFlag = true;
    engine_.SetStatus("Sequence stopped", false);
    if (refreshStart) RefreshStartCaption(true);
}

// Also stops a single exposure that belongs to no sequence, as the camera is tested whether or not
// one was active.
void TSequenceRunner::AbortSequence()
{
    if (engine_.Sequence.IsActive()) StopSequence(true);
    if (main_.ExposureState() == TACamera::ExpExposing) {
        main_.RequestStop();
        engine_.StoppedByUser = true;
        platform::SleepMs(kStopSleepMs);
    }
}

// Flips the flag and the status only; an exposure already running is not touched. PauseSequence
// and ResumeSequence test the flag first, so repeating either of them changes nothing.
void TSequenceRunner::TogglePause()
{
    TASequence& sequence = engine_.Sequence;
    sequence.Paused = !sequence.Paused;
    engine_.SetStatus(sequence.Paused ? "Sequence paused." : "Sequence resumed.", false);
}

void TSequenceRunner::PauseSequence()
{
    if (engine_.Sequence.IsActive() && !engine_.Sequence.Paused) TogglePause();
}

void TSequenceRunner::ResumeSequence()
{
    if (engine_.Sequence.IsActive() && engine_.Sequence.Paused) TogglePause();
}

void TSequenceRunner::ShowPauseButton(bool visible)
{
    PauseButtonVisible = visible;
    if (OnPauseButton) OnPauseButton(visible);
}

// Does nothing while a sequence is active, hence EndSequence must come before it. With fromCode
// false the caption is also kept while the camera is not idle, so that it does not change during
// an exposure; true skips that test.
void TSequenceRunner::RefreshStartCaption(bool fromCode)
{
    if (!main_.DriverReady() || engine_.Sequence.IsActive()) return;
    if (!fromCode && main_.ExposureState() != TACamera::ExpIdle) return;
    engine_.StartCaption = Panel.ActivePage == kPageSequence ? "START SEQ" : "START";
}

// Without a connected wheel the step goes on as it is. Dark and light steps leave the wheel and
// LastFilterLetter alone, so two frames of one filter, a dark and a third frame of that filter
// need a single move.
void TSequenceRunner::MoveWheelForStep()
{
    TASequence& sequence = engine_.Sequence;
    IFormGUIWheel* wheel = WheelWindow();
    if (!sequence.IsActive() || wheel == nullptr || !wheel->IsConnected()) return;
    const char32_t type = sequence.CurrentStep().FrameType;
    if (type == FrameTypeDark || type == FrameTypeLight) return;
    const std::string letter = FrameTypeLetter(type);
    if (letter == sequence.LastFilterLetter) return;
    // Frames named for a filter they did not pass are worse than none.
    const auto stop = [&](const std::string& text) {
        EndSequence();
        RefreshStartCaption(true);
        engine_.SetStatus(text, false);
        LogWrite(LogSequencer, text, true);
    };
    if (wheel->FindFilterByLetter(type) < 0) {
        stop("Filter not found: " + letter);
        return;
    }
    engine_.SetStatus("Moving wheel to " + letter + " filter", false);
    if (!wheel->GotoFilterLetter(type)) {
        stop("Goto filter failed: " + letter);
        return;
    }
    // Remembered only after a successful move; otherwise the next step with this filter would be
    // skipped as already in place.
    sequence.LastFilterLetter = letter;
    platform::SleepMs(kMoveSleepMs);
}

// A negative position means no move. A value that IsNoFocusMove recognises is a request for
// autofocus, not a place to go to, so it must be sorted out before GotoAbsolute. Other values are
// absolute: steps at 5000, 5000 and 5200 give two moves, as the second equals LastFocusPosition.
void TSequenceRunner::MoveFocuserForStep()
{
    TASequence& sequence = engine_.Sequence;
    TGlobalFocuser* focuser = GlobalFocuser(1);
    if (!sequence.IsActive() || focuser == nullptr || !focuser->IsConnected()) return;
    const TASequenceItem step = sequence.CurrentStep();
    const int32_t position = step.FocusPosition;
    if (position < 0) return;
    if (IsNoFocusMove(position)) {
        // Autofocus runs once for a row, at its first frame, and not while an autofocus window is
        // already open.
        if (step.FirstOfRow && !AutofocusWindowOpen()) RunAutofocusForStep(position, step.AutofocusExposure);
        return;
    }
    if (position == sequence.LastFocusPosition) return;
    engine_.SetStatus("Moving focuser to position : " + std::to_string(position), false);
    focuser->GotoAbsolute(position);
    sequence.LastFocusPosition = position;
    platform::SleepMs(kMoveSleepMs);
}

void TSequenceRunner::RunAutofocusForStep(int32_t position, float autofocusExposure)
{
    // Shown first, so that the lookup below can find the window. If there is still none, the step
    // goes on without focusing.
    if (IFormGUIMain* window = FormGUIMain()) window->ShowAutofocus();
    IFormGUIAutofocus* autofocus = FormGUIAutofocus();
    if (autofocus == nullptr) return;
    const TAutofocusOptions& options = GlobalOptions.Autofocus;
    // A row's exposure counts from 1 second up: 2.0 is used as given, while 0 or 0.5 falls back to
    // the exposure of the options.
    const bool ownExposure = autofocusExposure >= 1.0f;
    autofocus->SetParameters(ownExposure ? autofocusExposure : options.Exposure, options.DarkFrames,
                             options.Positions, options.Step, options.BinningIndex, ownExposure);
    autofocus->SetStartPosition(FocusOffsetOf(position));
    if (ProcessMessages) ProcessMessages();
    autofocus->Run(true);
}

// Returns without a run while the script window is still executing, so a call that comes too early
// does not start a second run.
void TSequenceRunner::RunSequenceScript()
{
    IFormScript* script = FormScript();
    if (script == nullptr) {
        engine_.SetStatus("Script window not available", false);
        return;
    }
    TSeqScript& hook = engine_.Sequence.Script;
    if (!hook.RunScript || script->ExecutorState() != 0) return;
    if (hook.ScriptOnly) {
        // The timer is local, so its start is carried between calls in hook.TickStamp. An interval
        // of 30 is tested as 30000, and the stamp is renewed before the script runs, which makes
        // the interval count from start to start.
        TTickTimer stamp;
        stamp.StartTick = hook.TickStamp;
        if (!stamp.Expired(hook.ScriptOnlyInterval * 1000)) return;
        stamp.Start(nullptr);
        hook.TickStamp = stamp.StartTick;
    }
    script->CompileAndRun(false);
}

void TSequenceRunner::ExposureStarted()
{
    // Only what the partner says once this frame has begun counts at the
    // next gate: an answer heard before it would pass a gate that frames
    // shorter than the grace of the stamps reach early.
    session_.LastSlaveMessage = kNeverHeard;
    session_.LastMasterMessage = kNeverHeard;
    TASequence& sequence = engine_.Sequence;
    if (sequence.IsActive() && Sequencer) {
        Sequencer->SetRunning(true);
        Sequencer->ShowProgress(sequence.DescriptionText(engine_.Panel.BinningNames, false), sequence);
    }
    // Outside the test above on purpose: a single exposure has to hide the button, and a sequence
    // has to show it even without sequencer rows.
    ShowPauseButton(sequence.IsActive());
}

} // namespace ov
