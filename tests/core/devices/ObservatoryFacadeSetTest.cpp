/*
 * Checks that the global accessors for the switch boxes, cover, weather station, safety monitor
 * and dome follow the life of one shared set. Before the set is created they return null,
 * afterwards they return live objects, and freeing the set disconnects the devices and makes the
 * accessors null again. The fixture resets that shared state around each test, since the set and
 * the simulated switch banks outlive a single test.
 */
#include "core/devices/ObservatoryTestSupport.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ov {
namespace observatory_facade_set_test {

class ObservatoryFacadeSet : public test::TObservatoryTest
{
protected:
    void SetUp() override
    {
        TObservatoryTest::SetUp();
        ResetObservatoryFacades();
    }
    void TearDown() override
    {
        // The set goes first, while the base fixture's clock and UI services are still installed,
        // because freeing it may still have devices to disconnect.
        ResetObservatoryFacades();
        TObservatoryTest::TearDown();
    }
    // The night log's lines from Skip on, without their time stamps.
    std::vector<std::string> LinesFrom(size_t skip) const
    {
        const std::vector<std::string> lines = log.Lines();
        return std::vector<std::string>(
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(skip, lines.size())), lines.end());
    }
};

TEST_F(ObservatoryFacadeSet, SwitchBoxesCoverWeatherSafetyAndDomeLiveWithTheSet)
{
    EXPECT_EQ(GlobalSwitch(1), nullptr);
    EXPECT_EQ(GlobalCover(), nullptr);
    EXPECT_EQ(GlobalDome(), nullptr);
    CreateObservatoryFacades();
    ASSERT_NE(GlobalSwitch(1), nullptr);
    ASSERT_NE(GlobalSwitch(2), nullptr);
    // Box numbers start at 1, so 0 and 3 lie just outside the range and give null.
    EXPECT_EQ(GlobalSwitch(0), nullptr);
    EXPECT_EQ(GlobalSwitch(3), nullptr);
    EXPECT_EQ(GlobalSwitch(1)->Prefix(), "");
    EXPECT_EQ(GlobalSwitch(2)->Prefix(), "(2) ");
    // Comparing addresses proves that box 2 works on the global options themselves, not on a copy.
    EXPECT_EQ(&GlobalSwitch(2)->Options(), &GlobalOptions.Switch2);
    EXPECT_NE(GlobalCover(), nullptr);
    EXPECT_NE(GlobalWeather(), nullptr);
    EXPECT_NE(GlobalSafetyMonitor(), nullptr);
    EXPECT_NE(GlobalDome(), nullptr);
    FreeObservatoryFacades();
    EXPECT_EQ(GlobalSwitch(2), nullptr);
    EXPECT_EQ(GlobalWeather(), nullptr);
    EXPECT_EQ(GlobalSafetyMonitor(), nullptr);
}

TEST_F(ObservatoryFacadeSet, FreeingDisconnectsEachInItsOrder)
{
    CreateObservatoryFacades();
    ASSERT_TRUE(GlobalSwitch(1)->Connect(0, true, true));
    ASSERT_TRUE(GlobalSwitch(2)->Connect(0, true, true));
    ASSERT_TRUE(GlobalCover()->Connect(false, true, false, true));
    ASSERT_TRUE(GlobalWeather()->Connect(0, true, true));
    ASSERT_TRUE(GlobalSafetyMonitor()->Connect(0, true, true));
    ASSERT_TRUE(GlobalDome()->Connect(false, true, false, true));
    // Connecting may write lines too, so the count taken here leaves just those written by the
    // freeing.
    const size_t before = LinesFrom(0).size();
    FreeObservatoryFacades();
    // The cover writes no line.
    EXPECT_EQ(LinesFrom(before),
              (std::vector<std::string>{"SWITCH  Disconnected", "SWITCH  (2) Disconnected",
                                        "WEATHER_STATION  Disconnected", "SAFETY_MONITOR  Disconnected",
                                        "DOME  Disconnected"}));
}

TEST_F(ObservatoryFacadeSet, ResetPutsTheSimulatedSwitchBanksBack)
{
    CreateObservatoryFacades();
    ASSERT_TRUE(GlobalSwitch(2)->Connect(0, true, true));
    ASSERT_TRUE(GlobalSwitch(2)->SetSwitch(2, 0));
    ResetObservatoryFacades();
    CreateObservatoryFacades();
    ASSERT_TRUE(GlobalSwitch(2)->Connect(0, true, true));
    // Starts at 0, the value written to the switch before the reset, so the 1 expected below can
    // come only from GetSwitch reading a restored bank.
    int32_t state = 0;
    ASSERT_TRUE(GlobalSwitch(2)->GetSwitch(2, state));
    EXPECT_EQ(state, 1);
}

} // namespace observatory_facade_set_test
} // namespace ov
