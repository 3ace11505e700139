#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ov {

// Speed of simulated moves in degrees per second, by speed index: guide,
// centre, find, slew (single precision, as the simulation always had).
inline constexpr std::array<float, 4> SimSpeedTable = {0.00257f, 0.02035f, 0.18345f, 1.55793f};

// The codes the mount simulator driver sends to the simulator window.
enum TSimMountCode : int32_t
{
    SimConnect = 256,
    SimDisconnect = 257,
    SimMove = 272,
    SimSpeed = 273,
    SimResync = 275,
    SimFocus = 276,
    SimGotoStop = 277,
    SimPark = 278,
    SimUnpark = 279,
    SimTrackingOn = 280,
    SimTrackingOff = 281,
    SimSyncTo = 304,
    SimAOBump = 305,
    SimPierSide = 306,
    SimHome = 307,
};

class TTelescopeSimulator;

// What shows the simulator: its window, when the GUI installed one.
class ITelSimuView
{
public:
    virtual ~ITelSimuView() = default;
    virtual void Show() = 0;
    virtual bool Visible() const = 0;
    // The labels changed; Immediately: paint them before returning.
    virtual void Changed(bool immediately) = 0;
};

// The engine of the "Telescope Simulator" window: simulated position, GOTO and moves
// integrated on its 200 ms timer, and a seven-line log of what the driver
// asked. The driver reaches it by codes (PostCode) and a few calls; the
// window only shows Lines and PositionText and ticks Timer.
class TTelescopeSimulator
{
public:
    // Random gives values in [0, 1) for the random start position.
    explicit TTelescopeSimulator(std::function<double()> random);

    // The start state: a random position near the evening sky of today.
    void FormCreate();
    void AddLogLine(const std::string& text);
    void ShowPosition();
    void IntegrateMove();
    void StartGoto(double ra, double dec);
    void SyncTo(double ra, double dec);
    // The window message 1426: Code with its Value.
    void PostCode(int32_t code, int32_t value);
    // TimerGoto, every 200 ms.
    void TimerGotoTimer();
    // A click on the position completes a running GOTO at the next tick.
    void LabRaDecMouseDown();

    double PositionRa = 0.0; // hours
    double PositionDec = 0.0;
    double TargetRa = 0.0;
    double TargetDec = 0.0;
    bool GotoRunning = false;
    bool Connected = false;
    bool Tracking = true;
    bool Parked = false;
    // What the mount does once unparked: its tracking at the park, or the
    // last tracking command given while parked.
    bool TrackingBeforePark = true;
    bool AtHome = false;
    // A side-of-pier flip keeps the mount slewing for 15 s from FlipStart.
    bool Flipping = false;
    uint32_t FlipStart = 0;
    int32_t MoveBits = 0; // 1 W, 2 E, 4 N, 8 S
    uint32_t MoveStart = 0;
    int32_t SpeedIndex = 0;
    int32_t DisplayCounter = 4;
    double GotoFactor = 1.0;

    // Label1 .. Label7 (newest last) and LabRaDec.
    std::array<std::string, 7> Lines;
    std::string PositionText;

    std::unique_ptr<ITelSimuView> View;

private:
    bool Visible() const { return View && View->Visible(); }
    void Changed(bool immediately = false)
    {
        if (View) View->Changed(immediately);
    }
    std::function<double()> Random;
};

// Makes the simulator's window view; the GUI installs it. Without one the
// simulator runs unseen.
std::function<std::unique_ptr<ITelSimuView>(TTelescopeSimulator&)>& TelSimuViewMaker();
// The random source of new simulators (empty: the process generator).
std::function<double()>& TelSimuRandom();

// The one simulator of the process, null while no simulator is connected.
TTelescopeSimulator* TelescopeSimulatorWindow();
// Makes it unless it exists.
TTelescopeSimulator& CreateTelescopeSimulatorWindow();
void ReleaseTelescopeSimulatorWindow();

} // namespace ov
