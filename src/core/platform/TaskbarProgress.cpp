/*
 * Forwards task-bar progress to a sink and drops repeated percentages. Installing a sink only
 * stores it; Init takes it up, and values and states reach it until Done lets it go. All state
 * sits in one object behind one mutex, which stays locked during the sink's calls, so a sink must
 * not call back into these functions.
 */
#include "platform/TaskbarProgress.h"

#include <algorithm>
#include <mutex>

namespace ov::platform {

namespace {

class TSilentSink final : public ITaskbarProgressSink
{
public:
    void SetProgressValue(int32_t, int32_t) override {}
    void SetProgressState(TTaskbarState) override {}
};

struct TTaskbarProgress
{
    std::mutex mutex;
    std::shared_ptr<ITaskbarProgressSink> installed;
    std::shared_ptr<ITaskbarProgressSink> held; // taken up by Init, released by Done
    // -1 lies outside 0..100, so it equals no clamped value and the next one is sent.
    int32_t lastPercent = -1;
};

TTaskbarProgress& Progress()
{
    static TTaskbarProgress progress;
    return progress;
}

// Maps the caller's index to a state, since the flag values have gaps: index 3 is Error, whose
// value is 4.
constexpr TTaskbarState kStates[] = {TTaskbarState::NoProgress, TTaskbarState::Indeterminate,
                                     TTaskbarState::Normal, TTaskbarState::Error, TTaskbarState::Paused};

} // namespace

void SetTaskbarProgressSink(std::shared_ptr<ITaskbarProgressSink> sink)
{
    TTaskbarProgress& p = Progress();
    std::lock_guard lock(p.mutex);
    p.installed = std::move(sink);
}

void TaskbarProgressInit()
{
    TTaskbarProgress& p = Progress();
    std::lock_guard lock(p.mutex);
    p.lastPercent = -1;
    // A sink already held stays, so one installed later takes effect only after Done and another
    // Init.
    if (!p.held) p.held = p.installed ? p.installed : std::make_shared<TSilentSink>();
}

void TaskbarProgressValue(int32_t percent)
{
    TTaskbarProgress& p = Progress();
    std::lock_guard lock(p.mutex);
    if (!p.held) return;
    // Clamped before the comparison, so 150 after 100 counts as a repeat.
    percent = std::clamp(percent, 0, 100);
    if (percent == p.lastPercent) return;
    p.lastPercent = percent;
    p.held->SetProgressValue(percent, 100);
}

void TaskbarProgressState(int32_t index)
{
    TTaskbarProgress& p = Progress();
    std::lock_guard lock(p.mutex);
    if (!p.held || index < 0 || index >= static_cast<int32_t>(std::size(kStates))) return;
    p.held->SetProgressState(kStates[index]);
    p.lastPercent = -1;
}

void TaskbarProgressDone()
{
    TTaskbarProgress& p = Progress();
    std::lock_guard lock(p.mutex);
    p.held.reset();
}

} // namespace ov::platform
