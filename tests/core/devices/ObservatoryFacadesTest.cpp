/*
 * Checks the life of the shared set through its two focusers and its rotator: creation, freeing,
 * replacement by a second creation, and the script's wait for the focuser. A manual clock drives
 * the simulated moves, so a test advances time itself instead of sleeping. The captured device log
 * shows which devices were disconnected and in what order.
 */
#include "devices/ObservatoryFacades.h"

#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TGlobalRotator.h"
#include "devices/TSimuCCD.h"
#include "platform/Clock.h"
#include "script/TScriptRunControl.h"

#include <gtest/gtest.h>

namespace ov {
namespace observatory_facades_test {

class ObservatoryFacades : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        ResetSimuCCDs(1);
        platform::SetClock(&clock);
        ResetObservatoryFacades();
    }
    void TearDown() override
    {
        // Freeing a connected set also changes the simulated camera's focus factor, so it comes
        // before the clock and the cameras are reset.
        ResetObservatoryFacades();
        platform::SetClock(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    // Starts at 5000 rather than 0, so that a new focuser's NextCompensationMs of 5000.0 is seen
    // to come from the clock.
    platform::TManualClock clock{5000};
    test::TDeviceLogCapture log;
};

TEST_F(ObservatoryFacades, NoneExistBeforeTheSetIsMadeOrAfterItIsFreed)
{
    EXPECT_FALSE(ObservatoryFacadesExist());
    EXPECT_EQ(GlobalFocuser(1), nullptr);
    EXPECT_EQ(GlobalFocuser(2), nullptr);
    EXPECT_EQ(GlobalRotator(), nullptr);
    CreateObservatoryFacades();
    EXPECT_TRUE(ObservatoryFacadesExist());
    ASSERT_NE(GlobalFocuser(1), nullptr);
    ASSERT_NE(GlobalFocuser(2), nullptr);
    ASSERT_NE(GlobalRotator(), nullptr);
    EXPECT_EQ(GlobalFocuser(0), nullptr);
    EXPECT_EQ(GlobalFocuser(3), nullptr);
    EXPECT_EQ(GlobalFocuser(1)->Prefix(), "");
    EXPECT_EQ(GlobalFocuser(2)->Prefix(), "(2) ");
    EXPECT_EQ(&GlobalFocuser(2)->Options(), &GlobalOptions.Focuser2);
    EXPECT_DOUBLE_EQ(GlobalFocuser(1)->NextCompensationMs, 5000.0);
    FreeObservatoryFacades();
    EXPECT_FALSE(ObservatoryFacadesExist());
    EXPECT_EQ(GlobalFocuser(1), nullptr);
    EXPECT_EQ(GlobalRotator(), nullptr);
    // Freeing again with no set left is allowed.
    FreeObservatoryFacades();
}

TEST_F(ObservatoryFacades, FreeingDisconnectsEveryFacadeInItsOrder)
{
    CreateObservatoryFacades();
    ASSERT_TRUE(GlobalFocuser(1)->Connect(0, true, true));
    ASSERT_TRUE(GlobalFocuser(2)->Connect(0, true, true));
    ASSERT_TRUE(GlobalRotator()->Connect(0, true, true));
    GlobalFocuser(1)->GotoAbsolute(15000);
    clock.AdvanceMs(20000);
    GlobalFocuser(1)->GetPosition();
    // The move has to have changed the factor first, or the 1.0 expected after freeing would prove
    // nothing.
    ASSERT_LT(SimuCamera().FocusFactor, 1.0);
    const size_t before = log.Lines().size();
    FreeObservatoryFacades();
    const std::vector<std::string> lines = log.Lines();
    // The rotator comes first although it was connected last, so the order belongs to the set and
    // not to the connecting.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
              (std::vector<std::string>{"ROTATOR  Disconnected", "FOCUSER  Disconnected",
                                        "FOCUSER  (2) Disconnected"}));
    EXPECT_DOUBLE_EQ(SimuCamera().FocusFactor, 1.0);
}

TEST_F(ObservatoryFacades, AFreshSetReplacesTheOldOneAndStartsUnconnected)
{
    CreateObservatoryFacades();
    ASSERT_TRUE(GlobalRotator()->Connect(0, true, true));
    GlobalFocuser(1)->SetSoftwareTempComp(true);
    // Creating over an existing set disconnects the old one, with no need to free it first.
    CreateObservatoryFacades();
    EXPECT_FALSE(GlobalRotator()->HasDriver());
    EXPECT_FALSE(GlobalFocuser(1)->SoftwareTempComp());
    EXPECT_EQ(log.Lines().back(), "ROTATOR  Disconnected");
}

TEST_F(ObservatoryFacades, TheScriptsFocuserWaitAsksFocuser1)
{
    // The probes are taken before any set exists and still see the one made later, so the focuser
    // is looked up at each call.
    const TScriptWaitProbes probes = DefaultScriptWaitProbes();
    EXPECT_FALSE(probes.FocuserIdle());
    CreateObservatoryFacades();
    // A focuser that is not connected counts as idle, while a missing one does not.
    EXPECT_TRUE(probes.FocuserIdle());
    ASSERT_TRUE(GlobalFocuser(1)->Connect(0, true, true));
    GlobalFocuser(1)->GotoAbsolute(11000);
    EXPECT_FALSE(probes.FocuserIdle());
    clock.AdvanceMs(2400);
    EXPECT_TRUE(probes.FocuserIdle());
}

} // namespace observatory_facades_test
} // namespace ov
