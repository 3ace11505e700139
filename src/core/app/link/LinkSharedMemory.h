#pragma once

#include "platform/SharedMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ov {

// The block a remote-control program shares with the program for bulk
// results ("RA5VURI"): 320,024 bytes, little-endian, made by the remote
// program, opened by the program on the first command that needs it.
//
//      0  int32    ready flag: 1 once the program wrote a payload
//     16  text     a script variable's text, NUL-terminated (43650)
//     16  float32  width, 20 float32 height of the active image (43664)
//     16  float32  width w, from 20 w float32 samples of a row (43667)
//     16  float32  count n, from 20 n triples x, y, value (43669, in)
//
// On this system the block's name is "orvetica-<uid>-" + the name, so that
// only this user's block is ever looked for; a block of another owner, open
// to others or too small is refused.
class TSharedMem
{
public:
    static constexpr size_t BlockSize = 320024;
    static constexpr size_t ReadyOffset = 0;
    static constexpr size_t PayloadOffset = 16;

    TSharedMem() = default;
    ~TSharedMem() { Close(); }
    TSharedMem(const TSharedMem&) = delete;
    TSharedMem& operator=(const TSharedMem&) = delete;

    // True at once when a block is open (its name stays). Otherwise takes
    // Name, then creates the block (with Create; one that exists already is
    // opened instead) or opens it. A created block starts with the ready
    // flag 0.
    bool Open(bool create, const std::string& name);
    // A new block of the stored name; false when one exists already.
    bool CreateMapping();
    // The existing block of the stored name.
    bool OpenMapping();
    void Close();

    bool IsOpen() const { return block_.IsOpen(); }
    // The name asked for; "ND" before the first Open.
    const std::string& Name() const { return name_; }
    // The first byte of the block; null while none is open.
    uint8_t* View() const { return block_.Data(); }

    // The system name of the block called Name for this user.
    static std::string SystemName(const std::string& name);

private:
    platform::TSharedMemoryBlock block_;
    std::string name_ = "ND";
};

// The block of the remote link, for the whole run.
TSharedMem& LinkSharedMemory();

} // namespace ov
