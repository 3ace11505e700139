/*
 * Hands calls from any thread to the main thread through one mutex-guarded queue. The lock covers
 * only queue and wake-up access; calls and wake-ups run outside it, so they may queue more work
 * without deadlock.
 */
#include "vcl/ThreadQueue.h"

#include "vcl/MainThread.h"

#include <deque>
#include <iterator>
#include <mutex>
#include <utility>

namespace ov::vcl {

namespace {

struct TThreadQueueState
{
    std::mutex Lock;
    std::deque<std::function<void()>> Calls;
    std::function<void()> WakeUp;
};

TThreadQueueState& ThreadQueueState()
{
    static TThreadQueueState state;
    return state;
}

} // namespace

void QueueOnMainThread(std::function<void()> call)
{
    TThreadQueueState& q = ThreadQueueState();
    std::function<void()> wake;
    {
        std::lock_guard lock(q.Lock);
        q.Calls.push_back(std::move(call));
        wake = q.WakeUp;
    }
    if (wake) wake();
}

bool CheckSynchronize()
{
    if (!IsMainThread()) return false;
    TThreadQueueState& q = ThreadQueueState();
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(q.Lock);
        // Taking the whole queue at once leaves calls queued from now on for the next pass.
        calls.swap(q.Calls);
    }
    const bool any = !calls.empty();
    while (!calls.empty()) {
        // Removed before it runs, so a call that throws is not put back.
        std::function<void()> call = std::move(calls.front());
        calls.pop_front();
        try {
            call();
        } catch (...) {
            // The calls after a failing one still run, on the next pass.
            std::lock_guard lock(q.Lock);
            // Back at the front to keep the order: if A of A, B, C throws after D was queued, the
            // queue is B, C, D.
            q.Calls.insert(q.Calls.begin(), std::make_move_iterator(calls.begin()),
                           std::make_move_iterator(calls.end()));
            throw;
        }
    }
    return any;
}

void SetSynchronizeWakeUp(std::function<void()> wakeUp)
{
    TThreadQueueState& q = ThreadQueueState();
    std::lock_guard lock(q.Lock);
    q.WakeUp = std::move(wakeUp);
}

} // namespace ov::vcl
