#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ov {

// The parallel-for: one procedure runs at once on the calling thread and on
// N - 1 freshly started workers; they take work items one at a time from one
// atomic counter until the items run out. There is no pool: the calls are
// short and the caller works too.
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
    explicit TSyncCounter(int32_t n);

    // True while workers remain to be started; only the calling thread uses it.
    bool StartAnother();
    void WorkerDone();
    // 0, 1, 2, ... across all threads, each value exactly once.
    int32_t NextIndex();
    // Waits, pause first, until every started worker has finished: a short
    // busy wait, then asleep.
    void WaitAll();

    int32_t ToStart() const { return toStart_; }
    int32_t Outstanding() const { return outstanding_.load(std::memory_order_acquire); }

    static void ParCall(TSyncCounter& counter, const std::function<void()>& proc);

private:
    int32_t toStart_;
    std::atomic<int32_t> outstanding_;
    // The item counter sees constant traffic from every thread: it sits alone
    // with two cache lines on either side.
    alignas(128) char padBefore_[128];
    std::atomic<int32_t> index_{0};
    char padAfter_[128];
};

// The three-plane run: the procedures for the planes of a colour image, the
// second and third on their own threads when Enabled.
class TSyncRGB
{
public:
    explicit TSyncRGB(bool enabled) : enabled_(enabled) {}

    bool Enabled() const { return enabled_; }
    void ResetFlags();
    void SetDoneA();
    void SetDoneB();
    void WaitBoth();

    // Proc1 handles the main plane (mono, or green), Proc2 and Proc3 the red
    // and blue planes; only Proc1 runs when Color is false.
    static void ParCall3(TSyncRGB& sync, bool color, const std::function<void()>& proc1,
                         const std::function<void()>& proc2, const std::function<void()>& proc3);

private:
    bool enabled_;
    std::atomic<bool> doneA_{true};
    std::atomic<bool> doneB_{true};
};

// Processors when the multithreading switch is on, else 1.
int32_t ThreadCount();
// Logical processors this process may run on.
int32_t ProcessorCount();
// The calling thread is the one that started the program.
bool IsMainThread();

} // namespace ov
