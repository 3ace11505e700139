#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ov {

// The process-wide image-progress hook. Long image operations report to it
// (total, position, sub-step index, sub-step count) and stop when it answers
// false; the main window installs its wait window's callback when it is first
// shown. While nothing is installed every call answers "continue", so engines
// run unchanged in tests, scripts and batch work.
using TImageProgressEvent =
    std::function<bool(int32_t total, int32_t position, int32_t subIndex, int32_t subCount)>;

void SetImageProgressHook(TImageProgressEvent hook);
void ClearImageProgressHook();
bool HasImageProgressHook();

// Calls the installed hook from any thread; true when none is installed.
bool ImageProgress(int32_t total, int32_t position, int32_t subIndex, int32_t subCount);

// Installs Hook for one operation that shows its own progress and puts the
// hook that was installed before back when it ends, also by an exception.
class TScopedImageProgressHook
{
public:
    explicit TScopedImageProgressHook(TImageProgressEvent hook);
    ~TScopedImageProgressHook();
    TScopedImageProgressHook(const TScopedImageProgressHook&) = delete;
    TScopedImageProgressHook& operator=(const TScopedImageProgressHook&) = delete;

private:
    std::shared_ptr<const TImageProgressEvent> previous_;
};

} // namespace ov
