#pragma once

#include <cstdint>
#include <filesystem>
#include <thread>

namespace ov::platform::test {

// The threads the test program has now, from /proc: a thread left running by
// the code under test shows as one more than before.
inline int32_t ProcessThreadCount()
{
    // ThreadSanitizer starts a thread of its own along with the program's
    // first one; a thread started and joined before the first count keeps
    // it from reading as one the code under test left running.
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)started;
    int32_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace ov::platform::test
