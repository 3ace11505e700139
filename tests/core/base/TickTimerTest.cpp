/*
 * Tests the tick timer against a manual clock, so that time moves only when a test or a wait moves
 * it. The fixture installs the clock before a test body runs and removes it afterwards. Tests
 * start the timer, shift the clock and query it, or write StartTick directly to reach states that
 * Start cannot. Much of the checking concerns the wrap of the 32-bit counter and limits that are
 * met exactly.
 */
#include "base/TickTimer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ov {
namespace {

class TickTimerTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::SetClock(&clock_); }
    // The clock is a member of the fixture and dies with it, so the platform must not keep its
    // address.
    void TearDown() override { platform::SetClock(nullptr); }

    // Expected ticks such as 5000 and 5300 below depend on this starting value.
    platform::TManualClock clock_{5000};
    TTickTimer timer_;
    // Owners are compared by address, so two members with the same value still count as different.
    const int ownerA_ = 0;
    const int ownerB_ = 0;
};

TEST_F(TickTimerTest, StartTakesTheTickCountAndTheOwner)
{
    timer_.Start(&ownerA_);
    EXPECT_EQ(timer_.StartTick, 5000u);
    EXPECT_EQ(timer_.Owner, &ownerA_);
    clock_.AdvanceMs(250);
    EXPECT_EQ(timer_.Elapsed(), 250u);
}

TEST_F(TickTimerTest, ElapsedIsTheAbsoluteSigned32BitDifference)
{
    struct ElapsedCase
    {
        uint32_t start;
        uint32_t now;
        uint32_t elapsed;
    };
    // In the first row 296 ticks remain up to 2^32 and 200 follow, together 496.
    const ElapsedCase cases[] = {
        {4294967000u, 200u, 496u},      // across the wrap of the counter
        {100u, 4294967200u, 196u},      // start after the wrap, now before it: a start in the future
        {5300u, 5000u, 300u},           // start in the future counts like one in the past
        {0u, 2147483647u, 2147483647u}, // largest positive difference
        {0u, 2147483648u, 2147483648u}, // the most negative difference, made absolute
        {0u, 2147483649u, 2147483647u}, // past it the difference counts down again
        {123u, 123u, 0u},
    };
    for (const auto& c : cases) {
        clock_.SetMs(c.now);
        // Set directly, because Start can only take the current tick and some rows need a start in
        // the future.
        timer_.StartTick = c.start;
        EXPECT_EQ(timer_.Elapsed(), c.elapsed) << c.start << " -> " << c.now;
    }
}

TEST_F(TickTimerTest, ExpiredAcrossTheWrap)
{
    clock_.SetMs(0xFFFFFF00u);
    timer_.Start(nullptr);
    // 0xFFFFFF00 + 0x200 wraps to 0x100, with 512 ms elapsed. Expired and Within are exact
    // opposites at the same limit.
    clock_.AdvanceMs(0x200);
    EXPECT_EQ(clock_.Ms(), 0x100u);
    EXPECT_TRUE(timer_.Expired(511));
    EXPECT_FALSE(timer_.Expired(512)); // more than, not at least
    EXPECT_TRUE(timer_.Within(512, nullptr));
    EXPECT_FALSE(timer_.Within(511, nullptr));
}

TEST_F(TickTimerTest, IsQuickRepeatComparesOwnersOnlyWhenBothAreSet)
{
    struct RepeatCase
    {
        const void* started;
        const void* asked;
        uint32_t after;
        bool quick;
    };
    // A repeat is quick up to and including 400 ms. A null owner on either side leaves only the
    // time to decide.
    const RepeatCase cases[] = {
        {&ownerA_, &ownerA_, 100, true}, {&ownerA_, &ownerA_, 400, true},  {&ownerA_, &ownerA_, 401, false},
        {&ownerA_, &ownerB_, 0, false},  {&ownerA_, &ownerB_, 100, false}, {&ownerA_, nullptr, 100, true},
        {nullptr, &ownerB_, 100, true},  {nullptr, nullptr, 400, true},    {nullptr, &ownerB_, 401, false},
    };
    for (const auto& c : cases) {
        clock_.SetMs(77);
        timer_.Start(c.started);
        clock_.AdvanceMs(c.after);
        EXPECT_EQ(timer_.IsQuickRepeat(c.asked), c.quick)
            << "started " << c.started << ", asked " << c.asked << ", after " << c.after;
    }
}

TEST_F(TickTimerTest, InvalidateExpiresAtOnce)
{
    timer_.Start(&ownerA_);
    timer_.Invalidate();
    EXPECT_EQ(timer_.Owner, nullptr);
    // Together these limits fix the elapsed time after Invalidate at exactly 100,000,000 ms: more
    // than 99,999,999 but within 100,000,000.
    EXPECT_TRUE(timer_.Expired(5000));
    EXPECT_TRUE(timer_.Expired(99999999));
    EXPECT_FALSE(timer_.Within(99999999, nullptr));
    EXPECT_FALSE(timer_.IsQuickRepeat(&ownerA_));
    EXPECT_TRUE(timer_.Within(100000000, nullptr));
}

TEST_F(TickTimerTest, InvalidateNearTheTopOfTheCounter)
{
    // Only 296 ticks below the wrap, where a comparison without the signed difference could go
    // wrong.
    clock_.SetMs(4294967000u);
    timer_.Invalidate();
    EXPECT_TRUE(timer_.Expired(5000));
    EXPECT_FALSE(timer_.IsQuickRepeat(nullptr));
}

TEST_F(TickTimerTest, WaitExpiredSleepsInTenMillisecondStepsOnTheInstalledClock)
{
    timer_.Start(&ownerA_);
    const auto realStart = std::chrono::steady_clock::now();
    // After 6000 steps the elapsed time equals the limit, which is not yet expired, so one more
    // step is needed.
    timer_.WaitExpired(60000);
    // Steps slept on the real clock would last the whole minute.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(30));
    // The first 10-ms step past 60,000 ms.
    EXPECT_EQ(clock_.Ms(), 5000u + 60010u);
    // Restarted for no owner.
    EXPECT_EQ(timer_.StartTick, clock_.Ms());
    EXPECT_EQ(timer_.Owner, nullptr);
}

TEST_F(TickTimerTest, WaitExpiredReturnsAtOnceWhenAlreadyExpired)
{
    timer_.Start(nullptr);
    clock_.AdvanceMs(300);
    // No sleep is needed, as 300 exceeds 100, but the timer is still restarted.
    timer_.WaitExpired(100);
    EXPECT_EQ(clock_.Ms(), 5300u);
    EXPECT_EQ(timer_.StartTick, 5300u);
}

} // namespace
} // namespace ov
