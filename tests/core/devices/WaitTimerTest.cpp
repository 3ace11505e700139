/*
 * Takes one wait timer through start, progress, due time and stop on a manual clock, including how
 * its end is rounded.
 */
#include "devices/WaitTimer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace ov::test::wait_timer {

TEST(WaitTimer, RunsFromStartToItsRoundedEnd)
{
    platform::TManualClock clock(5000);
    platform::SetClock(&clock);
    TWaitTimer timer;
    EXPECT_FALSE(WaitTimerRunning(timer));
    EXPECT_FALSE(WaitTimerDue(timer));
    // Milliseconds round half to even.
    StartWaitTimer(timer, 2.0625);
    // 2062.5 goes down to 2062 and 2187.5 up to 2188, both even; rounding halves up would give
    // 2063 for the first.
    EXPECT_DOUBLE_EQ(timer.End - timer.Start, 2062.0);
    StartWaitTimer(timer, 2.1875);
    EXPECT_DOUBLE_EQ(timer.End - timer.Start, 2188.0);
    StartWaitTimer(timer, 2.0);
    EXPECT_TRUE(WaitTimerRunning(timer));
    clock.AdvanceMs(500);
    EXPECT_DOUBLE_EQ(WaitTimerProgress(timer), 0.25);
    EXPECT_FALSE(WaitTimerDue(timer));
    clock.AdvanceMs(1500);
    EXPECT_TRUE(WaitTimerDue(timer));
    clock.AdvanceMs(1500);
    // 3500 ms of a 2000 ms wait have passed, and the progress stays at 1.
    EXPECT_DOUBLE_EQ(WaitTimerProgress(timer), 1.0);
    StopWaitTimer(timer);
    EXPECT_FALSE(WaitTimerRunning(timer));
    EXPECT_FALSE(WaitTimerDue(timer));

    // A start at clock 0 still runs.
    clock.SetMs(0);
    StartWaitTimer(timer, 0.0);
    EXPECT_TRUE(WaitTimerRunning(timer));
    // The start is stored as 1, not 0, and the timer counts as running.
    EXPECT_DOUBLE_EQ(timer.Start, 1.0);
    clock.SetMs(777);
    StampNow(timer);
    EXPECT_DOUBLE_EQ(timer.End, 777.0);
    platform::SetClock(nullptr);
}

} // namespace ov::test::wait_timer
