/*
 * Checks how byte counts become megabyte figures, how fields are read from the text format of
 * /proc, and that a process limit shows up in the reported address space. Most cases use plain
 * numbers or a fixed text; the last test lowers the real limit of the running process for a
 * moment.
 */
#include "platform/SystemMemory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/resource.h>

namespace ov::platform {
namespace {

TEST(SystemMemory, MemoryBudgetIsHalfTheAvailableMemoryClamped)
{
    struct Case
    {
        int64_t bytes;
        int32_t mb;
    };
    // A megabyte is 1000000 bytes here. 5000000000 bytes are 5000 MB, and half of that is 2500;
    // results are then held between 1000 and 3000.
    const Case cases[] = {
        {1500000000, 1000},  // 750 is raised to the floor
        {5000000000, 2500},  //
        {16000000000, 3000}, // 8000 is capped
        {2000000000, 1000},  // exactly the floor
        {4001999999, 2000},  // 4001 MB halved, truncated
        {6000000000, 3000},  // exactly the cap
        {0, 1000},           // nothing known
        {-1, 1000},          //
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryBudgetMBFromBytes(c.bytes), c.mb) << c.bytes;
}

TEST(SystemMemory, AvailVirtualFallsBackTo1000)
{
    struct Case
    {
        int64_t bytes;
        int32_t mb;
    };
    // Kept in 64 bits so that adding 1 and multiplying by 1000000 below do not overflow.
    const int64_t maxInt = std::numeric_limits<int32_t>::max();
    // There is no clamping here: a quotient from 1 up to the int32_t maximum is returned as it is,
    // and one outside that range gives 1000. 8999999999 is truncated to 8999.
    const Case cases[] = {
        {0, 1000},
        {-5000000000, 1000},
        {999999, 1000}, // a quotient of 0 is not positive
        {1000000, 1},
        {8999999999, 8999},
        {140737488355328, 140737488}, // the 128 TiB of a 64-bit address space
        {maxInt * 1000000, static_cast<int32_t>(maxInt)},
        {(maxInt + 1) * 1000000, 1000},
        {std::numeric_limits<int64_t>::max(), 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvailVirtualMBFromBytes(c.bytes), c.mb) << c.bytes;
}

TEST(SystemMemory, ProcFieldsAreReadInKilobytes)
{
    const char* meminfo = "MemTotal:       16318144 kB\n"
                          "MemFree:          512000 kB\n"
                          "MemAvailable:    8000000 kB\n"
                          "SwapFree:              0 kB\n"
                          "Broken:   x kB\n"
                          "Hugepagesize:       2048 kB";
    // In contrast to the megabytes above, a kB in this text is 1024 bytes.
    EXPECT_EQ(ProcKilobyteField(meminfo, "MemAvailable"), 8000000 * 1024LL);
    EXPECT_EQ(ProcKilobyteField(meminfo, "MemFree"), 512000 * 1024LL);
    // Zero is a real reading and must stay distinct from -1, which reports a missing or unreadable
    // field.
    EXPECT_EQ(ProcKilobyteField(meminfo, "SwapFree"), 0);
    EXPECT_EQ(ProcKilobyteField(meminfo, "Hugepagesize"), 2048 * 1024LL); // last line without LF
    EXPECT_EQ(ProcKilobyteField(meminfo, "Mem"), -1);                     // a prefix is not a key
    EXPECT_EQ(ProcKilobyteField(meminfo, "Broken"), -1);
    EXPECT_EQ(ProcKilobyteField(meminfo, "SwapTotal"), -1);
    // The number itself fits in int64_t, but times 1024 it is about 1.02e20, beyond the maximum of
    // about 9.2e18.
    EXPECT_EQ(ProcKilobyteField("Huge: 99999999999999999 kB\n", "Huge"), -1); // beyond int64 in bytes
}

TEST(SystemMemory, AvailVirtualHonoursTheAddressSpaceLimit)
{
    std::ifstream in("/proc/self/status");
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int64_t used = ProcKilobyteField(status, "VmSize");
    ASSERT_GT(used, 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    // With a lower limit already in force, the test would have to raise it instead of tightening
    // it.
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < static_cast<rlim_t>(used + 300000000))
        GTEST_SKIP() << "address space already limited";
    rlimit tight = saved;
    // Leaves room for 300 MB beyond what is mapped now. Just the soft limit changes, so it can be
    // raised again afterwards.
    tight.rlim_cur = static_cast<rlim_t>(used + 300000000);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const int32_t mb = AvailVirtualMB();
    // Restored before the checks, so that they do not run short of address space themselves.
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_GE(mb, 1);
    // Memory mapped after VmSize was read uses up part of the room, hence a range and not exactly
    // 300.
    EXPECT_LE(mb, 300);
}

} // namespace
} // namespace ov::platform
