#include "base/ImageProgressHook.h"

#include <atomic>
#include <memory>
#include <utility>

namespace ov {

namespace {
// Row workers on many threads read the hook after every item while the GUI
// thread may replace it: each call works on its own reference.
std::atomic<std::shared_ptr<const TImageProgressEvent>> installedHook;
} // namespace

void SetImageProgressHook(TImageProgressEvent hook)
{
    if (!hook) {
        ClearImageProgressHook();
        return;
    }
    installedHook.store(std::make_shared<const TImageProgressEvent>(std::move(hook)));
}

void ClearImageProgressHook()
{
    installedHook.store(nullptr);
}

bool HasImageProgressHook()
{
    return installedHook.load() != nullptr;
}

bool ImageProgress(int32_t total, int32_t position, int32_t subIndex, int32_t subCount)
{
    const std::shared_ptr<const TImageProgressEvent> hook = installedHook.load();
    return !hook || (*hook)(total, position, subIndex, subCount);
}

TScopedImageProgressHook::TScopedImageProgressHook(TImageProgressEvent hook) : previous_(installedHook.load())
{
    SetImageProgressHook(std::move(hook));
}

TScopedImageProgressHook::~TScopedImageProgressHook()
{
    installedHook.store(previous_);
}

} // namespace ov
