/*
 * Opens catalogue files, takes their size at opening and reads byte ranges clipped to that size.
 * CatalogFileSize and ReadCatalogFileRange each open the file through a TCatalogFile of their own
 * that lasts for the one call.
 */
#include "atlas/CatalogFileReads.h"

#include "platform/FileServices.h"

#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

int OpenCatalogFile(const std::string& path, int64_t& size)
{
    const int fd = platform::OpenRegularFileForReading(path);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

} // namespace

// Relies on size_ being declared before fd_: its default of -1 is set first and OpenCatalogFile
// then overwrites it. In the other order the default would wipe out the size.
TCatalogFile::TCatalogFile(const std::string& path) : fd_(OpenCatalogFile(path, size_)) {}

int64_t TCatalogFile::ReadAt(int64_t offset, void* dest, int64_t bytes) const
{
    return platform::ReadAt(fd_.Get(), dest, bytes, offset);
}

int64_t CatalogFileSize(const std::string& path)
{
    return TCatalogFile(path).Size();
}

bool ReadCatalogFileRange(const std::string& path, int64_t offset, int64_t maxBytes,
                          std::vector<uint8_t>& bytes)
{
    const TCatalogFile file(path);
    if (!file.IsOpen()) {
        bytes.clear();
        return false;
    }
    // With a file of 100 bytes, offset 90 and maxBytes 50 give 10.
    const int64_t wanted = offset < 0 || offset >= file.Size() ? 0 : std::min(maxBytes, file.Size() - offset);
    bytes.resize(static_cast<size_t>(std::max<int64_t>(wanted, 0)));
    const int64_t got = file.ReadAt(offset, bytes.data(), static_cast<int64_t>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    return got >= 0;
}

} // namespace ov
