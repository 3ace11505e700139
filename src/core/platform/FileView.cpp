#include "platform/FileView.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::platform {

TFileView::TFileView(int fd, int64_t offset, int64_t bytes)
{
    struct stat st;
    if (fd < 0 || offset < 0 || bytes <= 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        bytes > st.st_size - offset)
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
