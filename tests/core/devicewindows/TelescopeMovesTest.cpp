/*
 * Checks how direction names, button tags, step sizes and dither offsets turn into mount calls or,
 * for an emulated move, into new coordinates. Real moves go to a recording driver whose list of
 * calls is compared as text, while the emulated ones change right ascension and declination in
 * place. The dither tests also install a manual clock, so pauses can be measured without waiting,
 * and they must remove it before it goes out of scope.
 */
#include "devicewindows/TelescopeMoves.h"
#include "devicewindows/TelescopeDither.h"

#include "core/support/RecordingTelescope.h"
#include "devices/DitherGenerator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test::telescope_moves {

// The first letter decides, in either case, and a negative time reverses the direction. Unknown or
// empty names send nothing.
TEST(TelescopeMoves, MoveInDirectionTable)
{
    struct TMoveCase
    {
        std::string Direction;
        int32_t Ms;
        bool Bump;
        std::vector<std::string> Calls;
    };
    // 10000 ms is still a timed pulse; beyond it the duration becomes -1. The reversal has to be
    // settled from the original sign, so S with -12000 starts north. INT32_MIN has no positive
    // int32_t counterpart, so plain negation cannot handle it.
    const std::vector<TMoveCase> cases = {
        {"w", -500, false, {"MoveEast 500 pulse"}},
        {"W", 500, false, {"MoveWest 500 pulse"}},
        {"East", 250, false, {"MoveEast 250 pulse"}},
        {"e", -250, false, {"MoveWest 250 pulse"}},
        {"n", 10000, false, {"MoveNorth 10000 pulse"}},
        // Longer than 10 s: started, not stopped.
        {"N", 12000, false, {"MoveNorth -1 pulse"}},
        {"S", -12000, false, {"MoveNorth -1 pulse"}},
        {"s", 0, false, {"MoveSouth 0 pulse"}},
        {"S", INT32_MIN, false, {"MoveNorth -1 pulse"}},
        {"N", 300, true, {"MoveNorth 300 pulse bump"}},
        {"X", 100, false, {}},
        {"", 100, false, {}},
        {"1", 100, false, {}},
    };
    for (const TMoveCase& c : cases) {
        SCOPED_TRACE(c.Direction + " " + std::to_string(c.Ms));
        TRecordingTelescope driver;
        MoveInDirection(driver, c.Direction, c.Ms, c.Bump);
        EXPECT_EQ(driver.Calls, c.Calls);
        EXPECT_FALSE(driver.GuidePulse);
        // Both flags must be reset after the call, also in the row that asks for a bump and in
        // those that send nothing.
        EXPECT_FALSE(driver.BumpMove);
    }
}

TEST(TelescopeMoves, DirectionButtonsMoveUntilStopped)
{
    const std::vector<std::string> expected = {"MoveNorthEast -1", "MoveNorth -1",    "MoveNorthWest -1",
                                               "MoveEast -1",      "MoveWest -1",     "MoveSouthEast -1",
                                               "MoveSouth -1",     "MoveSouthWest -1"};
    TRecordingTelescope driver;
    // Tags 0 and 9 lie just outside the valid 1 to 8 and must add no call, which is why ten tags
    // yield eight entries.
    for (int32_t tag = 0; tag <= 9; ++tag)
        StartDirectionMove(driver, tag);
    EXPECT_EQ(driver.Calls, expected);
}

TEST(TelescopeMoves, EmulatedDirectionSteps)
{
    struct TStepCase
    {
        int32_t Index;
        bool Ctrl;
        double Degrees;
    };
    // An index outside 0 to 3 falls back to the 5 degree step, and Ctrl divides the step by 8: 5 /
    // 8 = 0.625.
    for (const TStepCase& c : std::vector<TStepCase>{{0, false, 5.0},
                                                     {1, false, 1.0},
                                                     {2, false, 0.25},
                                                     {3, false, 0.05},
                                                     {7, false, 5.0},
                                                     {-1, false, 5.0},
                                                     {0, true, 0.625},
                                                     {3, true, 0.00625}}) {
        SCOPED_TRACE(c.Index);
        EXPECT_DOUBLE_EQ(EmulatedStepDegrees(c.Index, c.Ctrl), c.Degrees);
    }

    struct TTargetCase
    {
        int32_t Tag;
        double Ra;
        double Dec;
        double Step;
        double ToRa;
        double ToDec;
    };
    // Right ascension is in hours and the step in degrees, so 15 degrees moves it by 1 hour, with
    // east adding. It wraps at 24: 23.9 + 1/3 becomes about 0.233. Declination stops at 90 or -90
    // instead of crossing the pole. The hour step is not stretched near the pole, and tag 9
    // changes neither value.
    for (const TTargetCase& c : std::vector<TTargetCase>{
             {1, 10.0, 20.0, 15.0, 11.0, 35.0}, // NE
             {2, 10.0, 20.0, 15.0, 10.0, 35.0}, // N
             {3, 10.0, 20.0, 15.0, 9.0, 35.0},  // NW
             {4, 10.0, 20.0, 15.0, 11.0, 20.0}, // E
             {5, 10.0, 20.0, 15.0, 9.0, 20.0},  // W
             {6, 10.0, 20.0, 15.0, 11.0, 5.0},  // SE
             {7, 10.0, 20.0, 15.0, 10.0, 5.0},  // S
             {8, 10.0, 20.0, 15.0, 9.0, 5.0},   // SW
             {4, 23.9, 88.0, 5.0, 23.9 + 1.0 / 3.0 - 24.0, 88.0},
             {5, 0.1, -88.0, 5.0, 24.0 + 0.1 - 1.0 / 3.0, -88.0},
             {2, 0.0, 88.0, 5.0, 0.0, 90.0},
             {7, 0.0, -88.0, 5.0, 0.0, -90.0},
             {9, 3.0, 4.0, 5.0, 3.0, 4.0},
         }) {
        SCOPED_TRACE(c.Tag);
        double ra = c.Ra;
        double dec = c.Dec;
        EmulatedDirectionTarget(c.Tag, c.Step, ra, dec);
        EXPECT_NEAR(ra, c.ToRa, 1e-12);
        EXPECT_DOUBLE_EQ(dec, c.ToDec);
    }
}

// These tags are numbered differently from the direction buttons: 1 to 4 are north, south, east
// and west.
TEST(TelescopeMoves, StepButtons)
{
    struct TStepButtonCase
    {
        int32_t Tag;
        double ToRa;
        double ToDec;
        int32_t SleepMs;
        std::string Timed;
    };
    // Steps of 1.5 (RA) and 0.25 (Dec): degrees when emulated, seconds when timed.
    for (const TStepButtonCase& c : std::vector<TStepButtonCase>{
             {1, 12.0, 30.25, 125, "MoveNorth 250"},
             {2, 12.0, 29.75, 125, "MoveSouth 250"},
             {3, 12.1, 30.0, 250, "MoveEast 1500"},
             {4, 11.9, 30.0, 250, "MoveWest 1500"},
         }) {
        SCOPED_TRACE(c.Tag);
        double ra = 12.0;
        double dec = 30.0;
        int32_t sleepMs = 0;
        ASSERT_TRUE(EmulatedStepTarget(c.Tag, 1.5, 0.25, ra, dec, sleepMs));
        EXPECT_NEAR(ra, c.ToRa, 1e-12);
        EXPECT_DOUBLE_EQ(dec, c.ToDec);
        EXPECT_EQ(sleepMs, c.SleepMs);
        TRecordingTelescope driver;
        TimedStepMove(driver, c.Tag, 1.5, 0.25);
        EXPECT_EQ(driver.Calls, std::vector<std::string>{c.Timed});
    }
    double ra = 1.0;
    double dec = 2.0;
    int32_t sleepMs = 0;
    // The next check starts from ra = 1.0, so it also relies on this rejected tag leaving the
    // coordinates untouched.
    EXPECT_FALSE(EmulatedStepTarget(5, 1.0, 1.0, ra, dec, sleepMs));
    // A huge step still gives an RA the mount can take.
    ASSERT_TRUE(EmulatedStepTarget(3, 15.0 * 100.5, 0.0, ra, dec, sleepMs));
    // 1 + 100.5 = 101.5 hours, less four full turns of 24, is 5.5. Taking off a single turn would
    // leave 77.5.
    EXPECT_NEAR(ra, 5.5, 1e-9);
}

TEST(TelescopeDither, AxisMovesTable)
{
    struct TDitherCase
    {
        double Dx;
        double Dy;
        std::vector<std::string> Calls;
        uint32_t SleptMs;
    };
    // Offsets are rounded to whole milliseconds and small ones dropped: 9.4 sends nothing, while
    // 9.6 goes out as 10. The 50 ms pause comes with an east or west move, so a lone MoveSouth
    // costs no time.
    const std::vector<TDitherCase> cases = {
        {8.0, -40.0, {"MoveSouth 40"}, 0},
        {15.0, 15.0, {"MoveEast 15", "MoveNorth 15"}, 50},
        {-15.0, -9.4, {"MoveWest 15"}, 50},
        {-9.6, 0.0, {"MoveWest 10"}, 50},
        {9.0, 9.0, {}, 0},
        {0.0, 0.0, {}, 0},
    };
    platform::TManualClock clock(1000);
    platform::SetClock(&clock);
    for (const TDitherCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Dx) + " " + std::to_string(c.Dy));
        TRecordingTelescope driver;
        // The clock runs on from case to case, so each case measures from its own start.
        const uint32_t start = clock.Ms();
        DitherMoves(driver, c.Dx, c.Dy);
        EXPECT_EQ(driver.Calls, c.Calls);
        EXPECT_EQ(clock.Ms() - start, c.SleptMs);
    }
    // The installed pointer refers to a local object, so it must be cleared before the test
    // returns. An ASSERT that left the loop early would skip this.
    platform::SetClock(nullptr);
}

TEST(TelescopeDither, BlindDitherWalksTheSpiralInMilliseconds)
{
    platform::TManualClock clock(1000);
    platform::SetClock(&clock);
    TRecordingTelescope driver;
    // Holds the position on the spiral between calls. A fresh state for each call would lose the
    // progress from east to north to west.
    TDitherState state;
    // x = 5, y = 3 tens of ms, spiral: east 50, then north 30, then west 50.
    const int32_t packed = 5 + 256 * 3 + 65536;
    BlindDitherMoves(driver, state, packed);
    BlindDitherMoves(driver, state, packed);
    BlindDitherMoves(driver, state, packed);
    EXPECT_EQ(driver.Calls, (std::vector<std::string>{"MoveEast 50", "MoveNorth 30", "MoveWest 50"}));
    platform::SetClock(nullptr);
}

} // namespace ov::test::telescope_moves
