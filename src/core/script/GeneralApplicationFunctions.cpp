// The general functions of dialogs, speech, options and the observatory
// (found without a prefix), and those of the script's own control, the
// output pane, the system and the star-removal plug-in.
#include "script/GeneralFamilies.h"

#include "devicewindows/ScriptEvents.h"
#include "platform/Clock.h"
#include "script/GenericSupport.h"
#include "script/ImageScriptSupport.h"
#include "script/TFAstro.h"
#include "script/TIBasicArray.h"
#include "script/TVMExecuter.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

namespace {

// Shared by "starnet.check" and "starnet.execute", so a script sees the same message from both.
constexpr std::string_view kStarnetMissing = "StarNet plugin is not loaded, click menu Plugin";

// Makes a script array with one text element for each entry, in the same order. An empty list
// gives an array of size 0 rather than no result.
void SetTextArray(TFuncParams& p, const std::vector<std::string>& texts)
{
    IBasicArray array = NewBasicArray();
    array->SetSize(static_cast<int32_t>(texts.size()), -1);
    for (size_t i = 0; i < texts.size(); ++i)
        array->Elements[i].SetTextUtf8(texts[i]);
    // The array is moved into the result, so it must be filled before this line and not used after
    // it.
    p.Result->SetArray(std::move(array));
}

// The file and folder pickers need a person at a screen: a headless run
// stops rather than going on with an empty name.
void FnSelectFile(TFuncParams& p)
{
    if (RefusedHeadless(p, "selectfile")) return;
    // When no file was chosen the script gets an empty text and no error, so it has to test for
    // that itself.
    p.Result->SetTextUtf8(TFAstro::SelectFile(p.TextUtf8(0), p.TextUtf8(1)).value_or(std::string()));
}

void FnSelectFiles(TFuncParams& p)
{
    if (RefusedHeadless(p, "selectfiles")) return;
    SetTextArray(p, TFAstro::SelectFiles(p.TextUtf8(0), p.TextUtf8(1)));
}

void FnSelectDir(TFuncParams& p)
{
    if (RefusedHeadless(p, "selectdir")) return;
    p.Result->SetTextUtf8(TFAstro::SelectDir(p.TextUtf8(0), p.TextUtf8(1)));
}

void FnInputButton(TFuncParams& p)
{
    // The row's "*" leaves the check of the arguments to this function. It accepts 2 to 13 texts:
    // the message and 1 to 12 captions. Any other call returns without a result, before the test
    // for a headless run.
    if (p.ArgCount < 2 || p.ArgCount > 13) return;
    for (int32_t i = 0; i < p.ArgCount; ++i)
        if (ArgumentCode(*p.Args[static_cast<size_t>(i)]) != acString) return;
    if (RefusedHeadless(p, "inputbutton")) return;
    // Argument 0 is the message, so the captions start at 1: ("Go on?", "Yes", "No") gives the
    // captions "Yes" and "No".
    std::vector<std::string> captions;
    for (int32_t i = 1; i < p.ArgCount; ++i)
        captions.push_back(p.TextUtf8(i));
    p.Result->SetTextUtf8(TFAstro::InputButton(p.TextUtf8(0), captions));
}

void FnSpeak(TFuncParams& p)
{
    TFAstro::Speak(p.TextUtf8(0));
    SetNone(p);
}

void FnKeyboardCtrl(TFuncParams& p)
{
    SetBool(p, TFAstro::KeyboardCtrl());
}

void FnTestArray(TFuncParams& p)
{
    // A fixed array of five texts, which depends on no device, file or dialog.
    SetTextArray(p, {"st0", "st1", "st2", "st3", "st4"});
}

// The option name in lower case, a number value as text.
void FnGeneralSetOption(TFuncParams& p)
{
    // Options are handed over as text, so the number 5 and the text "5" set the same value.
    const std::string value =
        ArgumentCode(*p.Args[1]) == acNumber ? vcl::FloatToStr(p.Number(1)) : p.TextUtf8(1);
    SetBool(p, TFAstro::SetOption(LowerCaseAscii(p.TextUtf8(0)), value));
}

void FnGetOption(TFuncParams& p)
{
    // The name is lowered just as in "setoption"; both must do it alike, or a value set under a
    // mixed-case name would be asked for under another one.
    p.Result->SetTextUtf8(TFAstro::GetOption(LowerCaseAscii(p.TextUtf8(0))));
}

void FnSetStarAperture(TFuncParams& p)
{
    TFAstro::SetStarAperture(p.Number(0), p.Number(1), p.Number(2));
    SetNone(p);
}

void FnSetCameraSn(TFuncParams& p)
{
    TFAstro::SetCameraSn(p.Number(0), p.Number(1), p.Number(2));
    SetNone(p);
}

void FnPreprocessing(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::Preprocessing(p.TextUtf8(0)));
}

void FnPauseResume(TFuncParams& p)
{
    TFAstro::PauseResume();
    SetNone(p);
}

void FnObservatoryLatitude(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::ObservatoryLatitude());
}

void FnObservatoryLongitude(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::ObservatoryLongitude());
}

void FnObservatoryOpen(TFuncParams& p)
{
    SetBool(p, TFAstro::ObservatoryOpen(p.TextUtf8(0)));
}

void FnScriptStop(TFuncParams& p)
{
    // Only asks for the stop: the state is handed to the run through NewState after this function
    // has returned.
    SetNone(p);
    p.NewState = ssStopped;
}

void FnScriptExecute(TFuncParams& p)
{
    SetNone(p);
    // The present script ends whatever ScriptExecute does with the text, because no result of that
    // call is looked at.
    p.NewState = ssStopped;
    TFAstro::ScriptExecute(p.TextUtf8(0));
}

// As "wait", without its upper limit.
void FnScriptPause(TFuncParams& p)
{
    SetNone(p);
    double seconds = p.Number(0);
    // Written as a negated test so that a NaN also returns at once, together with zero and
    // negative numbers.
    if (!(seconds > 0)) return;
    // The cap keeps the milliseconds within 32 bits: 2e6 seconds are 2,000,000,000 ms, just below
    // the limit of 2,147,483,647. Without it the cast below could overflow.
    if (seconds > 2e6) seconds = 2e6;
    const int32_t ms = static_cast<int32_t>(std::nearbyint(1000.0 * seconds));
    // A short pause sleeps right here and blocks the caller; a longer one is left to the run as a
    // timed wait. So 0.5 sleeps 500 ms in place, while 0.6 sets WaitMs to 600.
    if (seconds <= 0.5) {
        platform::SleepMs(static_cast<uint32_t>(ms));
        return;
    }
    p.NewState = ssTimedWait;
    p.WaitMs = ms;
}

void FnOutputSetLines(TFuncParams& p)
{
    TFAstro::OutputSetLines(RoundClamped(p.Number(0)));
    SetNone(p);
}

void FnSystemShutdown(TFuncParams& p)
{
    SetNone(p);
    // Only an accepted shutdown stops the script. After a cancelled one it goes on without an
    // error, and a refused one is reported as a failure.
    switch (TFAstro::SystemShutdown()) {
    case TFAstro::TShutdownResult::Cancelled:
        break;
    case TFAstro::TShutdownResult::Refused:
        p.Fail("System shutdown refused");
        break;
    case TFAstro::TShutdownResult::Accepted:
        p.NewState = ssStopped;
        break;
    }
}

void FnStarnetCheck(TFuncParams& p)
{
    SetNone(p);
    if (!TFAstro::StarnetCheck()) p.Fail(std::string(kStarnetMissing));
}

void FnStarnetExecute(TFuncParams& p)
{
    SetNone(p);
    // Returns before the waiting state is set; otherwise the script would wait for a run that
    // never started.
    if (!TFAstro::StarnetExecute()) return p.Fail(std::string(kStarnetMissing));
    p.NewState = kScriptStateWaitsStarNet;
}

const TBuiltinRow kApplicationRows[] = {
    {"selectfile", FnSelectFile, "ss", nullptr, bcDialog | bcFiles},
    {"selectfiles", FnSelectFiles, "ss", nullptr, bcDialog | bcFiles},
    {"selectdir", FnSelectDir, "ss", nullptr, bcDialog | bcFiles},
    {"inputbutton", FnInputButton, "*", nullptr, bcDialog},
    {"speak", FnSpeak, "s", nullptr, bcExternal},
    {"keyboardctrl", FnKeyboardCtrl, ""},
    {"test$array", FnTestArray, ""},
    {"setoption", FnGeneralSetOption, "ss|sn"},
    {"getoption", FnGetOption, "s"},
    {"setstaraperture", FnSetStarAperture, "nnn"},
    {"setcamerasn", FnSetCameraSn, "nnn"},
    {"preprocessing", FnPreprocessing, "s", nullptr, bcFiles | bcImage},
    {"pauseresume", FnPauseResume, "", nullptr, bcExternal},
};

// A "|" in the first column gives one function a second name, as in
// "system.shutdown|system.shutdownwindows". The flags in the last column must cover everything a
// function touches, so the shutdown row combines four of them.
const TBuiltinRow kScriptControlRows[] = {
    {"observatory.latitude", FnObservatoryLatitude, ""},
    {"observatory.longitude", FnObservatoryLongitude, ""},
    {"observatory.open", FnObservatoryOpen, "s", nullptr, bcFiles},
    {"script.stop", FnScriptStop, ""},
    {"script.execute", FnScriptExecute, "s", nullptr, bcFiles},
    {"script.pause", FnScriptPause, "n"},
    {"output.setlines", FnOutputSetLines, "n"},
    {"system.shutdown|system.shutdownwindows", FnSystemShutdown, "", nullptr,
     bcDialog | bcImage | bcExternal | bcShutdown},
    {"starnet.check", FnStarnetCheck, "", nullptr, bcExternal},
    {"starnet.execute", FnStarnetExecute, "", nullptr, bcExternal},
};

} // namespace

const TBuiltinFamily kGeneralApplicationFunctions{"application", bsGeneral, kApplicationRows};
const TBuiltinFamily kScriptControlFunctions{"script control", bsFamily, kScriptControlRows};

} // namespace ov
