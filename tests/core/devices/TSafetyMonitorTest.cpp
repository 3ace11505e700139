/*
 * Tests the global safety monitor with its keyboard simulator and with an ASCOM driver answered by
 * a fake server. A test connects by driver index, sets the state behind the driver (held keys or a
 * server value), moves the manual clock and polls IsSafe. Polling returns the state and also
 * writes the status lines, so the log counts depend on when and how often a test polls.
 */
#include "devices/TSafetyMonitor.h"
#include "core/devices/ObservatoryTestSupport.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using TFault = test::TFakeAlpacaServer::TFault;

class SafetyMonitor : public test::TObservatoryTest
{
protected:
    // Sets all three keys on each call, so that none stays down from an earlier step.
    void HoldKeys(bool ctrl, bool shift, bool alt)
    {
        ui.SetKeyDown(vcl::VK_CONTROL, ctrl);
        ui.SetKeyDown(vcl::VK_SHIFT, shift);
        ui.SetKeyDown(vcl::VK_MENU, alt);
    }
};

TEST_F(SafetyMonitor, SimulatorIsTrippedFromTheKeyboard)
{
    TGlobalSafetyMonitor monitor;
    ASSERT_TRUE(monitor.Connect(0, false, false));
    EXPECT_EQ(MakeSafetyMonitor(0)->Name(), "Orvetica.SafetyMonitor.Simulator");
    // Ctrl and Shift together trip the simulator. Alt matters only on top of both, where it turns
    // not safe into unknown; Shift with Alt stays safe.
    const struct
    {
        bool Ctrl, Shift, Alt;
        int32_t State;
    } cases[] = {
        {false, false, false, SafetySafe}, {true, false, false, SafetySafe},
        {false, true, true, SafetySafe},   {true, true, false, SafetyNotSafe},
        {true, true, true, SafetyUnknown},
    };
    for (const auto& c : cases) {
        HoldKeys(c.Ctrl, c.Shift, c.Alt);
        EXPECT_EQ(monitor.IsSafe(), c.State) << c.Ctrl << c.Shift << c.Alt;
    }
}

TEST_F(SafetyMonitor, ChangesAreLoggedAtOnceAndLastingStatesRepeatedSlowly)
{
    TGlobalSafetyMonitor monitor;
    ASSERT_TRUE(monitor.Connect(0, false, false));
    EXPECT_EQ(LogCount("SAFETY_MONITOR  Connected: Simulator"), 1);
    EXPECT_EQ(monitor.IsSafe(), SafetySafe);
    EXPECT_EQ(LogCount("Status: Safe"), 1);

    HoldKeys(true, true, false);
    clock.AdvanceMs(1000);
    EXPECT_EQ(monitor.IsSafe(), SafetyNotSafe);
    EXPECT_EQ(LogCount("Status: NOT SAFE"), 1);
    // Not safe is repeated every 30 s while the window polls.
    for (int32_t i = 0; i < 60; ++i) {
        clock.AdvanceMs(1000);
        monitor.IsSafe();
    }
    // The first line came with the change. Polls are 1 s apart and a repeat needs more than 30000
    // ms, so it falls on poll 31; the next would be due at poll 62, after the loop.
    EXPECT_EQ(LogCount("Status: NOT SAFE"), 2);

    // Unknown logs nothing and leaves the stamps alone.
    HoldKeys(true, true, true);
    clock.AdvanceMs(1000);
    EXPECT_EQ(monitor.IsSafe(), SafetyUnknown);
    EXPECT_EQ(LogCount("Status:"), 3);

    // Back to safe: at the first poll, although the last safe line is recent.
    HoldKeys(false, false, false);
    EXPECT_EQ(monitor.IsSafe(), SafetySafe);
    EXPECT_EQ(LogCount("Status: Safe"), 2);
    for (int32_t i = 0; i < 119; ++i) {
        clock.AdvanceMs(1000);
        monitor.IsSafe();
    }
    EXPECT_EQ(LogCount("Status: Safe"), 2);
    clock.AdvanceMs(1001);
    monitor.IsSafe();
    EXPECT_EQ(LogCount("Status: Safe"), 3);
}

TEST_F(SafetyMonitor, ReconnectDoesNotRepeatARecentLine)
{
    TGlobalSafetyMonitor monitor;
    ASSERT_TRUE(monitor.Connect(0, false, false));
    monitor.IsSafe();
    monitor.Disconnect();
    // Without a connection the answer is unknown. The time of the last safe line survives the
    // disconnect, so at 60 s it is still too recent to repeat.
    EXPECT_EQ(monitor.IsSafe(), SafetyUnknown);
    clock.AdvanceMs(60000);
    ASSERT_TRUE(monitor.Connect(0, false, false));
    monitor.IsSafe();
    EXPECT_EQ(LogCount("Status: Safe"), 1);
    EXPECT_EQ(LogCount("SAFETY_MONITOR  Disconnected"), 1);
}

TEST_F(SafetyMonitor, AscomSafeStatusAndItsFailure)
{
    GlobalOptions.SafetyMonitor.AscomName = ProgId("safetymonitor");
    TGlobalSafetyMonitor monitor;
    ASSERT_TRUE(monitor.Connect(1, true, true));
    EXPECT_TRUE(monitor.IsAscom());
    EXPECT_EQ(LogCount("SAFETY_MONITOR  Connected: " + ProgId("safetymonitor")), 1);
    server.SetValue("IsSafe", "false");
    EXPECT_EQ(monitor.IsSafe(), SafetyNotSafe);
    server.SetValue("IsSafe", "true");
    EXPECT_EQ(monitor.IsSafe(), SafetySafe);
    // A reply of the wrong type is a failed read: it gives unknown and an error line but no status
    // line, so both counts below stay at 1.
    server.SetFault("IsSafe", TFault::WrongType);
    EXPECT_EQ(monitor.IsSafe(), SafetyUnknown);
    EXPECT_TRUE(LoggedAsError("ASCOM exception while reading the Safe status"));
    EXPECT_EQ(LogCount("Status: NOT SAFE"), 1);
    EXPECT_EQ(LogCount("Status: Safe"), 1);
}

TEST_F(SafetyMonitor, FailedConnectsTellTheUser)
{
    GlobalOptions.SafetyMonitor.AscomName = ProgId("weather");
    TGlobalSafetyMonitor monitor;
    EXPECT_FALSE(monitor.Connect(1, true, false));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "SafetyMonitor");
    EXPECT_EQ(ui.Boxes[0].Text, "ASCOM safety monitor not found.");
    EXPECT_TRUE(LoggedAsError("ASCOM safety monitor not found."));
    // Index 7 yields no driver, and this failure opens no second box.
    EXPECT_FALSE(monitor.Connect(7, false, false));
    EXPECT_FALSE(monitor.HasDriver());
    EXPECT_EQ(ui.Boxes.size(), 1u);
}

} // namespace
} // namespace ov
