/*
 * Checks which telescope driver each protocol index creates, what a driver answers when it has
 * nothing to say, and how the free telescope-window functions behave. Those functions are called
 * first with no window in place, where each must give a harmless default, and then with a
 * recording window, where each must arrive in order. No hardware and no real window take part.
 */
#include "devices/TelescopeProtocols.h"

#include "core/support/FakeTelescopeWindow.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TGotoTE.h"
#include "devices/TTelescope.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/IFormGUITargets.h"
#include "devicewindows/ObservatoryWindowsPlaced.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

TEST(TelescopeProtocols, TheListsTextsAndTheirDrivers)
{
    ASSERT_EQ(MainProtocols().size(), 20u);
    ASSERT_EQ(GuideProtocols().size(), 16u);
    EXPECT_EQ(MainProtocols()[2].Text, "SIMULATOR");
    EXPECT_EQ(MainProtocols()[7].Text, "Celestron CGE/Nexstar");
    EXPECT_EQ(MainProtocols()[12].Text, "LX200 Shared port with SkyMap PRO");
    EXPECT_EQ(MainProtocols()[19].Text, "Shoestring GP parallel port");
    EXPECT_EQ(GuideProtocols()[3].Text, "SIMULATOR ");
    EXPECT_EQ(GuideProtocols()[4].Text, "Starlight-Xpress relay box and Star2000");
    EXPECT_EQ(GuideProtocols()[15].Text, "AO Simulator");

    // An empty context is enough, since the drivers are only created and questioned here, never
    // connected.
    const TTelescopeDriverContext context;
    EXPECT_EQ(CreateMainDriver(MainProtocolCustomRelay, context), nullptr);
    // Valid indices run from 0 to 19, so -1 and 20 are the nearest values outside the list on
    // either side. Both must give null and not read past the list.
    EXPECT_EQ(CreateMainDriver(-1, context), nullptr);
    EXPECT_EQ(CreateMainDriver(20, context), nullptr);
    EXPECT_EQ(CreateGuideDriver(GuideProtocolSameAsMain, context), nullptr);
    EXPECT_NE(dynamic_cast<TLx200GpsTE*>(CreateMainDriver(4, context).get()), nullptr);
    EXPECT_EQ(dynamic_cast<TGotoTE*>(CreateMainDriver(7, context).get()), nullptr);

    for (int32_t index = 0; index < 20; ++index) {
        auto driver = CreateMainDriver(index, context);
        // Some entries have no driver, the custom relay for one, so the loop passes over null
        // instead of failing.
        if (!driver) continue;
        // The shared-port driver answers yes to every code.
        EXPECT_EQ(driver->Can(CanInterprocess), index == 12) << index;
        // Compares two truth values: the simulator must report a side of pier, and every other
        // driver created here must answer -1 while unconnected.
        EXPECT_EQ(driver->ReadSideOfPier() == -1, index != MainProtocolSimulator) << index;
        EXPECT_TRUE(driver->UseChooser);
        EXPECT_FALSE(driver->GuidePulse);
        EXPECT_EQ(driver->SerialPort.BaudIndex, 6);
    }
    for (int32_t index = 0; index < 16; ++index) {
        if (auto driver = CreateGuideDriver(index, context)) {
            EXPECT_FALSE(driver->Can(CanInterprocess)) << index;
        }
    }
}

TEST(TelescopeProtocols, TheBaseDefaults)
{
    auto driver = CreateMainDriver(9, {});
    ASSERT_NE(driver, nullptr);
    // Both start at 1 so that the zero read below proves the failed call wrote its output.
    double a = 1, b = 1;
    EXPECT_FALSE(driver->ReadRaDec(a, b));
    EXPECT_EQ(a, 0.0);
    EXPECT_FALSE(driver->AOPosition(a, b));
    EXPECT_TRUE(driver->AOCenter(true));
    EXPECT_FALSE(driver->Goto(1, 1));
    EXPECT_TRUE(driver->Park());
    EXPECT_EQ(driver->AtPark(), -1);
    EXPECT_EQ(driver->ReadTracking(), -1);
    EXPECT_EQ(driver->CommandReply(), "");
    EXPECT_FALSE(driver->SetRaRate(1.0));
    EXPECT_GT(driver->MountUtcJD(), 2460000.0);
    // Right ascension is in hours and wraps at 24: from 23.5 to 0.5 is 1 hour, or 15 degrees,
    // which beats the 1 degree of declination. In the next case 1 hour gives 15 degrees and
    // declination 30, so 30 is returned.
    EXPECT_DOUBLE_EQ(AngularSeparationMax(23.5, 0.5, 10, 11), 15.0);
    EXPECT_DOUBLE_EQ(AngularSeparationMax(1, 2, 10, 40), 30.0);
}

TEST(ObservatoryWindows, WithoutWindowsEveryCallGivesItsDefault)
{
    // The defaults below hold only while no telescope window exists, so a window left behind by
    // another test stops this one at once.
    ASSERT_EQ(FormGUITelescope(), nullptr);
    double ra = 0, dec = 0;
    EXPECT_FALSE(TelescopeReadRaDec(ra, dec));
    // With no window the coordinates come back as -1, whereas the driver's own failed read leaves
    // 0.
    EXPECT_EQ(ra, -1.0);
    EXPECT_EQ(dec, -1.0);
    EXPECT_FALSE(TelescopeIsConnected());
    EXPECT_FALSE(TelescopeIsLX200Protocol());
    EXPECT_FALSE(TelescopeMeridianFlipBusy());
    EXPECT_FALSE(TelescopeCheckMeridianSetup(true));
    EXPECT_FALSE(TelescopeMeridianMonitorOn());
    // These calls return nothing; the test is that they come back without a window to act on.
    TelescopeStopMeridianMonitor();
    TelescopeFocuserMotion(16);
    TelescopeDisconnect();
    EXPECT_EQ(TelescopePlateSolveAndSync(nullptr), "Plate solve: Cannot read telescope");
    EXPECT_FALSE(CenterWindowOpen());
    TargetsLog("x", true);
    TargetsShowProgress("00:01", 10, 2);
    EXPECT_FALSE(ObservatoryWindowsPlaced().Dome);
}

TEST(ObservatoryWindows, TheMeridianMonitorCallsReachTheTelescopeWindow)
{
    // A window whose monitor starts for scripts only and stops when asked.
    class TMonitorWindow : public test::TFakeTelescopeWindow
    {
    public:
        // Returns and stores the same flag, so a start that is not automatic is refused and leaves
        // the monitor off.
        bool CheckMeridianSetup(bool automatic) override
        {
            Calls.push_back(automatic ? "start automatic" : "start");
            MonitorOn = automatic;
            return automatic;
        }
        void StopMeridianMonitor() override
        {
            Calls.push_back("stop");
            MonitorOn = false;
        }
        bool MeridianMonitorOn() override { return MonitorOn; }
        bool MonitorOn = false;
        std::vector<std::string> Calls;
    };
    // Creating the window is all that is needed for the free functions to find it; nothing else
    // here hands it to them.
    TMonitorWindow window;
    EXPECT_FALSE(TelescopeCheckMeridianSetup(false));
    EXPECT_FALSE(TelescopeMeridianMonitorOn());
    EXPECT_TRUE(TelescopeCheckMeridianSetup(true));
    EXPECT_TRUE(TelescopeMeridianMonitorOn());
    TelescopeStopMeridianMonitor();
    EXPECT_FALSE(TelescopeMeridianMonitorOn());
    // Asking whether the monitor is on leaves no entry, so the list holds just the two starts and
    // the stop, in call order.
    EXPECT_EQ(window.Calls, (std::vector<std::string>{"start", "start automatic", "stop"}));
}

} // namespace
} // namespace ov
