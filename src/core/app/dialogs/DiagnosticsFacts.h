#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The facts about the system the diagnostics dialog shows.

// Bytes still free: physical memory the system can give (MemAvailable, else
// MemFree),
// what can still be committed with the swap (that + SwapFree, as a
// page file would count it) and the room left in the process's address
// space (its limit, or the 47-bit user space without one, less what it
// maps).
struct TMemoryStatus
{
    int64_t AvailPhys = 0;
    int64_t AvailPageFile = 0;
    int64_t AvailVirtual = 0;
};
// From the texts of /proc/meminfo and /proc/self/status and the
// address-space limit in bytes (0: none); fields that cannot be read count 0.
TMemoryStatus MemoryStatusOf(std::string_view meminfo, std::string_view selfStatus, uint64_t addressLimit);
TMemoryStatus SystemMemoryStatus();
// "ullAvailPhys = N\rullAvailPageFile = N\rullAvailVirtual = N", every value
// whole.
std::string MemoryStatusText(const TMemoryStatus& status);

// The x87 floating-point control word (0 where there is no x87 unit).
uint16_t X87ControlWord();
// Four upper-case hexadecimal digits: 0x037F -> "037F".
std::string ControlWordText(uint16_t word);

// Physical + "  Virtual " + logical + "   Ratio: " + percent; "Error" in
// place of a physical width below 1.
std::string DisplaySettingText(int32_t physicalWidth, int32_t logicalWidth, int32_t percent);
// Font + "  Windows: " + version + "  YCaption: " + caption height.
std::string MenuFontText(std::string_view font, int32_t windowsVersion, int32_t captionHeight);

} // namespace ov
