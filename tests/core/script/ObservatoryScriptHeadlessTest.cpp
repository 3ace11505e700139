// The mount and observatory functions of scripts run without windows: the
// camera window's engine makes the telescope, the filter wheel and the
// device facades; the simulators run on a manual program clock.
#include "app/commands/TOVMaster.h"
#include "app/headless/HeadlessDesk.h"
#include "base/options/TOVOptions.h"
#include "core/support/HeadlessScriptFixture.h"
#include "core/support/RecordingTelescope.h"
#include "devices/IFormGUITelescope.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TelescopeProtocols.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/IFormGUIWheel.h"
#include "devicewindows/THeadlessCameraWindow.h"
#include "platform/Clock.h"
#include "script/BuiltinRegistry.h"
#include "script/HeadlessScript.h"
#include "script/ImageScriptSupport.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ov::test {
namespace observatory_script_headless_test {

class ObservatoryScriptHeadless : public THeadlessScriptFixture
{
protected:
    void SetUp() override
    {
        THeadlessScriptFixture::SetUp();
        GlobalOptions.Telescope.ShowSimulator = false;
        TelSimuRandom() = [] { return 0.5; };
    }
    void TearDown() override
    {
        run.reset();
        desk.reset();
        ResetObservatoryFacades();
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        THeadlessScriptFixture::TearDown();
    }
};

// The mount simulator of the options: a GOTO, and the wait that ends with
// the slew on the telescope's status timer.
TEST_F(ObservatoryScriptHeadless, TheMountSlewsAndTheWaitEndsWithTheSlew)
{
    const std::string output = Run("print telescope.connected()\n"
                                   "telescope.connect()\n"
                                   "print telescope.connected()\n"
                                   "print telescope.goto(6, 30)\n"
                                   "telescope.wait(6, 30, 0.01)\n"
                                   "ra, dec = telescope.radec()\n"
                                   "print round(ra * 100); round(dec)\n"
                                   "telescope.list.add(\"M 31\", 0.7, 41.3, 0)\n"
                                   "print targetlist.count()\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "False\nTrue\nTrue\n600 30\n1\n");
    ASSERT_NE(HeadlessCameraWindow(), nullptr);
    ASSERT_NE(FormGUITelescope(), nullptr);
}

TEST_F(ObservatoryScriptHeadless, TheOtherDevicesConnectToTheirSimulators)
{
    GlobalOptions.FilterWheel.Protocol = 1;
    const std::string output = Run("print rotator.silentconnect(); switch.silentconnect(); "
                                   "switch2.silentconnect()\n"
                                   "weather.connect()\nsafetymonitor.connect()\n"
                                   "print dome.connect(); flatpanel.connect(\"simulator\")\n"
                                   "print switch.set(2, 1); switch.get(2); safetymonitor.issafe()\n"
                                   "wheel.connect()\n"
                                   "print wheel.goto(\"blue\")\n"
                                   "wheel.wait()\n"
                                   "print wheel.position(); wheel.positionname()\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(output, "True True True\nTrue True\n1 1 True\nTrue\n3 B\n");
}

// Before the camera window has been made the readers without a guard
// answer as without a driver.
TEST_F(ObservatoryScriptHeadless, ReadersBeforeTheCameraWindow)
{
    EXPECT_EQ(Run("print dome.name(); dome.athome(); covercalibrator.state(); covercalibrator.name()\n"),
              "??? False 4 CoverCalibrator not connected\n");
    EXPECT_EQ(HeadlessCameraWindow(), nullptr);
}

// A mount driver whose moves and stops outlive it, in the test's list.
class TOutlivedTelescope final : public TRecordingTelescope
{
public:
    explicit TOutlivedTelescope(std::vector<std::string>& calls) : calls_(calls) {}
    void MoveNorth(int32_t ms) override { calls_.push_back("MoveNorth " + std::to_string(ms)); }
    void StopAll() override { calls_.push_back("StopAll"); }

private:
    std::vector<std::string>& calls_;
};

// A script that ended after starting a move without an end leaves it
// running; the end of the headless run stops it while the mount is there.
TEST_F(ObservatoryScriptHeadless, TheEndOfTheRunStopsAMoveLeftRunning)
{
    constexpr int32_t kRecordingItem = 13; // no driver of its own here
    std::vector<std::string> calls;
    MainProtocols()[kRecordingItem].Create = [&calls](const TTelescopeDriverContext&) {
        return std::make_unique<TOutlivedTelescope>(calls);
    };
    GlobalOptions.Telescope.ProtocolA = kRecordingItem;
    GlobalOptions.Telescope.ProtocolB = GuideProtocolSameAsMain;
    EXPECT_EQ(Run("telescope.connect()\ntelescope.pulse(\"N\")\nprint telescope.connected()\n"), "True\n");
    EXPECT_EQ(calls, std::vector<std::string>{"MoveNorth -1"});
    run.reset();
    MainProtocols()[kRecordingItem].Create = {};
    EXPECT_EQ(calls, (std::vector<std::string>{"MoveNorth -1", "StopAll"}));
}

// A mount that says it slews for ever, one degree from its target when it
// connects. The wait right after the connect fails once the slew has had a
// minute plus 3 s for that degree (the position the connect read is where
// the slew starts), not after the ten minutes of a slew from nowhere known.
TEST_F(ObservatoryScriptHeadless, AWaitRightAfterTheConnectEndsAfterTheTimeOfItsWay)
{
    struct TEndlessSlew final : TRecordingTelescope
    {
        bool IsSlewing() override { return true; }
    };
    constexpr int32_t kRecordingItem = 13; // no driver of its own here
    MainProtocols()[kRecordingItem].Create = [](const TTelescopeDriverContext&) {
        auto mount = std::make_unique<TEndlessSlew>();
        mount->Capabilities = (1u << CanGoto) | (1u << CanReadCoordinates);
        mount->Ra = 6.0;
        mount->Dec = 20.0;
        return mount;
    };
    GlobalOptions.Telescope.ProtocolA = kRecordingItem;
    GlobalOptions.Telescope.ProtocolB = GuideProtocolSameAsMain;
    const uint64_t start = platform::TickCount64();
    const std::string output = Run("telescope.connect()\n"
                                   "print telescope.goto(6, 21)\n"
                                   "telescope.wait(6, 21)\n"
                                   "print \"arrived\"\n",
                                   nullptr, 900000);
    const uint64_t waited = platform::TickCount64() - start;
    MainProtocols()[kRecordingItem].Create = {};
    EXPECT_EQ(output, "True\n");
    EXPECT_NE(err.str().find("Telescope not responding"), std::string::npos) << err.str();
    EXPECT_GE(waited, 63000u);
    EXPECT_LE(waited, 70000u);
}

} // namespace observatory_script_headless_test
} // namespace ov::test
