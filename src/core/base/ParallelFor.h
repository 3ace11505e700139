#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ov {

// The parallel-for: one procedure runs at once on the calling thread and on
// up to N - 1 workers of the pool (WorkerPool.h) that are free now; they take
// work items one at a time from one atomic counter until the items run out.
// Workers that come too late, after the caller has finished its own run of
// the procedure, no longer start it: the procedure must not count on any
// number of participants besides the caller.
//
//   TSyncCounter counter(ThreadCount());
//   TSyncCounter::ParCall(counter, [&] {
//       for (int32_t y = counter.NextIndex(); y < height; y = counter.NextIndex())
//           DoRow(y);
//   });
//
// A procedure that throws on any participant still lets the others finish;
// the first exception is rethrown in the caller once all have finished.
class TSyncCounter
{
public:
    explicit TSyncCounter(int32_t n) : participants_(n) {}

    // The participants asked for, the caller among them.
    int32_t Participants() const { return participants_; }
    // 0, 1, 2, ... across all threads, each value exactly once.
    int32_t NextIndex() { return index_.fetch_add(1, std::memory_order_relaxed); }

    static void ParCall(TSyncCounter& counter, const std::function<void()>& proc);

private:
    int32_t participants_;
    // The item counter sees constant traffic from every thread: it sits alone
    // with two cache lines on either side.
    alignas(128) char padBefore_[128];
    std::atomic<int32_t> index_{0};
    char padAfter_[128];
};

// The three-plane run: the procedures for the planes of a colour image, the
// second and third on workers of the pool when Enabled (on the calling
// thread after the first when no worker was free for them).
class TSyncRGB
{
public:
    explicit TSyncRGB(bool enabled) : enabled_(enabled) {}

    bool Enabled() const { return enabled_; }

    // Proc1 handles the main plane (mono, or green), Proc2 and Proc3 the red
    // and blue planes; only Proc1 runs when Color is false.
    static void ParCall3(TSyncRGB& sync, bool color, const std::function<void()>& proc1,
                         const std::function<void()>& proc2, const std::function<void()>& proc3);

private:
    bool enabled_;
};

// Processors when the multithreading switch is on, else 1.
int32_t ThreadCount();
// Logical processors this process may run on.
int32_t ProcessorCount();

} // namespace ov
