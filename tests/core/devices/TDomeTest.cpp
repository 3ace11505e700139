/*
 * Checks the dome facade TGlobalDome, and for azimuth moves the drivers TSimulatorDome and
 * TAscomDome themselves. Simulated motion depends only on the fixture's clock, which the tests
 * advance by hand; ASCOM calls go to the fake server, where values and faults are set per member
 * and the requests are compared in order. The facade also writes a log, so many tests check the
 * logged line along with the return value. Faults stay set until changed, so the order of steps
 * within a test matters.
 */
#include "devices/TDome.h"
#include "core/devices/ObservatoryTestSupport.h"
#include "devices/AscomDriver.h"
#include "devices/TGlobalDome.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::TObservatoryChooser;
using TFault = test::TFakeAlpacaServer::TFault;

class Dome : public test::TObservatoryTest
{
protected:
    // Connects the facade directly to the fake server's dome and then empties the request log, so
    // that a test sees only its own traffic. The options and the Connected value must be in place
    // before Connect reads them.
    void ConnectAscom(TGlobalDome& dome)
    {
        GlobalOptions.Dome.AscomName = ProgId("dome");
        GlobalOptions.Dome.Protocol = 1;
        server.SetValue("Connected", "true");
        ASSERT_TRUE(dome.Connect(true, true, false, false));
        server.ClearRequests();
    }
};

TEST_F(Dome, SimulatedShutterTakesThreePointThreeSeconds)
{
    // Also at the first moments of the tick count and across its wrap.
    for (const uint32_t start : {0u, 1000u, 0xFFFFF000u}) {
        SCOPED_TRACE(start);
        clock.SetMs(start);
        TGlobalDome dome;
        ASSERT_TRUE(dome.Connect(false, false, false, true));
        // The simulated shutter starts out open and at rest, even at tick 0, where a start time of
        // zero could pass for a motion just begun.
        EXPECT_EQ(dome.ShutterStatus(), ShutterOpen);
        EXPECT_FALSE(dome.Slewing());
        ASSERT_TRUE(dome.CloseShutter());
        EXPECT_EQ(dome.ShutterStatus(), ShutterClosing);
        clock.AdvanceMs(3299);
        EXPECT_EQ(dome.ShutterStatus(), ShutterClosing);
        clock.AdvanceMs(1);
        EXPECT_EQ(dome.ShutterStatus(), ShutterClosed);
        // A command to the state it is in changes nothing.
        ASSERT_TRUE(dome.CloseShutter());
        EXPECT_EQ(dome.ShutterStatus(), ShutterClosed);
        // With the start at 0xFFFFF000 the wrap comes after 4096 ms. Closing took 3300 ms and
        // ended before it; this opening runs from 3300 to 6600 ms and so crosses it.
        ASSERT_TRUE(dome.OpenShutter());
        clock.AdvanceMs(3000);
        EXPECT_EQ(dome.ShutterStatus(), ShutterOpening);
        clock.AdvanceMs(300);
        EXPECT_EQ(dome.ShutterStatus(), ShutterOpen);
    }
}

TEST_F(Dome, SimulatedMotionsAndSlaving)
{
    TGlobalDome dome;
    ASSERT_TRUE(dome.Connect(false, false, false, true));
    EXPECT_EQ(dome.DriverName(), "Orvetica.Dome.Simulator");
    EXPECT_TRUE(dome.AtHome());
    EXPECT_TRUE(dome.SetSlaved(true));
    EXPECT_TRUE(dome.Slaved());
    // Slaving takes the simulated dome off its home position at once, without a slew being
    // reported.
    EXPECT_EQ(dome.Azimuth(), 1.0);
    EXPECT_FALSE(dome.AtHome());
    EXPECT_FALSE(dome.AtPark());
    EXPECT_FALSE(dome.Slewing());

    ASSERT_TRUE(dome.Park());
    // AtPark is already true while Slewing goes on for 3000 ms, so a caller that needs the dome at
    // rest must check Slewing as well.
    EXPECT_TRUE(dome.AtPark());
    clock.AdvanceMs(2999);
    EXPECT_TRUE(dome.Slewing());
    clock.AdvanceMs(1);
    EXPECT_FALSE(dome.Slewing());
    ASSERT_TRUE(dome.FindHome());
    EXPECT_TRUE(dome.Slewing());
    // The azimuth, too, shows the target from the start of the motion, not a position on the way.
    EXPECT_EQ(dome.Azimuth(), 0.0);
}

// The facade offers no slew or sync to an azimuth; the drivers do.
TEST_F(Dome, DriversSlewAndSyncToAnAzimuth)
{
    TSimulatorDome simulator;
    ASSERT_TRUE(simulator.Connect("", false));
    simulator.SlewToAzimuth(120);
    EXPECT_EQ(simulator.Azimuth(), 120.0);
    EXPECT_FALSE(simulator.Slewing());
    simulator.SyncToAzimuth(200);
    EXPECT_EQ(simulator.Azimuth(), 200.0);
    EXPECT_TRUE(simulator.Slewing());
    clock.AdvanceMs(3000);
    EXPECT_FALSE(simulator.Slewing());

    TAscomDome ascom;
    ASSERT_TRUE(ascom.Connect(ProgId("dome"), true));
    server.ClearRequests();
    ascom.SlewToAzimuth(90.5);
    ascom.SyncToAzimuth(10);
    EXPECT_EQ(server.Log(), "PUT slewtoazimuth Azimuth=90.5\nPUT synctoazimuth Azimuth=10\n");
    server.SetFault("SlewToAzimuth", TFault::Http500);
    server.SetFault("SyncToAzimuth", TFault::Http500);
    // With the fault set, the driver logs the error and does not throw; an exception escaping here
    // would fail the test.
    ascom.SlewToAzimuth(1);
    EXPECT_TRUE(LoggedAsError("ASCOM exception while SlewToAzimuth()"));
    ascom.SyncToAzimuth(1);
    EXPECT_TRUE(LoggedAsError("ASCOM exception while Sync"));
}

TEST_F(Dome, FacadeLogsItsCommands)
{
    TGlobalDome dome;
    ASSERT_TRUE(dome.Connect(false, false, false, true));
    // The return values are ignored on purpose of the check below: each command must leave exactly
    // one line in the log, with its outcome.
    dome.FindHome();
    dome.Park();
    dome.OpenShutter();
    dome.CloseShutter();
    dome.SetSlaved(false);
    dome.Disconnect();
    for (const char* line :
         {"DOME  Connected: Simulator", "DOME  Home: OK", "DOME  Park: OK", "DOME  Open shutter: OK",
          "DOME  Close shutter: OK", "DOME  Set Slaved: False", "DOME  Disconnected"})
        EXPECT_EQ(LogCount(line), 1) << line;
    // After Disconnect there is no driver left, so the same call that succeeded above now returns
    // false and is logged as an error.
    EXPECT_FALSE(dome.SetSlaved(true));
    EXPECT_TRUE(LoggedAsError("Set Slaved: True"));
}

TEST_F(Dome, WithoutDriverCommandsRaiseAndReadsGiveDefaults)
{
    TGlobalDome dome;
    EXPECT_FALSE(dome.IsConnected());
    // These reads answer with a neutral value when there is no driver, so a display can poll them
    // without handling exceptions.
    EXPECT_EQ(dome.Azimuth(), 0.0);
    EXPECT_FALSE(dome.AtHome());
    EXPECT_FALSE(dome.AtPark());
    EXPECT_FALSE(dome.Slewing());
    EXPECT_FALSE(dome.Slaved());
    EXPECT_EQ(dome.DriverName(), "Dome not connected");
    for (auto command : {&TGlobalDome::FindHome, &TGlobalDome::Park, &TGlobalDome::OpenShutter,
                         &TGlobalDome::CloseShutter}) {
        try {
            (dome.*command)();
            ADD_FAILURE() << "no exception";
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Dome not connected");
        }
    }
    // The shutter state is the exception among the reads: it raises instead of giving a default
    // that could be taken for a real position.
    EXPECT_THROW(dome.ShutterStatus(), EOrvetica);
}

TEST_F(Dome, ConnectWithNothingToGoByMakesNothing)
{
    TGlobalDome dome;
    // No argument names a kind of driver and the test stores no ProgID, so Connect just returns
    // false. Unlike a failed connect, this leaves no log line, box or beep.
    EXPECT_FALSE(dome.Connect(false, false, false, false));
    EXPECT_FALSE(dome.HasDriver());
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_EQ(ui.Beeps, 0);
}

TEST_F(Dome, FailedInteractiveConnectLogsTheFailureThenDisconnected)
{
    InstallChooser(ProgId("dome"));
    GlobalOptions.Dome.AscomName = ProgId("dome");
    server.SetFault("Connected", TFault::ErrorNumber);
    TGlobalDome dome;
    EXPECT_FALSE(dome.Connect(false, false, false, false));
    EXPECT_FALSE(dome.HasDriver());
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Dome");
    EXPECT_EQ(ui.Boxes[0].Text, "ASCOM dome is not responding.");
    const std::string text = log.Text();
    const size_t failure = text.find("ERROR ******************** ASCOM dome is not responding.");
    // The second search starts at the position of the first match, so it passes only if the
    // disconnect is logged after the failure. The assertion must come first, because npos is no
    // usable start position.
    ASSERT_NE(failure, std::string::npos);
    EXPECT_NE(text.find("DOME  Disconnected", failure), std::string::npos);

    // A direct connect never shows the box; a missing device is "not found".
    ui.Boxes.clear();
    GlobalOptions.Dome.AscomName = "Alpaca.dome.0@bad_host:1";
    // The same facade is used again after its failure. Connected still has its fault, yet the
    // message differs, which shows that an unreachable device is told apart from one that answers
    // with an error.
    EXPECT_FALSE(dome.Connect(false, true, false, false));
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_TRUE(LoggedAsError("ASCOM dome not found."));
}

TEST_F(Dome, AscomDomeMembers)
{
    TGlobalDome dome;
    ConnectAscom(dome);
    EXPECT_EQ(LogCount("DOME  Connected: " + ProgId("dome")), 1);
    server.SetValue("ShutterStatus", "3");
    server.SetValue("Azimuth", "181.5");
    server.SetValue("AtHome", "true");
    server.SetValue("AtPark", "false");
    server.SetValue("Slewing", "true");
    server.SetValue("Slaved", "false");
    EXPECT_EQ(dome.ShutterStatus(), ShutterClosing);
    EXPECT_EQ(dome.Azimuth(), 181.5);
    EXPECT_TRUE(dome.AtHome());
    EXPECT_FALSE(dome.AtPark());
    EXPECT_TRUE(dome.Slewing());
    EXPECT_TRUE(dome.OpenShutter());
    EXPECT_TRUE(dome.CloseShutter());
    EXPECT_TRUE(dome.SetSlaved(true));
    // Requests for connected are left out. What remains is one request for each of the eight calls
    // above, in the order they were made; setting Slaved to true asks nothing beforehand.
    EXPECT_EQ(server.Log({"connected"}),
              "GET shutterstatus\nGET azimuth\nGET athome\nGET atpark\nGET slewing\n"
              "PUT openshutter\nPUT closeshutter\nPUT slaved Slaved=True\n");
}

TEST_F(Dome, HomeAndParkUnslaveFirstAndGoOnWhenThatFails)
{
    TGlobalDome dome;
    ConnectAscom(dome);
    server.SetValue("CanSlave", "true");
    server.SetValue("Slaved", "true");
    EXPECT_TRUE(dome.Park());
    // A slaved dome would be moved again by its slaving, so Slaved is cleared before the park
    // request. It is written only after CanSlave and Slaved have both been read as true.
    EXPECT_EQ(server.Log({"connected"}), "GET canslave\nGET slaved\nPUT slaved Slaved=False\nPUT park\n");

    server.ClearRequests();
    server.SetFault("CanSlave", TFault::Http500);
    EXPECT_TRUE(dome.FindHome());
    // When CanSlave cannot be read, Slaved is neither read nor written, but the motion is still
    // sent and its success decides the result.
    EXPECT_EQ(server.Log({"connected"}), "GET canslave\nPUT findhome\n");
    EXPECT_TRUE(LoggedAsError("ASCOM exception while setting Slaved"));
    // Park meets the same CanSlave fault but logs it under its own text, and still returns true.
    EXPECT_TRUE(dome.Park());
    EXPECT_TRUE(LoggedAsError("ASCOM exception while Parking"));

    // Only a failure of the park request itself makes Park return false.
    server.SetFault("Park", TFault::ErrorNumber);
    EXPECT_FALSE(dome.Park());
    EXPECT_TRUE(LoggedAsError("Park: Error"));
}

TEST_F(Dome, AscomFailuresGiveDefaultsOrReachTheCaller)
{
    TGlobalDome dome;
    ConnectAscom(dome);
    for (const char* member : {"ShutterStatus", "Azimuth", "AtHome", "Slewing", "OpenShutter", "Slaved"})
        server.SetFault(member, TFault::Http500);
    // A failed shutter read becomes ShutterError, whereas the failed azimuth below gives 0.0, the
    // same value as a real position at zero.
    EXPECT_EQ(dome.ShutterStatus(), ShutterError);
    EXPECT_EQ(dome.Azimuth(), 0.0);
    EXPECT_FALSE(dome.AtHome());
    // A slewing state the dome could not tell is not a dome that stopped.
    try {
        dome.Slewing();
        // Reached only if Slewing returns a value, which a caller waiting for the end of a slew
        // could take as the dome having stopped.
        ADD_FAILURE() << "a failed Slewing read answered";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "ASCOM dome is not responding.");
    }
    EXPECT_TRUE(LoggedAsError("ASCOM exception while Slewing"));
    EXPECT_FALSE(dome.OpenShutter());
    EXPECT_TRUE(LoggedAsError("Open shutter: Error"));
    EXPECT_FALSE(dome.SetSlaved(true));
    // A failed read answers false, as without a driver ("dome.getslaved").
    EXPECT_FALSE(dome.Slaved());

    // Connected is not guarded: the state of the dome cannot be known.
    server.SetFault("Connected", TFault::Malformed);
    EXPECT_THROW(dome.IsConnected(), EAscomError);
    EXPECT_THROW(dome.CheckConnected(), EAscomError);
    // Disconnect logs the failure instead of passing it on and drops the driver all the same. That
    // is why IsConnected then answers false without throwing, although Connected still has its
    // fault.
    dome.Disconnect();
    EXPECT_TRUE(LoggedAsError("ASCOM exception during disconnection"));
    EXPECT_FALSE(dome.IsConnected());
}

TEST_F(Dome, ChooseAnewIgnoresTheStoredProgId)
{
    InstallChooser(ProgId("dome"));
    GlobalOptions.Dome.AscomName = "Alpaca.dome.5@127.0.0.1:1";
    server.SetValue("Connected", "true");
    TGlobalDome dome;
    ASSERT_TRUE(dome.Connect(false, true, true, false));
    EXPECT_EQ(TObservatoryChooser::AskedType, "Dome");
    // The stored ProgID is not offered to the chooser, and the choice then replaces it in the
    // options.
    EXPECT_EQ(TObservatoryChooser::Preselected, "");
    EXPECT_EQ(GlobalOptions.Dome.AscomName, ProgId("dome"));
    // Connected already: nothing more is asked.
    EXPECT_TRUE(dome.Connect(false, true, true, false));
    // The count covers both connects: the first opened the chooser, the second returned true
    // without it although it asked to choose anew again.
    EXPECT_EQ(TObservatoryChooser::Calls, 1);
}

} // namespace
} // namespace ov
