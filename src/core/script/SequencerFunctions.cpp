// The functions of the camera window's sequencer ("sequencer.").
#include "script/DeviceFamilies.h"

#include "devicewindows/ScriptEvents.h"
#include "script/DeviceScriptSupport.h"
#include "script/GenericSupport.h"
#include "script/TFSequencer.h"
#include "vcl/Rounding.h"

#include <string>

namespace ov {

namespace sequencer_functions {

void FnStart(TFuncParams& p)
{
    std::string message;
    // The text is used only when Start returns false; it then becomes the script's error, so a
    // failed start never shows up as a false result.
    if (TFSequencer::Start(message))
        SetNone(p);
    else
        p.Fail("Sequencer: " + message);
}

void FnStop(TFuncParams& p)
{
    TFSequencer::Stop();
    SetBool(p, true);
}

void FnClear(TFuncParams& p)
{
    SetBool(p, TFSequencer::Clear());
}

void FnRepeat(TFuncParams& p)
{
    // Script numbers are floating point, so counts are rounded to an integer before they reach the
    // sequencer.
    SetBool(p, TFSequencer::Repeat(RoundClamped(p.Number(0))));
}

// The focus column: a text as it is, a number rounded, none empty.
std::string FocusArgument(const TFuncParams& p)
{
    // The fifth argument is optional, so the count must be checked before Args[4] is read.
    if (p.ArgCount < 5) return {};
    if (p.Args[4]->Tag == vtString) return p.TextUtf8(4);
    return std::to_string(RoundClamped(p.Number(4)));
}

void FnAdd(TFuncParams& p)
{
    // The second and fourth arguments are rounded, while the third goes on with its fraction. The
    // first four are read without a count check, which relies on each form in the table row having
    // at least four arguments.
    SetBool(p, TFSequencer::Add(p.TextUtf8(0), RoundClamped(p.Number(1)), p.Number(2),
                                RoundClamped(p.Number(3)), FocusArgument(p)));
}

void FnOpen(TFuncParams& p)
{
    SetBool(p, TFSequencer::Open(p.TextUtf8(0)));
}

void FnActive(TFuncParams& p)
{
    SetBool(p, TFSequencer::Active());
}

void FnIndex(TFuncParams& p)
{
    p.Result->SetNumber(TFSequencer::Index());
}

void FnSequencerCount(TFuncParams& p)
{
    p.Result->SetNumber(TFSequencer::Count());
}

void FnIsLast(TFuncParams& p)
{
    SetBool(p, TFSequencer::IsLast());
}

void FnAutoSave(TFuncParams& p)
{
    // The type of the first argument chooses between two forms: a number switches saving on or
    // off, with 1 above the 0.5 threshold and 0 below it; a text goes on to the naming call.
    if (p.Args[0]->Tag != vtString) {
        TFSequencer::AutoSave(p.Number(0) > 0.5);
        SetNone(p);
        return;
    }
    // A missing second text is passed as an empty one. The returned text is the error, and empty
    // means success.
    const std::string error = TFSequencer::AutoSaveName(p.TextUtf8(0), p.ArgCount > 1 ? p.TextUtf8(1) : "");
    if (error.empty())
        SetNone(p);
    else
        p.Fail(error);
}

void FnNewWindow(TFuncParams& p)
{
    TFSequencer::NewWindow(p.Number(0) > 0.5);
    SetNone(p);
}

// A wait goes on from a sequence that the previous "sequencer.waitone" left
// paused.
void WaitForSequence(TFuncParams& p, uint8_t state)
{
    // Without a camera the call ends here, before the sequence is prepared or a wait state is
    // requested.
    if (!RequireCamera(p)) return;
    TFSequencer::PrepareWait();
    // The function does not wait itself: it returns at once and asks for the wait through
    // NewState. The two callers differ only in the state they pass.
    p.NewState = state;
    SetNone(p);
}

void FnWaitAll(TFuncParams& p)
{
    WaitForSequence(p, kScriptStateWaitsSequence);
}

void FnWaitOne(TFuncParams& p)
{
    WaitForSequence(p, kScriptStateWaitsSequenceStep);
}

// A row holds the script name, the handler, the accepted argument forms separated by "|" with one
// letter per argument, a guard and the category bits. The handlers index their arguments according
// to these forms, so change both together. The pure queries active, index, count and islast have
// no guard and can be called without a sequence window.
const TBuiltinRow kRows[] = {
    {"sequencer.start", FnStart, "", RequireSequenceWindow, bcDevice},
    {"sequencer.stop", FnStop, "", RequireSequenceWindow, bcDevice},
    {"sequencer.clear", FnClear, "", RequireSequenceWindow, bcDevice},
    {"sequencer.repeat", FnRepeat, "n", RequireSequenceWindow, bcDevice},
    {"sequencer.add", FnAdd, "snnn|snnns|snnnn", RequireSequenceWindow, bcDevice},
    {"sequencer.open", FnOpen, "s", RequireSequenceWindow, bcDevice | bcFiles},
    {"sequencer.active", FnActive, "", nullptr, bcDevice},
    {"sequencer.index", FnIndex, "", nullptr, bcDevice},
    {"sequencer.count", FnSequencerCount, "", nullptr, bcDevice},
    {"sequencer.islast", FnIsLast, "", nullptr, bcDevice},
    {"sequencer.autosave", FnAutoSave, "n|s|ss", RequireSequenceWindow, bcDevice},
    {"sequencer.newwindow", FnNewWindow, "n", RequireSequenceWindow, bcDevice},
    {"sequencer.waitall", FnWaitAll, "", RequireSequenceWindow, bcDevice},
    {"sequencer.waitone", FnWaitOne, "", RequireSequenceWindow, bcDevice},
};

} // namespace sequencer_functions

const TBuiltinFamily kSequencerFunctions{"sequencer", bsFamily, sequencer_functions::kRows};

} // namespace ov
