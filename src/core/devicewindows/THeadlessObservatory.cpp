#include "devicewindows/THeadlessObservatory.h"

#include "base/options/TOVOptions.h"
#include "devices/TelescopeSimulator.h"
#include "platform/Clock.h"

namespace ov {

namespace {

constexpr double kSimulatorTickMs = 200.0;

} // namespace

// A telescope window already registered (a test's) keeps its place.
THeadlessTelescope::THeadlessTelescope()
{
    if (FormGUITelescope() == nullptr) SetFormGUITelescope(this);
}

// The end of the run frees the drivers without telling the mount, as the
// windowed program's end does: a mount gone silent would hold the end for a
// member's time-out. The mount simulator, made by these drivers, goes with
// them.
THeadlessTelescope::~THeadlessTelescope()
{
    if (Engine.IsConnected()) ReleaseTelescopeSimulatorWindow();
    if (FormGUITelescope() == this) SetFormGUITelescope(nullptr);
}

void THeadlessTelescope::Connect()
{
    const TTelescopeOptions& options = GlobalOptions.Telescope;
    Engine.ProtocolA = options.ProtocolA;
    Engine.ProtocolB = options.ProtocolB;
    Engine.PortA = options.PortA;
    Engine.PortB = options.PortB;
    Engine.AscomChooser = options.AscomChooser;
    Engine.Star2000 = options.Star2000;
    Engine.CollapseSamePort();
    Engine.Connect(false, false);
}

// Without a window there is no image to solve here.
std::string THeadlessTelescope::PlateSolveAndSync(TAstroDocument*)
{
    return "Plate solve: Cannot read telescope";
}

void THeadlessTelescope::ShowGoto(const std::string& name, double, double)
{
    Engine.ResolveObject(name);
}

THeadlessObservatory::THeadlessObservatory()
{
    Wheel.LoadSettings(GlobalOptions.FilterWheel);
    if (FormGUIWheel() == nullptr) SetFormGUIWheel(&Wheel);
}

// The wheel's driver goes with Wheel, without a disconnect the wheel would
// have to answer, as at the windowed program's end.
THeadlessObservatory::~THeadlessObservatory()
{
    if (FormGUIWheel() == &Wheel) SetFormGUIWheel(nullptr);
}

void THeadlessObservatory::Tick()
{
    const double now = platform::MsClock();
    if (now >= nextSimulatorMs_) {
        nextSimulatorMs_ = now + kSimulatorTickMs;
        if (TTelescopeSimulator* simulator = TelescopeSimulatorWindow()) simulator->TimerGotoTimer();
    }
    if (now >= nextStatusMs_ && Telescope.Engine.IsConnected()) {
        nextStatusMs_ = now + TTelescopeControl::kStatusIntervalMs;
        Telescope.Engine.StatusTimer();
    }
    if (now >= nextMeridianMs_ && Telescope.Engine.MeridianMonitorOn()) {
        nextMeridianMs_ = now + TTelescopeControl::kMeridianIntervalMs;
        Telescope.Engine.TimerMeridianTimer();
    }
}

} // namespace ov
