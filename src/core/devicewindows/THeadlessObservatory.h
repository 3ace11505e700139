#pragma once

#include "devices/IFormGUITelescope.h"
#include "devicewindows/TFilterWheelControl.h"
#include "devicewindows/TTelescopeControl.h"

#include <cstdint>
#include <string>

namespace ov {

// The telescope window of a run without windows: its engine, connected with
// the protocols of the options, reached by scripts and the camera engine
// through IFormGUITelescope. It registers itself while it lives, unless
// another telescope window is registered already.
class THeadlessTelescope final : public IFormGUITelescope
{
public:
    THeadlessTelescope();
    ~THeadlessTelescope() override;
    THeadlessTelescope(const THeadlessTelescope&) = delete;
    THeadlessTelescope& operator=(const THeadlessTelescope&) = delete;

    void Disconnect() override { Engine.DisconnectIfConnected(); }
    // The options' protocols and ports, as the window copies them from its
    // Setup page.
    void Connect() override;
    void ShowSimulatorWindow() override {}
    void UpdateRelayNames() override {}
    void ResetDither() override { Engine.ResetDither(); }
    bool ReadRaDec(double& ra, double& dec) override { return Engine.ReadRaDec(ra, dec); }
    std::string PlateSolveAndSync(TAstroDocument* document) override;
    bool MeridianFlipBusy() override { return Engine.MeridianFlipBusy(); }
    void FocuserMotion(int32_t code) override { Engine.FocuserMotion(code); }
    bool IsConnected() override { return Engine.IsConnected(); }
    bool IsLX200Protocol() override { return Engine.IsLX200Protocol(); }
    std::string ObjectName() override { return Engine.ObjectText; }
    std::string TargetName() override { return Engine.LastGotoName; }
    double TargetRa() override { return Engine.LastGotoRA; }
    double TargetDec() override { return Engine.LastGotoDec; }
    bool GotoRaDec(double ra, double dec) override { return Engine.GotoRaDec(ra, dec); }
    void ShowGoto(const std::string& name, double ra, double dec) override;
    bool ReadRaDecJ2000(double& ra, double& dec) override { return Engine.ReadRaDecJ2000(ra, dec); }
    bool GuideRA(double error, double dec, int32_t& wait) override
    {
        return Engine.GuideRA(error, dec, wait);
    }
    bool GuideDec(double error, int32_t& wait) override { return Engine.GuideDec(error, wait); }
    void MoveDirection(const std::string& direction, int32_t ms, bool guidePort) override
    {
        Engine.MoveDirection(direction, ms, guidePort);
    }
    TTelescopeControl* Control() override { return &Engine; }
    bool IsStarLost() override { return Engine.IsStarLost(); }
    bool IsSlewing() override { return Engine.IsSlewing(); }
    bool SyncTo(double ra, double dec) override { return Engine.SyncTo(ra, dec); }
    bool CheckMeridianSetup(bool automatic) override { return Engine.CheckMeridianSetup(automatic); }
    void StopMeridianMonitor() override { Engine.StopMeridianMonitor(); }
    bool MeridianMonitorOn() override { return Engine.MeridianMonitorOn(); }
    bool SetSideOfPier(int32_t side) override { return Engine.SetSideOfPier(side); }

    TTelescopeControl Engine;
};

// The devices the camera window of a run without windows keeps besides its
// cameras: the telescope and the filter wheel with the settings of the
// options. Tick, on the camera window's ticks, runs the telescope's status
// timer (every 1200 ms), its meridian monitor (every 1000 ms while on) and
// the mount simulator's (every 200 ms).
class THeadlessObservatory
{
public:
    THeadlessObservatory();
    ~THeadlessObservatory();
    THeadlessObservatory(const THeadlessObservatory&) = delete;
    THeadlessObservatory& operator=(const THeadlessObservatory&) = delete;

    void Tick();

    THeadlessTelescope Telescope;
    TFilterWheelControl Wheel;

private:
    double nextStatusMs_ = 0.0;
    double nextSimulatorMs_ = 0.0;
    double nextMeridianMs_ = 0.0;
};

} // namespace ov
