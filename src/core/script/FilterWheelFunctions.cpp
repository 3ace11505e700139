// The functions of the filter wheel ("wheel."), through its window.
#include "devicewindows/ScriptEvents.h"
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFObservatory.h"

namespace ov {

namespace {

void FnWheelConnect(TFuncParams& p)
{
    TFFilterWheel::Connect();
    if (RequireFilterWheel(p)) SetNone(p);
}

void FnWheelDisconnect(TFuncParams& p)
{
    TFFilterWheel::Disconnect();
    SetNone(p);
}

void FnWheelConnected(TFuncParams& p)
{
    SetBool(p, TFFilterWheel::Connected());
}

void FnWheelFilters(TFuncParams& p)
{
    p.Result->SetNumber(TFFilterWheel::Filters());
}

void FnWheelPosition(TFuncParams& p)
{
    p.Result->SetNumber(TFFilterWheel::Position());
}

void FnWheelPositionName(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFFilterWheel::PositionName());
}

void FnWheelIsMoving(TFuncParams& p)
{
    SetBool(p, TFFilterWheel::IsMoving());
}

// A number goes to that filter, a text to the filter of its first letter.
// The result tells whether the filter is in place: a move the wheel refused
// is no success.
void FnWheelGoto(TFuncParams& p)
{
    bool moved = false;
    const bool found = p.Args[0]->Tag == vtString ? TFFilterWheel::GotoByName(p.TextUtf8(0), &moved)
                                                  : TFFilterWheel::Goto(ScriptToInt(p.Number(0)), &moved);
    if (!found) return p.Fail("Filter not found");
    SetBool(p, moved);
}

void FnWheelWait(TFuncParams& p)
{
    SetNone(p);
    p.NewState = kScriptStateWaitsWheel;
}

const TBuiltinRow kWheelRows[] = {
    {"wheel.connect", FnWheelConnect, "", nullptr, bcDevice},
    {"wheel.disconnect", FnWheelDisconnect, "", nullptr, bcDevice},
    {"wheel.connected", FnWheelConnected, "", nullptr, bcDevice},
    {"wheel.filters", FnWheelFilters, "", RequireFilterWheel, bcDevice},
    {"wheel.position", FnWheelPosition, "", RequireFilterWheel, bcDevice},
    {"wheel.positionname", FnWheelPositionName, "", RequireFilterWheel, bcDevice},
    {"wheel.ismoving", FnWheelIsMoving, "", RequireFilterWheel, bcDevice},
    {"wheel.goto", FnWheelGoto, "n|s", RequireFilterWheel, bcDevice},
    {"wheel.wait", FnWheelWait, "", RequireFilterWheel, bcDevice},
};

} // namespace

const TBuiltinFamily kFilterWheelFunctions{"filter wheel", bsFamily, kWheelRows};

} // namespace ov
