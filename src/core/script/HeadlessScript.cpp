#include "script/HeadlessScript.h"

#include "app/commands/CommandPath.h"
#include "platform/Clock.h"
#include "script/GenericSupport.h"
#include "script/TScriptRunControl.h"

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
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

int32_t TScriptConsoleUiServices::MessageBox(const std::string& caption, const std::string& text,
                                             uint32_t flags)
{
    err_ << caption << ": " << text << std::endl;
    const uint32_t buttons = flags & vcl::MB_TYPEMASK;
    if (buttons == vcl::MB_OK) return vcl::IDOK;
    const bool yesNo = buttons == vcl::MB_YESNO || buttons == vcl::MB_YESNOCANCEL;
    std::string answer = ReadAnswer().value_or(std::string());
    for (char& c : answer)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (answer == "y" || answer == "yes" || answer == "ok") return yesNo ? vcl::IDYES : vcl::IDOK;
    return yesNo && buttons == vcl::MB_YESNO ? vcl::IDNO : vcl::IDCANCEL;
}

std::optional<std::string> TScriptConsoleUiServices::InputBox(const std::string& caption,
                                                              const std::string& prompt, const std::string&)
{
    err_ << caption << ": " << prompt << std::endl;
    return ReadAnswer();
}

namespace {

// The output pane of a headless run: each line goes out as it is written.
class THeadlessOutput final : public IScriptOutput
{
public:
    explicit THeadlessOutput(std::ostream& out) : out_(out) {}

    void Write(const std::string& text) override
    {
        if (text == kClsMarker) {
            text_.clear();
            return;
        }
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
    bool Failed = false;
    bool LoopDue = false;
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
        if (path == "<CURRENT>") {
            Control->CompileAndRun(Source, false);
            return;
        }
        const std::optional<std::string> text = path.empty() ? std::nullopt : ReadScriptTextFile(path);
        if (!text) {
            ShowScriptError(ScriptNotFoundText(name));
            return;
        }
        Source = *text;
        Control->CompileAndRun(Source, false);
    }
    void WakeForEvents() override {}

private:
    std::ostream& err_;
};

} // namespace

int RunHeadlessScript(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err,
                      const std::atomic<bool>& stop)
{
    const std::optional<std::string> text = ReadScriptTextFile(ScriptPath(path));
    if (!text) {
        err << "Script not found: " << path << std::endl;
        return 2;
    }
    TScriptConsoleUiServices services(in, err);
    vcl::SetUiServices(&services);
    THeadlessOutput output(out);
    THeadlessView view(err);
    TScriptRunControl control(view, output);
    view.Control = &control;
    view.Source = *text;
    bool stopped = false;
    control.CompileAndRun(view.Source, false);
    uint64_t nextTick = platform::TickCount64() + TScriptRunControl::kTimerMs;
    while (control.IsBusy() || view.LoopDue || !control.PendingScriptName.empty()) {
        // Between slices, as the window's message loop would: windows closed
        // in the last slice are freed.
        PumpMessages();
        if (stop.load()) {
            control.StopScript();
            stopped = true;
            break;
        }
        if (view.LoopDue) {
            view.LoopDue = false;
            control.RunLoop();
            continue;
        }
        control.DispatchEvents();
        const uint64_t now = platform::TickCount64();
        if (now < nextTick) {
            platform::SleepMs(static_cast<uint32_t>(std::min<uint64_t>(nextTick - now, 20)));
            continue;
        }
        nextTick = now + TScriptRunControl::kTimerMs;
        control.Tick();
    }
    vcl::SetUiServices(nullptr);
    if (stopped) err << "Script stopped" << std::endl;
    return view.Failed || stopped ? 1 : 0;
}

} // namespace ov
