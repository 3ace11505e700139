#include "base/ParallelFor.h"
#include "base/WorkerPool.h"
#include "platform/Processor.h"
#include "vcl/MainThread.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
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

// Waits until Reached() holds or ten seconds pass (a worker of a loaded
// machine may be scheduled late, but not that late); the answer of Reached.
template <typename F> bool WaitUntilOrTimeout(F reached)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reached() && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    return reached();
}

// Participants that stay inside their procedure until Release: while one
// such call runs on another thread, every worker of the pool is busy.
class TPoolBlocker
{
public:
    TPoolBlocker()
        : runner_([this] {
              TSyncCounter counter(PoolWorkerCount() + 1);
              TSyncCounter::ParCall(counter, [this] {
                  std::unique_lock lock(mutex_);
                  ++inside_;
                  changed_.notify_all();
                  changed_.wait(lock, [this] { return released_; });
              });
          })
    {
    }
    ~TPoolBlocker()
    {
        Release();
        runner_.join();
    }
    // True once the runner's thread and every worker are held.
    bool AllHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [this] { return inside_ == PoolWorkerCount() + 1; });
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int32_t inside_ = 0;
    bool released_ = false;
    std::thread runner_;
};

TEST(ParallelFor, EveryItemExactlyOnceOnFourThreads)
{
    int32_t calls = 0;
    RunLoop(4, 10, calls);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 4);
    RunLoop(4, 100000, calls);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 4);
}

TEST(ParallelFor, NoItemsOneItemAndFarMoreItemsThanThreads)
{
    int32_t calls = 0;
    RunLoop(ThreadCount(), 0, calls);
    EXPECT_GE(calls, 1);
    RunLoop(ThreadCount(), 1, calls);
    RunLoop(ThreadCount(), 1000000, calls);
    // More participants asked than there are workers: the pool's all take part.
    RunLoop(64, 100000, calls);
    EXPECT_LE(calls, PoolWorkerCount() + 1);
}

TEST(ParallelFor, WorkersTakePartWhileTheCallerWorks)
{
    if (PoolWorkerCount() == 0) GTEST_SKIP() << "one processor";
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> workerCame{false};
    TSyncCounter counter(2);
    TSyncCounter::ParCall(counter, [&] {
        if (std::this_thread::get_id() != caller)
            workerCame = true;
        else
            WaitUntilOrTimeout([&] { return workerCame.load(); });
    });
    EXPECT_TRUE(workerCame);
}

// A call made while every worker is busy elsewhere does not wait for them:
// its caller does all the items, and a three-plane run all three planes.
TEST(ParallelFor, BusyWorkersDoNotHoldACaller)
{
    TPoolBlocker blocker;
    ASSERT_TRUE(blocker.AllHeld());
    int32_t calls = 0;
    for (const std::thread::id& id : RunLoop(ThreadCount(), 1000, calls))
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(calls, 1);
    std::vector<int> order;
    TSyncRGB sync(true);
    TSyncRGB::ParCall3(
        sync, true, [&] { order.push_back(1); }, [&] { order.push_back(2); }, [&] { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Calls inside calls, three deep, from every participant: none deadlocks and
// every inner item is done once.
TEST(ParallelFor, NestedCallsFinish)
{
    constexpr int32_t kOuter = 16, kMiddle = 8, kInner = 500;
    std::vector<std::atomic<int32_t>> seen(kOuter * kMiddle * kInner);
    TSyncCounter outer(ThreadCount());
    TSyncCounter::ParCall(outer, [&] {
        for (int32_t i = outer.NextIndex(); i < kOuter; i = outer.NextIndex()) {
            TSyncCounter middle(ThreadCount());
            TSyncCounter::ParCall(middle, [&] {
                for (int32_t j = middle.NextIndex(); j < kMiddle; j = middle.NextIndex()) {
                    TSyncCounter inner(ThreadCount());
                    TSyncCounter::ParCall(inner, [&] {
                        for (int32_t k = inner.NextIndex(); k < kInner; k = inner.NextIndex())
                            ++seen[static_cast<size_t>((i * kMiddle + j) * kInner + k)];
                    });
                }
            });
        }
    });
    for (size_t n = 0; n < seen.size(); ++n)
        ASSERT_EQ(seen[n].load(), 1) << n;
}

// Several threads call at once, many times: every call gets all its items
// done once and its own sum.
TEST(ParallelFor, ConcurrentCallersEachGetTheirItems)
{
    constexpr int32_t kCallers = 4, kCalls = 200, kItems = 3000;
    std::atomic<int32_t> wrong{0};
    std::vector<std::thread> callers;
    for (int32_t c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            for (int32_t call = 0; call < kCalls; ++call) {
                std::vector<int32_t> values(kItems, 0);
                TSyncCounter counter(ThreadCount());
                TSyncCounter::ParCall(counter, [&] {
                    for (int32_t i = counter.NextIndex(); i < kItems; i = counter.NextIndex())
                        values[static_cast<size_t>(i)] += i + c;
                });
                const int64_t sum = std::accumulate(values.begin(), values.end(), int64_t{0});
                if (sum != int64_t{kItems} * (kItems - 1) / 2 + int64_t{kItems} * c) ++wrong;
            }
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ParallelFor, OneParticipantStartsNoThread)
{
    int32_t calls = 0;
    const std::vector<std::thread::id> owner = RunLoop(1, 5, calls);
    EXPECT_EQ(calls, 1);
    for (const std::thread::id& id : owner)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ParallelFor, CounterHandsOutInOrder)
{
    TSyncCounter counter(3);
    EXPECT_EQ(counter.Participants(), 3);
    EXPECT_EQ(counter.NextIndex(), 0);
    EXPECT_EQ(counter.NextIndex(), 1);
    EXPECT_EQ(counter.NextIndex(), 2);
}

// Participants inside the procedure at the moment: 0 once a call has
// returned, whoever threw.
struct TInFlight
{
    std::atomic<int32_t>& Count;
    explicit TInFlight(std::atomic<int32_t>& count) : Count(count) { ++Count; }
    ~TInFlight() { --Count; }
};

TEST(ParallelFor, WorkerExceptionReachesCallerAfterAllFinished)
{
    if (PoolWorkerCount() == 0) GTEST_SKIP() << "one processor";
    for (int trial = 0; trial < 20; ++trial) {
        std::atomic<int32_t> inFlight{0};
        std::atomic<int32_t> done{0};
        std::atomic<bool> thrown{false};
        TSyncCounter counter(4);
        const std::thread::id caller = std::this_thread::get_id();
        try {
            TSyncCounter::ParCall(counter, [&] {
                const TInFlight here(inFlight);
                if (std::this_thread::get_id() == caller) {
                    // The caller leaves the items to the workers until one has failed.
                    WaitUntilOrTimeout([&] { return thrown.load(); });
                } else if (!thrown.exchange(true)) {
                    throw std::runtime_error("row failed");
                }
                for (int32_t i = counter.NextIndex(); i < 64; i = counter.NextIndex()) {
                    std::this_thread::yield();
                    ++done;
                }
            });
            ADD_FAILURE() << "the worker's exception was lost";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "row failed");
        }
        EXPECT_EQ(inFlight.load(), 0);
        EXPECT_EQ(done.load(), 64);
    }
}

TEST(ParallelFor, CallerExceptionStillWaitsForWorkers)
{
    if (PoolWorkerCount() == 0) GTEST_SKIP() << "one processor";
    std::atomic<int32_t> inFlight{0};
    std::atomic<int32_t> done{0};
    std::atomic<bool> workerCame{false};
    TSyncCounter counter(3);
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_THROW(TSyncCounter::ParCall(counter,
                                       [&] {
                                           const TInFlight here(inFlight);
                                           if (std::this_thread::get_id() == caller) {
                                               WaitUntilOrTimeout([&] { return workerCame.load(); });
                                               throw std::logic_error("caller");
                                           }
                                           workerCame = true;
                                           for (int32_t i = counter.NextIndex(); i < 1000;
                                                i = counter.NextIndex()) {
                                               std::this_thread::yield();
                                               ++done;
                                           }
                                       }),
                 std::logic_error);
    EXPECT_EQ(inFlight.load(), 0);
    EXPECT_EQ(done.load(), 1000);
}

TEST(ParallelFor, ParCall3RunsPlanesAsAsked)
{
    struct Case
    {
        bool enabled, color;
        std::vector<int> order; // expected order on the calling thread
        int elsewhere;          // procedures expected on other threads
    };
    // With workers, the main plane waits (bounded) for the other two to be
    // taken by them.
    const bool pooled = PoolWorkerCount() > 0;
    const Case cases[] = {
        {true, false, {1}, 0},
        {false, false, {1}, 0},
        {false, true, {2, 3, 1}, 0},
        {true, true, pooled ? std::vector<int>{1} : std::vector<int>{1, 2, 3}, pooled ? 2 : 0},
    };
    for (const Case& c : cases) {
        std::mutex m;
        std::vector<int> onCaller;
        std::set<int> onOther;
        const std::thread::id caller = std::this_thread::get_id();
        auto proc = [&](int k) {
            return [&, k] {
                if (k == 1 && c.elsewhere > 0)
                    WaitUntilOrTimeout([&] {
                        std::lock_guard lock(m);
                        return onOther.size() == 2;
                    });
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
    const std::thread::id caller = std::this_thread::get_id();
    // Each worker that comes leaves a mode of its own behind (rounding toward
    // zero): the next call's workers must start in the program's mode again.
    for (int call = 0; call < 2; ++call) {
        std::atomic<bool> workerCame{false};
        TSyncCounter counter(ThreadCount());
        TSyncCounter::ParCall(counter, [&] {
            if (std::this_thread::get_id() == caller) {
                if (PoolWorkerCount() > 0) WaitUntilOrTimeout([&] { return workerCame.load(); });
                return;
            }
            {
                std::lock_guard lock(m);
                seen.insert(_mm_getcsr() & 0xFFC0u);
            }
            workerCame = true;
            _mm_setcsr(_mm_getcsr() | 0x6000u);
        });
    }
    if (PoolWorkerCount() > 0) {
        EXPECT_EQ(seen, (std::set<uint32_t>{expected & 0xFFC0u}));
    }
}

} // namespace
} // namespace ov
