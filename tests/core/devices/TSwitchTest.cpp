/*
 * Checks TGlobalSwitch boxes over two kinds of driver: kind 0, a simulated bank of sixteen
 * switches, and kind 1, an ASCOM switch served by a fake Alpaca server. The tests call the box's
 * members and compare results and out parameters, the requests the server recorded, the night log
 * and what the user was shown. Server, log, clock and ui are shared by all steps of a test, so
 * traces of earlier steps must be cleared or counted first. Connect takes the kind, then the
 * direct and silent flags.
 */
#include "devices/TSwitch.h"
#include "core/devices/ObservatoryTestSupport.h"
#include "devices/AscomDriver.h"
#include "devices/TGlobalSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov {
namespace {

using test::TObservatoryChooser;
using TFault = test::TFakeAlpacaServer::TFault;

// Adds the ASCOM connection to the shared fixture. The helper returns void because gtest's ASSERT
// macros need it, and a failed ASSERT leaves just the helper: the calling test runs on with an
// unconnected box.
class SwitchBox : public test::TObservatoryTest
{
protected:
    // Box Number on the fake server's switch, connected directly; the
    // requests so far are dropped.
    void ConnectAscom(TGlobalSwitch& box)
    {
        box.Options().AscomName = ProgId("switch");
        ASSERT_TRUE(box.Connect(1, true, true));
        server.ClearRequests();
    }
};

// Ids 1, 4, 6 and 9 start on in box 1, and 2, 5, 7 and 10 in box 2. A value written before
// Disconnect must still be there after the next Connect.
TEST_F(SwitchBox, SimulatedBanksDifferPerBoxAndOutliveConnects)
{
    TGlobalSwitch box1(1), box2(2);
    ASSERT_TRUE(box1.Connect(0, false, false));
    ASSERT_TRUE(box2.Connect(0, false, false));
    const int32_t onInBox1[] = {1, 4, 6, 9};
    const int32_t onInBox2[] = {2, 5, 7, 10};
    for (int32_t id = 0; id < 16; ++id) {
        // -5 is no valid state, so a read that reports success without writing its out parameter
        // fails the comparison.
        int32_t s1 = -5, s2 = -5;
        ASSERT_TRUE(box1.GetSwitch(id, s1));
        ASSERT_TRUE(box2.GetSwitch(id, s2));
        // No id is listed twice, so the count is itself the expected state: id 4 gives 1 for box 1
        // and 0 for box 2.
        EXPECT_EQ(s1, std::count(std::begin(onInBox1), std::end(onInBox1), id)) << id;
        EXPECT_EQ(s2, std::count(std::begin(onInBox2), std::end(onInBox2), id)) << id;
    }

    EXPECT_TRUE(box1.SetSwitchValue(3, 0.6));
    box1.Disconnect();
    ASSERT_TRUE(box1.Connect(0, false, false));
    double value = 0;
    ASSERT_TRUE(box1.GetSwitchValue(3, value));
    EXPECT_EQ(value, 0.6);
    int32_t state = 0;
    ASSERT_TRUE(box1.GetSwitch(3, state));
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(box1.SetSwitch(4, 0));
    ASSERT_TRUE(box1.GetSwitch(4, state));
    EXPECT_EQ(state, 0);
    // Box 2 has its own bank.
    ASSERT_TRUE(box2.GetSwitchValue(3, value));
    EXPECT_EQ(value, 0.0);
}

TEST_F(SwitchBox, SimulatorRefusesSwitchesBeyondItsSixteen)
{
    TGlobalSwitch box(1);
    ASSERT_TRUE(box.Connect(0, false, false));
    EXPECT_EQ(box.SwitchCount(), 16);
    EXPECT_FALSE(box.SetSwitchValue(16, 1));
    EXPECT_FALSE(box.SetSwitch(-1, 1));
    double value = 0;
    EXPECT_FALSE(box.GetSwitchValue(16, value));
    int32_t state = 0;
    EXPECT_FALSE(box.GetSwitch(16, state));
    EXPECT_TRUE(box.GetMaxValue(2, value));
    EXPECT_EQ(value, 1.0);
    EXPECT_TRUE(box.GetMinValue(2, value));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(box.GetSwitchName(7), "Simulator_7");
    EXPECT_TRUE(box.CanWrite(7));
}

// Box 2 puts "(2)" after the SWITCH tag and box 1 puts nothing. SetSwitch and SetSwitchValue share
// the SetValue wording, and refused writes are logged as well.
TEST_F(SwitchBox, SetValueLinesCarryThePrefixAndTheResult)
{
    TGlobalSwitch box1(1), box2(2);
    // Without a driver the line is still written, with the result False.
    EXPECT_FALSE(box2.SetSwitch(2, 1));
    ASSERT_TRUE(box2.Connect(0, false, false));
    EXPECT_TRUE(box2.SetSwitch(2, 1));
    ASSERT_TRUE(box1.Connect(0, false, false));
    EXPECT_TRUE(box1.SetSwitchValue(3, 0.25));
    EXPECT_FALSE(box1.SetSwitchValue(16, 1));

    EXPECT_EQ(LogCount("SWITCH  (2) SetValue: 2 1  result: False"), 1);
    EXPECT_EQ(LogCount("SWITCH  (2) Connected: Simulator"), 1);
    EXPECT_EQ(LogCount("SWITCH  (2) SetValue: 2 1  result: True"), 1);
    // Box 2's line does not match here, because its number stands between the tag and the word
    // Connected.
    EXPECT_EQ(LogCount("SWITCH  Connected: Simulator"), 1);
    EXPECT_EQ(LogCount("SWITCH  SetValue: 3 0.25  result: True"), 1);
    EXPECT_EQ(LogCount("SWITCH  SetValue: 16 1  result: False"), 1);
}

// Out parameters start at 7 so that the defaults are seen to be written even though the call
// returns false. The count stays 16 with no driver at all.
TEST_F(SwitchBox, WithoutDriverEveryReadGivesItsDefault)
{
    TGlobalSwitch box(1);
    int32_t state = 7;
    double value = 7;
    EXPECT_FALSE(box.HasDriver());
    EXPECT_EQ(box.SwitchCount(), 16);
    EXPECT_FALSE(box.GetSwitch(1, state));
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(box.GetSwitchValue(1, value));
    EXPECT_EQ(value, 0.0);
    // The read above left 0 here, which would hide a GetMaxValue that writes nothing.
    value = 7;
    EXPECT_FALSE(box.GetMaxValue(1, value));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(box.GetSwitchName(1), "");
    EXPECT_FALSE(box.CanWrite(1));
    EXPECT_FALSE(box.IsAscom());
    box.SetupDialog();
}

TEST_F(SwitchBox, ConnectedBoxStaysWithItsDriverWhateverTheKind)
{
    TGlobalSwitch box(1);
    EXPECT_FALSE(box.Connect(2, false, false));
    EXPECT_FALSE(box.HasDriver());
    ASSERT_TRUE(box.Connect(0, false, false));
    // True here means that a driver is in place, not that kind 1 was connected; the simulator
    // stays until Disconnect.
    EXPECT_TRUE(box.Connect(1, false, false));
    EXPECT_FALSE(box.IsAscom());
    EXPECT_TRUE(ui.Boxes.empty());
    box.Disconnect();
    EXPECT_FALSE(box.HasDriver());
    EXPECT_EQ(LogCount("SWITCH  Disconnected"), 1);
}

TEST_F(SwitchBox, AscomMembersReachTheDeviceWithTheirIds)
{
    TGlobalSwitch box(2);
    box.Options().AscomName = ProgId("switch");
    ASSERT_TRUE(box.Connect(1, true, true));
    EXPECT_TRUE(box.IsAscom());
    EXPECT_EQ(box.Options().AscomName, ProgId("switch"));
    EXPECT_EQ(LogCount("SWITCH  (2) Connected: " + ProgId("switch")), 1);
    EXPECT_EQ(server.Log(), "PUT connected Connected=True\n");
    server.ClearRequests();

    // Values are handed over as JSON text, so the name carries its own quotes while numbers and
    // booleans do not.
    server.SetValue("GetSwitch", "true");
    server.SetValue("GetSwitchValue", "0.5");
    server.SetValue("MinSwitchValue", "-2");
    server.SetValue("MaxSwitchValue", "10");
    server.SetValue("GetSwitchName", "\"Dew heater\"");
    server.SetValue("CanWrite", "false");
    server.SetValue("MaxSwitch", "8");
    int32_t state = -5;
    double value = 0, minimum = 0, maximum = 0;
    EXPECT_TRUE(box.SetSwitch(2, 1));
    EXPECT_TRUE(box.SetSwitchValue(3, 0.5));
    EXPECT_TRUE(box.GetSwitch(2, state));
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(box.GetSwitchValue(3, value));
    EXPECT_EQ(value, 0.5);
    EXPECT_TRUE(box.GetMinValue(3, minimum));
    EXPECT_EQ(minimum, -2.0);
    EXPECT_TRUE(box.GetMaxValue(3, maximum));
    EXPECT_EQ(maximum, 10.0);
    EXPECT_EQ(box.GetSwitchName(5), "Dew heater");
    EXPECT_FALSE(box.CanWrite(5));
    EXPECT_EQ(box.SwitchCount(), 8);
    // Compares the whole log, so order counts: each box call above makes exactly one request, with
    // any id passed on unchanged. The integer state 1 goes out as State=True.
    EXPECT_EQ(server.Log(), "PUT setswitch Id=2 State=True\n"
                            "PUT setswitchvalue Id=3 Value=0.5\n"
                            "GET getswitch Id=2\n"
                            "GET getswitchvalue Id=3\n"
                            "GET minswitchvalue Id=3\n"
                            "GET maxswitchvalue Id=3\n"
                            "GET getswitchname Id=5\n"
                            "GET canwrite Id=5\n"
                            "GET maxswitch\n");
    EXPECT_EQ(LogCount("(2) SetValue: 2 1  result: True"), 1);
    EXPECT_EQ(LogCount("(2) SetValue: 3 0.5  result: True"), 1);

    box.Disconnect();
    // The log still holds the requests above, so the text from the last PUT on is taken; a request
    // after it would fail the comparison too.
    EXPECT_EQ(server.Log().substr(server.Log().rfind("PUT")), "PUT connected Connected=False\n");
}

// A failing device gives other defaults than a missing driver: state and value -1 instead of 0,
// maximum 1 instead of 0, name "Error" instead of an empty one, and CanWrite true instead of
// false.
TEST_F(SwitchBox, FailingAscomMembersGiveDefaultsAndPrefixedErrorLines)
{
    TGlobalSwitch box(2);
    ConnectAscom(box);
    for (const char* member : {"SetSwitch", "SetSwitchValue", "GetSwitch", "GetSwitchValue", "MinSwitchValue",
                               "MaxSwitchValue", "GetSwitchName", "CanWrite"})
        server.SetFault(member, TFault::Http500);
    int32_t state = 5;
    double value = 5, minimum = 5, maximum = 5;
    EXPECT_FALSE(box.SetSwitch(1, 1));
    EXPECT_FALSE(box.SetSwitchValue(1, 0.5));
    EXPECT_FALSE(box.GetSwitch(1, state));
    EXPECT_EQ(state, -1);
    EXPECT_FALSE(box.GetSwitchValue(1, value));
    EXPECT_EQ(value, -1.0);
    EXPECT_FALSE(box.GetMinValue(1, minimum));
    EXPECT_EQ(minimum, 0.0);
    EXPECT_FALSE(box.GetMaxValue(1, maximum));
    EXPECT_EQ(maximum, 1.0);
    EXPECT_EQ(box.GetSwitchName(1), "Error");
    EXPECT_TRUE(box.CanWrite(1));

    for (const char* line :
         {"(2) ASCOM exception when calling SetSwitch()",
          "(2) ASCOM exception while calling SetSwitchValue()", "(2) ASCOM exception while reading value",
          "(2) ASCOM exception while reading MinValue", "(2) ASCOM exception while reading MaxValue",
          "(2) ASCOM exception while reading name"})
        EXPECT_TRUE(LoggedAsError(line)) << line;
    EXPECT_EQ(LogCount("(2) SetValue: 1 1  result: False"), 1);

    // MaxSwitch is not guarded: the count cannot be known.
    EXPECT_THROW(box.SwitchCount(), EAscomError);
}

TEST_F(SwitchBox, FailedConnectsTellTheUserAndLeaveNoDriver)
{
    // One row per way to fail. Stored is the ProgID in the options beforehand, Direct goes to it
    // without the chooser, and Silent keeps box and beep away from the user.
    struct TCase
    {
        const char* Name;
        std::string Stored;
        bool Direct;
        bool Silent;
        const char* Chooser; // null: none installed
        bool Responding;
        const char* Text; // error text, empty for a cancelled chooser
    };
    const TCase cases[] = {
        {"no chooser", "", false, false, nullptr, true, "ASCOM driver not found."},
        {"cancelled", "", false, false, "", true, ""},
        {"another kind of device", ProgId("dome"), true, false, nullptr, true, "ASCOM switch not found."},
        {"not a ProgID", "ASCOM.Simulator.Switch", true, false, nullptr, true, "ASCOM switch not found."},
        {"not responding", ProgId("switch"), true, false, nullptr, false, "ASCOM switch is not responding."},
        {"silent", ProgId("switch"), true, true, nullptr, false, "ASCOM switch is not responding."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Past the night log's suppression of a repeated line.
        clock.AdvanceMs(11000);
        ui.Boxes.clear();
        ui.Beeps = 0;
        // Tests the pointer, not the text: the cancelled row installs a chooser too, one that
        // returns no choice.
        if (c.Chooser)
            InstallChooser(c.Chooser);
        else
            vcl::TFormFactory<IAscomChooser>::Install(nullptr);
        // Set in both directions, so that a fault from one row does not reach the next.
        server.SetFault("Connected", c.Responding ? TFault::None : TFault::Http500);
        const int32_t disconnectedBefore = LogCount("(2) Disconnected");
        TGlobalSwitch box(2);
        box.Options().AscomName = c.Stored;
        EXPECT_FALSE(box.Connect(1, c.Direct, c.Silent));
        EXPECT_FALSE(box.HasDriver());
        // A failed connect must not overwrite the stored ProgID, and the Disconnected line appears
        // although nothing was connected.
        EXPECT_EQ(box.Options().AscomName, c.Stored);
        EXPECT_EQ(LogCount("(2) Disconnected"), disconnectedBefore + 1);
        const std::string text = c.Text;
        // Silent is tested first because its row has an error text as well and would otherwise
        // expect a box. Cancelling gives one beep and no box; the other failures give one box.
        if (c.Silent) {
            EXPECT_TRUE(ui.Boxes.empty());
            EXPECT_EQ(ui.Beeps, 0);
        } else if (text.empty()) {
            EXPECT_TRUE(ui.Boxes.empty());
            EXPECT_EQ(ui.Beeps, 1);
        } else {
            ASSERT_EQ(ui.Boxes.size(), 1u);
            EXPECT_EQ(ui.Boxes[0].Caption, "Switch");
            EXPECT_EQ(ui.Boxes[0].Text, text);
        }
        // Silence concerns the user interface alone: the text still goes to the night log as an
        // error.
        if (!text.empty()) {
            EXPECT_TRUE(LoggedAsError("(2) " + text));
        }
    }
}

// Three characters are too few for a ProgID: "abc" opens the chooser even in direct mode and is
// not preselected, while "abcd" is. The choice then replaces the stored name.
TEST_F(SwitchBox, ChooserPreselectsAStoredProgIdOfFourCharactersOrMore)
{
    const struct
    {
        const char* Stored;
        bool Direct;
        int32_t Calls;
        const char* Preselected;
    } cases[] = {
        {"abc", true, 1, ""},
        {"abcd", false, 1, "abcd"},
        {"", false, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        InstallChooser(ProgId("switch"));
        TObservatoryChooser::Calls = 0;
        TGlobalSwitch box(1);
        box.Options().AscomName = c.Stored;
        ASSERT_TRUE(box.Connect(1, c.Direct, false));
        EXPECT_EQ(TObservatoryChooser::Calls, c.Calls);
        EXPECT_EQ(TObservatoryChooser::AskedType, "Switch");
        EXPECT_EQ(TObservatoryChooser::Preselected, c.Preselected);
        EXPECT_EQ(box.Options().AscomName, ProgId("switch"));
    }
    // Direct with a usable ProgID needs no chooser at all.
    vcl::TFormFactory<IAscomChooser>::Install(nullptr);
    TGlobalSwitch box(1);
    box.Options().AscomName = ProgId("switch");
    EXPECT_TRUE(box.Connect(1, true, false));
}

TEST_F(SwitchBox, SetupDialogOpensTheDevicePage)
{
    TGlobalSwitch box(1);
    ConnectAscom(box);
    box.SetupDialog();
    ASSERT_EQ(ui.OpenedUrls.size(), 1u);
    EXPECT_EQ(ui.OpenedUrls[0],
              "http://127.0.0.1:" + std::to_string(server.Port()) + "/setup/v1/switch/0/setup");
    // The driver class throws when unconnected, while a box without a driver returns quietly from
    // SetupDialog and answers 16 for the count.
    TAscomSwitch unconnected;
    EXPECT_THROW(unconnected.SetupDialog(), EAscomError);
    EXPECT_THROW(unconnected.MaxSwitch(), EAscomError);
}

} // namespace
} // namespace ov
