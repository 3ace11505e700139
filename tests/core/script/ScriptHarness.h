#pragma once

#include "platform/Clock.h"
#include "script/BuiltinRegistry.h"
#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"
#include "vcl/RecordingUiServices.h"

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

// The output pane of a test: the lines written, cleared by the CLS marker.
class TRecordedOutput : public IScriptOutput
{
public:
    std::vector<std::string> Lines;

    void Write(const std::string& text) override;
    std::string Text() override;
};

// Whether the built-in "test.device" finds its device; its guard refuses the
// call with "Camera is not connected" while false.
extern bool gTestDeviceConnected;

// What "test.pump" runs while the script stands in it, as the window's
// message processing would during a modal dialog.
extern std::function<void()> gPumpMessages;

// The built-ins of the tests, one family per scope:
//   "_sumanddiff"(a, b)      a + b, and a - b as the second result (keeps running)
//   "test.sig"(...)          Signature, and ArgCount as the second result
//   "test.join"(...)         the arguments' texts joined in source order
//   "test.quick"()           1, keeps running
//   "test.chr"(n)            the character with code n
//   "test.array"(n)          a new array 1..n
//   "test.none"()            no value
//   "test.wait"(s)           a timed wait of s seconds
//   "test.state"(n)          machine state n
//   "test.fail"(text)        fails with text
//   "test.refuse"()          fails without a text
//   "test.throw"()           raises "Atlas not opened" itself
//   "test.device"()          1 behind the device guard
//   "test.pump"()            runs gPumpMessages; no value
//   "jd"()                   2451545 (a general name)
//   "telescope.list.count"() 7 (a prefixed family, also "targetlist.count")
TBuiltinRegistry& TestBuiltins();

// Runs scripts headless: the test built-ins, an input box that answers from
// Ui.InputAnswers, a manual clock, and the floating-point mode of the program.
class TScriptRunner
{
public:
    TScriptRunner();
    ~TScriptRunner();
    TScriptRunner(const TScriptRunner&) = delete;
    TScriptRunner& operator=(const TScriptRunner&) = delete;

    // Compiles Source and runs slices until the machine stops, waits, fails
    // or MaxSlices have run. Returns the output lines joined by "\n"; Error
    // holds the error text.
    std::string Run(std::string_view source, int32_t maxSlices = 100000);
    // Runs slices of a started script as Run does.
    std::string Continue(int32_t maxSlices = 100000);

    TBasicScript Script;
    TRecordedOutput Output;
    vcl::TRecordingUiServices Ui;
    platform::TManualClock Clock{1000};
    std::string Error;
    int32_t Slices = 0;
};

// A script with its exact output (lines joined by "\n") and error.
struct TRunCase
{
    std::string Source;
    std::string Output;
    std::string Error;
};

// Runs each case in a fresh runner and checks output and error.
void ExpectRuns(std::initializer_list<TRunCase> cases);

// Every name a family's rows register, aliases included.
std::set<std::string> FamilyNames(const TBuiltinFamily& family);

// The listing of a compiled program (see ProgramListing), without the lines.
std::vector<std::string> Listing(const TBasicScript& script);

} // namespace ov::test
