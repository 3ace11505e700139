#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ov::platform {

// A named block of POSIX shared memory private to this user: made with mode
// 0600 and only when the name is free, opened only when it belongs to this
// user, is open to no one else and is large enough. The blocks between the
// program and the processes it works with (the camera plug-in host, remote
// control programs) are all made and opened here.
//
//   TSharedMemoryBlock block;
//   if (block.Create("orvetica-1000-RA5VURI", 320024)) ... block.Data() ...
//   // another process:
//   if (other.OpenExisting("orvetica-1000-RA5VURI", 320024, false)) ...
class TSharedMemoryBlock
{
public:
    TSharedMemoryBlock() = default;
    ~TSharedMemoryBlock() { Close(); }
    TSharedMemoryBlock(const TSharedMemoryBlock&) = delete;
    TSharedMemoryBlock& operator=(const TSharedMemoryBlock&) = delete;

    // Makes a new block of Size bytes, cleared, and maps it; false when the
    // name is taken or not a plain name (no "/"), or the block cannot be made.
    bool Create(const std::string& name, size_t size);
    // Maps the block Name: it must be this user's, closed to group and
    // others, and of exactly Size bytes (AtLeast: Size or more; Size bytes
    // are mapped).
    bool OpenExisting(const std::string& name, size_t size, bool atLeast);
    // Unmaps the block; the one that created it also removes its name.
    void Close();
    // Removes the name of a block; mappings of it stay.
    static void RemoveName(const std::string& name);

    bool IsOpen() const { return data_ != nullptr; }
    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Whether this object made the block (and removes its name on Close).
    bool Created() const { return created_; }

private:
    bool Map(int fd, size_t size);

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::string name_;
    bool created_ = false;
};

// A name Create and OpenExisting take: not empty, no "/", shorter than 200.
bool IsPlainSharedMemoryName(const std::string& name);

} // namespace ov::platform
