// The end of a run without windows is the program's end: every connected
// device of the observatory families is told Connected=False, and the silent
// ones are told together beside the others, so the run ends within about one
// abandoned connect's bound instead of a member time-out for each silent
// device. The mount and the filter wheel are let go untold, as the windowed
// program's end lets them go.
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "core/support/HeadlessScriptFixture.h"
#include "devices/AscomDriver.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TDeviceDriver.h"
#include "devices/TFilterWheel.h"
#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TGlobalRotator.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov::test {
namespace exit_disconnects_test {

using TFault = TFakeAlpacaServer::TFault;

// One facade of the camera window and how it connects to a ProgID.
struct TExitDevice
{
    const char* Name;
    const char* Type;
    std::function<bool(const std::string& progId)> Connect;
};

// Focuser 1 comes first: the script connects it, which makes the camera
// window and the facades.
const TExitDevice kExitDevices[] = {
    {"focuser 1", "focuser", nullptr},
    {"focuser 2", "focuser",
     [](const std::string& progId) {
         GlobalOptions.Focuser2.AscomName = progId;
         return GlobalFocuser(2)->Connect(2, true, true);
     }},
    {"rotator", "rotator",
     [](const std::string& progId) {
         GlobalOptions.Rotator.AscomName = progId;
         return GlobalRotator()->Connect(1, true, true);
     }},
    {"switch 1", "switch",
     [](const std::string& progId) {
         GlobalOptions.Switch.AscomName = progId;
         return GlobalSwitch(1)->Connect(1, true, true);
     }},
    {"switch 2", "switch",
     [](const std::string& progId) {
         GlobalOptions.Switch2.AscomName = progId;
         return GlobalSwitch(2)->Connect(1, true, true);
     }},
    {"cover", "covercalibrator",
     [](const std::string& progId) {
         GlobalOptions.Cover.AscomName = progId;
         return GlobalCover()->Connect(false, true, false, false);
     }},
    {"weather", "observingconditions",
     [](const std::string& progId) {
         GlobalOptions.Weather.AscomName = progId;
         return GlobalWeather()->Connect(1, true, true);
     }},
    {"safety monitor", "safetymonitor",
     [](const std::string& progId) {
         GlobalOptions.SafetyMonitor.AscomName = progId;
         return GlobalSafetyMonitor()->Connect(1, true, true);
     }},
    {"dome", "dome",
     [](const std::string& progId) {
         GlobalOptions.Dome.AscomName = progId;
         return GlobalDome()->Connect(false, true, false, false);
     }},
};
constexpr size_t kDeviceCount = std::size(kExitDevices);

class ExitDisconnects : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        for (size_t i = 0; i < kDeviceCount; ++i) {
            servers.push_back(std::make_unique<TFakeAlpacaServer>());
            TFakeAlpacaServer& server = *servers.back();
            // A silent device holds its answer past the whole test.
            server.StallMs = 60000;
            server.SetValue("Connected", "true");
            server.SetValue("Absolute", "true");
            server.SetValue("MaxStep", "50000");
            server.SetValue("Position", "1000");
            server.SetValue("IsMoving", "false");
        }
        GlobalOptions.Focuser.Protocol = 2;
        GlobalOptions.Focuser.AscomChooser = false;
        GlobalOptions.Focuser.AscomName = servers[0]->ProgId(0, "focuser");
    }
    // Every device connected, through the script for focuser 1.
    void ConnectAll()
    {
        ASSERT_EQ(Run("focuser.connect()\nprint focuser.connected()\n"), "True\n") << err.str();
        for (size_t i = 1; i < kDeviceCount; ++i)
            ASSERT_TRUE(kExitDevices[i].Connect(servers[i]->ProgId(0, kExitDevices[i].Type)))
                << kExitDevices[i].Name;
    }

    std::vector<std::unique_ptr<TFakeAlpacaServer>> servers;
};

// Rows: which devices have gone silent when the run ends. Sequentially the
// silent ones would hold the end kAbandonedConnectMs each even with the
// bound (8 silent: 16 s), and the member time-out of 10 s each without it
// (80 s); together they hold it about kAbandonedConnectMs once.
TEST_F(ExitDisconnects, TheDevicesAreToldTogetherAndTheSilentOnesHoldTheEndBriefly)
{
    const struct
    {
        const char* Name;
        std::vector<bool> Silent; // by kExitDevices' order
    } cases[] = {
        {"all but focuser 1 silent", {false, true, true, true, true, true, true, true, true}},
        {"all answer", std::vector<bool>(kDeviceCount, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ConnectAll();
        if (HasFatalFailure()) return;
        for (size_t i = 0; i < kDeviceCount; ++i) {
            servers[i]->ClearRequests();
            servers[i]->SetFault("Connected", c.Silent[i] ? TFault::Stall : TFault::None);
        }
        const auto begin = std::chrono::steady_clock::now();
        run.reset();
        const auto end = std::chrono::steady_clock::now();

        int32_t silent = 0;
        auto firstTold = std::chrono::steady_clock::time_point::max();
        auto lastTold = std::chrono::steady_clock::time_point::min();
        for (size_t i = 0; i < kDeviceCount; ++i) {
            SCOPED_TRACE(kExitDevices[i].Name);
            // Each device hears it once, the silent ones and the others.
            EXPECT_EQ(servers[i]->ConnectedWrites("False"), 1) << servers[i]->Log();
            const std::vector<TFakeAlpacaServer::TStall> stalls = servers[i]->Stalls();
            if (!c.Silent[i]) {
                EXPECT_TRUE(stalls.empty());
                continue;
            }
            ++silent;
            ASSERT_EQ(stalls.size(), 1u);
            // The end did not wait for the device's answer.
            EXPECT_FALSE(stalls[0].Answered());
            firstTold = std::min(firstTold, stalls[0].Begin);
            lastTold = std::max(lastTold, stalls[0].Begin);
        }
        if (silent > 0) {
            // Told together: one after the other, each would begin once the
            // one before had been given up, kAbandonedConnectMs later.
            EXPECT_LT(lastTold - firstTold, std::chrono::milliseconds(kAbandonedConnectMs / 2));
            EXPECT_LT(end - begin, std::chrono::milliseconds(silent * kAbandonedConnectMs / 2));
        }
        for (auto& server : servers)
            server->SetFault("Connected", TFault::None);
    }
}

class ExitLeavesMountAndWheel : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        for (TFakeAlpacaServer* server : {&mount, &wheel})
            server->StallMs = 60000;
        mount.SetValue("RightAscension", "5.5");
        mount.SetValue("Declination", "20");
        mount.SetValue("Slewing", "false");
        wheel.SetValue("Position", "0");
        GlobalOptions.Telescope.ProtocolA = 6; // "ASCOM Driver"
        GlobalOptions.Telescope.AscomName = mount.ProgId();
        GlobalOptions.Telescope.AscomChooser = false;
        GlobalOptions.FilterWheel.Protocol = FilterWheelModelAscom;
        GlobalOptions.FilterWheel.AscomName = wheel.ProgId(0, "filterwheel");
        GlobalOptions.FilterWheel.AscomChooser = false;
    }

    TFakeAlpacaServer mount;
    TFakeAlpacaServer wheel;
};

// Rows: whether both have gone silent when the run ends. Told, each silent
// one would hold the end for a member's time-out.
TEST_F(ExitLeavesMountAndWheel, NeitherIsToldAndTheSilentOnesHoldNothing)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "answering");
        ASSERT_EQ(
            Run("telescope.connect()\nwheel.connect()\nprint telescope.connected(); wheel.connected()\n"),
            "True True\n")
            << err.str();
        for (TFakeAlpacaServer* server : {&mount, &wheel}) {
            server->ClearRequests();
            server->SetFault("Connected", silent ? TFault::Stall : TFault::None);
        }
        const auto begin = std::chrono::steady_clock::now();
        run.reset();
        const auto end = std::chrono::steady_clock::now();
        EXPECT_EQ(mount.ConnectedWrites("False"), 0) << mount.Log();
        EXPECT_EQ(wheel.ConnectedWrites("False"), 0) << wheel.Log();
        EXPECT_LT(end - begin, std::chrono::milliseconds(TAlpacaTimeouts{}.MemberMs));
        for (TFakeAlpacaServer* server : {&mount, &wheel})
            server->SetFault("Connected", TFault::None);
    }
}

} // namespace exit_disconnects_test
} // namespace ov::test
