#include "app/dialogs/DiagnosticsFacts.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(DiagnosticsFactsTest, MemoryFromProcTexts)
{
    const char* meminfo = "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\n"
                          "SwapTotal: 4000000 kB\nSwapFree:        3000000 kB\n";
    const char* self = "Name:\tov\nVmPeak:\t  900000 kB\nVmSize:\t  800000 kB\n";
    TMemoryStatus status = MemoryStatusOf(meminfo, self, 0);
    EXPECT_EQ(status.AvailPhys, 8000000LL * 1024);
    EXPECT_EQ(status.AvailPageFile, 11000000LL * 1024);
    EXPECT_EQ(status.AvailVirtual, (1LL << 47) - 800000LL * 1024);
    // A limit on the address space, and a process past it.
    EXPECT_EQ(MemoryStatusOf(meminfo, self, 1000000000).AvailVirtual, 1000000000 - 800000LL * 1024);
    EXPECT_EQ(MemoryStatusOf(meminfo, self, 1000).AvailVirtual, 0);
    // A kernel without MemAvailable tells the free memory.
    EXPECT_EQ(MemoryStatusOf("MemFree:  100 kB\nSwapFree: 1 kB\n", self, 0).AvailPageFile, 101LL * 1024);
    // Unreadable texts count nothing rather than garbage.
    status = MemoryStatusOf("", "", 0);
    EXPECT_EQ(status.AvailPhys, 0);
    EXPECT_EQ(status.AvailPageFile, 0);
    EXPECT_EQ(status.AvailVirtual, 1LL << 47);
}

TEST(DiagnosticsFactsTest, Texts)
{
    EXPECT_EQ(MemoryStatusText({5000000000LL, 7, 140737488355328LL}),
              "ullAvailPhys = 5000000000\rullAvailPageFile = 7\rullAvailVirtual = 140737488355328");
    EXPECT_EQ(ControlWordText(0x037F), "037F");
    EXPECT_EQ(ControlWordText(0x0A), "000A");
    EXPECT_EQ(ControlWordText(0xFFFF), "FFFF");
    EXPECT_EQ(DisplaySettingText(2560, 1707, 150), "2560  Virtual 1707   Ratio: 150");
    EXPECT_EQ(DisplaySettingText(0, 1920, 100), "Error  Virtual 1920   Ratio: 100");
    EXPECT_EQ(MenuFontText("Segoe UI", 0, 23), "Segoe UI  Windows: 0  YCaption: 23");
}

TEST(DiagnosticsFactsTest, ControlWordOfThisProcess)
{
#if defined(__x86_64__)
    // Extended precision, every exception masked: what the C runtime sets.
    EXPECT_EQ(X87ControlWord(), 0x037F);
#else
    GTEST_SKIP() << "no x87 unit";
#endif
}

} // namespace
} // namespace ov
