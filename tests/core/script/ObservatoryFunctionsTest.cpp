/*
 * Runs short scripts against simulated observatory devices and checks what they print, which error
 * ends them and what the device windows are told. The cases of one ExpectCases call share the
 * fixture, so a connection or setting made by one case holds for the next and their order matters.
 * Run returns the printed text and Error the message of the last run, while bridge.Shown collects
 * the window notices in order. Movements take time on the runner's clock, which the tests advance
 * by hand. The filter wheel tests add a wheel control of their own to the same fixture.
 */
#include "ObservatoryScriptHarness.h"
#include "devicewindows/TFilterWheelControl.h"
#include "script/BuiltinRegistry.h"
#include "script/TFObservatory.h"
#include "script/TScriptRunControl.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace ov::test {
namespace observatory_functions_test {

using ObservatoryFunctions = ObservatoryScriptTest;

// The rotator's guard comes before the check of the arguments; connects are
// quiet and answer true at once for a connected rotator.
TEST_F(ObservatoryFunctions, Rotator)
{
    // The same two faulty calls stand before and after the connect. Without a rotator, position(5)
    // and move("a") report the missing connection; with one they report their parameters.
    ExpectCases({
        {"print rotator.connected()", "False", ""},
        {"print rotator.position()", "", "Rotator not connected - Line 1"},
        {"print rotator.position(5)", "", "Rotator not connected - Line 1"},
        {"rotator.move(\"a\")", "", "Rotator not connected - Line 1"},
        {"rotator.connect()\nprint rotator.connected()", "True", ""},
        {"print rotator.silentconnect()", "True", ""},
        {"print rotator.position(5)", "", "Wrong function parameters - Line 1"},
        {"rotator.move(\"a\")", "", "Wrong function parameters - Line 1"},
        {"rotator.syncto(100)\nprint rotator.position()", "100", ""},
        {"rotator.syncsoftware(42.5)\nprint rotator.position()", "42.5", ""},
    });
    // The second connect found the rotator connected and asked nothing.
    EXPECT_EQ(bridge.Connects, 1);
    EXPECT_EQ(Run("rotator.disconnect()\nprint rotator.connected()"), "False");
    // The whole list is compared, so this also shows that the connects and syncs above sent no
    // notice; only the disconnect did.
    EXPECT_EQ(bridge.Shown, std::vector<std::string>{"refresh 0"});
}

// The script only starts the move. The position is read from the rotator itself after the clock
// has gone on five seconds, so the test does not lean on rotator.position().
TEST_F(ObservatoryFunctions, RotatorMoveReachesTheDriver)
{
    ASSERT_EQ(Run("print rotator.silentconnect()"), "True");
    Run("rotator.move(33)");
    EXPECT_EQ(Error(), "");
    runner.Clock.AdvanceMs(5000);
    EXPECT_NEAR(GlobalRotator()->GetPosition(), 33.0, 1e-9);
}

// Switch numbers are rounded; the windows are told of every set, accepted
// or not; the second box's window shows a value as a state.
TEST_F(ObservatoryFunctions, Switches)
{
    // Number 2.4 reaches switch 2, as its name shows. A number the box does not have is no script
    // error: get answers -1 and set answers 0. The value 0.4 reads back as 0.4 through getvalue,
    // but as state 0 through get.
    ExpectCases({
        {"print switch.get(1)", "", "Switch not connected - Line 1"},
        {"print switch2.get(\"a\")", "", "Switch2 not connected - Line 1"},
        {"switch.connect()\nprint switch.connected(); switch2.connected()", "True False", ""},
        {"print switch.get(1); switch.get(2)", "1 0", ""},
        {"print switch.get(1, 2)", "", "Wrong function parameters - Line 1"},
        {"print switch.set(2, 1); switch.get(2); switch.get(1.5)", "1 1 1", ""},
        {"print switch.get(20); switch.set(20, 1)", "-1 0", ""},
        {"print switch.setvalue(3, 0.4); switch.getvalue(3)", "1 0.4", ""},
        {"print switch.getname(2.4)", "Simulator_2", ""},
        {"print switch2.silentconnect(); switch2.setvalue(3, 0.4); switch2.get(3)", "True 1 0", ""},
    });
    // One entry for each set, in script order: kind, box, switch, value and outcome. The refused
    // set of switch 20 is there too, and 0.4 on the second box appears as state 0 where the first
    // box shows 0.40.
    EXPECT_EQ(bridge.Shown, (std::vector<std::string>{"state 1 2 1 ok", "state 1 20 1 refused",
                                                      "value 1 3 0.40 ok", "state 2 3 0 ok"}));
    // Emptied so that the comparison below sees only what the disconnect sends.
    bridge.Shown.clear();
    EXPECT_EQ(Run("switch2.disconnect()\nprint switch2.connected(); switch.connected()"), "False True");
    EXPECT_EQ(bridge.Shown, std::vector<std::string>{"refresh 2"});
}

// Each reader gives the value its name says: the wind and sky readings
// fill three values at once and the simulator keeps them in ranges of
// their own.
TEST_F(ObservatoryFunctions, WeatherReaders)
{
    // The connection made here lasts through the loop below, where each reader runs as a script of
    // its own.
    ExpectCases({
        {"print weather.temperature()", "", "Weather not connected - Line 1"},
        {"weather.connect()\nprint weather.connected()", "True", ""},
    });
    // The ranges do not overlap, so a reader that returned another one's value would fail: a gust
    // of at least 1.2 cannot pass as a wind speed of at most 0.9.
    const struct
    {
        const char* Name;
        double Low;
        double High;
    } readers[] = {
        {"weather.windspeed", 0.6, 0.9},     {"weather.windgust", 1.2, 1.5},
        {"weather.winddirection", 245, 247}, {"weather.skytemperature", 12.3, 12.5},
        {"weather.skyquality", 17.9, 18.1},  {"weather.skybrightness", 90, 92},
        {"weather.pressure", 1020, 1022},
    };
    for (const auto& r : readers) {
        const std::string text = Run(std::string("print ") + r.Name + "()");
        // Must stop the test before the conversion: a failed script prints nothing, and std::stod
        // throws on empty text.
        ASSERT_EQ(Error(), "") << r.Name;
        const double value = std::stod(text);
        EXPECT_GE(value, r.Low) << r.Name;
        EXPECT_LE(value, r.High) << r.Name;
    }
    // The readers take no argument, and one too many is an error even with the station connected.
    EXPECT_EQ(Run("print weather.humidity(1)"), "");
    EXPECT_EQ(Error(), "Wrong function parameters - Line 1");
    EXPECT_EQ(Run("weather.disconnect()\nprint weather.silentconnect()"), "True");
    // Connecting is quiet in both forms; the one notice comes from the disconnect.
    EXPECT_EQ(bridge.Shown, std::vector<std::string>{"refresh 3"});
}

// The simulator is not safe while Ctrl and Shift are held, and cannot tell
// with Alt as well; both count as not safe.
TEST_F(ObservatoryFunctions, SafetyMonitor)
{
    ExpectCases({
        {"print safetymonitor.issafe()", "", "Safety monitor not connected - Line 1"},
        {"safetymonitor.connect()\nprint safetymonitor.status(); safetymonitor.issafe()", "1 True", ""},
    });
    // Held keys stay down from one run to the next, so the last run below has Ctrl, Shift and Alt
    // together. The status goes from 1 to 0 to -1, and issafe is true for 1 alone.
    runner.Ui.SetKeyDown(vcl::VK_CONTROL, true);
    runner.Ui.SetKeyDown(vcl::VK_SHIFT, true);
    EXPECT_EQ(Run("print safetymonitor.status(); safetymonitor.issafe()"), "0 False");
    runner.Ui.SetKeyDown(vcl::VK_MENU, true);
    EXPECT_EQ(Run("print safetymonitor.status(); safetymonitor.issafe()"), "-1 False");
}

// Without a dome the shutter functions fail with an error, while the name, the state queries and
// setslaved just answer. The shutter status follows the movement: 0 while open, 3 while closing, 1
// once closed and 2 while opening.
TEST_F(ObservatoryFunctions, Dome)
{
    // The word "simulator" is matched without regard to case. For setslaved, 0.7 switches on and
    // 0.2 switches off, so being other than zero is not enough.
    ExpectCases({
        {"print dome.openshutter()", "", "Dome not connected - Line 1"},
        {"print dome.shutterstatus()", "", "Dome not connected - Line 1"},
        {"print dome.name(); dome.athome(); dome.slewing(); dome.setslaved(1)",
         "Dome not connected False False False", ""},
        {"print dome.connect(\"SiMuLaToR\"); dome.connected(); dome.name()",
         "True True Orvetica.Dome.Simulator", ""},
        // Connected already: true, and the simulator stays.
        {"print dome.connect(); dome.name()", "True Orvetica.Dome.Simulator", ""},
        {"print dome.shutterstatus(); dome.closeshutter(); dome.shutterstatus()", "0 True 3", ""},
        {"print dome.setslaved(0.7); dome.getslaved(); dome.setslaved(0.2); dome.getslaved()",
         "True True True False", ""},
    });
    // Closing takes simulated time: the status was 3 right after the command and is 1 only after
    // the clock has moved on.
    runner.Clock.AdvanceMs(4000);
    EXPECT_EQ(Run("print dome.shutterstatus(); dome.openshutter(); dome.shutterstatus()"), "1 True 2");
    EXPECT_EQ(Run("dome.disconnect()\nprint dome.connected(); dome.name()"), "False Dome not connected");
    // Neither the connects nor the shutter and slaving commands sent a notice; the disconnect sent
    // the only one.
    EXPECT_EQ(bridge.Shown, std::vector<std::string>{"refresh 5"});
}

// A text without a point names an ASCOM driver that is not one: nothing
// connects, but the options keep it.
TEST_F(ObservatoryFunctions, DomeIdentifierWithoutPointIsStoredOnly)
{
    // The failed connect is an answer of False, not a script error, so the script runs on. Dome
    // and cover each write their own option.
    EXPECT_EQ(Run("print dome.connect(\"MyDome\"); dome.connected()"), "False False");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(GlobalOptions.Dome.AscomName, "MyDome");
    EXPECT_EQ(Run("print covercalibrator.connect(\"MyPanel\")"), "False");
    EXPECT_EQ(GlobalOptions.Cover.AscomName, "MyPanel");
}

// Calls ReadConnectChoice directly, without a script. No argument means the stored options;
// "simulator" and "ascom.chooser" are recognised in either case; other text is passed on as the
// identifier. The match is on the whole text, so "ASCOM.Simulator.Dome" does not select the
// simulator.
TEST_F(ObservatoryFunctions, ConnectChoices)
{
    TVariable text;
    TVariable result;
    TFuncParams params;
    // The parameters keep pointing at the same two variables; the loop changes only the count and
    // the text behind them.
    params.Args[0] = &text;
    params.Result = &result;
    const struct
    {
        int32_t Count;
        const char* Text;
        bool UseOptions, Chooser, Simulator;
        const char* Identifier;
    } cases[] = {
        {0, "", true, false, false, ""},
        {1, "simulator", false, false, true, ""},
        {1, "SIMULATOR", false, false, true, ""},
        {1, "ASCOM.Chooser", false, true, false, ""},
        {1, "ascom.chooser", false, true, false, ""},
        {1, "ASCOM.Simulator.Dome", false, false, false, "ASCOM.Simulator.Dome"},
        {1, "", false, false, false, ""},
    };
    for (const auto& c : cases) {
        params.ArgCount = c.Count;
        text.SetTextUtf8(c.Text);
        const TConnectChoice choice = ReadConnectChoice(params);
        EXPECT_EQ(choice.UseOptions, c.UseOptions) << c.Text;
        EXPECT_EQ(choice.Chooser, c.Chooser) << c.Text;
        EXPECT_EQ(choice.Simulator, c.Simulator) << c.Text;
        EXPECT_EQ(choice.Identifier, c.Identifier) << c.Text;
    }
}

// Both prefixes drive one device: it is connected as flatpanel and then answers as
// covercalibrator. The error text speaks of the flat panel under either prefix.
TEST_F(ObservatoryFunctions, CoverUnderBothPrefixes)
{
    EXPECT_EQ(ResolveBasicFunction(u"flatpanel.open"), ResolveBasicFunction(u"covercalibrator.open"));
    EXPECT_EQ(ResolveBasicFunction(u"FlatPanel.State"), ResolveBasicFunction(u"covercalibrator.state"));
    // State 4 is the answer while nothing is connected. Opening returns at once with the cover
    // still moving, which is state 2.
    ExpectCases({
        {"print covercalibrator.state(); flatpanel.name(); flatpanel.connected()",
         "4 CoverCalibrator not connected False", ""},
        {"print flatpanel.open()", "", "Flat panel not connected - Line 1"},
        {"covercalibrator.light(50)", "", "Flat panel not connected - Line 1"},
        {"print flatpanel.connect(\"simulator\"); covercalibrator.name()",
         "True Orvetica.CoverCalibrator.Simulator", ""},
        {"print flatpanel.open(); covercalibrator.state()", "True 2", ""},
        {"covercalibrator.light(50)", "", ""},
    });
    // The open sends the first notice and the light command the second; the failed calls before
    // the connect sent none.
    EXPECT_EQ(bridge.Shown, (std::vector<std::string>{"moving", "brightness"}));
    // Seven seconds are enough for the simulated cover to finish opening, which takes the state
    // from 2 to 3.
    runner.Clock.AdvanceMs(7000);
    EXPECT_EQ(Run("print flatpanel.state()"), "3");
    EXPECT_EQ(Run("flatpanel.disconnect()\nprint flatpanel.state(); flatpanel.connected()"), "4 False");
}

// Before the camera window has made the facades: the connects answer false
// (the guarded forms fail), the readers without a guard answer as without a
// driver.
TEST_F(ObservatoryFunctions, WithoutTheCameraWindow)
{
    FreeObservatoryFacades();
    ExpectCases({
        {"print rotator.silentconnect(); switch.silentconnect(); weather.silentconnect()",
         "False False False", ""},
        {"rotator.connect()", "", "Rotator not connected - Line 1"},
        {"safetymonitor.connect()", "", "Safety monitor not connected - Line 1"},
        {"print dome.connect(); flatpanel.connect()", "False False", ""},
        {"print dome.name(); dome.athome(); dome.atpark(); dome.slewing(); dome.getslaved(); "
         "dome.setslaved(1)",
         "??? False False False False False", ""},
        {"print covercalibrator.state(); covercalibrator.name()", "4 CoverCalibrator not connected", ""},
        {"rotator.disconnect(): switch2.disconnect(): dome.disconnect(): flatpanel.disconnect()", "", ""},
    });
}

// The wheel through its window's engine with the simulated wheel: filters by
// number or by letter, 1 whatever the wheel did.
class FilterWheelFunctions : public ObservatoryScriptTest
{
protected:
    // The base fixture is set up first. The wheel is filled in before it is handed over, so no
    // script can meet it half configured.
    void SetUp() override
    {
        ObservatoryScriptTest::SetUp();
        wheel.Model = FilterWheelModelSimulator;
        wheel.FiltersUsed = 5;
        wheel.Names = {"Lum", "red", "Green", "Blue", "", "Red2", "", "", "", "", "", ""};
        wheel.CommandOnSameFilter = false;
        // Hands over a pointer to the fixture's own member, so the fixture must outlive its use.
        SetFormGUIWheel(&wheel);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. The pointer has to go before the wheel is destroyed with
        // the fixture, or later code could reach a dead object.
        SetFormGUIWheel(nullptr);
        ObservatoryScriptTest::TearDown();
    }

    TFilterWheelControl wheel;
};

TEST_F(FilterWheelFunctions, Table)
{
    // The connection is checked first: goto(13) reports the missing wheel before the connect and
    // the missing filter after it. Text selects by its first letter, whatever its case, so "rouge"
    // finds "red" in slot 2, and positionname gives "G" for "Green".
    ExpectCases({
        {"print wheel.connected()", "False", ""},
        {"print wheel.position()", "", "Filter wheel not connected - Line 1"},
        {"print wheel.goto(13)", "", "Filter wheel not connected - Line 1"},
        {"wheel.connect()\nprint wheel.connected(); wheel.filters()", "True 5", ""},
        {"print wheel.goto(3); wheel.position(); wheel.positionname()", "True 3 G", ""},
        {"print wheel.goto(13)", "", "Filter not found - Line 1"},
        {"print wheel.goto(0)", "", "Filter not found - Line 1"},
        {"print wheel.goto(\"rouge\"); wheel.position()", "True 2", ""},
        {"print wheel.goto(\"Z\")", "", "Filter not found - Line 1"},
        {"print wheel.goto(\"\")", "", "Filter not found - Line 1"},
        {"print wheel.goto()", "", "Wrong function parameters - Line 1"},
        {"print wheel.goto(1, 2)", "", "Wrong function parameters - Line 1"},
        {"print wheel.goto(5.9); wheel.positionname()", "True X", ""},
    });
}

// A filter named beyond ASCII is reached by its whole first character, not
// by the byte that Ä, Ö and Ü share.
TEST_F(FilterWheelFunctions, NamesBeyondAsciiAreReachedByTheirFirstCharacter)
{
    // The first three names begin with the same byte, C3, and differ in the second. A search by
    // that byte would stop at slot 1 for each of them, and would also accept the last case, C3 85,
    // which no filter has. The fourth name starts with a character of four bytes, a surrogate pair
    // in UTF-16, which positionname must return whole.
    wheel.Names = {
        "\xC3\x84rger", "\xC3\x96l", "\xC3\x9C-UV", "\xF0\x9D\x90\x91-Bold", "", "", "", "", "", "", "", ""};
    ExpectCases({
        {"wheel.connect()\nprint wheel.goto(\"\xC3\x96lig\"); wheel.position(); wheel.positionname()",
         "True 2 \xC3\x96", ""},
        {"print wheel.goto(\"\xC3\x9C\"); wheel.position()", "True 3", ""},
        {"print wheel.goto(\"\xF0\x9D\x90\x91\"); wheel.position(); wheel.positionname()",
         "True 4 \xF0\x9D\x90\x91", ""},
        {"print wheel.goto(\"\xC3\x85\")", "", "Filter not found - Line 1"},
    });
}

TEST_F(FilterWheelFunctions, SameFilterAgainDoesNotMove)
{
    ASSERT_EQ(Run("wheel.connect()\nprint wheel.goto(4)"), "True");
    // Cleared after the first goto, so that a true value further down can only come from a later
    // one.
    wheel.Moved = false;
    EXPECT_EQ(Run("print wheel.goto(4)"), "True");
    EXPECT_FALSE(wheel.Moved);
    // With the option on, the same filter is commanded again. "b" stands for "Blue" in slot 4,
    // where the wheel already is, and goto answers True in both settings.
    wheel.CommandOnSameFilter = true;
    EXPECT_EQ(Run("print wheel.goto(\"b\")"), "True");
    EXPECT_TRUE(wheel.Moved);
}

TEST_F(FilterWheelFunctions, WaitEndsWhenTheWheelStops)
{
    // The script stops inside wheel.wait, so the print is not reached and Run returns nothing.
    // State 6 is the one this wait leaves the script in.
    ASSERT_EQ(Run("wheel.connect()\nx = wheel.goto(2)\nwheel.wait()\nprint \"arrived\""), "");
    ASSERT_EQ(runner.Script.GetState(), 6);
    // The probe only tells whether the wheel has stopped; it does not wake the script. The test
    // does that itself once the probe turns true.
    const TScriptWaitProbes probes = DefaultScriptWaitProbes();
    EXPECT_FALSE(probes.WheelIdle());
    runner.Clock.AdvanceMs(10000);
    ASSERT_TRUE(probes.WheelIdle());
    // Resume acts only when its number matches the state the script waits in, so it has to be the
    // same 6 as above. Continue then runs the rest of the script.
    runner.Script.Resume(6, false);
    EXPECT_EQ(runner.Continue(), "arrived");
}

} // namespace observatory_functions_test
} // namespace ov::test
