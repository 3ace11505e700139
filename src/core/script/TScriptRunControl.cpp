#include "script/TScriptRunControl.h"

#include "base/options/TOVOptions.h"
#include "devices/IFormGUITelescope.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TFocuser.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSerialPort.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/TTelescopeControl.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "platform/MessageBusEndpoint.h"
#include "script/GenericSupport.h"
#include "script/StarnetPeer.h"
#include "script/TFTelescope.h"

#include <algorithm>
#include <chrono>
#include <sys/stat.h>

namespace ov {

namespace {

// A turn of the loop runs slices for at most this long (and this many), so
// the window stays responsive while a loop without waits runs at speed.
constexpr auto kTurnTime = std::chrono::milliseconds(20);
constexpr int32_t kSlicesPerTurn = 2000;

bool IsRegularScriptFile(const std::string& path)
{
    struct stat info = {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

TScriptWaitProbes DefaultScriptWaitProbes()
{
    TScriptWaitProbes probes;
    probes.WheelIdle = [] {
        const IFormGUIWheel* wheel = FormGUIWheel();
        return wheel != nullptr && !wheel->IsMoving();
    };
    probes.FocuserIdle = [] {
        TGlobalFocuser* focuser = GlobalFocuser(1);
        return focuser != nullptr && !focuser->IsMoving();
    };
    probes.FocuserLost = [] {
        const TGlobalFocuser* focuser = GlobalFocuser(1);
        return focuser != nullptr && focuser->Silent();
    };
    probes.FocuserPosition = []() -> std::optional<int32_t> {
        TGlobalFocuser* focuser = GlobalFocuser(1);
        const TFocuser* driver = focuser != nullptr ? focuser->Focuser() : nullptr;
        // A focuser that did not answer IsMoving is FocuserLost's: a read
        // more would only double the wait for it.
        if (driver == nullptr || driver->MovingUnknown) return std::nullopt;
        // One that moves only relatively tells no position: the program
        // counts its steps, and they do not change during a move.
        if (const auto* ascom = dynamic_cast<const TAscomFocuser*>(driver);
            ascom != nullptr && !ascom->Absolute)
            return std::nullopt;
        return focuser->ReadPosition();
    };
    probes.SequenceIdle = [] {
        const IFormGUIMain* camera = FormGUIMain();
        return camera != nullptr && !camera->SequenceActive();
    };
    // A mount disconnected (or its window closed) during a slew ends it
    // without the end-of-slew event.
    probes.TelescopeIdle = [] {
        IFormGUITelescope* window = FormGUITelescope();
        const TTelescopeControl* engine = window != nullptr ? window->Control() : nullptr;
        return engine == nullptr || engine->SlewState == TTelescopeControl::SlewIdle;
    };
    // The plug-in is done when it answers anything but "busy", has gone away
    // or stays silent.
    probes.StarnetDone = [] {
        const platform::TMessageBusEndpoint* bus = platform::ProcessMessageBus();
        if (bus == nullptr) return true;
        const auto answer =
            bus->SendToPeer(kStarnetPeer, kStarnetMessage, kStarnetBusyQuery, kStarnetBusyQuery);
        return !answer || *answer != 1;
    };
    return probes;
}

TScriptRunControl::TScriptRunControl(IScriptRunView& view, IScriptOutput& output)
    : view_(view), output_(output)
{
}

// The program closes: a move a script started without an end of its own
// stops, whether that script still runs or ended before.
TScriptRunControl::~TScriptRunControl()
{
    TFTelescope::EndScriptMoves();
}

// The box runs an event loop of its own while it is open: the machine
// leaves its wait before it is shown, so that neither a device's late event
// nor the timer's poll can resume the script behind the box, and no run
// started from the box is stopped once it closes.
void TScriptRunControl::FailRun(std::string text)
{
    TFTelescope::EndScriptMoves();
    StopScript();
    view_.ShowScriptError(text);
}

bool TScriptRunControl::CompileAndRun(std::string_view text, bool clear)
{
    if (IsBusy()) return false;
    if (clear) output_.Write(std::string(kClsMarker));
    if (!Script.Compile(text, &output_)) {
        view_.RunStateChanged();
        view_.ShowScriptError(Script.GetErrorText());
        return false;
    }
    active_ = true;
    LastShownLine = -1;
    FreeScriptSerialPort();
    platform::SleepMs(20);
    PauseRequested = false;
    PauseDown = false;
    view_.RunStateChanged();
    RunLoop();
    return true;
}

namespace {

TScriptRunControl* gRunningControl = nullptr;

// Names the control in a slice for the built-ins it calls; slices nest when
// a built-in pumps messages, so the outer one is put back.
class TRunningScope
{
public:
    explicit TRunningScope(TScriptRunControl* control) : previous_(gRunningControl)
    {
        gRunningControl = control;
    }
    ~TRunningScope() { gRunningControl = previous_; }
    TRunningScope(const TRunningScope&) = delete;
    TRunningScope& operator=(const TRunningScope&) = delete;

private:
    TScriptRunControl* previous_;
};

} // namespace

TScriptRunControl* TScriptRunControl::Running()
{
    return gRunningControl;
}

void TScriptRunControl::RunLoop()
{
    const TRunningScope running(this);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t slices = 0;; ++slices) {
        if (!Script.IsRunning()) {
            // Stopped by END, a built-in, Stop or an error path; a wait is
            // left to the timer and the events.
            if (!IsWaiting()) StopScript();
            return;
        }
        if (PauseRequested) {
            PauseRequested = false;
            Script.Pause();
            view_.RunStateChanged();
            return;
        }
        if (!Script.RunSlice()) {
            FailRun(Script.GetErrorText());
            return;
        }
        if (IsWaiting()) {
            view_.RunStateChanged();
            return;
        }
        if (AppClosing) return;
        if (slices + 1 >= kSlicesPerTurn || std::chrono::steady_clock::now() - start >= kTurnTime) {
            if (Script.IsRunning()) {
                view_.ScheduleRunLoop();
                return;
            }
        }
    }
}

void TScriptRunControl::StopScript()
{
    if (IsBusy()) TFTelescope::EndScriptMoves();
    Script.Stop();
    PauseRequested = false;
    PauseDown = false;
    view_.RunStateChanged();
    if (!active_) return;
    active_ = false;
    if (OnStop) OnStop();
}

void TScriptRunControl::PressRun(bool clearOutput)
{
    switch (State()) {
    case ssRunning:
        return;
    case ssStopped:
        CompileAndRun(view_.SourceText(), clearOutput);
        return;
    case ssTimedWait:
        Script.Resume(ssTimedWait, true);
        view_.RunStateChanged();
        RunLoop();
        return;
    default:
        // A run request in a device wait (the remote link's event; the button
        // is disabled then) stops the script: the loop stops any machine that
        // is not running.
        StopScript();
    }
}

void TScriptRunControl::SetPauseDown(bool down)
{
    PauseDown = down;
    PauseRequested = down;
    view_.RunStateChanged();
}

void TScriptRunControl::PostEvent(uint8_t code)
{
    {
        std::lock_guard<std::mutex> lock(eventsLock_);
        events_.push_back(code);
    }
    view_.WakeForEvents();
}

bool TScriptRunControl::EventQueued(uint8_t code)
{
    std::lock_guard<std::mutex> lock(eventsLock_);
    return std::find(events_.begin(), events_.end(), code) != events_.end();
}

void TScriptRunControl::DispatchEvents()
{
    for (;;) {
        uint8_t code = 0;
        {
            std::lock_guard<std::mutex> lock(eventsLock_);
            if (events_.empty()) return;
            code = events_.front();
            events_.pop_front();
        }
        HandleEvent(code);
    }
}

void TScriptRunControl::Resume(uint8_t state, bool forced)
{
    if (State() != state) return;
    Script.Resume(state, forced);
    view_.RunStateChanged();
    RunLoop();
}

void TScriptRunControl::HandleEvent(uint8_t code)
{
    switch (code) {
    case seRun:
        PressRun(GlobalOptions.Misc.ScriptCLS);
        return;
    case seStop:
        StopScript();
        return;
    case seImageReady:
        return Resume(kScriptStateWaitsCamera, false);
    case seDownloadError:
        if (State() != kScriptStateWaitsCamera) return;
        FailRun("Camera download error");
        return;
    case seTelescopeStopped:
        return Resume(kScriptStateWaitsTelescope, false);
    case seTelescopeLost:
        if (State() != kScriptStateWaitsTelescope) return;
        FailRun("Telescope not responding");
        return;
    case seAutofocusDone:
        return Resume(kScriptStateWaitsAutofocus, false);
    case seCenteringDone:
        return Resume(kScriptStateWaitsAutocenter, false);
    case seStarNetDone:
        return Resume(kScriptStateWaitsStarNet, false);
    case seEndWait:
        return Resume(ssTimedWait, true);
    case seGuiderReady:
        return Resume(kScriptStateWaitsGuider, true);
    case seWheelIdle:
        wheelWaitSinceMs_ = 0.0;
        return Resume(kScriptStateWaitsWheel, false);
    case seFocuserIdle:
        focuserStillSinceMs_ = 0.0;
        return Resume(kScriptStateWaitsFocuser, false);
    case seSequenceDone:
        return Resume(kScriptStateWaitsSequence, false);
    case seSequenceStepDone:
        return Resume(kScriptStateWaitsSequenceStep, false);
    default:
        return;
    }
}

bool TScriptRunControl::FocuserStuck()
{
    const std::optional<int32_t> position = Probes.FocuserPosition ? Probes.FocuserPosition() : std::nullopt;
    if (!position) return false;
    const double now = platform::MsClock();
    if (focuserStillSinceMs_ == 0.0 || *position != focuserStillAt_) {
        focuserStillSinceMs_ = std::max(now, 1.0);
        focuserStillAt_ = *position;
        return false;
    }
    return now - focuserStillSinceMs_ > kFocuserStillMs;
}

void TScriptRunControl::Tick()
{
    const uint8_t state = State();
    if (state != kScriptStateWaitsWheel)
        wheelWaitSinceMs_ = 0.0;
    else if (wheelWaitSinceMs_ == 0.0)
        wheelWaitSinceMs_ = std::max(platform::MsClock(), 1.0);
    if (state == kScriptStateWaitsWheel && Probes.WheelIdle && Probes.WheelIdle()) {
        PostEvent(seWheelIdle);
    } else if (state == kScriptStateWaitsWheel && platform::MsClock() - wheelWaitSinceMs_ > kWheelWaitMs) {
        wheelWaitSinceMs_ = 0.0;
        FailRun("Filter wheel not responding");
    }
    if (state != kScriptStateWaitsFocuser) focuserStillSinceMs_ = 0.0;
    if (state == kScriptStateWaitsFocuser && Probes.FocuserIdle && Probes.FocuserIdle())
        PostEvent(seFocuserIdle);
    else if (state == kScriptStateWaitsFocuser &&
             ((Probes.FocuserLost && Probes.FocuserLost()) || FocuserStuck())) {
        focuserStillSinceMs_ = 0.0;
        FailRun("Focuser not responding");
    }
    if (state == kScriptStateWaitsSequence && Probes.SequenceIdle && Probes.SequenceIdle())
        PostEvent(seSequenceDone);
    // No frame ends the wait for one step of a sequence that is not running
    // (never started, ended, stopped or failed).
    if (state == kScriptStateWaitsSequenceStep && Probes.SequenceIdle && Probes.SequenceIdle())
        PostEvent(seSequenceStepDone);
    if (state == kScriptStateWaitsStarNet && Probes.StarnetDone && Probes.StarnetDone())
        PostEvent(seStarNetDone);
    // Not twice: a second end of the slew would resume the script's next wait.
    if (state == kScriptStateWaitsTelescope && !EventQueued(seTelescopeStopped) && Probes.TelescopeIdle &&
        Probes.TelescopeIdle())
        PostEvent(seTelescopeStopped);
    if (State() == ssTimedWait && Script.WaitExpired()) Resume(ssTimedWait, true);
    if (State() == ssPaused && !PauseDown) Resume(ssPaused, false);
    if (IsBusy() && Script.CurrentLine() != LastShownLine) {
        LastShownLine = Script.CurrentLine();
        view_.ShowRunningLine(LastShownLine);
    }
    if (!IsBusy() && !PendingScriptName.empty()) {
        const std::string name = std::move(PendingScriptName);
        PendingScriptName.clear();
        view_.RunScriptByName(name);
    }
}

std::string ResolveScriptName(const std::string& name)
{
    std::string found;
    for (int32_t slot = 1; slot <= 8; ++slot)
        if (SameNameIgnoringCase(GlobalOptions.Filters.GetScriptName(slot), name))
            found = GlobalOptions.Filters.GetScriptFile(slot);
    if (!found.empty()) return found;
    if (name.find_first_of(":\\/") == std::string::npos) {
        const std::string inFolder = GlobalOptions.ScriptDir() + name;
        if (IsRegularScriptFile(inFolder)) return inFolder;
    }
    const std::string path = [&] {
        std::string p = name;
        for (char& c : p)
            if (c == '\\') c = '/';
        return p;
    }();
    return IsRegularScriptFile(path) ? path : std::string();
}

std::string ScriptNotFoundText(const std::string& name)
{
    return "Script not found:\r" + name;
}

std::string ScriptNotReadText(const std::string& name, const std::string& path)
{
    if (!path.empty() && ScriptFileEncodingRefused(path))
        return "Cannot read the encoding of the script:\r" + path;
    return ScriptNotFoundText(name);
}

} // namespace ov
