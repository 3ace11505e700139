#pragma once

// The calls a test image plug-in wrote down (its export fake_calls), read
// through the module number the scan gave it, and the log emptied.

#include "app/plugins/ImagePlugins.h"

#include <cstdint>
#include <string>

namespace ov::test {

inline std::string FakeImagePluginCalls(int32_t module)
{
    using CallsFn = const char* (*)();
    const auto calls = reinterpret_cast<CallsFn>(ImagePluginSymbol(module, "fake_calls"));
    return calls != nullptr ? calls() : "<no log>";
}

inline void ResetFakeImagePlugin(int32_t module)
{
    using ResetFn = void (*)();
    if (const auto reset = reinterpret_cast<ResetFn>(ImagePluginSymbol(module, "fake_reset"))) reset();
}

} // namespace ov::test
