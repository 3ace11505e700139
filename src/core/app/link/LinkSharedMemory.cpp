/*
 * Opens or creates a shared memory block named after the effective user and keeps it mapped until
 * Close. Open stores the name first, because CreateMapping and OpenMapping both build the system
 * name from it.
 */
#include "app/link/LinkSharedMemory.h"

#include <cstring>
#include <unistd.h>

namespace ov {

std::string TSharedMem::SystemName(const std::string& name)
{
    return "orvetica-" + std::to_string(geteuid()) + "-" + name;
}

bool TSharedMem::Open(bool create, const std::string& name)
{
    if (IsOpen()) return true;
    name_ = name;
    const bool created = create && CreateMapping();
    // Reached also when creating failed, so a block that exists already is opened with its ready
    // flag left as it is.
    if (!created && !OpenMapping()) return false;
    if (created) std::memset(View() + ReadyOffset, 0, sizeof(int32_t));
    return true;
}

bool TSharedMem::CreateMapping()
{
    return !IsOpen() && block_.Create(SystemName(name_), BlockSize);
}

bool TSharedMem::OpenMapping()
{
    return !IsOpen() && block_.OpenExisting(SystemName(name_), BlockSize, true);
}

void TSharedMem::Close()
{
    block_.Close();
}

TSharedMem& LinkSharedMemory()
{
    static TSharedMem memory;
    return memory;
}

} // namespace ov
