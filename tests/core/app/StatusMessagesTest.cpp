/*
 * Checks which texts reach the status line and the hint panel. Each text goes through Decide,
 * which returns what to show or nothing when the text is dropped. Kind 1 is a status text and kind
 * 2 a hint. The outcome depends on the time since the object was made, on a running hold and on
 * the hint lock, so the tests move a manual clock and supply the draws themselves.
 */
#include "app/mainwindow/StatusMessages.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

class StatusMessagesTest : public ::testing::Test
{
protected:
    std::optional<std::string> Status(const std::string& text, bool hold = false, int32_t ms = 4000)
    {
        const auto shown = messages_.Decide(text, 1, hold, ms, std::nullopt);
        if (!shown) return std::nullopt;
        EXPECT_EQ(shown->Kind, 1);
        return shown->Text;
    }

    // Must stay declared before messages_, which is built with a reference to it.
    platform::TManualClock clock_{1000000};
    TStatusMessages messages_{clock_};
};

TEST_F(StatusMessagesTest, StatusTextsOfTheFirstTwoSecondsAreDropped)
{
    EXPECT_FALSE(Status("early"));
    // At exactly 2000 ms the text is still dropped; the first one to pass comes at 2001 ms.
    clock_.AdvanceMs(2000);
    EXPECT_FALSE(Status("still early"));
    clock_.AdvanceMs(1);
    EXPECT_EQ(Status("shown"), "shown");
    // Hints are not held back at start.
    EXPECT_TRUE(StatusMessagesTest::messages_.Decide("hint", 2, false, 4000, std::nullopt));
}

TEST_F(StatusMessagesTest, AHeldTextKeepsOthersOutForItsDisplayTime)
{
    clock_.AdvanceMs(5000);
    EXPECT_EQ(Status("held", true, 4000), "held");
    clock_.AdvanceMs(1000);
    EXPECT_FALSE(Status("one second later"));
    // A held one gets through at once.
    EXPECT_EQ(Status("held too", true, 4000), "held too");
    // The second held text started the time afresh. This is 4999 ms after the first hold but only
    // 3999 ms after the second, so plain texts stay out for one more millisecond.
    clock_.AdvanceMs(3999);
    EXPECT_FALSE(Status("not yet"));
    clock_.AdvanceMs(1);
    EXPECT_EQ(Status("after four seconds"), "after four seconds");
    EXPECT_FALSE(messages_.Holding());
}

TEST_F(StatusMessagesTest, AHoldLastsAcrossTheWrapOfTheTickCounter)
{
    clock_.SetMs(0xFFFFF000u);
    platform::TManualClock& clock = clock_;
    // The quiet time at the start runs from construction, so a new object is made after the clock
    // has been set close to the wrap.
    TStatusMessages messages(clock);
    clock.AdvanceMs(3000); // now 0xFFFFFBB8
    ASSERT_TRUE(messages.Decide("held", 1, true, 4000, std::nullopt));
    // The counter now reads 0x388, less than at the hold. Only the wrapping 32-bit difference
    // still gives 2000 ms.
    clock.AdvanceMs(2000); // past the wrap: 2000 ms since the hold
    EXPECT_FALSE(messages.Decide("dropped", 1, false, 4000, std::nullopt));
    clock.AdvanceMs(2000);
    EXPECT_TRUE(messages.Decide("shown", 1, false, 4000, std::nullopt));
}

TEST_F(StatusMessagesTest, AnEmptyStatusShowsTheMaximisedImageWindowsLine)
{
    clock_.AdvanceMs(3000);
    auto shown = messages_.Decide("", 1, false, 4000, std::string("X: 12 Y: 40"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Text, "X: 12 Y: 40");
    shown = messages_.Decide("", 1, false, 4000, std::nullopt);
    ASSERT_TRUE(shown);
    // With no line to fall back on, the empty text itself is returned, which clears the display
    // and differs from a dropped message.
    EXPECT_EQ(shown->Text, "");
}

TEST_F(StatusMessagesTest, TheHintLockGoesWhenADroppedHintDrawsOneHundred)
{
    // The draw of 5 leaves the lock in place and the first 100 removes it. The hint that draws the
    // 100 is itself still dropped; only the next one is shown.
    std::vector<int32_t> draws = {5, 100, 100};
    size_t next = 0;
    messages_.Draw = [&] { return draws[next++]; };
    messages_.HintLock = true;
    EXPECT_FALSE(messages_.Decide("hint", 2, false, 4000, std::nullopt));
    EXPECT_TRUE(messages_.HintLock);
    // An empty hint draws nothing.
    EXPECT_FALSE(messages_.Decide("", 2, false, 4000, std::nullopt));
    EXPECT_EQ(next, 1u);
    EXPECT_FALSE(messages_.Decide("hint", 2, false, 4000, std::nullopt));
    EXPECT_FALSE(messages_.HintLock);
    const auto shown = messages_.Decide("hint", 2, false, 4000, std::nullopt);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Kind, 2);
}

} // namespace
} // namespace ov
