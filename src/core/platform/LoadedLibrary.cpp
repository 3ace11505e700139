/*
 * Opens a shared library with dlopen on the first Load and keeps the outcome, with one mutex
 * guarding the handle, the result and the attempt count.
 */
#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

namespace ov::platform {

TLoadedLibrary::TLoadedLibrary(std::string fileName) : fileName_(std::move(fileName)) {}

// The library stays loaded until the process ends.
TLoadedLibrary::~TLoadedLibrary() = default;

bool TLoadedLibrary::Load()
{
    std::lock_guard lock(mutex_);
    if (attempts_ > 0) return loaded_;
    ++attempts_;
    handle_ = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Bind runs with mutex_ held, so an override must not call Load, Attempts or Available.
    loaded_ = handle_ != nullptr && Bind();
    return loaded_;
}

int32_t TLoadedLibrary::Attempts() const
{
    std::lock_guard lock(mutex_);
    return attempts_;
}

bool TLoadedLibrary::Available() const
{
    std::lock_guard lock(mutex_);
    return loaded_;
}

void* TLoadedLibrary::Symbol(const char* name) const
{
    return dlsym(handle_, name);
}

} // namespace ov::platform
