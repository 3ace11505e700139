#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace ov::platform {
namespace {

// The flags the kernel reports for the first processor, as " flag " words.
std::string CpuInfoFlags()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("flags")) return " " + line.substr(line.find(':') + 1) + " ";
    return {};
}

TEST(Processor, FeatureTestsAgreeWithTheKernel)
{
    const std::string flags = CpuInfoFlags();
    if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags";
    EXPECT_EQ(CPUHasERMS(), flags.find(" erms ") != std::string::npos);
    // The kernel drops "avx" when it does not save the AVX registers.
    EXPECT_EQ(CPUHasAVX(), flags.find(" avx ") != std::string::npos);
    EXPECT_EQ(CPUHasAVX(), __builtin_cpu_supports("avx") != 0);
    EXPECT_TRUE(SSESupported());
    EXPECT_TRUE(CPUHasMMX());
}

TEST(Processor, VectorSwitchGovernsSSEAndAVX)
{
    SetPermitSSE(false);
    EXPECT_FALSE(GetPermitSSE());
    EXPECT_FALSE(UseSSE());
    EXPECT_FALSE(UseAVX());
    SetPermitSSE(true);
    EXPECT_TRUE(UseSSE());
    EXPECT_EQ(UseAVX(), CPUHasAVX());
    // Once the tests are cached, switching off still wins.
    SetPermitSSE(false);
    EXPECT_FALSE(UseAVX());
    EXPECT_FALSE(UseSSE());
    SetPermitSSE(true);
}

TEST(Processor, MultithreadSwitchIsReadBack)
{
    SetPermitMT(false);
    EXPECT_FALSE(GetPermitMT());
    SetPermitMT(true);
    EXPECT_TRUE(GetPermitMT());
}

TEST(Processor, SetFastMoveOverridesTheProcessorTest)
{
    const bool hardware = CPUHasERMS();
    SetFastMove(!hardware);
    EXPECT_EQ(UseFastMove(), !hardware);
    SetFastMove(hardware);
    EXPECT_EQ(UseFastMove(), hardware);
    SetFastMove(true);
    EXPECT_TRUE(UseFastMove());
    SetFastMove(false);
    EXPECT_FALSE(UseFastMove());
    SetFastMove(hardware);
}

// Restores the SSE control register of the test thread.
class MxcsrGuard
{
public:
    MxcsrGuard() : saved_(_mm_getcsr()) {}
    ~MxcsrGuard() { _mm_setcsr(saved_); }

private:
    const unsigned saved_;
};

TEST(Processor, SetFastFPUModeSetsFlushToZeroAndMasksAndClearsStatus)
{
    MxcsrGuard guard;
    struct Case
    {
        unsigned start, expected;
    };
    // Bits 0-5 status, 6 denormals-are-zero, 7-12 masks (12 precision),
    // 13-14 rounding, 15 flush-to-zero.
    const Case cases[] = {
        {0x1F80, 0x9F80}, // the default state
        {0x1FBF, 0x9F80}, // pending status bits are cleared
        {0x003F, 0x8F80}, // all unmasked: the precision mask stays off
        {0x7FC0, 0xFFC0}, // denormals-are-zero and the rounding mode are kept
        {0x1F80, 0x9F80}, // last, so that later threads inherit a sane mode
    };
    for (const Case& c : cases) {
        _mm_setcsr(c.start);
        SetFastFPUMode();
        const unsigned now = _mm_getcsr();
        const unsigned remembered = DefaultThreadMxcsr();
        _mm_setcsr(0x1F80); // before any arithmetic with unmasked exceptions
        EXPECT_EQ(now, c.expected) << std::hex << "start " << c.start;
        EXPECT_EQ(remembered, c.expected) << std::hex << "start " << c.start;
    }
}

TEST(Processor, FastFPUModeFlushesDenormalsAndDoesNotTrap)
{
    MxcsrGuard guard;
    volatile float tiny = 1e-30f;
    volatile float scale = 1e-10f;
    _mm_setcsr(0x1F80);
    EXPECT_NE(tiny * scale, 0.0f); // a denormal without flush-to-zero
    SetFastFPUMode();
    EXPECT_EQ(tiny * scale, 0.0f);
    volatile float zero = 0.0f;
    volatile float one = 1.0f;
    EXPECT_TRUE(std::isinf(one / zero));
    EXPECT_NE(_mm_getcsr() & 0x4u, 0u); // divide-by-zero recorded, masked
}

} // namespace
} // namespace ov::platform
