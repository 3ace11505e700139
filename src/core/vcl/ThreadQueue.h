#pragma once

#include <functional>

namespace ov::vcl {

// The run-time's queue of calls that worker threads hand to the main thread
// (a thread's completion, a synchronised call). Workers queue; the main
// thread runs what is queued in CheckSynchronize, which the GUI calls from
// its event loop after each wake-up and tests call directly.

// Queues Call for the main thread and wakes it. Safe from any thread.
void QueueOnMainThread(std::function<void()> call);

// Runs, on the main thread, the calls queued so far, in order; calls queued
// while they run wait for the next CheckSynchronize. Answers whether any
// ran. Does nothing on another thread.
bool CheckSynchronize();

// Installs the wake-up the GUI gives the queue (it posts an event that calls
// CheckSynchronize); called after each QueueOnMainThread, from the queuing
// thread. An empty function removes it.
void SetSynchronizeWakeUp(std::function<void()> wakeUp);

} // namespace ov::vcl
