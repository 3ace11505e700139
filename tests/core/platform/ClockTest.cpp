#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace ov::platform {
namespace {

uint64_t SteadyMs()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(ms.count());
}

uint32_t SteadyMs32()
{
    return static_cast<uint32_t>(SteadyMs());
}

TEST(Clock, TheRealClockIsTheMonotonicClockAndItsTickCountTheLow32Bits)
{
    SetClock(nullptr);
    const uint64_t before = SteadyMs();
    const uint32_t tick = TickCount();
    const double ms = MsClock();
    const uint64_t after = SteadyMs();
    // MsClock is not cut to 32 bits: on a machine up for more than 49.7
    // days it lies above 2^32.
    EXPECT_GE(ms, static_cast<double>(before));
    EXPECT_LE(ms, static_cast<double>(after));
    EXPECT_EQ(ms, std::floor(ms));
    EXPECT_LE(static_cast<uint32_t>(tick - static_cast<uint32_t>(before)), after - before);
}

TEST(Clock, TheReal64BitReadingIsTheSameClockWithoutTheWrap)
{
    SetClock(nullptr);
    const uint64_t wide = TickCount64();
    const uint32_t narrow = TickCount();
    EXPECT_LE(static_cast<uint32_t>(narrow - static_cast<uint32_t>(wide)), 1000u);
    EXPECT_LE(wide, TickCount64());
}

TEST(Clock, RealSleepWaitsAtLeastTheTime)
{
    SetClock(nullptr);
    const uint32_t start = TickCount();
    SleepMs(20);
    EXPECT_GE(TickCount() - start, 20u);
}

TEST(Clock, ManualClockMovesOnlyWhenToldAndOnlyItsTickCountWraps)
{
    TManualClock clock(4294967290u);
    EXPECT_EQ(clock.TickCount(), 4294967290u);
    EXPECT_EQ(clock.MsClock(), 4294967290.0);
    clock.AdvanceMs(5);
    EXPECT_EQ(clock.Ms(), 4294967295u);
    clock.SleepMs(11);
    EXPECT_EQ(clock.TickCount(), 10u);
    EXPECT_EQ(clock.Ms(), 10u);
    // The millisecond clock and the 64-bit reading go on past the wrap.
    EXPECT_EQ(clock.MsClock(), 4294967306.0);
    EXPECT_EQ(clock.TickCount64(), 4294967306u);
    clock.SetMs(1234);
    EXPECT_EQ(clock.Ms(), 1234u);
    EXPECT_EQ(clock.MsClock(), 1234.0);
}

TEST(Clock, AnInstalledClockServesTheFreeFunctionsUntilRemoved)
{
    TManualClock clock(42);
    SetClock(&clock);
    EXPECT_EQ(&Clock(), &clock);
    EXPECT_EQ(MsClock(), 42.0);
    EXPECT_EQ(TickCount(), 42u);
    const auto realStart = std::chrono::steady_clock::now();
    SleepMs(3600000);
    // A real sleep would last the hour.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(30));
    EXPECT_EQ(TickCount(), 3600042u);
    EXPECT_EQ(TickCount64(), 3600042u);

    SetClock(nullptr);
    EXPECT_NE(&Clock(), &clock);
    const uint32_t before = SteadyMs32();
    const uint32_t tick = TickCount();
    EXPECT_LE(tick - before, SteadyMs32() - before);
}

TEST(Clock, DeadlineReached)
{
    struct DeadlineCase
    {
        double now;
        double deadline;
        bool reached;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DeadlineCase cases[] = {
        {1000.0, 1000.4, true},  // half a millisecond of slack
        {1000.0, 1000.5, false}, // exactly the slack is not yet reached
        {1000.0, 1001.0, false},
        {1000.0, 999.0, true},
        // A long wait is waited out: the clock does not wrap, so a far
        // deadline is a real one.
        {1000.0, 2e9, false},
        {1000.0, 1001.0 + 1.5e9, false},
        {1000.0, 1e12, false},
        // Across 2^32 ms of uptime, where the 32-bit tick count wraps.
        {4294967000.0, 4294967500.0, false},
        {4294967400.0, 4294967500.0, false},
        {4294967600.0, 4294967500.0, true},
        {nan, 1000.0, true},
        {1000.0, nan, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeadlineReached(c.now, c.deadline), c.reached) << c.now << " / " << c.deadline;
}

} // namespace
} // namespace ov::platform
