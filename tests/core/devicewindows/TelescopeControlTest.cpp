// The telescope window's engine against the mount simulator and a recording
// fake mount: connecting from the protocol lists, the slew state machine of
// the status timer in virtual time, the position cache, the checks of the
// pass-through operations, object resolution, GOTO and the object history.

#include "core/support/RecordingScriptWindow.h"
#include "devicewindows/TTelescopeControl.h"

#include "atlas/PlanetSeries.h"
#include "atlas/TMinorPlanets.h"
#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "core/atlas/SkyTablesFixture.h"
#include "core/support/TestNumbers.h"
#include "devices/TTelescope.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "platform/Clock.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov::test::telescope_control {

// What the fake mount did; it outlives the driver, which the engine frees
// on disconnect.
struct TMountRecord
{
    // Counts attempts, so a read that fails through FailReads is included.
    int32_t Reads = 0;
    // Number of coming position reads that fail. ReadRaDec counts it down, so 1 lets a retry
    // succeed and 2 defeats the retry as well.
    int32_t FailReads = 0;
    int32_t Connects = 0;
    int32_t Disconnects = 0;
    bool ConnectOK = true;
    bool AcceptGoto = true;
    bool Slewing = false;
    // The "still slewing?" read fails.
    bool SlewingUnknown = false;
    double Ra = 5.0, Dec = 20.0;
    std::vector<std::string> Calls;
};

// Holds no results of its own: every count, call and answer lives in the TMountRecord passed by
// reference. The record has to outlive the driver, and it keeps adding up over several connections
// of one test.
class TRecordingMount : public TTelescope
{
public:
    explicit TRecordingMount(TMountRecord& record) : record_(record) {}
    bool Connect(int32_t port, bool, bool) override
    {
        // The attempt is recorded before the answer is given, so a refused connection still leaves
        // its "Connect" entry and the port it was given.
        ++record_.Connects;
        record_.Calls.push_back("Connect " + std::to_string(port));
        return record_.ConnectOK;
    }
    void Disconnect() override { ++record_.Disconnects; }
    // The moves and StopAll leave no trace in the record, so a test built on this mount cannot
    // tell whether they were called.
    void MoveWest(int32_t) override {}
    void MoveEast(int32_t) override {}
    void MoveNorth(int32_t) override {}
    void MoveSouth(int32_t) override {}
    void MoveNorthEast(int32_t) override {}
    void MoveSouthEast(int32_t) override {}
    void MoveNorthWest(int32_t) override {}
    void MoveSouthWest(int32_t) override {}
    void StopAll() override {}
    // Claims every capability but two. CanGoto is therefore on, which the slew tests need, and no
    // active optics are found on this mount.
    bool Can(uint8_t code) override { return code != CanActiveOptics && code != CanInterprocess; }
    bool ReadRaDec(double& ra, double& dec) override
    {
        ++record_.Reads;
        // A failing read leaves ra and dec untouched. The -1/-1 that the tests see after a failure
        // therefore comes from the engine.
        if (record_.FailReads > 0) {
            --record_.FailReads;
            return false;
        }
        ra = record_.Ra;
        dec = record_.Dec;
        return true;
    }
    bool Goto(double ra, double dec) override
    {
        // std::to_string writes six decimals, which is why the tests expect texts such as "Goto
        // 1.000000 90.000000".
        record_.Calls.push_back("Goto " + std::to_string(ra) + " " + std::to_string(dec));
        return record_.AcceptGoto;
    }
    bool IsSlewing() override { return record_.Slewing; }
    // Has three answers: slewing, stopped, or nullopt when the mount cannot say. IsSlewing has no
    // way to express the third and ignores SlewingUnknown.
    std::optional<bool> ReadSlewing() override
    {
        if (record_.SlewingUnknown) return std::nullopt;
        return record_.Slewing;
    }
    bool Sync(double, double) override
    {
        record_.Calls.push_back("Sync");
        return true;
    }
    void SyncToTarget() override { record_.Calls.push_back("SyncToTarget"); }
    bool Park() override
    {
        record_.Calls.push_back("Park");
        return true;
    }
    void TrackingOn() override { record_.Calls.push_back("TrackingOn"); }

private:
    // Not owned; it refers to mount_ or guideMount_ of the fixture.
    TMountRecord& record_;
};

// A manual clock whose sleeps run what a pumped wait would let happen.
class TPumpingClock final : public platform::IClock
{
public:
    double MsClock() const override { return clock_.MsClock(); }
    uint32_t TickCount() const override { return clock_.TickCount(); }
    uint64_t TickCount64() const override { return clock_.TickCount64(); }
    // Time moves first and the hook runs afterwards, so code in DuringSleep sees the clock as it
    // stands at the end of the pause.
    void SleepMs(uint32_t ms) override
    {
        clock_.AdvanceMs(ms);
        Slept += ms;
        // The exchange empties DuringSleep before the old function runs. The hook therefore fires
        // for one sleep, and a sleep inside the hook does not start it again.
        if (DuringSleep) std::exchange(DuringSleep, {})();
    }
    // Lets time pass without a sleep: Slept stays as it is and DuringSleep is not run. Slept thus
    // measures the pauses the engine itself asked for.
    void AdvanceMs(uint32_t ms) { clock_.AdvanceMs(ms); }

    std::function<void()> DuringSleep;
    uint32_t Slept = 0;

private:
    platform::TManualClock clock_{1000000};
};

// Positions in the main and guide protocol lists. SetUp plants a factory for the fake mounts at
// these items and TearDown removes it, because the lists outlive a single test.
constexpr int32_t kFakeMain = 13; // "Interprocess communication", no driver here
constexpr int32_t kFakeGuide = 8;

// Runs the engine in virtual time with recorded message boxes, captions and beeps. A test connects
// through ConnectFake for scripted answers or ConnectSimulator for real motion, then drives the
// slew state machine with StatusPass.
class TelescopeControl : public sky_tables::TSkyTablesTest
{
protected:
    void SetUp() override
    {
        TSkyTablesTest::SetUp();
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        GlobalOptions.Telescope.ShowSimulator = false;
        // A constant in place of the random source makes the simulator repeatable, which the exact
        // tick and pass counts below depend on.
        TelSimuRandom() = [] { return 0.5; };
        // The factory captures the fixture, so it must not stay in the global list after the test.
        // Each connect builds a new driver on the same record.
        MainProtocols()[kFakeMain].Create = [this](const TTelescopeDriverContext&) {
            return std::make_unique<TRecordingMount>(mount_);
        };
        GuideProtocols()[kFakeGuide].Create = [this](const TTelescopeDriverContext&) {
            return std::make_unique<TRecordingMount>(guideMount_);
        };
        scope_.OnCaption = [this](const std::string& text) { Captions.push_back(text); };
    }
    void TearDown() override
    {
        // Comes first because disconnecting calls into the drivers and reports a caption, while
        // the clock, the user interface services and the records are still in place.
        scope_.DisconnectIfConnected();
        MainProtocols()[kFakeMain].Create = {};
        GuideProtocols()[kFakeGuide].Create = {};
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        GlobalMinorPlanets.Clear();
        // The tests write straight into GlobalOptions, and connecting stores the protocol choice
        // there too; without the reset the next test would start from those values.
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
        TSkyTablesTest::TearDown();
    }

    // A failing ASSERT in a helper leaves the helper but not the test, so the lines after the call
    // still run when the connection fails.
    void ConnectFake()
    {
        scope_.ProtocolA = kFakeMain;
        // Guide item 0 is what CollapseSamePort writes for one shared connection, so guideMount_
        // stays out of play.
        scope_.ProtocolB = 0;
        ASSERT_TRUE(scope_.Connect(false, false));
    }
    void ConnectSimulator()
    {
        scope_.ProtocolA = MainProtocolSimulator;
        scope_.ProtocolB = GuideProtocolSimulator;
        ASSERT_TRUE(scope_.Connect(true, false));
        ASSERT_NE(TelescopeSimulatorWindow(), nullptr);
    }
    // The simulator at RA 6 h and FromDec, slewing to ToDec.
    TTelescopeSimulator& StartSlew(double fromDec, double toDec)
    {
        // Needs ConnectSimulator first: the window pointer is dereferenced without a check, and it
        // is null while no simulator is connected.
        TTelescopeSimulator& sim = *TelescopeSimulatorWindow();
        // Placing the simulator directly also lets a test start a second slew from the same
        // declination.
        sim.SyncTo(6.0, fromDec);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a reference.
        EXPECT_TRUE(scope_.GotoRaDec(6.0, toDec));
        return sim;
    }
    // The slew state after each of Passes status passes.
    std::vector<int32_t> SlewStates(int32_t passes)
    {
        std::vector<int32_t> states;
        for (int32_t pass = 0; pass < passes; ++pass) {
            StatusPass();
            states.push_back(scope_.SlewState);
        }
        return states;
    }
    // One 1200 ms status pass, the simulator ticking every 200 ms before it.
    void StatusPass()
    {
        // Six ticks of 200 ms make the 1200 ms of one pass. The status timer runs after them, so
        // it sees where the simulator stands at the end of the interval.
        for (int32_t i = 0; i < 6; ++i) {
            clock_.AdvanceMs(200);
            // The window is looked up on each tick because it is null with the fake mount. Then
            // the loop just moves the clock.
            if (TTelescopeSimulator* sim = TelescopeSimulatorWindow()) sim->TimerGotoTimer();
        }
        scope_.StatusTimer();
    }

    TPumpingClock clock_;
    vcl::TRecordingUiServices ui_;
    TMountRecord mount_;
    TMountRecord guideMount_;
    // Declared after the clock and the mount records, so it is destroyed before them; a driver it
    // still holds keeps a reference into those records.
    TTelescopeControl scope_;
    std::vector<std::string> Captions;
};

// Works on the four selections alone, without connecting.
TEST_F(TelescopeControl, SamePortAndSameProtocolCollapseIntoOneConnection)
{
    struct TCase
    {
        int32_t ProtocolA, PortA, ProtocolB, PortB, Expected;
    };
    // Item numbers of the two lists cannot be compared directly: main 14 and guide 9 are the same
    // protocol, as are main 9 and guide 5. The guide choice becomes 0 when protocol and port both
    // agree; agreement in just one of them leaves it alone.
    const TCase cases[] = {
        {3, 2, 5, 2, 5},  // LX200 and Cookbook 300 on COM 3: two connections
        {14, 1, 9, 1, 0}, // MTS-3 on COM 2 for both: one
        {14, 1, 9, 2, 9}, // different ports
        {9, 4, 5, 4, 0},  // Cookbook 300 on both
        {2, 0, 3, 0, 3},  // the simulator uses no port
        {8, 0, 4, 0, 4},  // SX relay box captions differ
    };
    for (const TCase& c : cases) {
        scope_.ProtocolA = c.ProtocolA;
        scope_.PortA = c.PortA;
        scope_.ProtocolB = c.ProtocolB;
        scope_.PortB = c.PortB;
        scope_.CollapseSamePort();
        EXPECT_EQ(scope_.ProtocolB, c.Expected) << c.ProtocolA << " " << c.ProtocolB;
    }
}

TEST_F(TelescopeControl, SimulatorPairIsOneObjectAndTheOptionsRememberTheChoice)
{
    scope_.PortA = 4;
    // Although the main choice is item 2 and the guide choice item 3, both lead to one driver
    // object, so GuideIsMain holds here without a guide choice of 0.
    ConnectSimulator();
    EXPECT_TRUE(scope_.IsConnected());
    EXPECT_TRUE(scope_.GuideIsMain());
    EXPECT_TRUE(scope_.Capability(CanGoto));
    EXPECT_FALSE(scope_.Capability(CanActiveOptics));
    EXPECT_FALSE(scope_.AOPresent);
    EXPECT_FALSE(scope_.IsLX200Protocol());
    EXPECT_EQ(GlobalOptions.Telescope.ProtocolA, 2);
    EXPECT_EQ(GlobalOptions.Telescope.ProtocolB, 3);
    // The port is remembered even though the simulator does not use it.
    EXPECT_EQ(GlobalOptions.Telescope.PortA, 4);
    EXPECT_TRUE(ui_.Boxes.empty());

    scope_.Disconnect();
    EXPECT_FALSE(scope_.IsConnected());
    EXPECT_EQ(scope_.Main(), nullptr);
    EXPECT_EQ(scope_.Guide(), nullptr);
    EXPECT_EQ(Captions.back(), "Telescope control");
    // The disconnect also takes down the simulator window, so a pointer or reference to it must
    // not be kept past this point.
    EXPECT_EQ(TelescopeSimulatorWindow(), nullptr);
}

TEST_F(TelescopeControl, RelayProtocolsNeedTheirCameraWhenTheUserConnects)
{
    const std::string camera = "Camera not connected.\rConnection is required for autoguide relays.";
    const std::string guider = "Guider not connected.\rConnection is required for autoguide relays.";
    struct TCase
    {
        int32_t ProtocolA, ProtocolB;
        bool FromUser, Ctrl;
        std::string Box;
    };
    // Either side can ask for the camera or the guider. In the rows with main item 2 the simulator
    // itself needs neither, and the box comes from the guide choice.
    const TCase cases[] = {
        {0, 0, true, false, camera},
        {1, 0, true, false, guider},
        {2, 1, true, false, camera},
        {2, 2, true, false, guider},
        // Ctrl, or a connect from code, skips the check; the relay driver
        // then finds no camera.
        {0, 0, true, true, "Camera autoguide relays not found."},
        {0, 0, false, false, "Camera autoguide relays not found."},
        {MainProtocolCustomRelay, 0, true, false, "Driver not found"},
    };
    for (const TCase& c : cases) {
        ui_.Boxes.clear();
        // The key state is set along with the Ctrl argument, so both sources agree in every case.
        ui_.SetKeyDown(vcl::VK_CONTROL, c.Ctrl);
        scope_.ProtocolA = c.ProtocolA;
        scope_.ProtocolB = c.ProtocolB;
        EXPECT_FALSE(scope_.Connect(c.FromUser, c.Ctrl));
        // Exactly one box: when the check refuses, no second message from a driver follows it, and
        // when the check is skipped the driver's message stands alone.
        ASSERT_EQ(ui_.Boxes.size(), 1u) << c.ProtocolA << " " << c.ProtocolB;
        EXPECT_EQ(ui_.Boxes[0].Caption, "Telescope");
        EXPECT_EQ(ui_.Boxes[0].Text, c.Box);
        EXPECT_FALSE(scope_.IsConnected());
    }
}

TEST_F(TelescopeControl, FailedConnectionsLeaveNoDriver)
{
    mount_.ConnectOK = false;
    scope_.ProtocolA = kFakeMain;
    scope_.PortA = 6;
    EXPECT_FALSE(scope_.Connect(false, false));
    // PortA is a zero-based index while the driver receives the port number: index 6 becomes 7,
    // and PortB 2 becomes 3 below.
    EXPECT_EQ(mount_.Calls, std::vector<std::string>{"Connect 7"});
    EXPECT_FALSE(scope_.IsConnected());

    mount_.ConnectOK = true;
    guideMount_.ConnectOK = false;
    scope_.ProtocolB = kFakeGuide;
    scope_.PortB = 2;
    EXPECT_FALSE(scope_.Connect(false, false));
    EXPECT_EQ(guideMount_.Calls, std::vector<std::string>{"Connect 3"});
    // One disconnect after two failed attempts. A main mount that refused needs none, but once it
    // is connected and the guide refuses, it has to be released again.
    EXPECT_EQ(mount_.Disconnects, 1);
    EXPECT_FALSE(scope_.IsConnected());

    guideMount_.ConnectOK = true;
    EXPECT_TRUE(scope_.Connect(false, false));
    EXPECT_FALSE(scope_.GuideIsMain());
    scope_.Disconnect();
    EXPECT_EQ(mount_.Disconnects, 2);
    // The guide's refused attempt added no disconnect; the one counted here belongs to the
    // successful connection.
    EXPECT_EQ(guideMount_.Disconnects, 1);
}

// Counts the reads that reach the mount to find out when the cache answers. A cached position is
// good at 300 ms and too old at 600 ms.
TEST_F(TelescopeControl, PositionReadsShareTheCacheAndRetryOnce)
{
    ConnectFake();
    // The connect shows the position it read but does not cache it.
    EXPECT_EQ(mount_.Reads, 1);
    // The first ReadRaDec must reach the mount, since the connect left the cache unset; it makes
    // Reads 1 and starts the age of the cache.
    mount_.Reads = 0;
    double ra = 0, dec = 0;
    ASSERT_TRUE(scope_.ReadRaDec(ra, dec));
    EXPECT_EQ(ra, 5.0);
    EXPECT_EQ(dec, 20.0);
    clock_.AdvanceMs(300);
    // The mount moves while the cached position is still valid. Getting 5.0 back with Reads
    // unchanged proves that the cache answered.
    mount_.Ra = 6.0;
    ASSERT_TRUE(scope_.ReadRaDec(ra, dec));
    EXPECT_EQ(mount_.Reads, 1);
    EXPECT_EQ(ra, 5.0);

    // Now 600 ms after the cached read, so the mount is asked again and the new 6.0 appears.
    clock_.AdvanceMs(300);
    ASSERT_TRUE(scope_.ReadRaDec(ra, dec));
    EXPECT_EQ(mount_.Reads, 2);
    EXPECT_EQ(ra, 6.0);

    // Two failures: one 200 ms pause, -1/-1, and the cache stays as it was.
    clock_.AdvanceMs(600);
    mount_.FailReads = 2;
    // Set to zero so that the 200 ms below are the retry pause alone, not pauses from the connect.
    clock_.Slept = 0;
    EXPECT_FALSE(scope_.ReadRaDec(ra, dec));
    EXPECT_EQ(ra, -1.0);
    EXPECT_EQ(dec, -1.0);
    // Two more reads, the first try and its retry, take the count from 2 to 4.
    EXPECT_EQ(mount_.Reads, 4);
    EXPECT_EQ(clock_.Slept, 200u);
    // The failure did not renew the cache, whose entry is by now 800 ms old, so this read goes to
    // the mount and becomes the fifth.
    ASSERT_TRUE(scope_.ReadRaDec(ra, dec));
    EXPECT_EQ(mount_.Reads, 5);

    // One failure: the retry answers.
    clock_.AdvanceMs(600);
    mount_.FailReads = 1;
    EXPECT_TRUE(scope_.ReadRaDec(ra, dec));
    // Read 6 fails and read 7, the retry, delivers the position.
    EXPECT_EQ(mount_.Reads, 7);
}

TEST_F(TelescopeControl, AFirstReadAfterConnectIsNeverTheOldCache)
{
    ConnectFake();
    // A marker the mount would not report. The clock has not moved since the connect, so a cache
    // wrongly taken as fresh would show up as a missing second read.
    scope_.CachedRA = 1.0;
    double ra = 0, dec = 0;
    ASSERT_TRUE(scope_.ReadRaDec(ra, dec));
    // The connect's own read, then this one from the mount too.
    EXPECT_EQ(mount_.Reads, 2);
    scope_.Disconnect();
    // The last good read is only an instant old here, yet without a connection the answer is -1/-1
    // and not the cached position.
    EXPECT_FALSE(scope_.ReadRaDec(ra, dec));
    EXPECT_EQ(ra, -1.0);
    EXPECT_EQ(dec, -1.0);
}

TEST_F(TelescopeControl, AMountThatWentAwayDuringAWaitIsNotCalled)
{
    ConnectFake();
    // ParseObject hands back a magnitude as its third number; CachedDec merely takes it up here
    // and is not used as a position in this test.
    ASSERT_TRUE(scope_.ParseObject("12 00 +10", scope_.GotoRA, scope_.GotoDec, scope_.CachedDec,
                                   scope_.ObjectName, scope_.ObjectDynamic));
    // Set by hand, since ParseObject only fills what it is given. With a valid object, SyncObject
    // can no longer refuse for lack of one, which leaves the missing connection as the reason.
    scope_.ObjectValid = true;
    // Park pauses before it calls the driver. The disconnect in that pause frees the driver, so
    // the engine has to look at the connection again after waiting instead of using the pointer it
    // had before.
    clock_.DuringSleep = [this] { scope_.Disconnect(); };
    EXPECT_FALSE(scope_.Park());
    // The list ends at the connect: no "Park" reached the mount.
    EXPECT_EQ(mount_.Calls, std::vector<std::string>{"Connect 1"});

    // The sync buttons and the other pass-through operations ask first.
    EXPECT_FALSE(scope_.SyncObject());
    EXPECT_FALSE(scope_.SyncLast());
    EXPECT_FALSE(scope_.SyncPosition(10.0, 20.0));
    scope_.SyncTo(1.0, 2.0);
    scope_.StartTracking();
    // -1 stands for no answer, distinct from the yes and no of a connected mount.
    EXPECT_EQ(scope_.ReadTracking(), -1);
    EXPECT_EQ(scope_.AtPark(), -1);
    EXPECT_EQ(scope_.CommandReply(), "");
    EXPECT_FALSE(scope_.GotoRaDec(1.0, 2.0));
    EXPECT_EQ(mount_.Calls, std::vector<std::string>{"Connect 1"});
}

TEST_F(TelescopeControl, GotoNormalisesLogsAndFollowsTheMountsAnswer)
{
    ConnectFake();
    // Right ascension wraps, 25 h - 24 h = 1 h, while declination is clamped, 95 to 90 degrees.
    // The mount, the caption and the last-GOTO fields all get the normalised values.
    ASSERT_TRUE(scope_.GotoRaDec(25.0, 95.0));
    EXPECT_EQ(mount_.Calls.back(), "Goto 1.000000 90.000000");
    EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewCommanded);
    EXPECT_EQ(Captions.back(), "Slewing to  01 00 00 +90 00 ...");
    EXPECT_EQ(scope_.LastGotoRA, 1.0);
    EXPECT_EQ(scope_.LastGotoDec, 90.0);

    mount_.AcceptGoto = false;
    scope_.ResolveObject("\"Target A\" 12 00 +10");
    ASSERT_TRUE(scope_.ObjectValid);
    EXPECT_FALSE(scope_.GotoObject());
    // The first GOTO had left SlewCommanded behind; a refusal puts the state back to idle, so the
    // status timer does not follow a slew that was not accepted.
    EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewIdle);
    EXPECT_EQ(ui_.Beeps, 1);
    EXPECT_EQ(Captions.back(), "*** GOTO FAILED ***");
    EXPECT_EQ(scope_.CaptionCountdown, 4);
    // A refused GOTO is not logged as the last one; the name appears after the accepted GOTO
    // below.
    EXPECT_EQ(scope_.LastGotoName, "");

    mount_.AcceptGoto = true;
    EXPECT_TRUE(scope_.GotoObject());
    EXPECT_EQ(scope_.LastGotoName, "Target A");
    // The object is resolved in degrees and the log is in hours: 12 00 is 180 degrees, and 180 /
    // 15 = 12.
    EXPECT_EQ(scope_.LastGotoRA, 12.0);
    EXPECT_EQ(scope_.History.front(), "\"Target A\" 12 00 +10");
}

TEST_F(TelescopeControl, AnUnresolvedObjectIsAFormatErrorAndEmptiesTheField)
{
    int32_t changes = 0;
    scope_.OnObjectChanged = [&] { ++changes; };
    scope_.ResolveObject("no such thing");
    EXPECT_FALSE(scope_.GotoObject());
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Caption, "Telescope");
    EXPECT_EQ(ui_.Boxes[0].Text, "Format error : \"no such thing\"");
    EXPECT_EQ(scope_.ObjectText, "");
    // Two notifications over the two calls, ResolveObject and the GotoObject that emptied the
    // field. The screen relies on them to follow ObjectText.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(scope_.AddObjectToList());
    EXPECT_EQ(scope_.TargetList.Count(), 0);
}

TEST_F(TelescopeControl, ATenDegreeSlewEndsOnceWithoutSettling)
{
    test::TRecordingScriptWindow script;
    ConnectSimulator();
    TTelescopeSimulator& sim = StartSlew(20.0, 30.0);
    // Measures the slew by itself first, ticking the simulator by hand with the clock at rest. The
    // 43 ticks are then the basis for the pass in which the slew must end.
    int32_t ticks = 0;
    while (sim.GotoRunning && ticks < 100) {
        sim.TimerGotoTimer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 43);

    // Starts the same slew afresh. 43 ticks are 7 passes of 6 and one more, hence the stop in the
    // eighth pass.
    StartSlew(20.0, 30.0);
    const std::vector<int32_t> states = SlewStates(12);
    // 1 -> 2 at the first pass; the 43rd simulator tick falls in pass 8,
    // which finds the mount still (4); pass 9 ends the slew.
    const std::vector<int32_t> expected = {2, 2, 2, 2, 2, 2, 2, 4, 0, 0, 0, 0};
    EXPECT_EQ(states, expected);
    // The event is sent once, although the status timer runs on for three more passes in the idle
    // state.
    EXPECT_EQ(script.Events, std::vector<int32_t>{102});
    EXPECT_EQ(Captions.back(), "Telescope control");
    EXPECT_EQ(scope_.CachedDec, 30.0);
}

TEST_F(TelescopeControl, ASettlePauseEndsTheSlewAtTheFirstPassAfterIt)
{
    test::TRecordingScriptWindow script;
    GlobalOptions.Telescope.SettlePause = 3;
    ConnectSimulator();
    StartSlew(20.0, 21.0);
    // One degree is finished before the second pass. With a pause the state runs 2, 3, 0 and does
    // not show the 4 seen without one.
    const std::vector<int32_t> states = SlewStates(7);
    // Settling starts at pass 2 and lasts more than 3000 ms: passes 3 and 4
    // are within it, pass 5 (3600 ms later) ends the slew.
    const std::vector<int32_t> expected = {2, 3, 3, 3, 0, 0, 0};
    EXPECT_EQ(states, expected);
    EXPECT_NE(std::find(Captions.begin(), Captions.end(), "Pause ..."), Captions.end());
    EXPECT_EQ(script.Events, std::vector<int32_t>{102});
}

TEST_F(TelescopeControl, ArrivalToleranceEndsTheSlewWhileTheMountStillMoves)
{
    test::TRecordingScriptWindow script;
    ConnectSimulator();
    TTelescopeSimulator& sim = StartSlew(20.0, 30.0);
    // Half a degree is enough to count as arrived, so the slew may end from declination 29.5 on.
    scope_.SetGotoTarget(6.0, 30.0, 0.5);
    int32_t passes = 0;
    while (scope_.SlewState != TTelescopeControl::SlewFinished && passes < 20) {
        StatusPass();
        ++passes;
    }
    ASSERT_EQ(scope_.SlewState, TTelescopeControl::SlewFinished);
    // The point of the test: without the tolerance the slew would also finish within the 20
    // passes, but with the simulator at rest.
    EXPECT_TRUE(sim.GotoRunning);
    EXPECT_LE(30.0 - scope_.CachedDec, 0.5);
    // The check is used up by the arrival, so it cannot end a later slew to another target.
    EXPECT_FALSE(scope_.ArrivalOn);
    // Finished lasts for one pass; the next one returns the state to idle.
    StatusPass();
    EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewIdle);
    EXPECT_EQ(script.Events, std::vector<int32_t>{102});
}

// A mount that cannot say whether it still slews has not arrived; once it
// has said nothing for 20 s the slew fails and a waiting script stops.
TEST_F(TelescopeControl, ASlewWhoseStateCannotBeReadFailsAfterTheSilence)
{
    for (const bool arrivalCheck : {false, true}) {
        // A new script window in each round, so the events below belong to that round alone.
        test::TRecordingScriptWindow script;
        ConnectFake();
        mount_.Slewing = true;
        ASSERT_TRUE(scope_.GotoRaDec(10.5, 20.0));
        if (arrivalCheck) scope_.SetGotoTarget(10.5, 20.0, 0.005);
        // Two passes with good answers bring the state to SlewMoving and give the silence a
        // definite beginning.
        StatusPass();
        StatusPass();
        mount_.SlewingUnknown = true;
        // More failures than the loop can use up. Both the slewing question and the position read
        // must stay silent, for either answer would show that the mount is still there.
        mount_.FailReads = 1000;
        int32_t passes = 0;
        while (scope_.SlewState == TTelescopeControl::SlewMoving && passes < 40) {
            StatusPass();
            ++passes;
        }
        EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewIdle);
        // 1200 ms a pass: more than 20 s, less than 25.
        EXPECT_GE(passes, 16) << arrivalCheck;
        EXPECT_LE(passes, 21) << arrivalCheck;
        // A failed slew sends the loss event and not the 102 of an arrival, so a waiting script
        // cannot take it for success.
        EXPECT_EQ(script.Events, std::vector<int32_t>{seTelescopeLost});
        mount_.SlewingUnknown = false;
        // Left-over failures would spoil the position read of the next round's connect.
        mount_.FailReads = 0;
        scope_.DisconnectIfConnected();
    }
}

// A slew that never arrives ends a waiting script with a failure: at once
// when the mount says it has stopped a degree short of the target, after
// the slew time-out (a minute and 3 s a degree; half the sky's worth when
// the start is unknown) when it says it slews for ever.
TEST_F(TelescopeControl, ASlewThatNeverArrivesFails)
{
    const struct
    {
        const char* Name;
        bool ArrivalCheck;
        bool Slewing;
        // The time-out for an unknown start is 60 s + 3 s x 180 degrees = 600 s, and 600 / 1.2 =
        // 500 passes. A mount that has stopped short needs a single pass.
        int32_t MinPasses;
        int32_t MaxPasses;
    } cases[] = {
        {"stopped short, position checked", true, false, 1, 1},
        {"slewing for ever", false, true, 495, 505},
        {"slewing for ever, position checked", true, true, 495, 505},
    };
    for (const auto& c : cases) {
        test::TRecordingScriptWindow script;
        // The start unknown: the connect's position read fails.
        mount_.FailReads = 1;
        ConnectFake();
        // The mount must report slewing for the first pass, otherwise the slew would be judged
        // before it reaches SlewMoving.
        mount_.Slewing = true;
        mount_.Ra = 10.5;
        // One degree below the target and far outside the tolerance of 0.005, so the position
        // check cannot report an arrival.
        mount_.Dec = 19.0;
        ASSERT_TRUE(scope_.GotoRaDec(10.5, 20.0));
        if (c.ArrivalCheck) scope_.SetGotoTarget(10.5, 20.0, 0.005);
        StatusPass();
        ASSERT_EQ(scope_.SlewState, TTelescopeControl::SlewMoving);
        mount_.Slewing = c.Slewing;
        int32_t passes = 0;
        // The limit lies well above MaxPasses, so a slew that does not time out fails the test
        // instead of hanging it.
        while (scope_.SlewState == TTelescopeControl::SlewMoving && passes < 1000) {
            StatusPass();
            ++passes;
        }
        EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewIdle) << c.Name;
        EXPECT_GE(passes, c.MinPasses) << c.Name;
        EXPECT_LE(passes, c.MaxPasses) << c.Name;
        EXPECT_EQ(script.Events, std::vector<int32_t>{seTelescopeLost}) << c.Name;
        // The position check is switched off after a failure as well, just as after an arrival.
        EXPECT_FALSE(scope_.ArrivalOn) << c.Name;
        scope_.DisconnectIfConnected();
    }
}

// A slew commanded right after the connect starts where the connect's own
// read found the mount: a mount that then says it slews for ever fails after
// a minute plus 3 s a degree of that way, not after half the sky's worth.
TEST_F(TelescopeControl, ASlewRightAfterTheConnectHasTheTimeOfItsWay)
{
    const struct
    {
        const char* Name;
        double FromDec;
        double ToDec;
        bool ConnectReadFails;
        // 60 s + 3 s for one degree is 63 s or 52.5 passes; 60 s + 90 s for thirty degrees is 150
        // s or 125 passes. The pass that brings the state to SlewMoving is not counted below.
        int32_t MinPasses; // 1200 ms each
        int32_t MaxPasses;
    } cases[] = {
        {"one degree: 63 s", 19.0, 20.0, false, 52, 54},
        {"thirty degrees: 150 s", -10.0, 20.0, false, 124, 126},
        {"the start unknown: 600 s", 19.0, 20.0, true, 495, 505},
    };
    for (const auto& c : cases) {
        test::TRecordingScriptWindow script;
        mount_.Ra = 10.5;
        // Placed before ConnectFake, because the position read during the connect is the start
        // from which the way is measured.
        mount_.Dec = c.FromDec;
        // One failure is enough to leave the start unknown: the connect's own read is not repeated
        // as ReadRaDec would repeat it.
        mount_.FailReads = c.ConnectReadFails ? 1 : 0;
        ConnectFake();
        mount_.Slewing = true;
        ASSERT_TRUE(scope_.GotoRaDec(10.5, c.ToDec)) << c.Name;
        scope_.SetGotoTarget(10.5, c.ToDec, 0.005);
        StatusPass();
        ASSERT_EQ(scope_.SlewState, TTelescopeControl::SlewMoving) << c.Name;
        int32_t passes = 0;
        while (scope_.SlewState == TTelescopeControl::SlewMoving && passes < 1000) {
            StatusPass();
            ++passes;
        }
        EXPECT_GE(passes, c.MinPasses) << c.Name;
        EXPECT_LE(passes, c.MaxPasses) << c.Name;
        EXPECT_EQ(script.Events, std::vector<int32_t>{seTelescopeLost}) << c.Name;
        scope_.DisconnectIfConnected();
    }
}

TEST_F(TelescopeControl, AMountWithoutGotoOnlyCountsTheCaptionDown)
{
    // Takes CanGoto away and leaves the rest of the fake mount as it is.
    struct TNoGoto : TRecordingMount
    {
        using TRecordingMount::TRecordingMount;
        bool Can(uint8_t code) override { return code != CanGoto && TRecordingMount::Can(code); }
    };
    // Replaces the factory from SetUp and must come before ConnectFake, which builds the driver.
    // TearDown clears it like the original one.
    MainProtocols()[kFakeMain].Create = [this](const TTelescopeDriverContext&) {
        return std::make_unique<TNoGoto>(mount_);
    };
    ConnectFake();
    // The connect reads the position once; the status passes never do.
    EXPECT_EQ(mount_.Reads, 1);
    mount_.Reads = 0;
    scope_.CaptionCountdown = 2;
    // Set by hand to show that the slew state machine is skipped for such a mount: after three
    // passes the state is still SlewCommanded.
    scope_.SlewState = TTelescopeControl::SlewCommanded;
    Captions.clear();
    StatusPass();
    StatusPass();
    StatusPass();
    // The countdown from 2 brings the normal caption back once; the further pass does not repeat
    // it.
    EXPECT_EQ(Captions, std::vector<std::string>{"Telescope control"});
    EXPECT_EQ(mount_.Reads, 0);
    EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewCommanded);
}

TEST_F(TelescopeControl, TheHistoryKeepsTwentyOneAndStoresFour)
{
    int32_t changes = 0;
    scope_.OnHistoryChanged = [&] { ++changes; };
    scope_.LoadHistory();
    EXPECT_EQ(scope_.History,
              (std::vector<std::string>{"18 53.7  +33 06", "18 53 42 +33 05 58", "M 51", "DENEB"}));
    scope_.AddObjectHistory("M 51");
    EXPECT_EQ(scope_.History[0], "M 51");
    // An entry that is already in the list moves to the front rather than appearing twice, so four
    // entries stay four. The old first two become second and third.
    EXPECT_EQ(scope_.History.size(), 4u);
    EXPECT_EQ(GlobalOptions.Telescope.LastObject1, "M 51");
    EXPECT_EQ(GlobalOptions.Telescope.LastObject3, "18 53 42 +33 05 58");
    const int32_t before = changes;
    // Adding what is already in front, or a blank text, changes nothing and sends no notification.
    scope_.AddObjectHistory("M 51");
    scope_.AddObjectHistory("   ");
    EXPECT_EQ(changes, before);
    for (int32_t i = 0; i < 30; ++i)
        scope_.AddObjectHistory("Ob" + std::to_string(i));
    // Thirty new names on top of four are cut to 21, which leaves Ob29 down to Ob9. The options
    // hold the first four, so the fourth stored one is Ob26.
    EXPECT_EQ(scope_.History.size(), 21u);
    EXPECT_EQ(scope_.History[0], "Ob29");
    EXPECT_EQ(GlobalOptions.Telescope.LastObject4, "Ob26");
}

TEST_F(TelescopeControl, SideOfPierParkAndHomeOnTheSimulator)
{
    ConnectSimulator();
    TTelescopeSimulator& sim = *TelescopeSimulatorWindow();
    sim.SyncTo(6.0, 20.4);
    GlobalOptions.Debug.SideOfPier = 0;
    // Side 0 is East and 1 is West. Asking for the side the mount already has succeeds with a
    // short caption and starts no slew, whereas a real change is followed like a GOTO.
    EXPECT_TRUE(scope_.SetSideOfPier(0));
    EXPECT_EQ(Captions.back(), "PierSide already at East");
    EXPECT_EQ(scope_.CaptionCountdown, 2);
    EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewIdle);
    EXPECT_TRUE(scope_.SetSideOfPier(1));
    EXPECT_EQ(Captions.back(), "Changing PierSide to West ...");
    EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewCommanded);

    GlobalOptions.Debug.SideOfPier = 1;
    GlobalOptions.Guide.InvertPierSideRA = true;
    GlobalOptions.Guide.CorrectionRAIndex = 2;
    std::string side, dec;
    // Does more than fill the two texts: it also writes the calibration options. West, side 1, is
    // stored as index 2, and the declination 20.4 is both shown and stored as 20.
    scope_.ShowSideOfPier(side, dec);
    EXPECT_EQ(side, "Side of pier = West");
    EXPECT_EQ(GlobalOptions.Guide.CalibrationSideOfPierIndex, 2);
    EXPECT_EQ(dec, "Telescope Dec = 20\xC2\xB0");
    EXPECT_EQ(GlobalOptions.Guide.CalibrationDeclination, 20.0);

    // The side change left SlewCommanded behind; the park is to start from rest.
    scope_.SlewState = TTelescopeControl::SlewIdle;
    EXPECT_TRUE(scope_.Park());
    EXPECT_EQ(Captions.back(), "Parking ...");
    EXPECT_TRUE(scope_.ParkPending);
    // One status pass finds the mount parked, ends ParkPending and restores the caption.
    StatusPass();
    EXPECT_FALSE(scope_.ParkPending);
    EXPECT_EQ(Captions.back(), "Telescope control");
    EXPECT_EQ(scope_.AtPark(), 1);
    EXPECT_TRUE(scope_.Unpark());
    EXPECT_EQ(scope_.CaptionCountdown, 2);
    EXPECT_TRUE(scope_.FindHome());
    EXPECT_EQ(Captions.back(), "Sending command ...");
}

TEST_F(TelescopeControl, TheHourAngleIsWrittenInHoursAndMinutesWithItsSide)
{
    double az = 0, alt = 0;
    // Filled in beforehand to show that a refused call empties the text.
    std::string ha = "x";
    EXPECT_FALSE(scope_.AltAzHA(1.0, 10.0, az, alt, ha));
    EXPECT_EQ(ha, "");
    GlobalOptions.Observatory.Lon = 10.0;
    GlobalOptions.Observatory.Lat = 45.0;
    // SiderealTimeLocal gives degrees, so dividing by 15 makes hours. The hour angle is this time
    // minus the right ascension, positive in the west.
    const double lst = SiderealTimeLocal(NowUTCJulian(), 10.0) / 15.0;
    // 1.505 h is 90.3 minutes and 2.255 h is 135.3. The extra 0.3 minute keeps both texts the same
    // if a few seconds pass between taking the sidereal time and the call.
    for (const auto& [offset, text] : {std::pair{1.505, "01:30 West"}, {-2.255, "02:15 East"}}) {
        double ra = lst - offset;
        // Only the lower end is wrapped. For the eastern case the value may exceed 24 h, and
        // AltAzHA has to cope with that.
        if (ra < 0) ra += 24.0;
        ASSERT_TRUE(scope_.AltAzHA(ra, 10.0, az, alt, ha));
        EXPECT_EQ(ha, text);
        EXPECT_GE(az, 0.0);
    }
    // Read from the mount: only while the Move page shows.
    GlobalOptions.Telescope.ReadAziAlt = true;
    EXPECT_FALSE(scope_.AltAzHA(1.0, 10.0, az, alt, ha));
}

TEST_F(TelescopeControl, TheTargetListMenuSavesOpensAppendsAndPastes)
{
    scope_.TargetList.AddTarget("A", "", 1.0, 10.0, false);
    scope_.TargetList.AddTarget("B", "", 2.0, 20.0, false);
    const std::string file = folder_.Path() + "/list.txt";

    // Answers are queued, one for each dialog that opens; a dialog call without its answer would
    // take the wrong one.
    ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
    ASSERT_TRUE(scope_.SaveTargetList());
    ASSERT_EQ(ui_.FileDialogs.size(), 1u);
    EXPECT_TRUE(ui_.FileDialogs[0].Save);
    EXPECT_EQ(ui_.FileDialogs[0].Params.InitialDir, GlobalOptions.TelescopeListDir());
    EXPECT_EQ(ui_.FileDialogs[0].Params.DefaultExt, "txt");
    EXPECT_TRUE(ui_.FileDialogs[0].Params.OverwritePrompt);

    ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
    // True appends: the same two targets are added again, duplicates included, giving 4. False,
    // further down, replaces the list and leaves 2.
    ASSERT_TRUE(scope_.OpenTargetList(true));
    EXPECT_EQ(scope_.TargetList.Count(), 4);
    // The dialogs open where the last one was.
    EXPECT_EQ(ui_.FileDialogs[1].Params.InitialDir, folder_.Path() + "/");
    ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
    ASSERT_TRUE(scope_.OpenTargetList(false));
    EXPECT_EQ(scope_.TargetList.Count(), 2);
    EXPECT_EQ(scope_.TargetList.GetItem(1)->Name, "B");

    // A list that cannot be read beeps; one that cannot be written says so.
    ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{folder_.Path() + "/missing.txt"}});
    EXPECT_FALSE(scope_.OpenTargetList(false));
    EXPECT_EQ(ui_.Beeps, 1);
    // A file that cannot be opened does not cost the user the present list.
    EXPECT_EQ(scope_.TargetList.Count(), 2);
    ui_.FileAnswers.push_back(
        vcl::TRecordingUiServices::TFileAnswer{{folder_.Path() + "/no/such/dir/x.txt"}});
    EXPECT_FALSE(scope_.SaveTargetList());
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Caption, "Target list");
    EXPECT_EQ(ui_.Boxes[0].Text, "Cannot save file:\r" + folder_.Path() + "/no/such/dir/x.txt");

    // A target's own list line is accepted back from the clipboard, and the menu offers Paste
    // according to what the clipboard holds.
    ui_.Clipboard = scope_.TargetList.GetItem(0)->ListLine();
    EXPECT_TRUE(scope_.TargetListMenu(0).Paste);
    ASSERT_TRUE(scope_.PasteTargetList());
    EXPECT_EQ(scope_.TargetList.Count(), 3);
    ui_.Clipboard = "no quotes + here";
    EXPECT_FALSE(scope_.TargetListMenu(0).Paste);
}

TEST_F(TelescopeControl, ARefusedTargetLineIsNamedInABox)
{
    const std::string file = folder_.Path() + "/hostile.txt";
    {
        // Binary mode keeps the \r\n exactly as written, and the enclosing block closes the file
        // before the engine opens it.
        std::ofstream out(file, std::ios::binary);
        out << "// list\r\n\"A\" 01 00 00 +10 00 00\r\n\"B\" 99999 00 00 +91 00 00\r\n";
    }
    ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
    EXPECT_FALSE(scope_.OpenTargetList(false));
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Caption, "Target list");
    // The comment line counts too, so the refused line is number 3 as an editor would show it.
    EXPECT_EQ(ui_.Boxes[0].Text, "Cannot read line 3:\r\"B\" 99999 00 00 +91 00 00");
    EXPECT_EQ(ui_.Beeps, 0);
    // Reading stops at the refused line, but the target before it stays in the list.
    EXPECT_EQ(scope_.TargetList.Count(), 1);

    // A pasted target the list refuses only beeps.
    ui_.Clipboard = "\"C\" -1 -1 -1  -1 -1 -1";
    EXPECT_FALSE(scope_.PasteTargetList());
    EXPECT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Beeps, 1);
    EXPECT_EQ(scope_.TargetList.Count(), 1);
}

TEST_F(TelescopeControl, TheRunningTargetCannotBeDeleted)
{
    scope_.TargetList.AddTarget("A", "", 1.0, 10.0, false);
    scope_.TargetList.AddTarget("B", "", 2.0, 20.0, false);
    const TTargetListMenu idle = scope_.TargetListMenu(1);
    EXPECT_TRUE(idle.Save && idle.Sort && idle.Delete && idle.DeleteAll);
    // Marks row 1 as the target being worked on. It blocks its own deletion and Delete All, while
    // row 0 may still go.
    scope_.TargetList.SetCurrent(scope_.TargetList.GetItem(1));
    const TTargetListMenu running = scope_.TargetListMenu(1);
    EXPECT_FALSE(running.Delete);
    EXPECT_FALSE(running.DeleteAll);
    EXPECT_TRUE(scope_.TargetListMenu(0).Delete);
    EXPECT_FALSE(scope_.DeleteTarget(1));
    // A row beyond the end is refused like the running one, without touching the list.
    EXPECT_FALSE(scope_.DeleteTarget(7));
    EXPECT_TRUE(scope_.DeleteTarget(0));
    EXPECT_EQ(scope_.TargetList.Count(), 1);
    // A fresh engine has an empty list, and -1 stands for no selected row; nothing that needs a
    // target is offered.
    const TTargetListMenu empty = TTelescopeControl().TargetListMenu(-1);
    EXPECT_FALSE(empty.Save || empty.Sort || empty.Delete || empty.DeleteAll);
}

class TelescopeObjects : public TelescopeControl
{
protected:
    void SetUp() override
    {
        TelescopeControl::SetUp();
        // Adds NGC5194, the entry behind M 51. Its 13:29:52.70 is 13.49797 h, times 15 is the
        // 202.4696 degrees expected below.
        WriteProgramFile("Catalog/OpenNGC/NGC.csv",
                         sky_tables::kOpenNGCHeader + sky_tables::OpenNGCICRows(1001) +
                             sky_tables::OpenNGCLine("NGC5194", "G", "13:29:52.70", "+47:11:42.9"));
    }
};

TEST_F(TelescopeObjects, TextsResolveInTheListedOrder)
{
    struct TCase
    {
        const char* Text;
        bool Found;
        const char* Name;
        double Ra, Dec;
    };
    // Right ascension is entered in hours and comes back in degrees: 18 53.7 is 18.895 h x 15 =
    // 283.425. "vesta" fails here because no orbits are loaded.
    const TCase cases[] = {
        {"m 51", true, "M 51", 202.4696, 47.1953},
        {"\"My target\" 18 53.7 +33 06", true, "My target", 283.425, 33.1},
        {"Target A | 18 53.7 +33 06", true, "Target A", 283.425, 33.1},
        {"18 53.7 +33 06 // comment", true, "Ob001", 283.425, 33.1},
        {"// only a comment", false, "", 0, 0},
        {"\"unclosed 18 53.7 +33 06", false, "", 0, 0},
        {"\"Name only\"", false, "", 0, 0},
        {"HIP abc", false, "", 0, 0},
        {"vesta", false, "", 0, 0},
    };
    for (const TCase& c : cases) {
        // Start values that no case expects, so name and dynamic are seen to be set even when the
        // text is refused.
        double ra = -5, dec = -5, mag = 0;
        std::string name = "x";
        bool dynamic = true;
        EXPECT_EQ(scope_.ParseObject(c.Text, ra, dec, mag, name, dynamic), c.Found) << c.Text;
        EXPECT_EQ(name, c.Name) << c.Text;
        EXPECT_FALSE(dynamic) << c.Text;
        if (c.Found) {
            EXPECT_NEAR(ra, c.Ra, 1e-3) << c.Text;
            EXPECT_NEAR(dec, c.Dec, 1e-3) << c.Text;
        }
    }
    // An unnamed position takes the first free name of the target list.
    scope_.TargetList.AddTarget("Ob001", "", 1.0, 1.0, false);
    double ra = 0, dec = 0, mag = 0;
    std::string name;
    bool dynamic = false;
    ASSERT_TRUE(scope_.ParseObject("12 00 +10", ra, dec, mag, name, dynamic));
    // Ob001 is taken in the target list, so the number moves on to the next free one.
    EXPECT_EQ(name, "Ob002");
    // A typed position has no magnitude; 99.0 is given in its place.
    EXPECT_EQ(mag, 99.0);
}

TEST_F(TelescopeObjects, TheMoonByEitherName)
{
    for (const char* text : {"luna", "LUNA", "moon"}) {
        double ra = -1, dec = -100, mag = 0;
        std::string name;
        bool dynamic = true;
        ASSERT_TRUE(scope_.ParseObject(text, ra, dec, mag, name, dynamic)) << text;
        EXPECT_FALSE(dynamic);
        EXPECT_GE(ra, 0.0);
        // The position depends on the present time, so only its range is tested. The Moon stays
        // within about 29 degrees of the equator.
        EXPECT_LT(ra, 360.0);
        EXPECT_LE(std::abs(dec), 30.0);
    }
}

TEST_F(TelescopeObjects, MinorPlanetsResolveOnceOrbitsAreLoadedAndAreDynamic)
{
    // Minor planet positions need the planetary series, so it is loaded from the program's own
    // resources first.
    ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
    ASSERT_TRUE(LoadPlanetSeries());
    TMPItem vesta;
    vesta.Epoch = 2460600.5;
    // The axis and the eccentricity are held as numbers scaled by 1e7.
    vesta.Axis = 2.3615 * 1e7;
    vesta.Eccentricity = static_cast<int32_t>(0.0902 * 1e7);
    vesta.SinI = static_cast<float>(std::sin(7.14 * test::kRad));
    vesta.CosI = static_cast<float>(std::cos(7.14 * test::kRad));
    vesta.Node = 10385000;
    vesta.Perihelion = 15154000;
    vesta.MeanAnomaly = 2600000;
    vesta.MagParams = 320u + 16384u + (32u << 16);
    // Designation and name are fixed-width fields padded with blanks, without a terminating zero.
    // The name must be filled before the five letters are copied in; the resolved name comes back
    // without the padding.
    std::memcpy(vesta.Designation.data(), "00004   ", 8);
    vesta.Name.fill(' ');
    std::memcpy(vesta.Name.data(), "Vesta", 5);
    GlobalMinorPlanets.Entries.push_back(vesta);
    // Count is kept separately from the vector and must match it by hand.
    GlobalMinorPlanets.Count = 1;

    double ra = 0, dec = 0, mag = 0;
    std::string name;
    bool dynamic = false;
    ASSERT_TRUE(scope_.ParseObject("vesta", ra, dec, mag, name, dynamic));
    EXPECT_EQ(name, "Vesta");
    EXPECT_TRUE(dynamic);
    EXPECT_GE(ra, 0.0);
    EXPECT_LT(ra, 360.0);

    scope_.ResolveObject("vesta");
    ASSERT_TRUE(scope_.ObjectValid);
    EXPECT_TRUE(scope_.ObjectDynamic);
    ASSERT_TRUE(scope_.AddObjectToList());
    EXPECT_TRUE(scope_.TargetList.HasDynamic());
    // The target list keeps hours while ParseObject gives degrees, hence the division by 15.
    EXPECT_NEAR(scope_.TargetList.GetItem(0)->RA, ra / 15.0, 1e-6);
    // TearDown of TelescopeControl clears the minor planets itself, but the planetary series is
    // put back here.
    ResetPlanetSeries();
}

TEST_F(TelescopeObjects, AListTargetComesBackUnderItsOwnName)
{
    scope_.ResolveObject("m 51");
    ASSERT_TRUE(scope_.AddObjectToList());
    // Selecting a row gives the name, a bar and the position, a form that ParseObject reads back.
    // The name therefore survives and no new Ob number is handed out.
    const std::string text = scope_.SelectedTargetText(0);
    EXPECT_EQ(text.rfind("M 51  |  ", 0), 0u) << text;
    scope_.ResolveObject(text);
    EXPECT_TRUE(scope_.ObjectValid);
    EXPECT_EQ(scope_.ObjectName, "M 51");
    // Compared less tightly than the catalogue lookup above, since the position has been through a
    // text.
    EXPECT_NEAR(scope_.ObjectRA, 202.4696, 1e-2);
    EXPECT_EQ(scope_.SelectedTargetText(5), "");
}

} // namespace ov::test::telescope_control
