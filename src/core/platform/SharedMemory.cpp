/*
 * Creates, opens and releases named shared memory. Create and OpenExisting both end in Map, which
 * alone sets data_ and size_, so a failed attempt leaves the object closed and ready for another
 * try. The created_ flag decides whether Close also removes the name.
 */
#include "platform/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::platform {

namespace {

std::string ShmPath(const std::string& name)
{
    // POSIX wants one leading slash and no other, hence the ban on "/" in names.
    return "/" + name;
}

} // namespace

bool IsPlainSharedMemoryName(const std::string& name)
{
    return !name.empty() && name.size() < 200 && name.find('/') == std::string::npos && name != "." &&
           name != "..";
}

bool TSharedMemoryBlock::Create(const std::string& name, size_t size)
{
    // A size of 0 is refused because mmap cannot map an empty range.
    if (IsOpen() || !IsPlainSharedMemoryName(name) || size == 0) return false;
    const int fd = shm_open(ShmPath(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode asked for may have been narrowed by the umask, never widened;
    // set it all the same so the block is exactly private.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 || !Map(fd, size)) {
        // Reached only after O_EXCL proved the name new, so the unlink cannot remove a block made
        // by someone else.
        close(fd);
        shm_unlink(ShmPath(name).c_str());
        return false;
    }
    // The mapping stays valid without the descriptor.
    close(fd);
    name_ = name;
    created_ = true;
    return true;
}

bool TSharedMemoryBlock::OpenExisting(const std::string& name, size_t size, bool atLeast)
{
    if (IsOpen() || !IsPlainSharedMemoryName(name) || size == 0) return false;
    const int fd = shm_open(ShmPath(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st;
    // The checks use the open descriptor, so they describe the very object that is mapped. The
    // sign of st_size is tested before the casts, which would turn a negative size into a huge
    // one.
    const bool fits =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
        st.st_size >= 0 &&
        (atLeast ? static_cast<size_t>(st.st_size) >= size : static_cast<size_t>(st.st_size) == size);
    const bool mapped = fits && Map(fd, size);
    close(fd);
    if (!mapped) return false;
    name_ = name;
    created_ = false;
    return true;
}

bool TSharedMemoryBlock::Map(int fd, size_t size)
{
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) return false;
    data_ = static_cast<uint8_t*>(view);
    size_ = size;
    return true;
}

void TSharedMemoryBlock::Close()
{
    if (!IsOpen()) return;
    munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    // Only the name goes; processes that have the block mapped keep their memory.
    if (created_) shm_unlink(ShmPath(name_).c_str());
    created_ = false;
    name_.clear();
}

void TSharedMemoryBlock::RemoveName(const std::string& name)
{
    if (IsPlainSharedMemoryName(name)) shm_unlink(ShmPath(name).c_str());
}

} // namespace ov::platform
