// The script compiler and machine on any text, for libFuzzer: the text is
// compiled, and what compiles runs for a few slices without a window, with
// input boxes cancelled and a clock that stands still. Every failure must be
// an error message (anything else escapes and stops the run), and a failed
// script must be stopped with its line.
//
// Scripts may use much memory on purpose (a text doubled 27 times); run with
// -rss_limit_mb=4096 so that is not taken for a leak.

#include "FuzzSupport.h"

#include "platform/Clock.h"
#include "platform/Processor.h"
#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"
#include "vcl/UiServices.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr int kSlices = 4;

using ov::fuzz::Check;

class TDiscardOutput : public ov::IScriptOutput
{
public:
    void Write(const std::string& text) override { size_ += text.size(); }
    std::string Text() override { return {}; }

private:
    size_t size_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        ov::platform::SetFastFPUMode();
        static std::ostringstream boxes;
        static ov::vcl::THeadlessUiServices ui(boxes);
        ov::vcl::SetUiServices(&ui);
        static ov::platform::TManualClock clock(1000);
        ov::platform::SetClock(&clock);
        return true;
    }();
    Check(prepared);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TDiscardOutput output;
    ov::TBasicScript script;
    if (!script.Compile(text, &output)) {
        Check(script.GetState() == ov::ssStopped && script.GetErrorLine() >= 1);
        Check(!script.GetErrorText().empty());
        return 0;
    }
    for (int slice = 0; slice < kSlices && script.IsRunning(); ++slice) {
        if (!script.RunSlice()) {
            Check(script.GetState() == ov::ssStopped && script.GetErrorLine() >= 0);
            Check(script.GetErrorText().find(" - Line ") != std::string::npos);
        }
    }
    return 0;
}
