#include "imagefiles/FileReadAhead.h"

#include "base/image/TAImage.h"
#include "core/platform/ProcessThreads.h"
#include "imagefiles/LoadStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace file_read_ahead_test {

using platform::test::ProcessThreadCount;

// A loader whose reads the test lets through one at a time, recording the
// names it was asked for; an image's width tells its read's number.
class TGatedLoader
{
public:
    TFileReadAhead::TLoader Loader()
    {
        return [this](const std::string& name, TAImage& image) {
            std::unique_lock lock(mutex_);
            started_.push_back(name);
            changed_.notify_all();
            changed_.wait(lock, [this] { return allowed_ >= static_cast<int32_t>(started_.size()); });
            image.SetSizeRaw(static_cast<int32_t>(started_.size()), 1, false);
            if (name == "throws") throw std::runtime_error("broken file");
            return name == "bad" ? kStatusNotLoaded : kStatusLoaded;
        };
    }
    // Lets Count more reads finish.
    void Allow(int32_t count)
    {
        std::lock_guard lock(mutex_);
        allowed_ += count;
        changed_.notify_all();
    }
    // Waits (at most 20 seconds) until Count reads have started; the names
    // asked for so far.
    std::vector<std::string> WaitForStarts(size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return started_.size() >= count; });
        return started_;
    }
    std::vector<std::string> Started()
    {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    int32_t allowed_ = 0;
};

TEST(FileReadAhead, ReadsTheNextFileWhileTheCallerHoldsOneAndNoFurther)
{
    TGatedLoader loader;
    TFileReadAhead ahead({"a.fit", "b.fit", "c.fit"}, loader.Loader());
    // The first file is read at once, before anything is taken.
    EXPECT_EQ(loader.WaitForStarts(1), std::vector<std::string>{"a.fit"});
    loader.Allow(1);
    const auto a = ahead.Take();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Width(), 1);
    // While the caller works on a, b is read; c waits for b to be taken.
    EXPECT_EQ(loader.WaitForStarts(2), (std::vector<std::string>{"a.fit", "b.fit"}));
    loader.Allow(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(loader.Started().size(), 2u);
    const auto b = ahead.Take();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), 2);
    EXPECT_EQ(loader.WaitForStarts(3).size(), 3u);
    loader.Allow(1);
    const auto c = ahead.Take();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->LoadStatus & kStatusLoaded);
    // Past the end: nothing.
    EXPECT_EQ(ahead.Take(), nullptr);
}

TEST(FileReadAhead, ErrorsReachTheTakeOfTheirEntryAndNoThreadStays)
{
    const int32_t before = ProcessThreadCount();
    {
        TGatedLoader loader;
        loader.Allow(100);
        TFileReadAhead ahead({"a.fit", "bad", "throws", "d.fit", "e.fit"}, loader.Loader());
        ASSERT_NE(ahead.Take(), nullptr);
        const auto bad = ahead.Take();
        ASSERT_NE(bad, nullptr);
        EXPECT_FALSE(bad->LoadStatus & kStatusLoaded);
        try {
            ahead.Take();
            ADD_FAILURE() << "the read's error was not passed on";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "broken file");
        }
        // The caller stops here; the file read ahead is dropped, the rest
        // never read.
        EXPECT_EQ(loader.WaitForStarts(4).size(), 4u);
        EXPECT_EQ(ProcessThreadCount(), before + 1);
    }
    EXPECT_EQ(ProcessThreadCount(), before);
}

TEST(FileReadAhead, EntriesWithoutANameAreTheCallersAndNoNamesStartNoThread)
{
    TGatedLoader loader;
    loader.Allow(100);
    {
        TFileReadAhead ahead({"", "b.fit", ""}, loader.Loader());
        EXPECT_EQ(ahead.Take(), nullptr);
        const auto b = ahead.Take();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Width(), 1);
        EXPECT_EQ(ahead.Take(), nullptr);
    }
    EXPECT_EQ(loader.Started(), std::vector<std::string>{"b.fit"});
    const int32_t before = ProcessThreadCount();
    TFileReadAhead none({"", ""}, loader.Loader());
    EXPECT_EQ(ProcessThreadCount(), before);
    EXPECT_EQ(none.Take(), nullptr);
    EXPECT_EQ(none.Take(), nullptr);
}

TEST(FileReadAhead, EndingWhileAReadRunsWaitsForItAndJoins)
{
    TGatedLoader loader;
    const int32_t before = ProcessThreadCount();
    std::thread releaser;
    {
        TFileReadAhead ahead({"a.fit", "b.fit"}, loader.Loader());
        loader.WaitForStarts(1);
        // The read ends only once the end of the read-ahead has begun.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            loader.Allow(1);
        });
    }
    releaser.join();
    EXPECT_EQ(loader.Started(), std::vector<std::string>{"a.fit"});
    EXPECT_EQ(ProcessThreadCount(), before);
}

} // namespace file_read_ahead_test
} // namespace ov
