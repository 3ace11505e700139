#include "base/ParallelFor.h"

#include "platform/Processor.h"

#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace ov {

namespace {

const std::thread::id mainThreadId = std::this_thread::get_id();

// Pauses (of some 10 microseconds each) before a waiting caller sleeps.
constexpr int32_t kSpinsBeforeSleep = 8;

// Keeps the first exception thrown by any participant of one call.
class FirstError
{
public:
    void Capture()
    {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
    }
    void RethrowIfAny()
    {
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr error_;
};

void RunGuarded(const std::function<void()>& proc, FirstError& errors)
{
    try {
        proc();
    } catch (...) {
        errors.Capture();
    }
}

// Starts a worker that takes over the program's floating-point mode, runs the
// procedure and then signals. False when the system refused a thread.
bool StartWorker(std::vector<std::thread>& threads, const std::function<void()>& proc, FirstError& errors,
                 const std::function<void()>& done)
{
    try {
        threads.emplace_back([&proc, &errors, done] {
            platform::ApplyDefaultFPUMode();
            RunGuarded(proc, errors);
            done();
        });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void JoinAll(std::vector<std::thread>& threads)
{
    for (std::thread& t : threads)
        t.join();
}

} // namespace

TSyncCounter::TSyncCounter(int32_t n) : toStart_(n - 1), outstanding_(n - 1) {}

bool TSyncCounter::StartAnother()
{
    if (toStart_ <= 0) return false;
    --toStart_;
    return true;
}

void TSyncCounter::WorkerDone()
{
    if (outstanding_.fetch_sub(1, std::memory_order_release) == 1) outstanding_.notify_all();
}

int32_t TSyncCounter::NextIndex()
{
    return index_.fetch_add(1, std::memory_order_relaxed);
}

void TSyncCounter::WaitAll()
{
    // A short spin catches workers that end with the caller; then the caller
    // sleeps, so that on a busy machine its processor goes to the workers it
    // waits for instead of to the wait.
    for (int32_t spins = 0; spins < kSpinsBeforeSleep; ++spins) {
        platform::SpinPause();
        if (outstanding_.load(std::memory_order_acquire) <= 0) return;
    }
    for (int32_t n = outstanding_.load(std::memory_order_acquire); n > 0;
         n = outstanding_.load(std::memory_order_acquire))
        outstanding_.wait(n, std::memory_order_acquire);
}

void TSyncCounter::ParCall(TSyncCounter& counter, const std::function<void()>& proc)
{
    FirstError errors;
    std::vector<std::thread> threads;
    threads.reserve(counter.ToStart() > 0 ? counter.ToStart() : 0);
    while (counter.StartAnother()) {
        // A worker the system refuses to start is counted as done at once: the
        // remaining participants take over its items.
        if (!StartWorker(threads, proc, errors, [&counter] { counter.WorkerDone(); })) counter.WorkerDone();
    }
    RunGuarded(proc, errors);
    counter.WaitAll();
    JoinAll(threads);
    errors.RethrowIfAny();
}

void TSyncRGB::ResetFlags()
{
    doneA_.store(false, std::memory_order_relaxed);
    doneB_.store(false, std::memory_order_relaxed);
}

void TSyncRGB::SetDoneA()
{
    doneA_.store(true, std::memory_order_release);
}

void TSyncRGB::SetDoneB()
{
    doneB_.store(true, std::memory_order_release);
}

void TSyncRGB::WaitBoth()
{
    while (!doneA_.load(std::memory_order_acquire) || !doneB_.load(std::memory_order_acquire))
        platform::SpinPause();
}

void TSyncRGB::ParCall3(TSyncRGB& sync, bool color, const std::function<void()>& proc1,
                        const std::function<void()>& proc2, const std::function<void()>& proc3)
{
    FirstError errors;
    std::vector<std::thread> threads;
    if (color && sync.Enabled()) {
        sync.ResetFlags();
        // A plane whose thread cannot be started runs here instead.
        if (!StartWorker(threads, proc2, errors, [&sync] { sync.SetDoneA(); })) {
            RunGuarded(proc2, errors);
            sync.SetDoneA();
        }
        if (!StartWorker(threads, proc3, errors, [&sync] { sync.SetDoneB(); })) {
            RunGuarded(proc3, errors);
            sync.SetDoneB();
        }
    } else if (color) {
        RunGuarded(proc2, errors);
        RunGuarded(proc3, errors);
    }
    RunGuarded(proc1, errors);
    sync.WaitBoth();
    JoinAll(threads);
    errors.RethrowIfAny();
}

int32_t ProcessorCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

int32_t ThreadCount()
{
    return platform::GetPermitMT() ? ProcessorCount() : 1;
}

bool IsMainThread()
{
    return std::this_thread::get_id() == mainThreadId;
}

} // namespace ov
