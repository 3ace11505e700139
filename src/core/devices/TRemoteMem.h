#pragma once

#include "platform/SharedMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace ov {

namespace platform {
class TChildProcess;
}

// The mailbox between the program and the camera plug-in host: one block of
// POSIX shared memory per hosted driver, private to the user (mode 0600). The
// program creates it (never opens one that exists); the host opens it by the
// name it was given. Little-endian layout, offsets in bytes:
//
//     0  uint8   command number
//     4  int32   status: 0 idle or given up, 1111 posted, 2222 host working, 3333 done
//     8  int32   arguments 1 to 6 (8, 12, ... 28)
//   288  int32   result
//   292  int32   1 = the last fast or guide exposure failed
//   296  text    reply: a length byte and up to 255 bytes
//   552  int32   mode count, 556 focus-mode count, 560 binning count
//   564  texts   8 mode names of 256 bytes each (as the reply)
//  2612  texts   3 binning names of 256 bytes each
//  3380  uint16  pixel area, 162,000,004 bytes; for the fast exposures its
//                first 16 bytes carry the caller's buffer stamp on the way in
//
// The status is the only field both sides touch at once: the program writes
// the arguments, then 1111 with release; the host takes 1111 -> 2222 with a
// compare-exchange, writes the results, then 2222 -> 3333 with release, so a
// host late with an answer the program has given up never marks a newer
// command done. Everything else is read only after the acquiring load that
// saw the other side's status.
class TRemoteMem
{
public:
    static constexpr size_t BlockSize = 162003384;
    static constexpr size_t CommandOffset = 0;
    static constexpr size_t StatusOffset = 4;
    static constexpr size_t ArgumentOffset = 8; // argument k (1..6) at 8 + 4 (k - 1)
    static constexpr size_t ResultOffset = 288;
    static constexpr size_t FailureOffset = 292;
    static constexpr size_t ReplyOffset = 296;
    static constexpr size_t ModeCountOffset = 552;
    static constexpr size_t FocusModeCountOffset = 556;
    static constexpr size_t BinningCountOffset = 560;
    static constexpr size_t ModeNamesOffset = 564;
    static constexpr size_t BinningNamesOffset = 2612;
    static constexpr size_t TextSlotSize = 256;
    static constexpr size_t PixelAreaOffset = 3380;
    static constexpr size_t PixelAreaBytes = BlockSize - PixelAreaOffset;
    static constexpr size_t PixelAreaWords = PixelAreaBytes / 2;

    static constexpr int32_t StatusIdle = 0;
    static constexpr int32_t StatusPosted = 1111;
    static constexpr int32_t StatusWorking = 2222;
    static constexpr int32_t StatusDone = 3333;

    // The prefix of every block name; the mailbox name follows it.
    static constexpr std::string_view NamePrefix = "ORVETICA_REMOTE_CAM_";

    TRemoteMem() = default;
    ~TRemoteMem();
    TRemoteMem(const TRemoteMem&) = delete;
    TRemoteMem& operator=(const TRemoteMem&) = delete;

    // True at once when a block is open. Else Create or OpenExisting.
    bool Open(bool create, const std::string& name);
    // Makes a new block of BlockSize bytes, cleared; false when one of that
    // name exists already or the name is not a plain name.
    bool Create(const std::string& name);
    // Maps the block Name made by Create, refusing one of another size, of
    // another owner or open to other users.
    bool OpenExisting(const std::string& name);
    // Unmaps the block; the one that created it also removes its name.
    void CloseMapping();
    // Removes the name of a block (the host does so when the program that
    // made it has gone); mappings of it stay.
    static void RemoveName(const std::string& name);

    bool IsOpen() const { return block_.IsOpen(); }
    // The block's name; "ND" while none is open.
    const std::string& Name() const { return name_; }

    uint8_t Command() const { return base_[CommandOffset]; }
    void SetCommand(uint8_t command) { base_[CommandOffset] = command; }
    std::atomic_ref<int32_t> Status() const;
    int32_t ReadInt(size_t offset) const;
    void WriteInt(size_t offset, int32_t value);
    int32_t Argument(int32_t k) const { return ReadInt(ArgumentOffset + 4 * (k - 1)); }
    void SetArgument(int32_t k, int32_t value) { WriteInt(ArgumentOffset + 4 * (k - 1), value); }
    // The length-prefixed text at Offset, as UTF-8 (bytes that are not are
    // read as Latin-1).
    std::string ReadText(size_t offset) const;
    // Writes at most 255 bytes of Text, cut before a character that would not
    // fit whole.
    void WriteText(size_t offset, std::string_view text);
    std::span<uint16_t> PixelArea() const;

    // The host process that serves the block, when the program started one:
    // an exchange stops waiting once it has ended.
    platform::TChildProcess* Host = nullptr;

    // One exchange at a time: BeginExchange waits for another thread's
    // exchange to end. It refuses (false, nothing to end) a thread that is
    // inside an exchange already, as a message handler pumped while the
    // setup dialog is open would be.
    bool BeginExchange();
    void EndExchange();

private:
    platform::TSharedMemoryBlock block_;
    uint8_t* base_ = nullptr;
    std::string name_ = "ND";
    std::mutex exchange_;
    std::atomic<std::thread::id> exchangeOwner_{};
};

} // namespace ov
