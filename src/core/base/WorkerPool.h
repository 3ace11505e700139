#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

namespace ov {

// Keeps the first exception thrown by any participant of one parallel call.
class TFirstError
{
public:
    // Call inside a catch block.
    void Capture();
    void RethrowIfAny();
    // Runs Proc, keeping its exception instead of letting it leave.
    void RunGuarded(const std::function<void()>& proc);

private:
    std::mutex mutex_;
    std::exception_ptr error_;
};

// The program's worker threads: one fewer than the processors, started on the
// first parallel call and kept until the program ends, so that a call costs a
// wake-up instead of thread starts.
//
// RunWithWorkers offers Task(0), ..., Task(Tasks - 1) to the workers, each
// task to one worker that is free now, and runs Own on the calling thread
// meanwhile. When Own returns, the caller takes back every task no worker has
// started: it runs them itself when Required, else drops them (a task that is
// one more participant of a shared work loop has nothing left to do by then).
// The caller then waits only for the tasks workers are running, so a worker
// that is busy elsewhere or scheduled late costs nothing.
//
//   RunWithWorkers(2, true, [&](int32_t i) { i == 0 ? DoRed() : DoBlue(); }, [&] { DoGreen(); });
//
// Calls may nest (a task may make a call of its own: the workers that are
// free take part, else its caller does all) and come from several threads at
// once. The first exception of Own or any task is rethrown once every task
// that ran has finished. Workers run each task in the floating-point mode a
// new thread would have. After the pool has shut down at exit, calls run
// everything on the calling thread.
void RunWithWorkers(int32_t tasks, bool required, const std::function<void(int32_t)>& task,
                    const std::function<void()>& own);

// Workers the pool has (0 on a single processor).
int32_t PoolWorkerCount();

} // namespace ov
