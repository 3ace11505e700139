/*
 * Lets code that looks up the telescope window reach a test's object instead. Construction
 * registers the object through SetFormGUITelescope and destruction registers null. A test sets the
 * public fields to choose the answers, runs the code, then reads Slews, Solves and Calibrations.
 */
#pragma once

#include "devices/IFormGUITelescope.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ov::test {

// The telescope window while it lives: a mount at (Ra hours, Dec degrees)
// that answers while Connected, records its GOTOs and counts plate solves.
class TFakeTelescopeWindow : public IFormGUITelescope
{
public:
    TFakeTelescopeWindow() { SetFormGUITelescope(this); }
    // Registers null without checking which window is registered, so a second fake must not
    // overlap this one.
    ~TFakeTelescopeWindow() override { SetFormGUITelescope(nullptr); }
    TFakeTelescopeWindow(const TFakeTelescopeWindow&) = delete;
    TFakeTelescopeWindow& operator=(const TFakeTelescopeWindow&) = delete;

    void Disconnect() override {}
    void ShowSimulatorWindow() override {}
    void UpdateRelayNames() override {}
    void ResetDither() override {}
    bool ReadRaDec(double& ra, double& dec) override
    {
        // The position is written even when Connected is false; only the return value tells the
        // caller not to use it.
        ra = Ra;
        dec = Dec;
        return Connected;
    }
    std::string PlateSolveAndSync(TAstroDocument*) override
    {
        ++Solves;
        return "OK";
    }
    bool MeridianFlipBusy() override { return false; }
    void FocuserMotion(int32_t) override {}
    bool IsConnected() override { return Connected; }
    bool IsLX200Protocol() override { return false; }
    std::string ObjectName() override { return {}; }
    std::string TargetName() override { return Target; }
    double TargetRa() override { return TargetRaHours; }
    double TargetDec() override { return TargetDecDeg; }
    bool GotoRaDec(double ra, double dec) override
    {
        // A refused GOTO is recorded too. Ra and Dec stay as they were, so a test that needs the
        // mount to arrive must set them itself.
        Slews.emplace_back(ra, dec);
        return Connected;
    }
    void ShowGoto(const std::string&, double, double) override {}
    bool ReadRaDecJ2000(double& ra, double& dec) override { return ReadRaDec(ra, dec); }
    bool GuideRA(double, double, int32_t&) override { return false; }
    bool GuideDec(double, int32_t&) override { return false; }
    void MoveDirection(const std::string&, int32_t, bool) override {}
    void ShowCalibration() override { ++Calibrations; }

    double Ra = 0.0;
    double Dec = 0.0;
    bool Connected = true;
    std::string Target;
    double TargetRaHours = 0.0;
    double TargetDecDeg = 0.0;
    int32_t Solves = 0;
    int32_t Calibrations = 0;
    std::vector<std::pair<double, double>> Slews;
};

} // namespace ov::test
