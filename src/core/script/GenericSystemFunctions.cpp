/*
 * Lets a script save, append, copy or read back its collected output, send a message on the
 * message bus and start a program. The output routines work on p.OnOutput, which may be null: then
 * no file or clipboard is touched and output.text gives an empty text. Except for output.text, the
 * routines set "no value" as their result at once or when done.
 */
#include "script/GenericFamilies.h"
#include "script/GenericSupport.h"
#include "script/ScriptCommandLine.h"
#include "script/ScriptOutput.h"

#include "base/options/TOVOptions.h"
#include "platform/ChildProcess.h"
#include "platform/MessageBus.h"
#include "vcl/UiServices.h"

#include <cstdio>
#include <string>

namespace ov {

namespace {

void FnOutputSave(TFuncParams& p)
{
    SetNone(p);
    if (!p.OnOutput) return;
    // Fail comes after SetNone, so the error is reported last.
    if (!WriteScriptTextFile(ScriptPath(p.TextUtf8(0)), p.OnOutput->Text())) p.Fail("Cannot save file");
}

void FnOutputAppend(TFuncParams& p)
{
    SetNone(p);
    if (!p.OnOutput) return;
    if (!AppendScriptTextFile(ScriptPath(p.TextUtf8(0)), p.OnOutput->Text())) p.Fail("Cannot save file");
}

void FnOutputCopy(TFuncParams& p)
{
    SetNone(p);
    if (p.OnOutput) vcl::UiServices().SetClipboardText(p.OnOutput->Text());
}

void FnOutputText(TFuncParams& p)
{
    p.Result->SetTextUtf8(p.OnOutput ? p.OnOutput->Text() : std::string());
}

void FnBroadcast(TFuncParams& p)
{
    // The two numbers are truncated toward zero and limited by ScriptToInt.
    platform::BroadcastMessage(p.TextUtf8(0), ScriptToInt(p.Number(1)), ScriptToInt(p.Number(2)));
    SetNone(p);
}

void FnExecute(TFuncParams& p)
{
    SetNone(p);
    const std::vector<std::string> argv = SplitScriptCommandLine(p.TextUtf8(0));
    // A command line without any words starts nothing and logs nothing.
    if (argv.empty()) return;
    // Every start is told on standard error, where the program's log goes.
    std::string line = "system.execute:";
    // Brackets show where each argument begins and ends, even when it contains blanks.
    for (const std::string& a : argv)
        line += " [" + a + "]";
    // The line is passed as an argument and not as the format, so percent signs in it print as
    // they are.
    std::fprintf(stderr, "%s\n", line.c_str());
    platform::StartDetachedProcess(argv, GlobalOptions.ScriptDir());
}

// The dot is part of the function's name. system.execute carries two marks, joined with a bitwise
// or.
const TBuiltinRow kSystemRows[] = {
    {"output.save", FnOutputSave, "s", nullptr, bcFiles},
    {"output.append", FnOutputAppend, "s", nullptr, bcFiles},
    {"output.copy", FnOutputCopy, ""},
    {"output.text", FnOutputText, ""},
    {"system.broadcast", FnBroadcast, "snn", nullptr, bcExternal},
    {"system.execute", FnExecute, "s", nullptr, bcExternal | bcPrograms},
};

} // namespace

const TBuiltinFamily kGenericSystemFunctions{"system", bsGeneric, kSystemRows};

} // namespace ov
