#pragma once

#include <cstdint>
#include <memory>

namespace ov::platform {

// Progress states of the task-bar button, with the values of the Windows flags.
enum class TTaskbarState : int32_t
{
    NoProgress = 0,
    Indeterminate = 1,
    Normal = 2,
    Error = 4,
    Paused = 8
};

// Where the task-bar progress goes. The default sink shows nothing; the state
// rules below still apply, so a window system that has such a button only has
// to install a sink.
class ITaskbarProgressSink
{
public:
    virtual ~ITaskbarProgressSink() = default;
    virtual void SetProgressValue(int32_t completed, int32_t total) = 0;
    virtual void SetProgressState(TTaskbarState state) = 0;
};

// Installs the sink that TaskbarProgressInit takes up (nullptr: the silent one).
void SetTaskbarProgressSink(std::shared_ptr<ITaskbarProgressSink> sink);

// Called when the main window is first shown: takes up the installed sink when
// none is held, and forgets the last percentage.
void TaskbarProgressInit();
// Shows Percent (clamped to 0..100); a repeat of the last value sends nothing.
void TaskbarProgressValue(int32_t percent);
// Index 0 no progress, 1 indeterminate, 2 normal, 3 error, 4 paused; the next
// value is always sent. Other indices are ignored.
void TaskbarProgressState(int32_t index);
// Called when the main window closes: releases the sink; nothing is shown afterwards.
void TaskbarProgressDone();

} // namespace ov::platform
