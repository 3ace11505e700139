// The "remotescript." functions, which drive the script of another running
// instance of the program, and the "log." functions, which write script
// lines into the night log.
#include "script/GeneralFamilies.h"

#include "devices/DeviceLog.h"
#include "script/GenericSupport.h"
#include "script/TFRemoteScript.h"

namespace ov {

namespace {

// The state codes of the other instance's answer.
constexpr int32_t kNoInstance = -1;
// Counts as not running, just like the missing instance.
constexpr int32_t kStopped = 161;
constexpr int32_t kTimedWait = 169;
// Lies outside the run 163 to 168 that also means waiting, so FnRemoteIsWaiting tests it
// separately.
constexpr int32_t kWaitsSequencer = 170;

void FnRemoteExecute(TFuncParams& p)
{
    // A call without an argument passes an empty text on to Execute.
    SetBool(p, TFRemoteScript::Execute(p.ArgCount > 0 ? p.TextUtf8(0) : std::string()));
}

void FnRemoteStop(TFuncParams& p)
{
    SetBool(p, TFRemoteScript::Stop());
}

void FnRemoteResume(TFuncParams& p)
{
    SetBool(p, TFRemoteScript::Resume());
}

void FnRemoteIsRunning(TFuncParams& p)
{
    // Asked once and kept, so both comparisons judge the same answer; two calls could see the
    // state change in between.
    const int32_t state = TFRemoteScript::State();
    SetBool(p, state != kNoInstance && state != kStopped);
}

void FnRemoteIsPaused(TFuncParams& p)
{
    // A timed wait counts as paused and as running, but not as waiting: code 169 gives true, true
    // and false in the three queries.
    SetBool(p, TFRemoteScript::State() == kTimedWait);
}

void FnRemoteIsWaiting(TFuncParams& p)
{
    const int32_t state = TFRemoteScript::State();
    // 165 and 170 give true; 169 falls between them and is left out because it belongs to
    // FnRemoteIsPaused.
    SetBool(p, (state >= 163 && state <= 168) || state == kWaitsSequencer);
}

void FnLogOk(TFuncParams& p)
{
    // The last argument is the only difference from FnLogError, which passes true to mark the line
    // as an error.
    LogWriteForced(LogScript, p.TextUtf8(0), false);
    SetNone(p);
}

void FnLogError(TFuncParams& p)
{
    LogWriteForced(LogScript, p.TextUtf8(0), true);
    SetNone(p);
}

const TBuiltinRow kRemoteScriptRows[] = {
    {"remotescript.execute", FnRemoteExecute, "|s", nullptr, bcExternal},
    {"remotescript.stop", FnRemoteStop, "", nullptr, bcExternal},
    {"remotescript.resume", FnRemoteResume, "", nullptr, bcExternal},
    {"remotescript.isrunning", FnRemoteIsRunning, "", nullptr, bcExternal},
    {"remotescript.ispaused", FnRemoteIsPaused, "", nullptr, bcExternal},
    {"remotescript.iswaiting", FnRemoteIsWaiting, "", nullptr, bcExternal},
    {"log.ok", FnLogOk, "s", nullptr, bcFiles},
    {"log.error", FnLogError, "s", nullptr, bcFiles},
};

} // namespace

// Both name groups share this one family, though their rows differ in category: bcExternal for the
// remote calls, bcFiles for the log.
const TBuiltinFamily kRemoteScriptFunctions{"remote script and log", bsFamily, kRemoteScriptRows};

} // namespace ov
