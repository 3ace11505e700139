#include "platform/FileView.h"

#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace ov::platform {

namespace {

// A file system on this machine's own disks or memory. A file read through
// a mapping that fails to read (a network share gone, a file truncated by
// the server) stops the program with SIGBUS where a read would only fail, so
// files elsewhere are read the ordinary way.
bool IsLocalFileSystem(int fd)
{
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

TFileView::TFileView(int fd, int64_t offset, int64_t bytes)
{
    struct stat st;
    if (fd < 0 || offset < 0 || bytes <= 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        bytes > st.st_size - offset || !IsLocalFileSystem(fd))
        return;
    const auto page = static_cast<int64_t>(sysconf(_SC_PAGESIZE));
    if (page <= 0) return;
    const int64_t start = offset / page * page;
    const auto span = static_cast<size_t>(offset - start + bytes);
    void* raw = mmap(nullptr, span, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
    if (raw == MAP_FAILED) return;
    mapping_ = raw;
    mapped_ = span;
    data_ = static_cast<const uint8_t*>(raw) + (offset - start);
}

TFileView::~TFileView()
{
    if (mapping_ != nullptr) munmap(mapping_, mapped_);
}

} // namespace ov::platform
