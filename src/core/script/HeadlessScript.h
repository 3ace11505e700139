#pragma once

#include "vcl/UiServices.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace ov {

// The boxes of a script run without windows: a box is written to Err as
// "Caption: text"; a question (OK and Cancel, Yes and No) and every input box
// read one line of In ("y", "yes" and "ok" in any case answer OK or Yes); the
// end of the input cancels.
class TScriptConsoleUiServices : public vcl::THeadlessUiServices
{
public:
    TScriptConsoleUiServices(std::istream& in, std::ostream& err);

    int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultText) override;

private:
    std::optional<std::string> ReadAnswer();

    std::istream& in_;
    std::ostream& err_;
};

class TScriptRunControl;

// One run of a script without windows: its output pane (Out), its errors
// (Err), the run control, the script window the devices post their events
// to, and the camera window without a window, which a script's device
// functions make and which is ticked every 150 ms as the window's timer
// would be. RunHeadlessScript drives it on the real clock; tests drive Step
// on a manual clock.
//
//   THeadlessScriptRun run(out, err);
//   run.Start(source);
//   while (run.Step() >= 0) ... advance the clock or sleep ...
class THeadlessScriptRun
{
public:
    THeadlessScriptRun(std::ostream& out, std::ostream& err);
    ~THeadlessScriptRun();
    THeadlessScriptRun(const THeadlessScriptRun&) = delete;
    THeadlessScriptRun& operator=(const THeadlessScriptRun&) = delete;

    // Compiles and runs Source (an error is written to Err).
    void Start(const std::string& source);
    // One turn of the loop: a run slice, the posted events, and the timers
    // that are due on the program clock. The milliseconds until the next
    // timer (0 when the turn did work), or -1 once the run is over.
    int32_t Step();
    // The Stop button.
    void Stop();
    // A compile or run-time error was shown.
    bool Failed() const;
    TScriptRunControl& Control();

private:
    struct TParts;
    std::unique_ptr<TParts> parts_;
};

// Runs the script file Path without windows, as the script window would:
// output lines go to Out as they are written, boxes and input through
// TScriptConsoleUiServices on In and Err. Waits are kept on the real clock;
// setting Stop ends the run. Returns 0 when the script reached its end,
// 1 after a compile or run-time error ("message - Line n" on Err) or a stop,
// 2 when the file cannot be read.
int RunHeadlessScript(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err,
                      const std::atomic<bool>& stop);

} // namespace ov
