#include "devices/TRemoteMem.h"

#include "base/Utf8.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

static_assert(TRemoteMem::PixelAreaBytes == 162000004);
static_assert(TRemoteMem::BinningNamesOffset + 3 * TRemoteMem::TextSlotSize == TRemoteMem::PixelAreaOffset);
static_assert(TRemoteMem::PixelAreaOffset % 4 == 0, "the pixel area holds aligned 16-bit words");
static_assert(std::atomic_ref<int32_t>::is_always_lock_free, "the status is shared between processes");

constexpr size_t kMaxTextBytes = TRemoteMem::TextSlotSize - 1;

// A shared-memory name: no "/" inside, short enough for the file system.
bool PlainName(const std::string& name)
{
    return !name.empty() && name.size() < 200 && name.find('/') == std::string::npos && name != "." &&
           name != "..";
}

std::string ShmPath(const std::string& name)
{
    return "/" + name;
}

} // namespace

TRemoteMem::~TRemoteMem()
{
    CloseMapping();
}

bool TRemoteMem::Open(bool create, const std::string& name)
{
    if (IsOpen()) return true;
    return create ? Create(name) : OpenExisting(name);
}

bool TRemoteMem::Create(const std::string& name)
{
    if (IsOpen() || !PlainName(name)) return false;
    const int fd = shm_open(ShmPath(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(BlockSize)) != 0 || !MapBlock(fd)) {
        close(fd);
        shm_unlink(ShmPath(name).c_str());
        return false;
    }
    close(fd);
    name_ = name;
    created_ = true;
    // A new block reads as zeros; the fields the exchanges test are cleared
    // all the same, so the state is plain to see.
    SetCommand(0);
    Status().store(StatusIdle);
    WriteInt(ResultOffset, 0);
    base_[ReplyOffset] = 0;
    return true;
}

bool TRemoteMem::OpenExisting(const std::string& name)
{
    if (IsOpen() || !PlainName(name)) return false;
    const int fd = shm_open(ShmPath(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st;
    const bool fits = fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
                      st.st_size == static_cast<off_t>(BlockSize);
    const bool mapped = fits && MapBlock(fd);
    close(fd);
    if (!mapped) return false;
    name_ = name;
    created_ = false;
    return true;
}

bool TRemoteMem::MapBlock(int fd)
{
    void* view = mmap(nullptr, BlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) return false;
    base_ = static_cast<uint8_t*>(view);
    return true;
}

void TRemoteMem::CloseMapping()
{
    if (!IsOpen()) return;
    munmap(base_, BlockSize);
    base_ = nullptr;
    if (created_) shm_unlink(ShmPath(name_).c_str());
    created_ = false;
    name_ = "ND";
}

void TRemoteMem::RemoveName(const std::string& name)
{
    if (PlainName(name)) shm_unlink(ShmPath(name).c_str());
}

std::atomic_ref<int32_t> TRemoteMem::Status() const
{
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(base_ + StatusOffset));
}

int32_t TRemoteMem::ReadInt(size_t offset) const
{
    int32_t value;
    std::memcpy(&value, base_ + offset, sizeof value);
    return value;
}

void TRemoteMem::WriteInt(size_t offset, int32_t value)
{
    std::memcpy(base_ + offset, &value, sizeof value);
}

std::string TRemoteMem::ReadText(size_t offset) const
{
    const size_t length = base_[offset];
    return Utf8FromUtf8OrLatin1(
        std::string_view(reinterpret_cast<const char*>(base_ + offset + 1), std::min(length, kMaxTextBytes)));
}

void TRemoteMem::WriteText(size_t offset, std::string_view text)
{
    size_t length = std::min(text.size(), kMaxTextBytes);
    // Back off over continuation bytes, so the cut falls between characters.
    if (length < text.size())
        while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
            --length;
    base_[offset] = static_cast<uint8_t>(length);
    if (length > 0) std::memcpy(base_ + offset + 1, text.data(), length);
}

std::span<uint16_t> TRemoteMem::PixelArea() const
{
    return {reinterpret_cast<uint16_t*>(base_ + PixelAreaOffset), PixelAreaWords};
}

bool TRemoteMem::BeginExchange()
{
    if (exchangeOwner_.load() == std::this_thread::get_id()) return false;
    exchange_.lock();
    exchangeOwner_.store(std::this_thread::get_id());
    return true;
}

void TRemoteMem::EndExchange()
{
    exchangeOwner_.store(std::thread::id());
    exchange_.unlock();
}

} // namespace ov
