/*
 * Runs scripts for the tests without a window. The small functions at the top are built-ins with
 * predictable results; tables of rows group them into families, and one shared registry offers
 * them to the engine. A runner installs that registry, its own clock and its own dialog services
 * globally, compiles a source and steps it slice by slice while collecting the output. Because
 * these settings are global, only one runner may exist at a time.
 */
#include "ScriptHarness.h"

#include "platform/Processor.h"
#include "script/TIBasicArray.h"
#include "script/TVMProgram.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ov::test {

// The runner does not reset these two globals, so a test that changes one has to restore it.
bool gTestDeviceConnected = false;
std::function<void()> gPumpMessages;

namespace {

void FnSumAndDiff(TFuncParams& p)
{
    p.Result->SetNumber(p.Number(0) + p.Number(1));
    p.Result2->SetNumber(p.Number(0) - p.Number(1));
}

void FnSig(TFuncParams& p)
{
    p.Result->SetNumber(p.Signature);
    p.Result2->SetNumber(p.ArgCount);
}

void FnJoin(TFuncParams& p)
{
    std::u16string text;
    // A value that cannot be written as scalar text shows as a question mark, so the arguments
    // after it still appear.
    for (int32_t i = 0; i < p.ArgCount; ++i)
        if (!AppendScalarText(text, *p.Args[static_cast<size_t>(i)])) text += u'?';
    p.Result->SetText(text);
}

void FnQuick(TFuncParams& p)
{
    p.Result->SetNumber(1);
}

void FnChr(TFuncParams& p)
{
    // Only the low 16 bits of the code are kept.
    p.Result->SetText(std::u16string(1, static_cast<char16_t>(TruncSafe(p.Number(0)))));
}

void FnArray(TFuncParams& p)
{
    IBasicArray array = NewBasicArray();
    array->SetSize(TruncSafe(p.Number(0)), -1);
    // Items count from 0 and their values from 1, so size 3 gives 1, 2, 3.
    for (int32_t i = 0; i < array->Count(); ++i)
        array->Item(i)->SetNumber(i + 1);
    p.Result->SetArray(array);
}

void FnNone(TFuncParams& p)
{
    p.Result->SetNoValue();
}

void FnWait(TFuncParams& p)
{
    p.Result->SetNoValue();
    // The function itself does not wait. It asks the machine for the timed wait state and gives
    // the time in milliseconds, so 0.5 becomes 500.
    p.NewState = ssTimedWait;
    p.WaitMs = RoundClamped(p.Number(0) * 1000);
}

void FnState(TFuncParams& p)
{
    p.Result->SetNoValue();
    p.NewState = static_cast<uint8_t>(TruncSafe(p.Number(0)));
}

void FnFail(TFuncParams& p)
{
    p.Fail(p.TextUtf8(0));
}

// Leaves both the result and the error text untouched, unlike FnNone, which explicitly declares
// that there is no value.
void FnRefuse(TFuncParams&) {}

void FnThrow(TFuncParams&)
{
    throw EOrvetica("Atlas not opened");
}

bool RequireTestDevice(TFuncParams& p)
{
    if (gTestDeviceConnected) return true;
    // The guard sets the error text itself before it refuses.
    p.Fail("Camera is not connected");
    return false;
}

void FnDevice(TFuncParams& p)
{
    p.Result->SetNumber(1);
}

void FnPump(TFuncParams& p)
{
    // Calling an empty std::function would throw, so without a hook the call only returns no
    // value.
    if (gPumpMessages) gPumpMessages();
    p.Result->SetNoValue();
}

void FnJd(TFuncParams& p)
{
    p.Result->SetNumber(2451545);
}

void FnListCount(TFuncParams& p)
{
    p.Result->SetNumber(7);
}

// A bar separates aliases, so one row can register several names. Fields left out at the end of a
// row take their defaults.
const TBuiltinRow kGenericRows[] = {
    {"_sumanddiff", FnSumAndDiff, "nn", nullptr, bcNone, true},
    {"test.sig", FnSig, "*"},
    {"test.join|test.join$", FnJoin, "*"},
    {"test.quick", FnQuick, "", nullptr, bcNone, true},
    {"test.chr", FnChr, "n", nullptr, bcNone, true},
    {"test.array", FnArray, "n"},
    {"test.none", FnNone, ""},
    {"test.wait", FnWait, "n"},
    {"test.state", FnState, "n"},
    {"test.fail", FnFail, "s"},
    {"test.refuse", FnRefuse, ""},
    {"test.throw", FnThrow, ""},
    {"test.device", FnDevice, "", RequireTestDevice, bcDevice},
    {"test.pump", FnPump, "", nullptr, bcDialog},
};
const TBuiltinRow kGeneralRows[] = {{"jd", FnJd, ""}};
const TBuiltinRow kListRows[] = {{"telescope.list.count", FnListCount, ""}};

const TBuiltinFamily kGeneric{"test generic", bsGeneric, kGenericRows};
const TBuiltinFamily kGeneral{"test general", bsGeneral, kGeneralRows};
const TBuiltinFamily kList{"test target list", bsFamily, kListRows};
const TBuiltinFamily* const kFamilies[] = {&kGeneric, &kGeneral, &kList};

} // namespace

void TRecordedOutput::Write(const std::string& text)
{
    if (text == kClsMarker)
        Lines.clear();
    else
        Lines.push_back(text);
}

std::string TRecordedOutput::Text()
{
    std::string text;
    // The separator is added only once there is text, so empty lines at the start leave no trace.
    for (const std::string& line : Lines)
        text += (text.empty() ? "" : "\r\n") + line;
    return text;
}

TBuiltinRegistry& TestBuiltins()
{
    // Built on the first call and then shared by all runners.
    static TBuiltinRegistry registry(kFamilies);
    return registry;
}

TScriptRunner::TScriptRunner()
{
    platform::SetFastFPUMode();
    // The engine, dialogs and clock get pointers to the registry and to members of this object, so
    // the destructor has to withdraw them before those members die.
    SetScriptBuiltins(&TestBuiltins());
    vcl::SetUiServices(&Ui);
    platform::SetClock(&Clock);
}

TScriptRunner::~TScriptRunner()
{
    platform::SetClock(nullptr);
    vcl::SetUiServices(nullptr);
    SetScriptBuiltins(nullptr);
}

std::string TScriptRunner::Run(std::string_view source, int32_t maxSlices)
{
    Output.Lines.clear();
    Error.clear();
    Slices = 0;
    // A compile error ends the run with empty output and the message in Error; no slice is run.
    if (!Script.Compile(source, &Output)) {
        Error = Script.GetErrorText();
        return {};
    }
    return Continue(maxSlices);
}

std::string TScriptRunner::Continue(int32_t maxSlices)
{
    // Slices counts from the last Run, not from this call: after 5 slices, a limit of 8 allows
    // only 3 more. A failed slice does not leave the loop by itself; the loop ends when the script
    // no longer runs.
    while (Script.IsRunning() && Slices < maxSlices) {
        ++Slices;
        if (!Script.RunSlice()) Error = Script.GetErrorText();
    }
    // Joins everything written since Run began, not only the lines added by this call.
    std::string text;
    for (const std::string& line : Output.Lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

void ExpectRuns(std::initializer_list<TRunCase> cases)
{
    for (const TRunCase& c : cases) {
        TScriptRunner runner;
        EXPECT_EQ(runner.Run(c.Source), c.Output) << c.Source;
        EXPECT_EQ(runner.Error, c.Error) << c.Source;
    }
}

std::set<std::string> FamilyNames(const TBuiltinFamily& family)
{
    std::set<std::string> names;
    for (const TBuiltinRow& row : family.Rows) {
        std::string_view rest = row.Names;
        while (!rest.empty()) {
            const size_t bar = rest.find('|');
            names.emplace(rest.substr(0, bar));
            // For "test.join|test.join$" the bar is at 9, so the first pass takes "test.join" and
            // the second the rest. The last name has no bar, and npos + 1 would wrap to 0 and
            // repeat that name forever, hence the separate case.
            rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        }
    }
    return names;
}

std::vector<std::string> Listing(const TBasicScript& script)
{
    std::vector<std::string> lines;
    std::istringstream in(ProgramListing(script.Program, script.Heap));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.rfind(" [")));
    return lines;
}

} // namespace ov::test
