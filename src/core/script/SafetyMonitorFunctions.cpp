// The functions of the safety monitor ("safetymonitor."), through its facade.
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFObservatory.h"

namespace ov {

namespace {

void FnSafetyConnect(TFuncParams& p)
{
    // The outcome is judged by RequireSafetyMonitor on the next line, not by Connect's return
    // value, which only the silent form passes to the script.
    TFSafetyMonitor::Connect();
    if (RequireSafetyMonitor(p)) SetNone(p);
}

void FnSafetySilentConnect(TFuncParams& p)
{
    SetBool(p, TFSafetyMonitor::Connect());
}

void FnSafetyDisconnect(TFuncParams& p)
{
    TFSafetyMonitor::Disconnect();
    SetNone(p);
}

void FnSafetyConnected(TFuncParams& p)
{
    SetBool(p, SafetyMonitorIsConnected());
}

void FnSafetyStatus(TFuncParams& p)
{
    // Hands over the raw number, so a script can tell apart the states that safetymonitor.issafe
    // folds into false.
    p.Result->SetNumber(TFSafetyMonitor::Status());
}

// Not safe and unknown are both not safe.
void FnSafetyIsSafe(TFuncParams& p)
{
    // Strictly above zero: 1 gives true, 0 and -1 give false.
    SetBool(p, TFSafetyMonitor::Status() > 0);
}

// Only the two status queries carry the check for a monitor. The connection functions must work
// without one, or a script could never connect.
const TBuiltinRow kSafetyRows[] = {
    {"safetymonitor.connect", FnSafetyConnect, "", nullptr, bcDevice},
    {"safetymonitor.silentconnect", FnSafetySilentConnect, "", nullptr, bcDevice},
    {"safetymonitor.disconnect", FnSafetyDisconnect, "", nullptr, bcDevice},
    {"safetymonitor.connected", FnSafetyConnected, "", nullptr, bcDevice},
    {"safetymonitor.status", FnSafetyStatus, "", RequireSafetyMonitor, bcDevice},
    {"safetymonitor.issafe", FnSafetyIsSafe, "", RequireSafetyMonitor, bcDevice},
};

} // namespace

// Needs the extern declaration from ObservatoryFamilies.h to be seen outside this file.
const TBuiltinFamily kSafetyMonitorFunctions{"safety monitor", bsFamily, kSafetyRows};

} // namespace ov
