#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov::platform {

// Memory the process can still take, in units of 1,000,000 bytes: what the
// system can still back (available RAM plus free swap), and no more than the
// room left under the process's address-space limit when one is set. 1000 when
// neither can be read. Callers compare it with what a new image needs.
int32_t AvailVirtualMB();

// Marks the whole 2 MB pages inside a large block of the process's own
// memory for transparent huge pages, before it is first written: filling
// a table of a hundred megabytes then costs the system one page fault per
// 2 MB instead of one per 4 KB, which on a virtual machine is most of the
// filling. A hint only: without huge pages the block works as before.
void AdviseHugePages(void* block, size_t bytes);

// The memory budget of stacking: half the available physical memory in units
// of 1,000,000 bytes, clamped to 1000 .. 3000.
int32_t MemoryBudgetMB();

// AvailVirtualMB from a byte count: 1000 when it is 0 or negative or the
// quotient does not fit a positive 32-bit integer.
int32_t AvailVirtualMBFromBytes(int64_t bytes);
// MemoryBudgetMB from the available physical memory in bytes.
int32_t MemoryBudgetMBFromBytes(int64_t availablePhysical);

// The value in bytes of the line "Key: <n> kB" of a /proc status text such as
// /proc/meminfo; -1 when there is no such line.
int64_t ProcKilobyteField(std::string_view text, std::string_view key);
// The physical memory the system can still give, from /proc/meminfo's text:
// MemAvailable, else (kernels before 3.14) MemFree; -1 when neither is there.
int64_t AvailablePhysicalBytes(std::string_view meminfo);
// The whole text of a /proc file; empty when it cannot be read.
std::string ReadProcFile(const char* name);

} // namespace ov::platform
