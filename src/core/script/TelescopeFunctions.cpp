// The functions of the mount ("telescope."), through the telescope window.
#include "devices/IFormGUITelescope.h"
#include "devicewindows/ScriptEvents.h"
#include "script/DeviceScriptSupport.h"
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFTelescope.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ov {

namespace {

// The checks of the coordinate arguments, after the guard.
bool EquatorialOk(TFuncParams& p, double ra, double dec)
{
    if (ra >= 0.0 && ra < 24.0 && dec >= -90.0 && dec <= 90.0) return true;
    p.Fail(vcl::Format("Invalid equatorial coordinates:  %4.2f  %4.2f", {ra, dec}));
    return false;
}

bool AltazimuthOk(TFuncParams& p, double az, double alt)
{
    if (az >= 0.0 && az < 360.0 && alt >= -90.0 && alt <= 90.0) return true;
    p.Fail(vcl::Format("Invalid altazimuth coordinates:  %4.2f  %4.2f", {az, alt}));
    return false;
}

void FnTelescopeConnect(TFuncParams& p)
{
    TFTelescope::Connect();
    if (RequireTelescope(p)) SetNone(p);
}

void FnTelescopeDisconnect(TFuncParams& p)
{
    TFTelescope::Disconnect();
    SetNone(p);
}

void FnTelescopeConnected(TFuncParams& p)
{
    SetBool(p, TelescopeIsConnected());
}

// A slew the window still follows is not replaced: 0, nothing started.
void FnTelescopeGoto(TFuncParams& p)
{
    if (!EquatorialOk(p, p.Number(0), p.Number(1))) return;
    SetBool(p, !TFTelescope::IsSlewing() && TFTelescope::Goto(p.Number(0), p.Number(1)));
}

void FnTelescopeGotoAz(TFuncParams& p)
{
    if (!AltazimuthOk(p, p.Number(0), p.Number(1))) return;
    SetBool(p, !TFTelescope::IsSlewing() && TFTelescope::GotoAz(p.Number(0), p.Number(1)));
}

void FnTelescopeSyncTo(TFuncParams& p)
{
    if (!EquatorialOk(p, p.Number(0), p.Number(1))) return;
    // A sync the mount refused is no sync.
    SetBool(p, TFTelescope::SyncTo(p.Number(0), p.Number(1)));
}

// Without coordinates the mount's own report ends the slew. Waits in state
// 7 only while a slew is tracked: nothing else would end the wait.
void FnTelescopeWait(TFuncParams& p)
{
    double ra = -1.0, dec = -1.0, tolerance = 0.005;
    if (p.ArgCount >= 2) {
        ra = p.Number(0);
        dec = p.Number(1);
        if (!EquatorialOk(p, ra, dec)) return;
    }
    if (p.ArgCount == 3) tolerance = std::clamp(p.Number(2), 0.0001, 5.0);
    if (std::isnan(tolerance)) tolerance = 0.0001;
    SetNone(p);
    if (TFTelescope::Wait(ra, dec, tolerance)) p.NewState = kScriptStateWaitsTelescope;
}

// Seconds in the script, milliseconds below; without a time a move that
// lasts until "telescope.stop".
void FnTelescopePulse(TFuncParams& p)
{
    int32_t ms = 100000;
    if (p.ArgCount == 2) {
        ms = ScriptToInt(p.Number(1) * 1000.0);
        if (std::abs(int64_t{ms}) > 10000) return p.Fail("Pulse longer than 10 seconds");
    }
    // A move the mount did not take stops the script: it would go on as if
    // the mount had moved.
    if (!TFTelescope::Pulse(p.TextUtf8(0), ms)) return p.Fail("Telescope move failed");
    SetNone(p);
}

void FnTelescopeStop(TFuncParams& p)
{
    TFTelescope::Stop();
    SetNone(p);
}

void FnTelescopeSpeed(TFuncParams& p)
{
    TFTelescope::Speed(ScriptToInt(p.Number(0)));
    SetNone(p);
}

// A park the mount did not take stops the script: its next line may close
// the dome over a mount that is not parked.
void FnTelescopePark(TFuncParams& p)
{
    if (!TFTelescope::Park()) return p.Fail("Parking failed");
    SetNone(p);
}

void FnTelescopeUnpark(TFuncParams& p)
{
    TFTelescope::Unpark();
    SetNone(p);
}

void FnTelescopeFindHome(TFuncParams& p)
{
    TFTelescope::FindHome();
    SetNone(p);
}

void FnTelescopeStartTracking(TFuncParams& p)
{
    TFTelescope::StartTracking();
    SetNone(p);
}

void FnTelescopeStopTracking(TFuncParams& p)
{
    TFTelescope::StopTracking();
    SetNone(p);
}

void FnTelescopeTracking(TFuncParams& p)
{
    SetBool(p, TelescopeIsTracking());
}

void FnTelescopeParked(TFuncParams& p)
{
    SetBool(p, TelescopeIsParked());
}

void FnTelescopeAtHome(TFuncParams& p)
{
    SetBool(p, TFTelescope::AtHome());
}

void FnTelescopePierSide(TFuncParams& p)
{
    p.Result->SetNumber(TFTelescope::PierSide());
}

void FnTelescopeSetPierSide(TFuncParams& p)
{
    const int32_t side = RoundClamped(p.Number(0));
    if (side != 0 && side != 1) return p.Fail("PierSide must be 0 or 1");
    SetBool(p, TFTelescope::SetPierSide(side));
}

// -1 when the position cannot be read: scripts test the right ascension,
// as -1 is a valid declination.
void FnTelescopeRa(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    TFTelescope::GetRaDec(ra, dec);
    p.Result->SetNumber(ra);
}

void FnTelescopeDec(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    TFTelescope::GetRaDec(ra, dec);
    p.Result->SetNumber(dec);
}

void FnTelescopeRaDec(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    TFTelescope::GetRaDec(ra, dec);
    p.Result->SetNumber(ra);
    p.Result2->SetNumber(dec);
}

void FnTelescopeSend(TFuncParams& p)
{
    TFTelescope::Send(p.TextUtf8(0));
    SetBool(p, true);
}

void FnTelescopeReceive(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFTelescope::Receive());
}

void FnTelescopeAoCenter(TFuncParams& p)
{
    TFTelescope::AoCenter();
    SetNone(p);
}

// Without arguments the centre window's own exposure and binning, without
// coordinates the mount's position. Waits in state 10 only when the run
// started.
void FnTelescopeAutoCenter(TFuncParams& p)
{
    if (!RequireCamera(p)) return;
    double exposure = -1.0, ra = -1.0, dec = -1.0;
    int32_t binning = -1;
    if (p.ArgCount >= 2) {
        exposure = p.Number(0);
        binning = RoundClamped(p.Number(1));
        if (binning < 1 || binning > 16) return p.Fail("Autocenter bad binning parameter");
    }
    if (p.ArgCount == 4) {
        ra = p.Number(2);
        dec = p.Number(3);
    }
    const bool started = TFTelescope::AutoCenter(exposure, binning, ra, dec);
    SetBool(p, started);
    if (started) p.NewState = kScriptStateWaitsAutocenter;
}

void FnTelescopeAutoCenterOk(TFuncParams& p)
{
    SetBool(p, TFTelescope::AutoCenterOk());
}

void FnTelescopeJd(TFuncParams& p)
{
    p.Result->SetNumber(TFTelescope::Jd());
}

void FnTelescopeRaRate(TFuncParams& p)
{
    SetBool(p, TFTelescope::RightAscensionRate(p.Number(0)));
}

void FnTelescopeDecRate(TFuncParams& p)
{
    SetBool(p, TFTelescope::DeclinationRate(p.Number(0)));
}

const TBuiltinRow kTelescopeRows[] = {
    {"telescope.connect", FnTelescopeConnect, "", nullptr, bcDevice},
    {"telescope.disconnect", FnTelescopeDisconnect, "", nullptr, bcDevice},
    {"telescope.connected", FnTelescopeConnected, "", nullptr, bcDevice},
    {"telescope.goto", FnTelescopeGoto, "nn", RequireTelescope, bcDevice},
    {"telescope.gotoaz", FnTelescopeGotoAz, "nn", RequireTelescope, bcDevice},
    {"telescope.syncto", FnTelescopeSyncTo, "nn", RequireTelescope, bcDevice},
    {"telescope.wait", FnTelescopeWait, "|nn|nnn", RequireTelescope, bcDevice},
    {"telescope.pulse", FnTelescopePulse, "s|sn", RequireTelescope, bcDevice},
    {"telescope.stop", FnTelescopeStop, "", RequireTelescope, bcDevice},
    {"telescope.speed", FnTelescopeSpeed, "n", RequireTelescope, bcDevice},
    {"telescope.park", FnTelescopePark, "", RequireTelescope, bcDevice},
    {"telescope.unpark", FnTelescopeUnpark, "", RequireTelescope, bcDevice},
    {"telescope.findhome", FnTelescopeFindHome, "", RequireTelescope, bcDevice},
    {"telescope.starttracking", FnTelescopeStartTracking, "", RequireTelescope, bcDevice},
    {"telescope.stoptracking", FnTelescopeStopTracking, "", RequireTelescope, bcDevice},
    {"telescope.tracking", FnTelescopeTracking, "", RequireTelescope, bcDevice},
    {"telescope.parked|telescope.atpark", FnTelescopeParked, "", RequireTelescope, bcDevice},
    {"telescope.athome", FnTelescopeAtHome, "", RequireTelescope, bcDevice},
    {"telescope.pierside", FnTelescopePierSide, "", RequireTelescope, bcDevice},
    {"telescope.setpierside", FnTelescopeSetPierSide, "n", RequireTelescope, bcDevice},
    {"telescope.ra", FnTelescopeRa, "", RequireTelescope, bcDevice},
    {"telescope.dec", FnTelescopeDec, "", RequireTelescope, bcDevice},
    {"telescope.radec", FnTelescopeRaDec, "", RequireTelescope, bcDevice},
    {"telescope.send", FnTelescopeSend, "s", RequireTelescope, bcDevice},
    {"telescope.receive|telescope.receive$", FnTelescopeReceive, "", RequireTelescope, bcDevice},
    {"telescope.aocenter", FnTelescopeAoCenter, "", RequireTelescope, bcDevice},
    {"telescope.autocenter", FnTelescopeAutoCenter, "|nn|nnnn", RequireTelescope, bcDevice},
    {"telescope.autocenterok", FnTelescopeAutoCenterOk, "", nullptr, bcDevice},
    {"telescope.jd", FnTelescopeJd, "", RequireTelescope, bcDevice},
    {"telescope.rightascensionrate", FnTelescopeRaRate, "n", RequireTelescope, bcDevice},
    {"telescope.declinationrate", FnTelescopeDecRate, "n", RequireTelescope, bcDevice},
};

} // namespace

const TBuiltinFamily kTelescopeFunctions{"telescope", bsFamily, kTelescopeRows};

} // namespace ov
