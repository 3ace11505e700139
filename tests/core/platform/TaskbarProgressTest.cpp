/*
 * Checks which progress calls reach the taskbar and which are held back. A recording sink turns
 * each one that arrives into a short text, and the tests compare the resulting lists. Calls count
 * just between Init and Done, and the last value sent is remembered in state that outlives a test,
 * so the fixture closes it at both ends.
 */
#include "platform/TaskbarProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::platform {
namespace {

using Events = std::vector<std::string>;

class RecordingSink final : public ITaskbarProgressSink
{
public:
    void SetProgressValue(int32_t completed, int32_t total) override
    {
        events.push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
    }
    void SetProgressState(TTaskbarState state) override
    {
        events.push_back("state " + std::to_string(static_cast<int32_t>(state)));
    }
    Events events;
};

class TaskbarProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Closes whatever an earlier test may have left open before the new sink is installed.
        TaskbarProgressDone();
        SetTaskbarProgressSink(sink_);
    }
    void TearDown() override
    {
        TaskbarProgressDone();
        SetTaskbarProgressSink(nullptr);
    }
    // Empties the list while returning it, so that the next check sees just the events that
    // follow.
    Events Take() { return std::exchange(sink_->events, {}); }

    // Shared ownership lets the test read the events while the progress code holds the same sink.
    std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

TEST_F(TaskbarProgressTest, NothingIsSentBeforeInitOrAfterDone)
{
    TaskbarProgressValue(50);
    TaskbarProgressState(2);
    EXPECT_EQ(Take(), Events{});
    TaskbarProgressInit();
    TaskbarProgressValue(10);
    TaskbarProgressDone();
    TaskbarProgressValue(20);
    TaskbarProgressState(1);
    EXPECT_EQ(Take(), Events{"value 10/100"});
}

TEST_F(TaskbarProgressTest, ValuesAreClampedAndRepeatsSuppressed)
{
    TaskbarProgressInit();
    TaskbarProgressValue(150);
    TaskbarProgressValue(100);
    TaskbarProgressValue(-5);
    TaskbarProgressValue(0);
    TaskbarProgressValue(42);
    TaskbarProgressValue(42);
    // The comparison comes after the clamping: 150 is sent as 100, so the following 100 is a
    // repeat, and likewise 0 after -5.
    EXPECT_EQ(Take(), (Events{"value 100/100", "value 0/100", "value 42/100"}));
}

TEST_F(TaskbarProgressTest, StateChangeMakesTheNextValueGoOut)
{
    TaskbarProgressInit();
    TaskbarProgressValue(40);
    TaskbarProgressState(2);
    // The state change made the code forget 40, so it goes out once more; the call after it is a
    // repeat again.
    TaskbarProgressValue(40);
    TaskbarProgressValue(40);
    EXPECT_EQ(Take(), (Events{"value 40/100", "state 2", "value 40/100"}));
    // Init forgets the last value as well.
    TaskbarProgressInit();
    TaskbarProgressValue(40);
    EXPECT_EQ(Take(), Events{"value 40/100"});
}

TEST_F(TaskbarProgressTest, StateIndicesMapToTheTaskbarFlags)
{
    TaskbarProgressInit();
    for (int32_t index = 0; index <= 4; ++index)
        TaskbarProgressState(index);
    // From index 3 on, index and flag differ: 3 becomes 4, and 4 becomes 8.
    EXPECT_EQ(Take(), (Events{"state 0", "state 1", "state 2", "state 4", "state 8"}));
    // An index outside the table is ignored and leaves the last value in place.
    TaskbarProgressValue(70);
    TaskbarProgressState(5);
    TaskbarProgressState(-1);
    // Had a rejected index cleared the remembered value, this 70 would appear a second time.
    TaskbarProgressValue(70);
    EXPECT_EQ(Take(), Events{"value 70/100"});
}

TEST_F(TaskbarProgressTest, WithoutASinkTheRulesStillRun)
{
    SetTaskbarProgressSink(nullptr);
    TaskbarProgressInit();
    TaskbarProgressValue(30);
    TaskbarProgressState(3);
    TaskbarProgressDone();
    // A sink installed later is taken up by the next Init only.
    SetTaskbarProgressSink(sink_);
    TaskbarProgressValue(30);
    TaskbarProgressInit();
    // Goes out although 30 was already given while no sink was installed, since Init starts
    // without a remembered value.
    TaskbarProgressValue(30);
    EXPECT_EQ(Take(), Events{"value 30/100"});
}

} // namespace
} // namespace ov::platform
