/*
 * Runs procedures on the calling thread together with pool workers, and decides how many threads
 * to ask for. ParCall gives every participant the same procedure, while ParCall3 gives each plane
 * its own. Both fall back to the caller alone when no parallel run is wanted.
 */
#include "base/ParallelFor.h"

#include "base/WorkerPool.h"
#include "platform/Processor.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace ov {

void TSyncCounter::ParCall(TSyncCounter& counter, const std::function<void()>& proc)
{
    if (counter.Participants() <= 1) {
        proc();
        return;
    }
    // The caller is itself a participant, hence one helper fewer.
    const int32_t helpers = std::min(counter.Participants() - 1, PoolWorkerCount());
    RunWithWorkers(
        helpers, false, [&proc](int32_t) { proc(); }, proc);
}

void TSyncRGB::ParCall3(TSyncRGB& sync, bool color, const std::function<void()>& proc1,
                        const std::function<void()>& proc2, const std::function<void()>& proc3)
{
    if (color && sync.Enabled()) {
        RunWithWorkers(
            2, true, [&proc2, &proc3](int32_t plane) { plane == 0 ? proc2() : proc3(); }, proc1);
        return;
    }
    TFirstError errors;
    if (color) {
        errors.RunGuarded(proc2);
        errors.RunGuarded(proc3);
    }
    errors.RunGuarded(proc1);
    errors.RethrowIfAny();
}

int32_t ProcessorCount()
{
    // The affinity mask can be narrower than the machine. The call fails when the kernel's mask
    // exceeds cpu_set_t, and hardware_concurrency may return 0, so 1 is the floor.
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

} // namespace ov
