#include "platform/FileLimits.h"

#include <algorithm>
#include <dirent.h>
#include <sys/resource.h>

namespace ov::platform {

namespace {

// Descriptors open now, counted in /proc/self/fd (less the one that
// counting takes); -1 when that folder cannot be read.
int64_t OpenDescriptors()
{
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int64_t count = 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count - 1;
}

} // namespace

int64_t RaiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY
                              ? static_cast<rlim_t>(kOpenFileCeiling)
                              : std::min(limit.rlim_max, static_cast<rlim_t>(kOpenFileCeiling));
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? kOpenFileCeiling : static_cast<int64_t>(limit.rlim_cur);
}

int64_t FreeFileDescriptors()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    const int64_t soft =
        limit.rlim_cur == RLIM_INFINITY ? kOpenFileCeiling : static_cast<int64_t>(limit.rlim_cur);
    const int64_t open = OpenDescriptors();
    // Without /proc a process of this kind holds a few dozen.
    constexpr int64_t kUsualOpen = 64;
    return std::max<int64_t>(0, soft - (open >= 0 ? open : kUsualOpen));
}

} // namespace ov::platform
