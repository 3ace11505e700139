#pragma once

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace ov::test {

// Copies the built file Source into Folder as Name with the permissions Mode.
inline std::string InstallFile(const platform::test::TTempFolder& folder, const std::string& source,
                               const std::string& name, mode_t mode = 0755)
{
    const std::string target = folder / name;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    chmod(target.c_str(), mode);
    return target;
}

// Whether the library at Path is loaded in this process.
inline bool IsLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// The call log of the fake plug-in loaded from Path ("" when it is not loaded),
// cleared afterwards.
inline std::string TakeFakeCalls(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return {};
    const auto calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "fake_calls"));
    const auto reset = reinterpret_cast<void (*)()>(dlsym(handle, "fake_reset"));
    std::string log = calls ? calls() : "";
    if (reset) reset();
    dlclose(handle);
    return log;
}

} // namespace ov::test
