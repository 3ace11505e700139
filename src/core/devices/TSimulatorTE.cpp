/*
 * Turns mount calls into codes posted to the telescope simulator and answers most queries from its
 * fields. The simulator is looked up anew at each call, because Disconnect releases it; without
 * one, posted commands are dropped and queries fall back to the base class, false or 0. A timed
 * move is a posted start, an optional wait in the calling thread and a posted stop.
 */
#include "devices/TSimulatorTE.h"

#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeSimulator.h"

namespace ov {

void TSimulatorTE::Post(int32_t code, int32_t value)
{
    if (TTelescopeSimulator* sim = TelescopeSimulatorWindow()) sim->PostCode(code, value);
}

bool TSimulatorTE::Connect(int32_t port, bool, bool)
{
    PortNumber = port;
    TTelescopeSimulator& sim = CreateTelescopeSimulatorWindow();
    sim.PostCode(SimConnect, 0);
    if (GlobalOptions.Telescope.ShowSimulator && sim.View) sim.View->Show();
    return true;
}

void TSimulatorTE::Disconnect()
{
    // Has to precede the release, after which Post may find no simulator to tell.
    Post(SimDisconnect, 0);
    ReleaseTelescopeSimulatorWindow();
}

// For bit 1 and 500 ms this posts the start, shifts both skies by the full 500 ms, waits and posts
// the stop. The skies therefore have their whole shift before the wait begins.
void TSimulatorTE::CardinalMove(int32_t bit, int32_t ms)
{
    Post(SimMove, bit);
    CamSimMountMove(SimuCamera(), bit, ms, false);
    CamSimMountMove(SimuGuider(), bit, ms, false);
    // A negative time starts a move without an end; StopAll posts the stop later. The skies have
    // had their fixed shift by then.
    if (ms < 0) return;
    if (!GlobalOptions.Debug.TelescopePulseBackground) DriverWait(ms);
    Post(SimMove, 0);
}

// Bits are sums of the cardinal ones: north-east is 4 + 2 = 6. Unlike CardinalMove, this leaves
// the simulated skies alone.
void TSimulatorTE::TimedMove(int32_t bits, int32_t ms)
{
    Post(SimMove, bits);
    if (ms < 0) return;
    if (!GlobalOptions.Debug.TelescopePulseBackground) DriverWait(ms);
    Post(SimMove, 0);
}

void TSimulatorTE::StopAll()
{
    Post(SimMove, 0);
}

void TSimulatorTE::SetGuideRate(int32_t kind)
{
    Post(SimSpeed, kind);
}

bool TSimulatorTE::Can(uint8_t code)
{
    return code != CanActiveOptics && code != CanInterprocess;
}

bool TSimulatorTE::ReadRaDec(double& ra, double& dec)
{
    const TTelescopeSimulator* sim = TelescopeSimulatorWindow();
    if (!sim) return TTelescope::ReadRaDec(ra, dec);
    ra = sim->PositionRa;
    dec = sim->PositionDec;
    return true;
}

bool TSimulatorTE::Goto(double ra, double dec)
{
    TTelescopeSimulator* sim = TelescopeSimulatorWindow();
    if (sim) sim->StartGoto(ra, dec);
    // True means only that the slew was started; IsSlewing tells when it is over.
    return sim != nullptr;
}

bool TSimulatorTE::IsSlewing()
{
    const TTelescopeSimulator* sim = TelescopeSimulatorWindow();
    return sim && sim->GotoRunning;
}

void TSimulatorTE::SyncToTarget()
{
    Post(SimResync, 0);
}

bool TSimulatorTE::Sync(double ra, double dec)
{
    TTelescopeSimulator* sim = TelescopeSimulatorWindow();
    if (sim == nullptr) return false;
    sim->SyncTo(ra, dec);
    return true;
}

void TSimulatorTE::AbortSlew()
{
    Post(SimGotoStop, 0);
}

void TSimulatorTE::FocuserMotion(int32_t code)
{
    Post(SimFocus, code);
}

bool TSimulatorTE::Park()
{
    Post(SimPark, 0);
    return true;
}

bool TSimulatorTE::Unpark()
{
    Post(SimUnpark, 0);
    return true;
}

int32_t TSimulatorTE::AtPark()
{
    const TTelescopeSimulator* sim = TelescopeSimulatorWindow();
    return sim && sim->Parked ? 1 : 0;
}

bool TSimulatorTE::FindHome()
{
    Post(SimHome, 0);
    return true;
}

bool TSimulatorTE::AtHome()
{
    const TTelescopeSimulator* sim = TelescopeSimulatorWindow();
    return sim && sim->AtHome;
}

void TSimulatorTE::TrackingOff()
{
    Post(SimTrackingOff, 0);
}

void TSimulatorTE::TrackingOn()
{
    Post(SimTrackingOn, 0);
}

int32_t TSimulatorTE::ReadTracking()
{
    const TTelescopeSimulator* sim = TelescopeSimulatorWindow();
    return sim && sim->Tracking ? 1 : 0;
}

int32_t TSimulatorTE::ReadSideOfPier()
{
    // Comes from the debug options, so it has an answer even without a simulator.
    return GlobalOptions.Debug.SideOfPier;
}

bool TSimulatorTE::SetSideOfPier(int32_t side)
{
    Post(SimPierSide, side);
    return true;
}

} // namespace ov
