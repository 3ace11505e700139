#pragma once

// Scripts on the observatory's devices without windows: the program's
// built-ins, the device facades with their simulators, a device bridge that
// connects them as the program's does and records what the windows would
// show, and a manual clock.

#include "ScriptHarness.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalRotator.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"
#include "devicewindows/IDeviceBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

// The connects of the program's device bridge on the facades, without
// windows; Shown lists what the windows were told, in order.
class TFacadeTestBridge final : public IDeviceBridge
{
public:
    std::vector<std::string> Shown;
    int32_t Connects = 0;

    bool CameraIsConnected() override { return false; }
    bool CameraConnect(const std::string&) override { return false; }
    bool GuiderConnect(const std::string&) override { return false; }
    bool FilterWheelConnect() override { return false; }
    bool FilterWheelShowWindow() override { return false; }
    bool TelescopeConnect() override { return false; }
    bool TelescopeShowWindow() override { return false; }
    bool ConnectFocuser() override { return false; }
    bool FocuserShowWindow() override { return false; }
    bool Focuser2Connect() override { return false; }
    bool Focuser2ShowWindow() override { return false; }
    bool RotatorConnect() override
    {
        ++Connects;
        TGlobalRotator* rotator = GlobalRotator();
        return rotator != nullptr && rotator->Connect(GlobalOptions.Rotator.Protocol, true, true);
    }
    bool RotatorShowWindow() override { return false; }
    bool Switch1Connect() override { return ConnectSwitch(1); }
    bool Switch1ShowWindow() override { return false; }
    bool Switch2Connect() override { return ConnectSwitch(2); }
    bool Switch2ShowWindow() override { return false; }
    bool SafetyMonitorConnect() override
    {
        ++Connects;
        TGlobalSafetyMonitor* monitor = GlobalSafetyMonitor();
        return monitor != nullptr && monitor->Connect(GlobalOptions.SafetyMonitor.Protocol, true, true);
    }
    bool SafetyMonitorShowWindow() override { return false; }
    bool WeatherConnect() override
    {
        ++Connects;
        TGlobalWeather* weather = GlobalWeather();
        return weather != nullptr && weather->Connect(GlobalOptions.Weather.Protocol, true, true);
    }
    bool WeatherShowWindow() override { return false; }
    bool CoverConnect(bool useOptionsKind, bool chooseAnew, bool simulator, const std::string& name) override
    {
        ++Connects;
        TGlobalCover* cover = GlobalCover();
        if (cover == nullptr) return false;
        if (!name.empty()) GlobalOptions.Cover.AscomName = name;
        return cover->Connect(useOptionsKind, true, chooseAnew, simulator);
    }
    bool CoverShowWindow() override { return false; }
    bool DomeConnect(bool useOptionsKind, bool chooseAnew, bool simulator, const std::string& name) override
    {
        ++Connects;
        TGlobalDome* dome = GlobalDome();
        if (dome == nullptr) return false;
        if (!name.empty()) GlobalOptions.Dome.AscomName = name;
        return dome->Connect(useOptionsKind, true, chooseAnew, simulator);
    }
    bool DomeShowWindow() override { return false; }
    void ProcessMessages() override {}

    void RefreshDeviceWindow(TDeviceWindowKind kind) override
    {
        Shown.push_back("refresh " + std::to_string(static_cast<int>(kind)));
    }
    void ShowSwitchState(int32_t box, int32_t n, int32_t state, bool accepted) override
    {
        Shown.push_back("state " + std::to_string(box) + " " + std::to_string(n) + " " +
                        std::to_string(state) + (accepted ? " ok" : " refused"));
    }
    void ShowSwitchValue(int32_t box, int32_t n, double value, bool accepted) override
    {
        Shown.push_back("value " + std::to_string(box) + " " + std::to_string(n) + " " +
                        std::to_string(value).substr(0, 4) + (accepted ? " ok" : " refused"));
    }
    void ShowCoverBrightness() override { Shown.push_back("brightness"); }
    void ShowCoverMoving() override { Shown.push_back("moving"); }

private:
    bool ConnectSwitch(int32_t number)
    {
        ++Connects;
        TGlobalSwitch* box = GlobalSwitch(number);
        return box != nullptr && box->Connect(box->Options().Protocol, true, true);
    }
};

// Each test starts with the facades made (the camera window exists) and no
// device connected; the options go back to their defaults afterwards.
class ObservatoryScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetScriptBuiltins(nullptr);
        ResetObservatoryFacades();
        CreateObservatoryFacades();
        SetDeviceBridge(&bridge);
    }
    void TearDown() override
    {
        SetDeviceBridge(nullptr);
        ResetObservatoryFacades();
        ResetGlobalOptions();
    }

    // Runs Source to its end or its first wait; the output lines joined by
    // "\n", the error in Error().
    std::string Run(std::string_view source) { return runner.Run(source); }
    const std::string& Error() const { return runner.Error; }

    // Each case in a fresh run on the devices as the earlier cases left them.
    struct TCase
    {
        std::string Source;
        std::string Output;
        std::string Error;
    };
    void ExpectCases(std::initializer_list<TCase> cases)
    {
        for (const TCase& c : cases) {
            EXPECT_EQ(Run(c.Source), c.Output) << c.Source;
            EXPECT_EQ(Error(), c.Error) << c.Source;
        }
    }

    TScriptRunner runner;
    TFacadeTestBridge bridge;
};

} // namespace ov::test
