// The functions of the meridian-flip monitor ("meridianmonitor."), through
// the telescope window.
#include "script/DeviceScriptSupport.h"
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFTelescope.h"

namespace ov {

namespace {

// The quiet start: refusals go to the device log; a mount on the east side
// answers true without starting the monitor.
void FnMeridianStart(TFuncParams& p)
{
    SetBool(p, TFTelescope::MeridianMonitorStart());
}

void FnMeridianStop(TFuncParams& p)
{
    TFTelescope::MeridianMonitorStop();
    SetBool(p, true);
}

void FnMeridianActive(TFuncParams& p)
{
    SetBool(p, TFTelescope::MeridianMonitorActive());
}

void FnMeridianFlipping(TFuncParams& p)
{
    SetBool(p, TFTelescope::MeridianMonitorFlipping());
}

const TBuiltinRow kMeridianMonitorRows[] = {
    {"meridianmonitor.start", FnMeridianStart, "", RequireTelescope, bcDevice},
    {"meridianmonitor.stop", FnMeridianStop, "", RequireTelescope, bcDevice},
    {"meridianmonitor.active", FnMeridianActive, "", RequireTelescope, bcDevice},
    {"meridianmonitor.flipping", FnMeridianFlipping, "", RequireTelescope, bcDevice},
};

} // namespace

const TBuiltinFamily kMeridianMonitorFunctions{"meridian monitor", bsFamily, kMeridianMonitorRows};

} // namespace ov
