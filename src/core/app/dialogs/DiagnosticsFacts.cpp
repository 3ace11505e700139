/*
 * Turns Linux process and system figures into numbers and the texts that show them.
 * SystemMemoryStatus gathers the address-space limit and two /proc texts and hands them to
 * MemoryStatusOf, which does the arithmetic on its arguments alone and so can be fed any sample
 * text. The text functions only format the values they are given.
 */
#include "app/dialogs/DiagnosticsFacts.h"

#include "platform/SystemMemory.h"
#include "vcl/Format.h"

#include <sys/resource.h>

#include <algorithm>

namespace ov {

namespace {

constexpr uint64_t kUserAddressSpace = uint64_t(1) << 47;

int64_t ZeroIfMissing(int64_t value)
{
    return std::max<int64_t>(value, 0);
}

} // namespace

TMemoryStatus MemoryStatusOf(std::string_view meminfo, std::string_view selfStatus, uint64_t addressLimit)
{
    TMemoryStatus status;
    status.AvailPhys = ZeroIfMissing(platform::AvailablePhysicalBytes(meminfo));
    // Each field is raised to 0 before it is added, so a missing SwapFree leaves the sum at
    // AvailPhys instead of lowering it.
    status.AvailPageFile = status.AvailPhys + ZeroIfMissing(platform::ProcKilobyteField(meminfo, "SwapFree"));
    const uint64_t space = addressLimit == 0 ? kUserAddressSpace : std::min(addressLimit, kUserAddressSpace);
    const auto mapped =
        static_cast<uint64_t>(ZeroIfMissing(platform::ProcKilobyteField(selfStatus, "VmSize")));
    // Both values are unsigned, so the comparison must come before the subtraction, which would
    // wrap to a huge number. A 4 GiB limit with 1 GiB mapped gives 3 GiB; mapping as much as the
    // limit or more gives 0.
    status.AvailVirtual = mapped < space ? static_cast<int64_t>(space - mapped) : 0;
    return status;
}

TMemoryStatus SystemMemoryStatus()
{
    rlimit limit{};
    uint64_t addressLimit = 0;
    // A failed call and an unlimited process both leave 0, which MemoryStatusOf takes as no limit.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) addressLimit = limit.rlim_cur;
    return MemoryStatusOf(platform::ReadProcFile("/proc/meminfo"),
                          platform::ReadProcFile("/proc/self/status"), addressLimit);
}

std::string MemoryStatusText(const TMemoryStatus& status)
{
    return "ullAvailPhys = " + std::to_string(status.AvailPhys) +
           "\rullAvailPageFile = " + std::to_string(status.AvailPageFile) +
           "\rullAvailVirtual = " + std::to_string(status.AvailVirtual);
}

uint16_t X87ControlWord()
{
#if defined(__i386__) || defined(__x86_64__)
    uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
#else
    return 0;
#endif
}

std::string ControlWordText(uint16_t word)
{
    return vcl::Format("%.4x", {int32_t(word)});
}

std::string DisplaySettingText(int32_t physicalWidth, int32_t logicalWidth, int32_t percent)
{
    const std::string physical = physicalWidth >= 1 ? std::to_string(physicalWidth) : "Error";
    return physical + "  Virtual " + std::to_string(logicalWidth) + "   Ratio: " + std::to_string(percent);
}

std::string MenuFontText(std::string_view font, int32_t windowsVersion, int32_t captionHeight)
{
    return std::string(font) + "  Windows: " + std::to_string(windowsVersion) +
           "  YCaption: " + std::to_string(captionHeight);
}

} // namespace ov
