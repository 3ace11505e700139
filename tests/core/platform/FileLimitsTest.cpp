#include "platform/FileLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ov::platform {
namespace {

constexpr rlim_t kTestHardLimit = 4096;

// In a child: a soft limit of 32 under a hard one of up to 4096 is raised to
// the hard one, and a descriptor opened counts against what is free.
int RaiseALowSoftLimit()
{
    rlimit now{};
    if (getrlimit(RLIMIT_NOFILE, &now) != 0) return 2;
    const rlim_t hard = std::min(now.rlim_max, kTestHardLimit);
    const rlimit low{32, hard};
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) return 3;
    if (RaiseOpenFileLimit() != static_cast<int64_t>(hard)) return 4;
    if (getrlimit(RLIMIT_NOFILE, &now) != 0 || now.rlim_cur != hard) return 5;
    const int64_t free = FreeFileDescriptors();
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const bool counted = fd >= 0 && FreeFileDescriptors() == free - 1;
    if (fd >= 0) close(fd);
    return counted && free > 0 && free < static_cast<int64_t>(hard) ? 0 : 6;
}

TEST(FileLimits, TheSoftLimitIsRaisedToTheHardOne)
{
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
    if (now.rlim_max < 64) GTEST_SKIP() << "hard open-file limit " << now.rlim_max;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RaiseALowSoftLimit()), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace ov::platform
