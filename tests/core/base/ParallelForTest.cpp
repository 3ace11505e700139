#include "base/ParallelFor.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace {

// Runs the standard work loop over `items` items with `n` participants and
// records which thread took each item.
std::vector<std::thread::id> RunLoop(int32_t n, int32_t items, int32_t& calls)
{
    std::vector<std::thread::id> owner(items);
    std::vector<int> seen(items, 0);
    std::atomic<int32_t> procCalls{0};
    TSyncCounter counter(n);
    TSyncCounter::ParCall(counter, [&] {
        ++procCalls;
        for (int32_t i = counter.NextIndex(); i < items; i = counter.NextIndex()) {
            ++seen[i];
            owner[i] = std::this_thread::get_id();
        }
    });
    for (int32_t i = 0; i < items; ++i)
        EXPECT_EQ(seen[i], 1) << "item " << i;
    calls = procCalls;
    return owner;
}

TEST(ParallelFor, EveryItemExactlyOnceOnFourThreads)
{
    int32_t calls = 0;
    RunLoop(4, 10, calls);
    EXPECT_EQ(calls, 4);
    RunLoop(4, 100000, calls);
    EXPECT_EQ(calls, 4);
}

TEST(ParallelFor, OneParticipantStartsNoThread)
{
    TSyncCounter counter(1);
    EXPECT_FALSE(counter.StartAnother());
    int32_t calls = 0;
    const std::vector<std::thread::id> owner = RunLoop(1, 5, calls);
    EXPECT_EQ(calls, 1);
    for (const std::thread::id& id : owner)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ParallelFor, CounterStartsNMinusOneAndHandsOutInOrder)
{
    TSyncCounter counter(3);
    EXPECT_EQ(counter.ToStart(), 2);
    EXPECT_EQ(counter.Outstanding(), 2);
    EXPECT_TRUE(counter.StartAnother());
    EXPECT_TRUE(counter.StartAnother());
    EXPECT_FALSE(counter.StartAnother());
    EXPECT_EQ(counter.NextIndex(), 0);
    EXPECT_EQ(counter.NextIndex(), 1);
    counter.WorkerDone();
    counter.WorkerDone();
    EXPECT_EQ(counter.Outstanding(), 0);
    counter.WaitAll();
}

TEST(ParallelFor, WorkerExceptionReachesCallerAfterAllFinished)
{
    for (int trial = 0; trial < 20; ++trial) {
        std::atomic<int32_t> finished{0};
        std::atomic<int32_t> done{0};
        TSyncCounter counter(4);
        const std::thread::id caller = std::this_thread::get_id();
        try {
            TSyncCounter::ParCall(counter, [&] {
                for (int32_t i = counter.NextIndex(); i < 64; i = counter.NextIndex())
                    ++done;
                if (std::this_thread::get_id() != caller) throw std::runtime_error("row failed");
                ++finished;
            });
            FAIL() << "the worker's exception was lost";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "row failed");
        }
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(done, 64);
        EXPECT_EQ(counter.Outstanding(), 0);
    }
}

TEST(ParallelFor, CallerExceptionStillWaitsForWorkers)
{
    std::atomic<int32_t> done{0};
    TSyncCounter counter(3);
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_THROW(TSyncCounter::ParCall(counter,
                                       [&] {
                                           if (std::this_thread::get_id() == caller)
                                               throw std::logic_error("caller");
                                           for (int32_t i = counter.NextIndex(); i < 1000;
                                                i = counter.NextIndex())
                                               ++done;
                                       }),
                 std::logic_error);
    EXPECT_EQ(done, 1000);
}

TEST(ParallelFor, ParCall3RunsPlanesAsAsked)
{
    struct Case
    {
        bool enabled, color;
        std::vector<int> order; // expected order on the calling thread
        int elsewhere;          // procedures expected on other threads
    };
    const Case cases[] = {
        {true, false, {1}, 0},
        {false, false, {1}, 0},
        {false, true, {2, 3, 1}, 0},
        {true, true, {1}, 2},
    };
    for (const Case& c : cases) {
        std::mutex m;
        std::vector<int> onCaller;
        std::set<int> onOther;
        const std::thread::id caller = std::this_thread::get_id();
        auto proc = [&](int k) {
            return [&, k] {
                std::lock_guard lock(m);
                if (std::this_thread::get_id() == caller)
                    onCaller.push_back(k);
                else
                    onOther.insert(k);
            };
        };
        TSyncRGB sync(c.enabled);
        TSyncRGB::ParCall3(sync, c.color, proc(1), proc(2), proc(3));
        EXPECT_EQ(onCaller, c.order) << "enabled " << c.enabled << " color " << c.color;
        EXPECT_EQ(static_cast<int>(onOther.size()), c.elsewhere);
    }
}

TEST(ParallelFor, ParCall3PlaneExceptionReachesCaller)
{
    TSyncRGB sync(true);
    std::atomic<bool> ranMain{false}, ranBlue{false};
    EXPECT_THROW(TSyncRGB::ParCall3(
                     sync, true, [&] { ranMain = true; }, [] { throw std::runtime_error("red"); },
                     [&] { ranBlue = true; }),
                 std::runtime_error);
    EXPECT_TRUE(ranMain);
    EXPECT_TRUE(ranBlue);
}

TEST(ParallelFor, ThreadCountFollowsTheSwitch)
{
    platform::SetPermitMT(false);
    EXPECT_EQ(ThreadCount(), 1);
    platform::SetPermitMT(true);
    EXPECT_EQ(ThreadCount(), ProcessorCount());
    EXPECT_GE(ProcessorCount(), 1);
}

TEST(ParallelFor, MainThreadIsRecognised)
{
    EXPECT_TRUE(IsMainThread());
    bool onWorker = true;
    std::thread([&] { onWorker = IsMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(ParallelFor, WorkersTakeOverTheFastFloatingPointMode)
{
    // The calling thread gets its own mode back, so later tests in this
    // process do not run with flush-to-zero.
    struct TRestoreMxcsr
    {
        const unsigned saved = _mm_getcsr();
        ~TRestoreMxcsr() { _mm_setcsr(saved); }
    } restore;
    platform::SetFastFPUMode();
    const uint32_t expected = platform::DefaultThreadMxcsr();
    ASSERT_NE(expected, 0u);
    std::mutex m;
    std::set<uint32_t> seen;
    TSyncCounter counter(3);
    TSyncCounter::ParCall(counter, [&] {
        std::lock_guard lock(m);
        seen.insert(_mm_getcsr() & 0xFFC0u);
    });
    EXPECT_EQ(seen, (std::set<uint32_t>{expected & 0xFFC0u}));
}

} // namespace
} // namespace ov
