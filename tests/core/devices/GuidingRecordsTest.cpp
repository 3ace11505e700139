/*
 * Checks the small records behind guiding: a buffer of recent values, the dither offsets and the
 * wait after them, the master and slave sessions, the cooler ramp, the adaptive RA gain and the
 * side of pier. Most are plain state that free functions change step by step, so the tests call
 * these in order and look at the fields in between. Whatever depends on time reads a manual clock
 * installed by GuidingClockTest, which lets the limits be checked to the millisecond. The random
 * dithers are made repeatable by a seed.
 */
#include "devices/AdaptiveRA.h"
#include "devices/CoolerRamp.h"
#include "devices/DitherGenerator.h"
#include "devices/DitherWait.h"
#include "devices/MasterSlave.h"
#include "devices/SideOfPier.h"
#include "devices/TQBuffer.h"

#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "platform/Clock.h"
#include "platform/MessageBusEndpoint.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>
#include <vector>

namespace ov::test::guiding_records {

TQBuffer BufferOf(const std::vector<double>& cells)
{
    TQBuffer buffer;
    // The buffer starts full of zeros. Adding as many values as it has cells pushes all of them
    // out, so no zero enters a mean.
    buffer.SetSize(static_cast<int32_t>(cells.size()), 0.0);
    for (double cell : cells)
        buffer.Add(cell);
    return buffer;
}

TEST(TQBufferMeans, TableOfCells)
{
    struct TMeanCase
    {
        // With fewer than four cells the mean of the top two is just the largest: {1, 1, 4} gives
        // 4, {1, 5, 2, 4} gives (5 + 4) / 2. Of two equal smallest cells one is left out: {-2, 3,
        // -2, 7} gives (3 - 2 + 7) / 3. In the last row none is left out, yet the sum is still
        // divided by one less: 5e9 / 1.
        std::vector<double> Cells;
        double Mean, TopTwo, WithoutSmallest;
    };
    for (const TMeanCase& c : std::vector<TMeanCase>{
             {{4.0}, 4.0, 4.0, 4.0},
             {{1, 1, 4}, 2.0, 4.0, 2.5},
             {{1, 5, 2}, 8.0 / 3.0, 5.0, 3.5},
             {{1, 5, 2, 4}, 3.0, 4.5, 11.0 / 3.0},
             {{-2, 3, -2, 7}, 1.5, 5.0, 8.0 / 3.0},
             // The smallest is searched below 1e9: none is taken here.
             {{2e9, 3e9}, 2.5e9, 3e9, 5e9},
         }) {
        SCOPED_TRACE(c.Cells.size());
        TQBuffer buffer = BufferOf(c.Cells);
        EXPECT_DOUBLE_EQ(buffer.Mean(), c.Mean);
        EXPECT_DOUBLE_EQ(buffer.MeanWithoutSmallest(), c.WithoutSmallest);
        EXPECT_DOUBLE_EQ(buffer.MeanOfTopTwo(), c.TopTwo);
        // Sorted in place, largest first.
        for (int32_t i = 1; i < buffer.Count(); ++i)
            EXPECT_GE(buffer.Cell(i - 1), buffer.Cell(i));
    }
}

TEST(DitherOffsets, SpiralComesBackAndPackingClamps)
{
    TDitherState state;
    double sumX = 0.0, sumY = 0.0, dx = 0.0, dy = 0.0;
    // The offsets are relative to the last position, so a sum of zero after 26 of them means that
    // the spiral has come back to its start.
    for (int32_t i = 0; i < 26; ++i) {
        NextDitherOffset(state, 3, 4, true, false, dx, dy);
        sumX += dx;
        sumY += dy;
    }
    EXPECT_DOUBLE_EQ(sumX, 0.0);
    EXPECT_DOUBLE_EQ(sumY, 0.0);
    // Blind: pulse milliseconds, the size times 10.
    ResetDitherState(state);
    NextDitherOffset(state, 3, 4, true, true, dx, dy);
    EXPECT_DOUBLE_EQ(dx, 30.0);
    EXPECT_DOUBLE_EQ(dy, 0.0);

    // X takes the low byte, Y the next and the spiral flag bit 16. Each size is held to 0..255
    // first, so 300 becomes 255 and -4 becomes 0 and neither spills into its neighbour.
    EXPECT_EQ(PackDitherParam(300, -4, true), 255 + 65536);
    EXPECT_EQ(PackDitherParam(7, 9, false), 7 + 256 * 9);
    const TDitherParam back = UnpackDitherParam(PackDitherParam(12, 34, true));
    EXPECT_EQ(back.X, 12);
    EXPECT_EQ(back.Y, 34);
    EXPECT_TRUE(back.Spiral);
}

TEST(DitherOffsets, SeededRandomPointsCycleQuadrantsAndKeepTheirDistance)
{
    std::vector<double> first;
    for (int32_t run = 0; run < 2; ++run) {
        // Both runs start from the same seed and a new state; the second must repeat the first
        // exactly.
        SeedDitherRandom(20261215);
        TDitherState state;
        double x = 0.0, y = 0.0;
        for (int32_t i = 0; i < 40; ++i) {
            // Kept before the call, which overwrites the last point in the state.
            const double lastX = state.LastX, lastY = state.LastY;
            double dx = 0.0, dy = 0.0;
            // Size 4: the scale is 0.75 x 4 = 3 pixels a unit.
            NextDitherOffset(state, 4, 4, false, false, dx, dy);
            // Points stay within the unit circle, and each lies at least half a unit from the one
            // before, so that no dither is too small to matter.
            EXPECT_LE(std::hypot(state.LastX, state.LastY), 1.0);
            EXPECT_GE(std::hypot(state.LastX - lastX, state.LastY - lastY), 0.5);
            // The offset is the way from the last point to the new one, not the point itself, so
            // errors do not add up over many dithers.
            EXPECT_NEAR(dx, (state.LastX - lastX) * 3.0, 1e-12);
            EXPECT_NEAR(dy, (state.LastY - lastY) * 3.0, 1e-12);
            // Quadrants in turn: +x+y, -x+y, +x-y, -x-y.
            EXPECT_EQ(state.LastX <= 0.0, (i & 1) != 0) << i;
            EXPECT_EQ(state.LastY <= 0.0, (i & 2) != 0) << i;
            x = state.LastX;
            y = state.LastY;
            if (run == 0)
                first.push_back(dx);
            else
                EXPECT_DOUBLE_EQ(dx, first[static_cast<size_t>(i)]) << "same seed, same dithers";
        }
        EXPECT_NE(x + y, 0.0);
    }
    // Blind random: the size times 13; large sizes are not capped at 10.
    SeedDitherRandom(5);
    TDitherState state;
    double dx = 0.0, dy = 0.0;
    NextDitherOffset(state, 100, 50, false, true, dx, dy);
    // The state is new and its last point is the origin, so the offset is the point itself: 100 x
    // 13 = 1300 a unit in x, 50 x 13 = 650 in y.
    EXPECT_NEAR(dx, state.LastX * 1300.0, 1e-9);
    EXPECT_NEAR(dy, state.LastY * 650.0, 1e-9);
    NextDitherOffset(state, 100, 100, false, false, dx, dy);
    // When not blind the scale stops at 10 pixels a unit. Two points in the unit circle are at
    // most 2 apart, hence 20.
    EXPECT_LE(std::fabs(dx), 2.0 * 10.0);
}

class GuidingClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        platform::SetClock(&clock);
        vcl::SetUiServices(&ui);
    }
    void TearDown() override
    {
        // The recorder and the clock are members of the fixture, so both are taken out before they
        // are destroyed.
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
        ResetGlobalOptions();
    }
    platform::TManualClock clock{10000};
    vcl::TRecordingUiServices ui;
};

TEST_F(GuidingClockTest, DitherWaitRunsToItsEndWithoutTheGuidingProgram)
{
    TDitherWait wait;
    wait.Start(1000);
    EXPECT_TRUE(wait.Active);
    clock.AdvanceMs(998);
    EXPECT_FALSE(wait.Done(nullptr));
    EXPECT_TRUE(wait.Active);
    clock.AdvanceMs(2);
    // Done ends the wait itself: the call that returns true also clears Active.
    EXPECT_TRUE(wait.Done(nullptr));
    EXPECT_FALSE(wait.Active);
    // PHD mode without a client: nothing to wait for, and no beep.
    GlobalOptions.Guide.DitherModePHD = true;
    GlobalOptions.TestSwitch1 = true;
    wait.Start(5000);
    EXPECT_TRUE(wait.Done(nullptr));
    EXPECT_EQ(ui.Beeps, 0);
}

TEST_F(GuidingClockTest, MasterAndSlaveAnnounceOnceASecondAndExpireAfterTwo)
{
    platform::test::TTempFolder folder;
    platform::TMessageBusEndpoint master;
    platform::TMessageBusEndpoint slave;
    ASSERT_TRUE(master.Open(folder.Path()));
    ASSERT_TRUE(slave.Open(folder.Path(), "slave"));
    // The broadcasts below go out through the process-wide bus, so the master's endpoint is
    // installed for them and taken out again before it is destroyed.
    platform::SetProcessMessageBus(&master);
    std::vector<std::pair<int32_t, int32_t>> got;
    const auto serve = [&] {
        // The bus works in real time, not on the manual clock, so the messages get 20 ms to
        // arrive.
        usleep(20000);
        slave.ServePending([&](std::string_view name, int32_t w, int32_t l) {
            if (name == "OV_GENERIC") got.emplace_back(w, l);
            return 0;
        });
    };

    TMasterSlave session;
    BecomeMasterSession(session);
    EXPECT_TRUE(IsMasterSession(session));
    EXPECT_FALSE(IsSlaveSession(session));
    BroadcastSessionMaster(session);
    clock.AdvanceMs(500);
    // Just 500 ms after the first, this one is held back. The next, 1001 ms after it, is sent.
    BroadcastSessionMaster(session);
    serve();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(11, 11));
    clock.AdvanceMs(501);
    BroadcastSessionMaster(session);
    serve();
    EXPECT_EQ(got.size(), 2u);
    platform::SetProcessMessageBus(nullptr);

    StampSlaveMessage(session);
    clock.AdvanceMs(2000);
    // At exactly 2000 ms the wait still holds; it expires one millisecond later.
    EXPECT_FALSE(MasterWaitExpired(session));
    clock.AdvanceMs(1);
    EXPECT_TRUE(MasterWaitExpired(session));
    EXPECT_FALSE(SlaveWaitExpired(session)) << "not a slave";
    BecomeSlaveSession(session);
    // A session has one role at a time: becoming a slave ends the master role.
    EXPECT_FALSE(IsMasterSession(session));
    StampMasterMessage(session);
    clock.AdvanceMs(2001);
    EXPECT_TRUE(SlaveWaitExpired(session));
}

TEST_F(GuidingClockTest, CoolerRampStepsEvery15Seconds)
{
    TCoolerRamp ramp;
    StartCoolerRamp(ramp, 10.0, -10.0, 10.0);
    EXPECT_TRUE(CoolerRampActive(ramp));
    // 10 minutes in steps of 15 seconds are 40 steps, and the 20 degrees between start and target
    // make 0.5 each.
    EXPECT_EQ(ramp.StepTotal, 40);
    // The first step is due at once. Taking its setpoint starts the 15 seconds to the next.
    EXPECT_TRUE(CoolerRampStepDue(ramp));
    EXPECT_DOUBLE_EQ(CoolerRampNextSetpoint(ramp), 9.5);
    EXPECT_FALSE(CoolerRampStepDue(ramp));
    clock.AdvanceMs(15000);
    EXPECT_TRUE(CoolerRampStepDue(ramp));
    double setpoint = 0.0;
    // The setpoint function does not look at the clock; keeping the pace with CoolerRampStepDue is
    // up to the caller.
    while (!CoolerRampFinished(ramp))
        setpoint = CoolerRampNextSetpoint(ramp);
    EXPECT_EQ(ramp.StepsDone, 40);
    EXPECT_DOUBLE_EQ(setpoint, -10.0);
    EXPECT_DOUBLE_EQ(CoolerRampPercent(ramp), 100.0);
    CoolerRampStop(ramp);
    EXPECT_DOUBLE_EQ(CoolerRampPercent(ramp), 0.0);

    StartCoolerRamp(ramp, 20.0, -5.0, 0.0);
    // A ramp of 0 minutes still has one step, which goes straight to the target.
    EXPECT_DOUBLE_EQ(CoolerRampNextSetpoint(ramp), -5.0);
    EXPECT_DOUBLE_EQ(CoolerRampPercent(ramp), 100.0);
    EXPECT_TRUE(CoolerRampFinished(ramp));
}

TEST(AdaptiveRAGain, RisesFallsRelaxesAndSkips)
{
    TGuideOptions options;
    options.DontGuideRAMin = 0.3;
    options.CorrectionRAIndex = 0;
    options.BadSeeing = false;
    TAdaptiveRA gain;
    ResetAdaptiveRA(gain);
    // After 'X' only the relaxation: 1 -> 1.001, then forced back to 1.
    EXPECT_DOUBLE_EQ(AdaptiveRAUpdate(gain, options, 1.0, 'E'), 1.0);
    // An error in the same direction as the last correction means that it was too weak, so the
    // gain rises: 1 + 0.035 - 0.001 = 1.034.
    AdaptiveRASetDirection(gain, 'E');
    EXPECT_NEAR(AdaptiveRAUpdate(gain, options, 1.0, 'E'), 1.034, 1e-12);
    double factor = 0.0;
    for (int32_t i = 0; i < 10; ++i)
        factor = AdaptiveRAUpdate(gain, options, 1.0, 'E');
    // The factor handed out stops at 1.15, while the stored one runs on to 1.175. It must first
    // come down through that margin before the result falls.
    EXPECT_DOUBLE_EQ(factor, 1.15);
    EXPECT_DOUBLE_EQ(gain.Factor, 1.175);
    // A small error leaves it alone.
    EXPECT_DOUBLE_EQ(AdaptiveRAUpdate(gain, options, 0.1, 'W'), 1.15);
    // The error now lies opposite to the last correction, which was too strong, so the gain falls.
    AdaptiveRASetDirection(gain, 'W');
    EXPECT_NEAR(AdaptiveRAUpdate(gain, options, 1.0, 'E'), 1.139, 1e-12) << "1.175 - 0.035 - 0.001";
    // Held: the next two updates are skipped.
    AdaptiveRAHold(gain);
    EXPECT_NEAR(AdaptiveRAUpdate(gain, options, 1.0, 'W'), 1.139, 1e-12);
    EXPECT_NEAR(AdaptiveRAUpdate(gain, options, 1.0, 'W'), 1.139, 1e-12);
    // The hold also forgets the direction, so the next error is not compared with a correction
    // from before it.
    EXPECT_EQ(gain.Direction, 'X');
    const int32_t count = gain.Count;
    options.BadSeeing = true;
    // Bad seeing switches the adaptation off in the result, but the update is still counted.
    EXPECT_DOUBLE_EQ(AdaptiveRAUpdate(gain, options, 1.0, 'W'), 1.0);
    EXPECT_EQ(gain.Count, count + 1);
    EXPECT_GT(AdaptiveRAMeanFactor(gain), 1.0);
}

TEST(SideOfPierTexts, CodesAndMatches)
{
    EXPECT_EQ(SideOfPierText(1), "East");
    EXPECT_EQ(SideOfPierText(2), "West");
    EXPECT_EQ(SideOfPierText(7), "?");
    EXPECT_EQ(SideOfPierLetter(2), "W");
    EXPECT_EQ(SideOfPierLetter(0), "?");
    // Side 0 is unknown and matches West here, so a mount that does not tell its side is not taken
    // for a mismatch.
    EXPECT_TRUE(PierSidesMatch(0, 2));
    EXPECT_TRUE(PierSidesMatch(1, 1));
    EXPECT_FALSE(PierSidesMatch(1, 2));
}

} // namespace ov::test::guiding_records
