#include "atlas/CatalogFileReads.h"

#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ov {

namespace {

int OpenCatalogFile(const std::string& path, int64_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

} // namespace

int64_t CatalogFileSize(const std::string& path)
{
    int64_t size = -1;
    const int fd = OpenCatalogFile(path, size);
    if (fd < 0) return -1;
    ::close(fd);
    return size;
}

bool ReadCatalogFileRange(const std::string& path, int64_t offset, int64_t maxBytes,
                          std::vector<uint8_t>& bytes)
{
    bytes.clear();
    int64_t size = 0;
    const int fd = OpenCatalogFile(path, size);
    if (fd < 0) return false;
    const int64_t wanted = offset < 0 || offset >= size ? 0 : std::min(maxBytes, size - offset);
    bytes.resize(static_cast<size_t>(std::max<int64_t>(wanted, 0)));
    size_t got = 0;
    bool ok = true;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, bytes.size() - got, offset + static_cast<int64_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return ok;
}

} // namespace ov
