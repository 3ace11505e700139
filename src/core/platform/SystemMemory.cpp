/*
 * Reads memory figures from the /proc text files and turns them into megabyte budgets, and passes
 * huge-page hints to the kernel. The parsing and the arithmetic work on plain values, while
 * AvailVirtualMB and MemoryBudgetMB feed them the live files. A figure of -1 means "unknown"
 * throughout and is resolved to a usable number only in the last conversion.
 */
#include "platform/SystemMemory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>

namespace ov::platform {

namespace {

constexpr int64_t kMB = 1000000;
constexpr uintptr_t kAdvisedHugePage = uintptr_t{2} << 20;

} // namespace

void AdviseHugePages(void* block, size_t bytes)
{
    const auto start = reinterpret_cast<uintptr_t>(block);
    // Rounds the start up and the end down to 2 MiB: a 6 MiB block at address 3 MiB gives 4 to 8
    // MiB. A block holding no whole page gives last <= first and is left alone.
    const uintptr_t first = (start + kAdvisedHugePage - 1) & ~(kAdvisedHugePage - 1);
    const uintptr_t last = (start + bytes) & ~(kAdvisedHugePage - 1);
    if (block == nullptr || last <= first) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::string ReadProcFile(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    // Read to the end of the stream, since /proc files report a size of 0.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t AvailablePhysicalBytes(std::string_view meminfo)
{
    const int64_t available = ProcKilobyteField(meminfo, "MemAvailable");
    return available >= 0 ? available : ProcKilobyteField(meminfo, "MemFree");
}

int64_t ProcKilobyteField(std::string_view text, std::string_view key)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The colon must follow the key directly, so a longer field name with the same beginning
        // does not match. The size test comes first and keeps line[key.size()] in range.
        if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ':') continue;
        line.remove_prefix(key.size() + 1);
        const size_t digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos) return -1;
        int64_t kilobytes = 0;
        const std::from_chars_result r =
            std::from_chars(line.data() + digits, line.data() + line.size(), kilobytes);
        // The bound is tested before multiplying, so the conversion to bytes cannot overflow.
        if (r.ec != std::errc() || kilobytes < 0 || kilobytes > std::numeric_limits<int64_t>::max() / 1024)
            return -1;
        return kilobytes * 1024;
    }
    return -1;
}

int32_t AvailVirtualMBFromBytes(int64_t bytes)
{
    const int64_t mb = bytes / kMB;
    if (mb <= 0 || mb > std::numeric_limits<int32_t>::max()) return 1000;
    return static_cast<int32_t>(mb);
}

int32_t MemoryBudgetMBFromBytes(int64_t availablePhysical)
{
    const int64_t half = std::max<int64_t>(availablePhysical, 0) / kMB / 2;
    // 5,000,000,000 bytes give 2500; 1,200,000,000 give 600, raised to 1000; an unknown -1 counts
    // as 0 and also gives 1000.
    return static_cast<int32_t>(std::clamp<int64_t>(half, 1000, 3000));
}

int32_t AvailVirtualMB()
{
    const std::string meminfo = ReadProcFile("/proc/meminfo");
    const int64_t physical = AvailablePhysicalBytes(meminfo);
    const int64_t swap = ProcKilobyteField(meminfo, "SwapFree");
    int64_t bytes = -1;
    // A missing SwapFree counts as no swap, and a sum too large for 64 bits is held at the
    // maximum. Without a physical figure bytes stays -1.
    if (physical >= 0 && __builtin_add_overflow(physical, std::max<int64_t>(swap, 0), &bytes))
        bytes = std::numeric_limits<int64_t>::max();

    rlimit limit{};
    // A limit beyond the int64_t range is treated like no limit, which keeps the cast below from
    // going negative.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur <= static_cast<rlim_t>(std::numeric_limits<int64_t>::max())) {
        const int64_t used = ProcKilobyteField(ReadProcFile("/proc/self/status"), "VmSize");
        if (used >= 0) {
            const int64_t room = static_cast<int64_t>(limit.rlim_cur) - used;
            // With the physical figure unknown the limit alone decides; min() with -1 would
            // discard it.
            bytes = bytes < 0 ? room : std::min(bytes, room);
        }
    }
    return AvailVirtualMBFromBytes(bytes);
}

int32_t MemoryBudgetMB()
{
    return MemoryBudgetMBFromBytes(AvailablePhysicalBytes(ReadProcFile("/proc/meminfo")));
}

} // namespace ov::platform
