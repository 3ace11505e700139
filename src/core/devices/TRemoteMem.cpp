/*
 * Maps one block of shared memory and gives typed access to its fields by byte offset, so that two
 * processes can pass commands, numbers, texts and pixels through it. The base pointer is set when
 * a block is made or opened and returns to null when it is closed; the accessors add offsets to it
 * unchecked, so they may be called only while a block is open. The exchange lock lives in the
 * object, not in the block, so it orders the threads that share this object and does nothing
 * between processes.
 */
#include "devices/TRemoteMem.h"

#include "vcl/Utf8.h"

#include <algorithm>
#include <cstring>

namespace ov {

namespace {

// The other process counts on the same offsets, so a changed constant has to stop the build:
// 162003384 - 3380 = 162000004, and 2612 + 3 * 256 = 3380.
static_assert(TRemoteMem::PixelAreaBytes == 162000004);
static_assert(TRemoteMem::BinningNamesOffset + 3 * TRemoteMem::TextSlotSize == TRemoteMem::PixelAreaOffset);
static_assert(TRemoteMem::PixelAreaOffset % 4 == 0, "the pixel area holds aligned 16-bit words");
static_assert(std::atomic_ref<int32_t>::is_always_lock_free, "the status is shared between processes");

constexpr size_t kMaxTextBytes = TRemoteMem::TextSlotSize - 1;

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
    if (IsOpen() || !block_.Create(name, BlockSize)) return false;
    base_ = block_.Data();
    name_ = name;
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
    if (IsOpen() || !block_.OpenExisting(name, BlockSize, false)) return false;
    base_ = block_.Data();
    name_ = name;
    return true;
}

void TRemoteMem::CloseMapping()
{
    if (!IsOpen()) return;
    block_.Close();
    base_ = nullptr;
    name_ = "ND";
}

void TRemoteMem::RemoveName(const std::string& name)
{
    platform::TSharedMemoryBlock::RemoveName(name);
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
    // Only this thread can have stored its own id, so a match means it holds the lock already;
    // locking a std::mutex twice from one thread is undefined.
    if (exchangeOwner_.load() == std::this_thread::get_id()) return false;
    exchange_.lock();
    exchangeOwner_.store(std::this_thread::get_id());
    return true;
}

void TRemoteMem::EndExchange()
{
    // The owner is cleared while the lock is still held. After the unlock another thread may have
    // stored its id, and this store would wipe it.
    exchangeOwner_.store(std::thread::id());
    exchange_.unlock();
}

} // namespace ov
