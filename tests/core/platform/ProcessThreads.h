#pragma once

#include <cstdint>
#include <filesystem>

namespace ov::platform::test {

// The threads the test program has now, from /proc: a thread left running by
// the code under test shows as one more than before.
inline int32_t ProcessThreadCount()
{
    int32_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace ov::platform::test
