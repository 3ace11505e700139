#include "base/Stopwatch.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ov {
namespace {

class StopwatchTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::SetClock(&clock_); }
    void TearDown() override { platform::SetClock(nullptr); }

    platform::TManualClock clock_{1000};
};

TEST_F(StopwatchTest, MeasuresFromAfterTheSettlingSleep)
{
    BeginTiming();
    EXPECT_EQ(clock_.Ms(), 1015u);
    clock_.AdvanceMs(250);
    EndTiming();
    EXPECT_EQ(TimingText(), "250");
}

TEST_F(StopwatchTest, ElapsedTimeStaysRightAcrossTheWrapOfTheClock)
{
    clock_.SetMs(4294967290u - 15u);
    BeginTiming();
    clock_.AdvanceMs(1234);
    EndTiming();
    EXPECT_EQ(TimingText(), "1234");
}

TEST_F(StopwatchTest, WithoutReceiverOrDebuggerAReportShowsNothing)
{
    // A plate solve reports its refinement time on every run: a user
    // starting the program from a terminal must not see these lines.
    BeginTiming();
    clock_.AdvanceMs(7);
    EndTiming();
    ::testing::internal::CaptureStderr();
    ReportTiming("Median 4k");
    ReportTimingValue("_opt_", 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(StopwatchTest, AReceiverTakesTheReportsWhileItIsRegistered)
{
    BeginTiming();
    clock_.AdvanceMs(42);
    EndTiming();
    std::vector<int64_t> received;
    const int first = 0;
    const int second = 0;
    SetTimingReceiver(&first, [&](int64_t ms) { received.push_back(ms); });
    ::testing::internal::CaptureStderr();
    ReportTiming("ignored");
    ReportTimingValue("ignored", 9);
    // A window that no longer holds the slot cannot clear it.
    ClearTimingReceiver(&second);
    ReportTiming("ignored");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(received, (std::vector<int64_t>{42, 9, 42}));
    ClearTimingReceiver(&first);
    ReportTiming("Back");
    EXPECT_EQ(received.size(), 3u);
}

} // namespace
} // namespace ov
