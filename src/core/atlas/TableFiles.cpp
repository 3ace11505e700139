#include "atlas/TableFiles.h"

#include "base/options/TOVOptions.h"
#include "platform/FileDescriptor.h"
#include "platform/FileServices.h"
#include "platform/FolderListing.h"

#include <cerrno>
#include <unistd.h>

namespace ov {

std::string CatalogFolder()
{
    return GlobalOptions.ProgramFolder + "Catalog/";
}

std::string MissingTableText(std::string_view name, const std::string& folder)
{
    return std::string(name) + " in " + folder;
}

std::string ProgramDataFile(std::string_view name)
{
    if (GlobalOptions.ProgramFolder.empty()) return {};
    return platform::FindFolderFile(GlobalOptions.ProgramFolder, name);
}

std::string CatalogDataFile(std::string_view subPath)
{
    if (GlobalOptions.ProgramFolder.empty()) return {};
    return platform::FindFolderSubPath(GlobalOptions.ProgramFolder, "Catalog/" + std::string(subPath));
}

int64_t ReadTableFile(const std::string& path, void* destination, int64_t maxBytes)
{
    if (path.empty()) return -1;
    const platform::TFd fd(platform::OpenRegularFileForReading(path));
    if (fd.Get() < 0) return -1;
    auto* out = static_cast<char*>(destination);
    int64_t got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd.Get(), out + got, static_cast<size_t>(maxBytes - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

} // namespace ov
