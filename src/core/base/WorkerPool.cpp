#include "base/WorkerPool.h"

#include "base/ParallelFor.h"
#include "platform/Processor.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

namespace ov {

void TFirstError::Capture()
{
    std::lock_guard lock(mutex_);
    if (!error_) error_ = std::current_exception();
}

void TFirstError::RethrowIfAny()
{
    if (error_) std::rethrow_exception(error_);
}

void TFirstError::RunGuarded(const std::function<void()>& proc)
{
    try {
        proc();
    } catch (...) {
        Capture();
    }
}

namespace {

// Pauses (of some 10 microseconds each) before a waiting caller sleeps.
constexpr int32_t kPoolSpinsBeforeSleep = 8;

// Set once the pool has shut down, so that calls made later during the
// program's exit run alone instead of reaching a pool that is gone.
std::atomic<bool> poolClosed{false};

// One call's tasks. Taken is guarded by the pool's lock; Unfinished counts
// the tasks workers took and have not finished, and the caller's wait ends
// when it drops to 0.
struct TPoolJob
{
    TPoolJob(const std::function<void(int32_t)>& task, int32_t tasks) : Task(task), Tasks(tasks) {}

    const std::function<void(int32_t)>& Task;
    int32_t Tasks;
    int32_t Taken = 0;
    std::atomic<int32_t> Unfinished{0};
    TFirstError Errors;
};

class TWorkerPool
{
public:
    TWorkerPool();
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    int32_t Workers() const { return static_cast<int32_t>(threads_.size()); }
    void Run(int32_t tasks, bool required, const std::function<void(int32_t)>& task,
             const std::function<void()>& own);

private:
    void WorkerLoop();
    void Finished(TPoolJob& job);
    // The caller's share of what no worker took; the job leaves the queue.
    int32_t TakeBack(TPoolJob& job);
    void WaitUnfinished(TPoolJob& job);

    std::mutex mutex_;
    // Workers wait here for jobs, callers for their last tasks.
    std::condition_variable work_;
    std::condition_variable done_;
    // Jobs with tasks no worker has taken yet, oldest first.
    std::deque<TPoolJob*> jobs_;
    int32_t idle_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

TWorkerPool::TWorkerPool()
{
    const int32_t workers = ProcessorCount() - 1;
    for (int32_t i = 0; i < workers; ++i) {
        // A thread the system refuses leaves a smaller pool.
        try {
            threads_.emplace_back([this] { WorkerLoop(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

TWorkerPool::~TWorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    poolClosed.store(true, std::memory_order_release);
    work_.notify_all();
    for (std::thread& t : threads_) {
        // A worker that ends the program cannot wait for itself.
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
}

void TWorkerPool::WorkerLoop()
{
    // Every task starts in the mode the thread started with, whatever the
    // previous task left, as on a freshly started thread.
    std::fenv_t startMode;
    std::fegetenv(&startMode);
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (stopping_) return;
        TPoolJob& job = *jobs_.front();
        const int32_t index = job.Taken++;
        job.Unfinished.fetch_add(1, std::memory_order_relaxed);
        if (job.Taken == job.Tasks) jobs_.pop_front();
        lock.unlock();
        std::fesetenv(&startMode);
        platform::ApplyDefaultFPUMode();
        job.Errors.RunGuarded([&job, index] { job.Task(index); });
        Finished(job);
        lock.lock();
    }
}

void TWorkerPool::Finished(TPoolJob& job)
{
    if (job.Unfinished.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The job may be gone as soon as the count is 0: only the pool is touched
    // from here. Taking the lock orders the wake-up after a caller that
    // checked the count under it has started to wait.
    {
        std::lock_guard lock(mutex_);
    }
    done_.notify_all();
}

int32_t TWorkerPool::TakeBack(TPoolJob& job)
{
    std::lock_guard lock(mutex_);
    const int32_t first = job.Taken;
    if (first < job.Tasks) jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
    job.Taken = job.Tasks;
    return first;
}

void TWorkerPool::WaitUnfinished(TPoolJob& job)
{
    // A short spin catches workers that end with the caller; then the caller
    // sleeps, so that on a busy machine its processor goes to the workers it
    // waits for.
    for (int32_t spins = 0; spins < kPoolSpinsBeforeSleep; ++spins) {
        if (job.Unfinished.load(std::memory_order_acquire) == 0) return;
        platform::SpinPause();
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&job] { return job.Unfinished.load(std::memory_order_acquire) == 0; });
}

void TWorkerPool::Run(int32_t tasks, bool required, const std::function<void(int32_t)>& task,
                      const std::function<void()>& own)
{
    TPoolJob job(task, tasks);
    int32_t wake = 0;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(&job);
        wake = std::min(tasks, idle_);
    }
    for (int32_t i = 0; i < wake; ++i)
        work_.notify_one();
    job.Errors.RunGuarded(own);
    for (int32_t i = TakeBack(job); required && i < tasks; ++i)
        job.Errors.RunGuarded([&task, i] { task(i); });
    WaitUnfinished(job);
    job.Errors.RethrowIfAny();
}

TWorkerPool& Pool()
{
    static TWorkerPool pool;
    return pool;
}

} // namespace

void RunWithWorkers(int32_t tasks, bool required, const std::function<void(int32_t)>& task,
                    const std::function<void()>& own)
{
    if (tasks > 0 && !poolClosed.load(std::memory_order_acquire) && Pool().Workers() > 0) {
        Pool().Run(tasks, required, task, own);
        return;
    }
    TFirstError errors;
    errors.RunGuarded(own);
    for (int32_t i = 0; required && i < tasks; ++i)
        errors.RunGuarded([&task, i] { task(i); });
    errors.RethrowIfAny();
}

int32_t PoolWorkerCount()
{
    return poolClosed.load(std::memory_order_acquire) ? 0 : Pool().Workers();
}

} // namespace ov
