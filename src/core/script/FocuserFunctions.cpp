// The functions of focuser 1 ("focuser.", "focusstring"); "focuser.autofocus"
// belongs to the camera family.
#include "script/DeviceFamilies.h"

#include "devices/SequenceSteps.h"
#include "devicewindows/ScriptEvents.h"
#include "platform/Clock.h"
#include "script/DeviceScriptSupport.h"
#include "script/GenericSupport.h"
#include "script/TFFocuser.h"
#include "vcl/Rounding.h"

#include <optional>
#include <string>

namespace ov {

namespace focuser_functions {

// After a connection the focuser is given time to answer its first queries.
constexpr uint32_t kConnectSleepMs = 50;

// Takes the connecting function as a pointer so that each way of connecting shares the same pause.
// The pause blocks the caller, and it is also spent when the connection failed.
bool ConnectAndSettle(bool (*connect)())
{
    const bool connected = connect();
    platform::SleepMs(kConnectSleepMs);
    return connected;
}

void FnConnect(TFuncParams& p)
{
    // A failed connection is an error of the script here. "focuser.silentconnect" makes the same
    // attempt but returns false, which lets a script go on without a focuser.
    if (ConnectAndSettle(ConnectFocuser))
        SetBool(p, true);
    else
        p.Fail("Cannot connect focuser");
}

void FnSilentConnect(TFuncParams& p)
{
    SetBool(p, ConnectAndSettle(ConnectFocuser));
}

void FnConnectAscom(TFuncParams& p)
{
    // Fails like "focuser.connect", with a message of its own that names the kind of driver.
    if (ConnectAndSettle(TFFocuser::ConnectAscom))
        SetBool(p, true);
    else
        p.Fail("Cannot connect ASCOM focuser");
}

void FnConnectSimulator(TFuncParams& p)
{
    ConnectAndSettle(TFFocuser::ConnectSimulator);
    SetBool(p, true);
}

void FnConnected(TFuncParams& p)
{
    SetBool(p, FocuserIsConnected());
}

void FnDisconnect(TFuncParams& p)
{
    TFFocuser::Disconnect();
    SetNone(p);
}

void FnName(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFFocuser::Name());
}

void FnPosition(TFuncParams& p)
{
    // A position the focuser did not give would send a script's next move
    // (position + steps) to a place computed from nothing.
    const std::optional<int32_t> position = TFFocuser::Position();
    if (!position) {
        p.Fail("Focuser position unknown");
        return;
    }
    p.Result->SetNumber(*position);
}

void FnTemperature(TFuncParams& p)
{
    p.Result->SetNumber(TFFocuser::Temperature());
}

void FnIsMoving(TFuncParams& p)
{
    SetBool(p, TFFocuser::IsMoving());
}

void FnFocuserWait(TFuncParams& p)
{
    // Nothing is waited for inside this function: it returns at once and hands the waiting state
    // to the run through NewState.
    p.NewState = kScriptStateWaitsFocuser;
    SetNone(p);
}

// A focus code runs the full-frame autofocus with that code as its one
// argument (and its guards); any other position is a move without a wait.
void GotoPosition(TFuncParams& p, int32_t position)
{
    // This test must come before the move: a focus code is an ordinary integer and would otherwise
    // be sent to the focuser as a position. The code goes on unchanged in the parameter that can
    // also hold an exposure.
    if (IsNoFocusMove(position)) {
        StartFullFrameAutoFocus(p, position);
        return;
    }
    TFFocuser::GotoAbsolute(position);
    SetNone(p);
}

void FnGotoAbsolute(TFuncParams& p)
{
    // Rounds to the nearest step, whereas "focuser.gotorelative" cuts the fraction off: 10.7 means
    // position 11 here but 10 steps there.
    GotoPosition(p, ScriptRoundInt32(p.Number(0)));
}

void FnGoto(TFuncParams& p)
{
    const int32_t position = TFFocuser::Goto(p.TextUtf8(0));
    // A negative number from TFFocuser::Goto means the text gave no usable position, and nothing
    // has to be moved. Zero is a valid position and passes. The result still goes through
    // GotoPosition, so a text that stands for a focus code starts the autofocus.
    if (position < 0) {
        p.Fail("Invalid focus position");
        return;
    }
    GotoPosition(p, position);
}

void FnGotoRelative(TFuncParams& p)
{
    // The sign gives the direction and survives the truncation: -10.7 becomes -10 steps. Focus
    // codes are not looked for here, since this number is a distance and not a position.
    TFFocuser::GotoRelative(ScriptTruncInt32(p.Number(0)));
    SetNone(p);
}

void FnSoftwareCompensation(TFuncParams& p)
{
    // Any number other than 0 switches the compensation on, so 0.3 and -1 do as well. This differs
    // from "dome.setslaved", which needs more than 0.5.
    SetBool(p, TFFocuser::SoftwareCompensation(p.Number(0) != 0.0));
}

void FnAscomCompensation(TFuncParams& p)
{
    SetBool(p, TFFocuser::AscomCompensation(p.Number(0) != 0.0));
}

void FnFocusString(TFuncParams& p)
{
    // The number is rounded first, so 1500.2 is shown as "1500" unless that position is a focus
    // code, which is shown as "[Autofocus]".
    const int32_t position = RoundClamped(p.Number(0));
    p.Result->SetTextUtf8(TFFocuser::FocusString(position) ? std::string("[Autofocus]")
                                                           : std::to_string(position));
}

// The rows that connect, disconnect or ask for the name or the connection work without a focuser
// and so have no guard. "focusstring" only formats a number: it has neither a guard nor the device
// flag.
const TBuiltinRow kRows[] = {
    {"focuser.connect", FnConnect, "", nullptr, bcDevice},
    {"focuser.silentconnect", FnSilentConnect, "", nullptr, bcDevice},
    {"focuser.connectascom", FnConnectAscom, "", nullptr, bcDevice},
    {"focuser.connectsimulator", FnConnectSimulator, "", nullptr, bcDevice},
    {"focuser.connected", FnConnected, "", nullptr, bcDevice},
    {"focuser.disconnect", FnDisconnect, "", nullptr, bcDevice},
    {"focuser.name", FnName, "", nullptr, bcDevice},
    {"focuser.position", FnPosition, "", RequireFocuser, bcDevice},
    {"focuser.temperature", FnTemperature, "", RequireFocuser, bcDevice},
    {"focuser.ismoving", FnIsMoving, "", RequireFocuser, bcDevice},
    {"focuser.wait", FnFocuserWait, "", RequireFocuser, bcDevice},
    {"focuser.gotoabsolute", FnGotoAbsolute, "n", RequireFocuser, bcDevice},
    {"focuser.goto", FnGoto, "s", RequireFocuser, bcDevice},
    {"focuser.gotorelative", FnGotoRelative, "n", RequireFocuser, bcDevice},
    {"focuser.softwarecompensation", FnSoftwareCompensation, "n", RequireFocuser, bcDevice},
    {"focuser.ascomcompensation", FnAscomCompensation, "n", RequireFocuser, bcDevice},
    {"focusstring", FnFocusString, "n"},
};

} // namespace focuser_functions

const TBuiltinFamily kFocuserFunctions{"focuser", bsFamily, focuser_functions::kRows};

} // namespace ov
