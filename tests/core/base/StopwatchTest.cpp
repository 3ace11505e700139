#include "base/Stopwatch.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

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

TEST_F(StopwatchTest, ReportTimingWritesLabelAndMillisecondsToStandardError)
{
    BeginTiming();
    clock_.AdvanceMs(7);
    EndTiming();
    ::testing::internal::CaptureStderr();
    ReportTiming("Median 4k");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Median 4k 7\n");
}

} // namespace
} // namespace ov
