/*
 * Drives a script without windows, with streams in place of the output pane and the message boxes.
 * RunHeadlessScript reads the file, installs the console boxes and calls Step until it gives -1.
 * The view only records that a run slice is wanted; Step then runs it, between pumping messages,
 * posted events and the two timers. Devices reach the run through the registered script window,
 * whose events go to the run control. The console boxes must be installed before the run is made
 * and must outlive it.
 */
#include "script/HeadlessScript.h"

#include "devices/TDeviceDriver.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/THeadlessCameraWindow.h"
#include "platform/Clock.h"
#include "script/GenericSupport.h"
#include "script/TFTelescope.h"
#include "script/TScriptRunControl.h"
#include "ui/MessagePump.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace ov {

TScriptConsoleUiServices::TScriptConsoleUiServices(std::istream& in, std::ostream& err)
    : vcl::THeadlessUiServices(err), in_(in), err_(err)
{
}

std::optional<std::string> TScriptConsoleUiServices::ReadAnswer()
{
    // An empty line is an answer of its own; only the end of the input gives nullopt. A trailing
    // carriage return, as in input with Windows line ends, is cut off so that "yes" still compares
    // equal.
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int32_t TScriptConsoleUiServices::MessageBox(const std::string& caption, const std::string& text,
                                             uint32_t flags)
{
    err_ << caption << ": " << text << std::endl;
    // Masks out icon and default-button flags, leaving the set of buttons to compare.
    const uint32_t buttons = flags & vcl::MB_TYPEMASK;
    if (buttons == vcl::MB_OK) return vcl::IDOK;
    const bool yesNo = buttons == vcl::MB_YESNO || buttons == vcl::MB_YESNOCANCEL;
    // The end of the input counts as an empty answer and so never agrees to a question.
    std::string answer = ReadAnswer().value_or(std::string());
    for (char& c : answer)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (answer == "y" || answer == "yes" || answer == "ok") return yesNo ? vcl::IDYES : vcl::IDOK;
    // Any other answer is No only where the box has no Cancel button; with OK and Cancel, or with
    // all three buttons, it is Cancel.
    return yesNo && buttons == vcl::MB_YESNO ? vcl::IDNO : vcl::IDCANCEL;
}

std::optional<std::string> TScriptConsoleUiServices::InputBox(const std::string& caption,
                                                              const std::string& prompt, const std::string&)
{
    // The default text is neither shown nor used: an empty line returns an empty string, and the
    // end of the input returns nullopt.
    err_ << caption << ": " << prompt << std::endl;
    return ReadAnswer();
}

namespace headless_script {

// The output pane of a headless run: each line goes out as it is written.
class THeadlessOutput final : public IScriptOutput
{
public:
    explicit THeadlessOutput(std::ostream& out) : out_(out) {}

    void Write(const std::string& text) override
    {
        // Clearing empties only the text kept for Text(); lines already sent to the stream stay
        // there.
        if (text == kClsMarker) {
            text_.clear();
            return;
        }
        // The kept text joins its lines with CR LF, as a pane would hold them, while the stream
        // gets a plain newline.
        if (!text_.empty()) text_ += "\r\n";
        text_ += text;
        out_ << text << '\n';
        out_.flush();
    }
    std::string Text() override { return text_; }

private:
    std::ostream& out_;
    std::string text_;
};

class THeadlessView final : public IScriptRunView
{
public:
    THeadlessView(std::ostream& err) : err_(err) {}

    std::string Source;
    // Set by an error and not reset, so a failure in any script of a chain decides the outcome of
    // the run.
    bool Failed = false;
    // A request for one more slice, raised by the run control and taken back by Step.
    bool LoopDue = false;
    // Filled in after construction, because the control itself needs the view to be built.
    TScriptRunControl* Control = nullptr;

    std::string SourceText() override { return Source; }
    void RunStateChanged() override {}
    void ShowScriptError(const std::string& text) override
    {
        Failed = true;
        err_ << text << std::endl;
    }
    void ScheduleRunLoop() override { LoopDue = true; }
    void ShowRunningLine(int32_t) override {}
    void RunScriptByName(const std::string& name) override
    {
        const std::string path = ResolveScriptName(name);
        // Runs the text already held in Source again, without reading a file.
        if (path == "<CURRENT>") {
            Control->CompileAndRun(Source, false);
            return;
        }
        const std::optional<std::string> text = path.empty() ? std::nullopt : ReadScriptTextFile(path);
        if (!text) {
            ShowScriptError(ScriptNotReadText(name, path));
            return;
        }
        // Replaced only once the new file has been read, so a failed load leaves the former source
        // in place.
        Source = *text;
        Control->CompileAndRun(Source, false);
    }
    void WakeForEvents() override {}

private:
    std::ostream& err_;
};

// The script window as the devices reach it: their events go to the run
// control, and they read the machine's state.
class THeadlessScriptWindow final : public IFormScript
{
public:
    THeadlessScriptWindow(TScriptRunControl& control, THeadlessView& view) : control_(control), view_(view)
    {
        SetFormScript(this);
    }
    ~THeadlessScriptWindow() override
    {
        // Clears the slot only if it still holds this window, so one registered later is not lost.
        if (FormScript() == this) SetFormScript(nullptr);
    }
    void RunScriptByName(const std::string& name) override { view_.RunScriptByName(name); }
    void SetClosing() override { control_.AppClosing = true; }
    void PostEvent(uint8_t code) override { control_.PostEvent(code); }
    uint8_t ExecutorState() const override { return control_.State(); }

private:
    TScriptRunControl& control_;
    THeadlessView& view_;
};

} // namespace headless_script

// The member order matters: the control is built on the view and the output, the window on the
// control. Destruction goes the other way, so the window unregisters before the control it points
// to is gone.
struct THeadlessScriptRun::TParts
{
    TParts(std::ostream& out, std::ostream& err) : Output(out), View(err) {}

    headless_script::THeadlessOutput Output;
    headless_script::THeadlessView View;
    TScriptRunControl Control{View, Output};
    headless_script::THeadlessScriptWindow Window{Control, View};
    uint64_t NextTick = 0;
    uint64_t NextCameraTick = 0;
};

THeadlessScriptRun::THeadlessScriptRun(std::ostream& out, std::ostream& err)
    : parts_(std::make_unique<TParts>(out, err))
{
    parts_->View.Control = &parts_->Control;
    InstallHeadlessCameraWindow();
    const uint64_t now = platform::TickCount64();
    parts_->NextTick = now + TScriptRunControl::kTimerMs;
    parts_->NextCameraTick = now + THeadlessCameraWindow::kTickMs;
}

THeadlessScriptRun::~THeadlessScriptRun()
{
    // While the camera window still holds the mount: a move a script left
    // running stops with the program.
    TFTelescope::EndScriptMoves();
    // The run's end is the program's: its devices are told together, and a
    // silent one holds it briefly.
    const TExitDisconnects exiting;
    // Runs while the exit guard above is still alive and before parts_ is destroyed, so the script
    // window remains registered during the release.
    ReleaseHeadlessCameraWindow();
}

void THeadlessScriptRun::Start(const std::string& source)
{
    parts_->View.Source = source;
    parts_->Control.CompileAndRun(parts_->View.Source, false);
}

int32_t THeadlessScriptRun::Step()
{
    TScriptRunControl& control = parts_->Control;
    headless_script::THeadlessView& view = parts_->View;
    // The run is over only when nothing is busy, no slice is due and no script waits by name to be
    // started.
    if (!(control.IsBusy() || view.LoopDue || !control.PendingScriptName.empty())) return -1;
    // Between slices, as the window's message loop would: windows closed
    // in the last slice are freed, posted events and due timers run.
    PumpMessages();
    control.DispatchEvents();
    const uint64_t now = platform::TickCount64();
    bool worked = false;
    if (now >= parts_->NextCameraTick) {
        // Counted from now, not from the missed time, so late ticks are not made up: with a 150 ms
        // tick due at 150 but reached at 400, it ticks once and is next due at 550.
        parts_->NextCameraTick = now + THeadlessCameraWindow::kTickMs;
        if (THeadlessCameraWindow* camera = HeadlessCameraWindow()) camera->Tick();
        worked = true;
    }
    if (now >= parts_->NextTick) {
        parts_->NextTick = now + TScriptRunControl::kTimerMs;
        control.Tick();
        worked = true;
    }
    if (view.LoopDue) {
        // Cleared before the slice, because RunLoop may schedule the next one through the view;
        // clearing it afterwards would lose that request.
        view.LoopDue = false;
        control.RunLoop();
        worked = true;
    }
    if (worked) return 0;
    // Positive here, since a due timer would have counted as work. At 1000 with timers at 1050 and
    // 1120 it gives 50.
    return static_cast<int32_t>(std::min(parts_->NextTick, parts_->NextCameraTick) - now);
}

void THeadlessScriptRun::Stop()
{
    parts_->Control.StopScript();
}

bool THeadlessScriptRun::Failed() const
{
    return parts_->View.Failed;
}

TScriptRunControl& THeadlessScriptRun::Control()
{
    return parts_->Control;
}

int RunHeadlessScript(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err,
                      const std::atomic<bool>& stop)
{
    const std::optional<std::string> text = ReadScriptTextFile(ScriptPath(path));
    if (!text) {
        if (ScriptFileEncodingRefused(ScriptPath(path)))
            err << "Cannot read the encoding of the script: " << path << std::endl;
        else
            err << "Script not found: " << path << std::endl;
        return 2;
    }
    TScriptConsoleUiServices services(in, err);
    // Installed outside the inner block, so boxes raised while the run is torn down still reach
    // the console.
    vcl::SetUiServices(&services);
    bool stopped = false;
    bool failed = false;
    {
        THeadlessScriptRun run(out, err);
        run.Start(*text);
        for (int32_t wait = run.Step(); wait >= 0; wait = run.Step()) {
            if (stop.load()) {
                run.Stop();
                stopped = true;
                break;
            }
            // Sleeps at most 20 ms at a time, so a stop or an event posted meanwhile is noticed
            // soon even when the next timer is 150 ms away.
            if (wait > 0) platform::SleepMs(static_cast<uint32_t>(std::min(wait, 20)));
        }
        // Must be read before the block ends and the run is destroyed.
        failed = run.Failed();
    }
    vcl::SetUiServices(nullptr);
    if (stopped) err << "Script stopped" << std::endl;
    return failed || stopped ? 1 : 0;
}

} // namespace ov
