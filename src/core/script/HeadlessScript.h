#pragma once

#include "vcl/UiServices.h"

#include <atomic>
#include <iosfwd>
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

// Runs the script file Path without windows, as the script window would:
// output lines go to Out as they are written, boxes and input through
// TScriptConsoleUiServices on In and Err. Waits are kept on the real clock;
// setting Stop ends the run. Returns 0 when the script reached its end,
// 1 after a compile or run-time error ("message - Line n" on Err) or a stop,
// 2 when the file cannot be read.
int RunHeadlessScript(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err,
                      const std::atomic<bool>& stop);

} // namespace ov
