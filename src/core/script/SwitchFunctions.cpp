// The functions of the two switch boxes ("switch." and "switch2."), through
// their facades.
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFObservatory.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

// Box 1 or 2: its bridge and its guard.
template <int32_t Box> struct TSwitchBox
{
    using Bridge = TFSwitch<Box>;
    // Box is a template constant, so each instantiation is tied to one box. The wrapper gives both
    // guards one name, which lets the handlers below pass Require on as a function.
    static bool Require(TFuncParams& p) { return Box == 2 ? RequireSwitch2(p) : RequireSwitch(p); }
    static bool Connected() { return Box == 2 ? Switch2IsConnected() : Switch1IsConnected(); }
};

template <int32_t Box> void FnSwitchConnect(TFuncParams& p)
{
    // The result of Connect is ignored here; the guard that follows decides whether the call
    // succeeded. The silent variant returns that result to the script instead.
    TSwitchBox<Box>::Bridge::Connect();
    if (TSwitchBox<Box>::Require(p)) SetNone(p);
}

template <int32_t Box> void FnSwitchSilentConnect(TFuncParams& p)
{
    SetBool(p, TSwitchBox<Box>::Bridge::Connect());
}

template <int32_t Box> void FnSwitchDisconnect(TFuncParams& p)
{
    // No guard runs first, so a script may disconnect a box that is not connected.
    TSwitchBox<Box>::Bridge::Disconnect();
    SetNone(p);
}

template <int32_t Box> void FnSwitchConnected(TFuncParams& p)
{
    SetBool(p, TSwitchBox<Box>::Connected());
}

template <int32_t Box> void FnSwitchGet(TFuncParams& p)
{
    // The table does not check these calls, so GuardedNumbers gets both the box's guard and the
    // expected number of arguments. When it returns false no result is set here.
    if (GuardedNumbers(p, TSwitchBox<Box>::Require, 1))
        p.Result->SetNumber(TSwitchBox<Box>::Bridge::Get(RoundClamped(p.Number(0))));
}

template <int32_t Box> void FnSwitchSet(TFuncParams& p)
{
    if (!GuardedNumbers(p, TSwitchBox<Box>::Require, 2)) return;
    // Both the switch number and the state are rounded to integers, and acceptance is returned to
    // the script as 1 or 0.
    const bool accepted = TSwitchBox<Box>::Bridge::Set(RoundClamped(p.Number(0)), RoundClamped(p.Number(1)));
    p.Result->SetNumber(accepted ? 1 : 0);
}

template <int32_t Box> void FnSwitchGetValue(TFuncParams& p)
{
    if (GuardedNumbers(p, TSwitchBox<Box>::Require, 1))
        p.Result->SetNumber(TSwitchBox<Box>::Bridge::GetValue(RoundClamped(p.Number(0))));
}

template <int32_t Box> void FnSwitchSetValue(TFuncParams& p)
{
    if (!GuardedNumbers(p, TSwitchBox<Box>::Require, 2)) return;
    // Only the switch number is rounded; the value keeps its fraction, which is the difference
    // from the plain set function.
    const bool accepted = TSwitchBox<Box>::Bridge::SetValue(RoundClamped(p.Number(0)), p.Number(1));
    p.Result->SetNumber(accepted ? 1 : 0);
}

template <int32_t Box> void FnSwitchGetName(TFuncParams& p)
{
    if (GuardedNumbers(p, TSwitchBox<Box>::Require, 1))
        p.Result->SetTextUtf8(TSwitchBox<Box>::Bridge::GetName(RoundClamped(p.Number(0))));
}

// Rows marked "*" have no guard in the table, because their handlers check connection and
// arguments through GuardedNumbers. A handler added with "*" must do the same before it reads an
// argument. Both boxes share the templates, so a new function needs one row for each box with the
// matching template number.
const TBuiltinRow kSwitchFunctionRows[] = {
    {"switch.connect", FnSwitchConnect<1>, "", nullptr, bcDevice},
    {"switch.silentconnect", FnSwitchSilentConnect<1>, "", nullptr, bcDevice},
    {"switch.disconnect", FnSwitchDisconnect<1>, "", nullptr, bcDevice},
    {"switch.connected", FnSwitchConnected<1>, "", nullptr, bcDevice},
    {"switch.get", FnSwitchGet<1>, "*", nullptr, bcDevice},
    {"switch.set", FnSwitchSet<1>, "*", nullptr, bcDevice},
    {"switch.getvalue", FnSwitchGetValue<1>, "*", nullptr, bcDevice},
    {"switch.setvalue", FnSwitchSetValue<1>, "*", nullptr, bcDevice},
    {"switch.getname", FnSwitchGetName<1>, "*", nullptr, bcDevice},
    {"switch2.connect", FnSwitchConnect<2>, "", nullptr, bcDevice},
    {"switch2.silentconnect", FnSwitchSilentConnect<2>, "", nullptr, bcDevice},
    {"switch2.disconnect", FnSwitchDisconnect<2>, "", nullptr, bcDevice},
    {"switch2.connected", FnSwitchConnected<2>, "", nullptr, bcDevice},
    {"switch2.get", FnSwitchGet<2>, "*", nullptr, bcDevice},
    {"switch2.set", FnSwitchSet<2>, "*", nullptr, bcDevice},
    {"switch2.getvalue", FnSwitchGetValue<2>, "*", nullptr, bcDevice},
    {"switch2.setvalue", FnSwitchSetValue<2>, "*", nullptr, bcDevice},
    {"switch2.getname", FnSwitchGetName<2>, "*", nullptr, bcDevice},
};

} // namespace

const TBuiltinFamily kSwitchFunctions{"switches", bsFamily, kSwitchFunctionRows};

} // namespace ov
