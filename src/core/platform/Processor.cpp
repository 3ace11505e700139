/*
 * Reports which instruction set extensions can be used, holds process-wide switches that limit
 * their use, and sets the SSE control register of the calling thread. The CPUHas functions ask the
 * processor; the Use functions cache those results, and those for SSE and AVX also consult a
 * switch on each call. SetFastFPUMode records the value it sets, and other threads take it over by
 * calling ApplyDefaultFPUMode. Without x86 the feature tests answer false.
 */
#include "platform/Processor.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define OV_X86 1
#endif

namespace ov::platform {

namespace {

// Three-state caches: 0 not yet tested, 1 yes, 2 no. Filling one twice from two
// threads stores the same value, so relaxed order suffices.
enum : int8_t
{
    kUntested = 0,
    kYes = 1,
    kNo = 2
};

std::atomic<int8_t> sseState{kUntested};
std::atomic<int8_t> avxState{kUntested};
std::atomic<int8_t> fastMoveState{kUntested};
std::atomic<bool> permitSSE{true};
std::atomic<bool> permitMT{true};
// Zero means nothing recorded yet; a value from SetFastFPUMode always has the 0x8F80 bits set, so
// it cannot be zero.
std::atomic<uint32_t> threadMxcsr{0};

bool Cached(std::atomic<int8_t>& state, bool (*test)())
{
    int8_t s = state.load(std::memory_order_relaxed);
    if (s == kUntested) {
        s = test() ? kYes : kNo;
        state.store(s, std::memory_order_relaxed);
    }
    return s == kYes;
}

#if OV_X86
uint64_t ReadXcr0()
{
    uint32_t eax = 0, edx = 0;
    // xgetbv is an invalid instruction unless the system has enabled XSAVE, so CPUHasAVX must test
    // the osxsave bit before calling this.
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<uint64_t>(edx) << 32) | eax;
}
#endif

} // namespace

bool CPUHasERMS()
{
#if OV_X86
    // Leaf 7 may be read only if the processor reports it; otherwise cpuid can return data of
    // another leaf.
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    unsigned a, b, c, d;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & (1u << 9)) != 0;
#else
    return false;
#endif
}

bool CPUHasAVX()
{
#if OV_X86
    if (__get_cpuid_max(0, nullptr) < 1) return false;
    unsigned a, b, c, d;
    __cpuid(1, a, b, c, d);
    const unsigned osxsave = 1u << 27, avx = 1u << 28;
    if ((c & (osxsave | avx)) != (osxsave | avx)) return false;
    // Bits 1 and 2 (2 + 4 = 6) say that the system saves the XMM and YMM registers. A value of 7
    // passes, while 3 fails although the processor itself has AVX.
    return (ReadXcr0() & 6u) == 6u;
#else
    return false;
#endif
}

bool CPUHasAVX2()
{
#if OV_X86
    static const bool has = CPUHasAVX() && __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

bool CPUHasBMI()
{
#if OV_X86
    static const bool has = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
    return has;
#else
    return false;
#endif
}

bool SSESupported()
{
#if defined(__x86_64__)
    // SSE and SSE2 belong to the x86-64 baseline, so no test is needed.
    return true;
#elif OV_X86
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // Both SSE (bit 25) and SSE2 (bit 26) are required.
    return (d & (1u << 25)) && (d & (1u << 26));
#else
    return false;
#endif
}

bool CPUHasMMX()
{
#if defined(__x86_64__)
    return true;
#elif OV_X86
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // Bit 23 is MMX; bit 15, conditional moves, is required as well.
    return (d & (1u << 15)) && (d & (1u << 23));
#else
    return false;
#endif
}

bool UseSSE()
{
    // Only the processor's answer is cached. The switch is read on each call, so SetPermitSSE
    // takes effect at once.
    return Cached(sseState, SSESupported) && permitSSE.load(std::memory_order_relaxed);
}

bool UseAVX()
{
    return Cached(avxState, CPUHasAVX) && permitSSE.load(std::memory_order_relaxed);
}

bool UseFastMove()
{
    return Cached(fastMoveState, CPUHasERMS);
}

void SetFastMove(bool on)
{
    // Overwrites the cached answer, so the processor test no longer decides, whether it has run or
    // not.
    fastMoveState.store(on ? kYes : kNo, std::memory_order_relaxed);
}

void SetPermitSSE(bool on)
{
    permitSSE.store(on, std::memory_order_relaxed);
}

bool GetPermitSSE()
{
    return permitSSE.load(std::memory_order_relaxed);
}

void SetPermitMT(bool on)
{
    permitMT.store(on, std::memory_order_relaxed);
}

bool GetPermitMT()
{
    return permitMT.load(std::memory_order_relaxed);
}

void SetFastFPUMode()
{
#if OV_X86
    if (!SSESupported()) return;
    // Flush-to-zero (bit 15) and the five exception masks (bits 7 to 11); the
    // six sticky status bits (0 to 5) are cleared.
    const uint32_t value = (_mm_getcsr() | 0x8F80u) & ~0x3Fu;
    // The register belongs to the calling thread; threads already running keep their own value
    // until they call ApplyDefaultFPUMode.
    _mm_setcsr(value);
    threadMxcsr.store(value, std::memory_order_relaxed);
#endif
}

bool ResetFPUControl()
{
    return false;
}

uint32_t DefaultThreadMxcsr()
{
    return threadMxcsr.load(std::memory_order_relaxed);
}

void ApplyDefaultFPUMode()
{
#if OV_X86
    const uint32_t value = DefaultThreadMxcsr();
    // Zero must not be written: it would unmask all the SSE floating-point exceptions.
    if (value != 0) _mm_setcsr(value);
#endif
}

void SpinPause()
{
    for (int i = 0; i < 200; ++i) {
#if OV_X86
        _mm_pause();
#else
        std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
    }
}

bool Is64BitBuild()
{
    return sizeof(void*) == 8;
}

bool LargeAddressSpace()
{
    return false;
}

} // namespace ov::platform
