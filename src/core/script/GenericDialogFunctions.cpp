/*
 * Shows message and input boxes for a script and turns the user's answer into the script's result.
 * The message routines go through ScriptBox, which adds the shared box flags, while the input
 * routines call InputBox themselves. Scripts reach the routines through kDialogRows, which
 * kGenericDialogFunctions publishes.
 */
#include "script/GenericFamilies.h"
#include "script/GenericSupport.h"

#include "script/TBasicTokenizer.h"
#include "vcl/UiServices.h"

#include <optional>
#include <string>

namespace ov {

namespace {

constexpr uint32_t kScriptBoxFlags = vcl::MB_TASKMODAL | vcl::MB_TOPMOST;

int32_t ScriptBox(TFuncParams& p, uint32_t flags)
{
    return vcl::UiServices().MessageBox("Script", p.TextUtf8(0), flags | kScriptBoxFlags);
}

void FnInfoDialog(TFuncParams& p)
{
    ScriptBox(p, vcl::MB_OK | vcl::MB_ICONINFORMATION);
    SetNone(p);
}

void FnWarningDialog(TFuncParams& p)
{
    ScriptBox(p, vcl::MB_OK | vcl::MB_ICONWARNING);
    SetNone(p);
}

void FnErrorDialog(TFuncParams& p)
{
    ScriptBox(p, vcl::MB_OK | vcl::MB_ICONERROR);
    SetNone(p);
}

void FnAskDialog(TFuncParams& p)
{
    // Any outcome other than OK gives false.
    SetBool(p, ScriptBox(p, vcl::MB_OKCANCEL | vcl::MB_ICONQUESTION) == vcl::IDOK);
}

void FnInputNumber(TFuncParams& p)
{
    const std::optional<std::string> answer = vcl::UiServices().InputBox("INPUT (number)", p.TextUtf8(0), "");
    const TScriptText text = TScriptText::FromUtf8(answer.value_or(std::string()));
    double value = 0;
    // A missing answer fails in the same way as text that is not a number. It is tested first, so
    // the empty text put in its place is never parsed.
    if (!answer || !TryTextToNumber(text.View(), value)) return p.Fail("Wrong function parameters");
    p.Result->SetNumber(value);
}

void FnInputString(TFuncParams& p)
{
    const std::optional<std::string> answer = vcl::UiServices().InputBox("INPUT (string)", p.TextUtf8(0), "");
    // No answer and an empty answer both give an empty text.
    p.Result->SetTextUtf8(answer.value_or(std::string()));
}

const TBuiltinRow kDialogRows[] = {
    {"message|infodialog", FnInfoDialog, "s", nullptr, bcDialog},
    {"warning|warningdialog", FnWarningDialog, "s", nullptr, bcDialog},
    {"errordialog", FnErrorDialog, "s", nullptr, bcDialog},
    {"askdialog", FnAskDialog, "s", nullptr, bcDialog},
    {"inputnumber", FnInputNumber, "s", nullptr, bcDialog},
    {"inputstring", FnInputString, "s", nullptr, bcDialog},
};

} // namespace

// A const at namespace scope is local to its source by default; the extern declaration in
// GenericFamilies.h is what makes this one linkable.
const TBuiltinFamily kGenericDialogFunctions{"dialogs", bsGeneric, kDialogRows};

} // namespace ov
