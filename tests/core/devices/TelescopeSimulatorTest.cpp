/*
 * Drives the mount simulator through its telescope driver on a manual clock, so slews of many
 * seconds run at once and end on an exact tick. Connect creates the simulator, the driver's
 * commands change it, and the tests read back its position, its log lines and its state. Slews
 * advance only when the timer handler is called after the clock has moved, while timed moves push
 * the clock on themselves. The clock, the random source and the view maker are global hooks that
 * the fixture sets and clears around each test.
 */
#include "devices/TSimulatorTE.h"

#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeSimulator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov {
namespace {

// The simulator view as a window would see it.
class TRecordingSimView final : public ITelSimuView
{
public:
    // Counts into the caller's variable because the simulator owns the view and may destroy it
    // first. The variable must outlive the view.
    explicit TRecordingSimView(int32_t& shows) : shows_(shows) {}
    void Show() override { ++shows_; }
    bool Visible() const override { return shows_ > 0; }
    // The flag adds 1 or 0, so only repaints asked for at once are counted.
    void Changed(bool immediately) override { immediateRepaints += immediately; }
    int32_t immediateRepaints = 0;

private:
    int32_t& shows_;
};

// Starts every test with a connected simulator at clock 100000 and a repeatable random source. The
// pointer sim is borrowed: after a disconnect and a new connect it must be fetched again.
class MountSimulator : public ::testing::Test
{
protected:
    // The clock, the options and the random source must be in place before Connect, which draws
    // the start position and writes the first log lines. The draws alternate 0.5, 0.25, 0.5 and so
    // on.
    void SetUp() override
    {
        platform::SetClock(&clock);
        ResetGlobalOptions();
        ResetSimuCCDs(1);
        TelSimuRandom() = [this] {
            draws += 1;
            return draws % 2 ? 0.5 : 0.25;
        };
        ASSERT_TRUE(driver.Connect(0, true, false));
        sim = TelescopeSimulatorWindow();
        ASSERT_NE(sim, nullptr);
    }
    // The clock and the random source point into this fixture, so both hooks must be cleared
    // before it is destroyed. The simulator is released first, while they still work.
    void TearDown() override
    {
        ReleaseTelescopeSimulatorWindow();
        TelSimuViewMaker() = nullptr;
        TelSimuRandom() = nullptr;
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        platform::SetClock(nullptr);
    }
    // One 200 ms timer tick.
    void Tick()
    {
        clock.AdvanceMs(200);
        sim->TimerGotoTimer();
    }
    // Counts the ticks a slew still needs. The limit ends the loop for a slew that never finishes,
    // and the count then equals the limit and fails the caller's comparison.
    int32_t TicksUntilStill(int32_t limit = 1000)
    {
        int32_t ticks = 0;
        while (driver.IsSlewing() && ticks < limit) {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    std::string Newest() const { return sim->Lines[6].substr(12); }

    platform::TManualClock clock{100000};
    int32_t draws = 0;
    TSimulatorTE driver;
    TTelescopeSimulator* sim = nullptr;
};

TEST_F(MountSimulator, ConnectStartsAtARandomPositionAndLogs)
{
    EXPECT_TRUE(sim->Connected);
    EXPECT_GE(sim->PositionRa, 0.0);
    EXPECT_LT(sim->PositionRa, 24.0);
    // 0.25 x 55 is 13.75, cut to 13, so the start declination is 13 - 15 + 0.5 = -1.5.
    EXPECT_DOUBLE_EQ(sim->PositionDec, 13 - 15 + 0.5); // k = trunc(0.25 x 55)
    EXPECT_EQ(sim->TargetRa, sim->PositionRa);
    EXPECT_EQ(sim->Lines[4].substr(12), "Power on");
    EXPECT_EQ(sim->Lines[5].substr(12), "Connected");
    EXPECT_EQ(Newest(), "Start tracking");
    // 12 characters of prefix and the 14 of "Start tracking".
    ASSERT_EQ(sim->Lines[6].size(), 26u);
    EXPECT_EQ(sim->Lines[6].substr(0, 2), "  ");
    EXPECT_EQ(sim->Lines[6][4], ':');
    EXPECT_EQ(sim->Lines[6].substr(10, 2), "  ");
    EXPECT_FALSE(sim->PositionText.empty());

    const double dec = sim->PositionDec;
    driver.Disconnect();
    EXPECT_EQ(TelescopeSimulatorWindow(), nullptr);
    // With no simulator the read fails, no slew is reported and a move command is simply dropped.
    double ra = 0, d = 0;
    EXPECT_FALSE(driver.ReadRaDec(ra, d));
    EXPECT_FALSE(driver.IsSlewing());
    driver.MoveNorth(10);
    // A new connect draws a new position, so the declination differs from the one kept above.
    ASSERT_TRUE(driver.Connect(0, true, false));
    sim = TelescopeSimulatorWindow();
    EXPECT_NE(sim->PositionDec, dec);
}

TEST_F(MountSimulator, AGotoMovesAtTheStepOfItsDistance)
{
    driver.Sync(5.0, 10.0);
    // Compares just the leading "SyncTo ", since the tail is taken from the line itself. The way
    // the coordinates are printed is left open.
    EXPECT_EQ(Newest(), "SyncTo " + sim->PositionText.substr(0, 0) + Newest().substr(7));
    ASSERT_TRUE(driver.Goto(5.0, 20.0));
    // The factors here fit distance / 20 + 0.5, with the distance in degrees: 10 degrees gives
    // 1.0. The long goto below is held at 5.0, and the 0.01 degree one counts as 0.1 degree,
    // giving 0.505.
    EXPECT_DOUBLE_EQ(sim->GotoFactor, 1.0);
    EXPECT_TRUE(driver.IsSlewing());
    // 43 ticks of 200 ms are 8.6 s of simulated time.
    EXPECT_EQ(TicksUntilStill(), 43);
    EXPECT_EQ(Newest(), "Goto completed");
    double ra = 0, dec = 0;
    ASSERT_TRUE(driver.ReadRaDec(ra, dec));
    // Compared exactly: the last tick must land on the target itself, not within a step of it.
    EXPECT_EQ(ra, 5.0);
    EXPECT_EQ(dec, 20.0);

    driver.Sync(0.0, 0.0);
    driver.Goto(200.0 / 15.0, 0.0);
    EXPECT_DOUBLE_EQ(sim->GotoFactor, 5.0);
    driver.Sync(1.0, 0.0);
    driver.Goto(1.0, 0.01);
    EXPECT_DOUBLE_EQ(sim->GotoFactor, 0.1 / 20 + 0.5);
    EXPECT_EQ(TicksUntilStill(), 1);
}

TEST_F(MountSimulator, AbortAndAClickEndAGoto)
{
    driver.Sync(5.0, 10.0);
    driver.Goto(5.0, 40.0);
    Tick();
    driver.AbortSlew();
    EXPECT_FALSE(driver.IsSlewing());
    EXPECT_EQ(Newest(), "Goto stopped");
    driver.Goto(5.0, 40.0);
    // A click on the coordinates cuts the slew short: 30 degrees would take many ticks, yet the
    // next one ends it.
    sim->LabRaDecMouseDown();
    EXPECT_EQ(TicksUntilStill(), 1);
    // Takes the target of the last goto as the position, so the declination becomes exactly 40
    // however far the slew had come.
    driver.SyncToTarget();
    EXPECT_EQ(Newest(), "Resync last GOTO");
    EXPECT_EQ(sim->PositionDec, 40.0);
}

TEST_F(MountSimulator, MovesIntegrateAtTheChosenSpeed)
{
    const double dec = sim->PositionDec;
    driver.MoveNorth(1000);
    // A timed move runs its whole duration inside the call and moves the clock with it, from
    // 100000 to 101000.
    EXPECT_EQ(clock.Ms(), 101000u);
    EXPECT_NEAR(sim->PositionDec - dec, 0.00257, 1e-9);

    // A tick during a held move integrates part of it; the sum is the same.
    driver.SetGuideRate(4);
    EXPECT_EQ(Newest(), "Speed 4");
    const double ra = sim->PositionRa;
    // A duration of -1 starts a move that lasts until StopAll. The two ticks and the 600 ms make
    // 1000 ms together, the last part being added by the stop itself.
    driver.MoveWest(-1);
    Tick();
    Tick();
    clock.AdvanceMs(600);
    driver.StopAll();
    // West lowers the right ascension. The 1.55793 degrees are divided by 15 because the position
    // is kept in hours.
    EXPECT_NEAR(sim->PositionRa - ra, -1.55793 / 15.0, 1e-6);

    // With background pulses the call returns at once: the clock stays at the 102000 reached by
    // the held move instead of going on to 107000.
    GlobalOptions.Debug.TelescopePulseBackground = true;
    driver.MoveSouth(5000);
    EXPECT_EQ(clock.Ms(), 102000u);
}

TEST_F(MountSimulator, CardinalMovesShiftBothSkiesAndDiagonalsNeither)
{
    GlobalOptions.Debug.TelescopeSpeedY = 10.0;
    const double cameraY = SimuCamera().ShiftY;
    const double guiderY = SimuGuider().ShiftY;
    // A diagonal must leave both shifts exactly as they were, so the start values still serve for
    // the move north below.
    driver.MoveNorthEast(100);
    EXPECT_EQ(SimuCamera().ShiftY, cameraY);
    EXPECT_EQ(SimuGuider().ShiftY, guiderY);
    driver.MoveNorth(100);
    EXPECT_NE(SimuCamera().ShiftY, cameraY);
    EXPECT_NE(SimuGuider().ShiftY, guiderY);
}

TEST_F(MountSimulator, PulsesShareTheNewestLogLine)
{
    int32_t shows = 0;
    auto view = std::make_unique<TRecordingSimView>(shows);
    TRecordingSimView* seen = view.get();
    // The simulator takes ownership; seen only borrows the view and is good for as long as the
    // simulator keeps it.
    sim->View = std::move(view);
    driver.MoveNorth(0);
    driver.MoveSouth(0);
    EXPECT_EQ(Newest(), "Pulse  S");
    EXPECT_EQ(sim->Lines[5].substr(12), "Start tracking");
    EXPECT_EQ(sim->PositionText, "Pulse  S");
    EXPECT_EQ(seen->immediateRepaints, 2);
    driver.MoveNorthWest(0);
    EXPECT_EQ(Newest(), "Pulse  NW");
    // The pulse text outlasts three ticks, 600 ms, and gives way to the coordinates on the fourth,
    // at 800 ms.
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(sim->PositionText, "Pulse  NW");
    Tick();
    EXPECT_NE(sim->PositionText, "Pulse  NW");
    driver.FocuserMotion(17);
    // Any line replaces a pulse line.
    EXPECT_EQ(Newest(), "Focus Out");
    EXPECT_EQ(sim->Lines[5].substr(12), "Start tracking");
    // A code without a direction name still writes its line, with nothing after "Focus ".
    driver.FocuserMotion(21);
    EXPECT_EQ(Newest(), "Focus ");
}

TEST_F(MountSimulator, APierFlipSlewsForFifteenSeconds)
{
    GlobalOptions.Debug.SideOfPier = 0;
    // The mount is already on side 0, so the command succeeds and is logged but starts no flip.
    EXPECT_TRUE(driver.SetSideOfPier(0));
    EXPECT_EQ(Newest(), "PierSide 0");
    EXPECT_FALSE(driver.IsSlewing());
    EXPECT_TRUE(driver.SetSideOfPier(1));
    EXPECT_EQ(driver.ReadSideOfPier(), 1);
    EXPECT_TRUE(driver.IsSlewing());
    // 75 ticks make exactly 15 000 ms, which does not yet count as past; the 76th, at 15 200 ms,
    // ends the slew.
    EXPECT_EQ(TicksUntilStill(), 76); // the first tick past 15 000 ms
}

TEST_F(MountSimulator, AGotoNearTickZeroIsNoFlip)
{
    // Clock 0 and a point 256 ms before the 32-bit counter wraps. At neither may a flip that never
    // happened be taken as still running, which would hold this one-tick goto longer.
    for (uint32_t start : {0u, 0xFFFFFF00u}) {
        clock.SetMs(start);
        driver.Sync(3.0, 3.0);
        driver.Goto(3.0, 3.1);
        EXPECT_EQ(TicksUntilStill(), 1) << start;
    }
}

TEST_F(MountSimulator, ParkHomeAndTracking)
{
    EXPECT_EQ(driver.AtPark(), 0);
    EXPECT_TRUE(driver.Park());
    EXPECT_EQ(driver.AtPark(), 1);
    EXPECT_TRUE(driver.Unpark());
    EXPECT_EQ(driver.AtPark(), 0);
    EXPECT_FALSE(driver.AtHome());
    EXPECT_TRUE(driver.FindHome());
    // Finding home takes simulated time: the clock stands 3000 ms after its start, with Park and
    // Unpark having come before.
    EXPECT_EQ(clock.Ms(), 103000u);
    EXPECT_TRUE(driver.AtHome());
    driver.Goto(1.0, 1.0);
    // Any goto leaves the home position, even while the slew is still under way.
    EXPECT_FALSE(driver.AtHome());
    EXPECT_EQ(driver.ReadTracking(), 1);
    driver.TrackingOff();
    EXPECT_EQ(driver.ReadTracking(), 0);
    EXPECT_EQ(Newest(), "Stop tracking");
    sim->PostCode(SimAOBump, 4);
    EXPECT_EQ(Newest(), "AO Bump N");
    // Code 3 has no direction letter, so a blank stands in its place.
    sim->PostCode(SimAOBump, 3);
    EXPECT_EQ(Newest(), "AO Bump  ");
    // Of the codes 0 to 9 only 1 and 5 are refused. The cast makes a failure print a number, since
    // a uint8_t would be printed as a character.
    for (uint8_t code = 0; code < 10; ++code)
        EXPECT_EQ(driver.Can(code), code != 5 && code != 1) << int(code);
    double az = 1, alt = 1;
    EXPECT_FALSE(driver.ReadAltAz(az, alt));
    EXPECT_FALSE(driver.GotoAltAz(10, 10));
}

// A parked mount does not track; unparked, it tracks as it did before the
// park, whatever a second park in between said.
TEST_F(MountSimulator, AParkedMountDoesNotTrack)
{
    for (const bool trackedBefore : {true, false}) {
        if (trackedBefore)
            driver.TrackingOn();
        else
            driver.TrackingOff();
        EXPECT_TRUE(driver.Park());
        EXPECT_EQ(driver.AtPark(), 1);
        EXPECT_EQ(driver.ReadTracking(), 0) << trackedBefore;
        // Tracking reads 0 by now, yet "Park" is still the newest line: the halt that comes with
        // parking adds no line after it.
        EXPECT_EQ(Newest(), "Park");
        // Tracking already reads 0 at this second park. Keeping that reading as the state to
        // restore would leave a mount that tracked before standing still after the unpark.
        EXPECT_TRUE(driver.Park());
        EXPECT_EQ(driver.ReadTracking(), 0) << trackedBefore;
        EXPECT_TRUE(driver.Unpark());
        EXPECT_EQ(driver.AtPark(), 0);
        EXPECT_EQ(driver.ReadTracking(), trackedBefore ? 1 : 0);
    }
}

// A tracking command given while parked is the one the mount follows once
// unparked, whatever it did before the park.
TEST_F(MountSimulator, ATrackingCommandWhileParkedHoldsAfterTheUnpark)
{
    // All four pairs are run in turn on the same mount. The first two matter most, because there
    // the earlier state and the command disagree and only the command gives the expected result.
    const struct
    {
        bool TrackedBefore;
        bool CommandOn;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.TrackedBefore ? "tracked" : "still") + (c.CommandOn ? ", on" : ", off"));
        if (c.TrackedBefore)
            driver.TrackingOn();
        else
            driver.TrackingOff();
        ASSERT_TRUE(driver.Park());
        if (c.CommandOn)
            driver.TrackingOn();
        else
            driver.TrackingOff();
        ASSERT_TRUE(driver.Unpark());
        EXPECT_EQ(driver.ReadTracking(), c.CommandOn ? 1 : 0);
    }
}

TEST_F(MountSimulator, TheViewIsShownWhenTheOptionSaysSo)
{
    // The fixture connected before a view maker was set, so the test must reconnect for the maker
    // and the option to take effect.
    driver.Disconnect();
    int32_t shows = 0;
    TelSimuViewMaker() = [&](TTelescopeSimulator&) { return std::make_unique<TRecordingSimView>(shows); };
    GlobalOptions.Telescope.ShowSimulator = false;
    ASSERT_TRUE(driver.Connect(0, true, false));
    EXPECT_EQ(shows, 0);
    driver.Disconnect();
    GlobalOptions.Telescope.ShowSimulator = true;
    ASSERT_TRUE(driver.Connect(0, true, false));
    EXPECT_EQ(shows, 1);
}

TEST_F(MountSimulator, AHiddenDisconnectedSimulatorDoesNotTick)
{
    driver.Goto(sim->PositionRa, sim->PositionDec + 5);
    // Posting the code directly stops the goto but keeps the simulator object, so sim can still be
    // used, unlike after the driver's Disconnect.
    sim->PostCode(SimDisconnect, 0);
    EXPECT_FALSE(sim->GotoRunning);
    // Switched back on by hand so that only the tick's own check, and not the cleared flag, can
    // keep the position still.
    sim->GotoRunning = true;
    const double dec = sim->PositionDec;
    Tick();
    EXPECT_EQ(sim->PositionDec, dec);
}

} // namespace
} // namespace ov
