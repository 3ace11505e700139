#pragma once

#include <cstddef>
#include <cstdint>

namespace ov {

// The memory of image planes and of the other buffers that a whole frame
// fills (the combine engine's frames, selection masks).
//
// The first touch of freshly allocated memory costs the system a page fault
// and a zeroed page for every 4 KB; for a frame of hundreds of megabytes
// that is often more than reading and decoding its file, and on virtual
// machines many times more. So blocks from kLargePlaneBytes on are mapped on
// their own, aligned to and sized in whole 2 MB units and marked for
// transparent huge pages (one fault per 2 MB), and a freed block is kept for
// the next block of the same size while the kept blocks stay within
// PlaneCacheLimit: opening one frame after another then touches no fresh
// memory. Kept blocks stay resident (lazily freed pages are the first the
// system takes back, and then fault again); they are all given back when
// the system refuses a new block.
//
// Blocks are not zeroed: whoever takes one writes every value it reads. The
// threads that fill a block should touch it first, each its own rows, so
// that the faults of a fresh block are spread over them.
//
// Builds with the address sanitizer take every block from malloc, so that
// it keeps checking the bounds of every plane.

// Blocks from this size on are mapped on their own and may be kept.
inline constexpr size_t kLargePlaneBytes = size_t{2} << 20;

// A block of at least Bytes (Bytes > 0), aligned to 16 bytes, large blocks
// to 2 MB; null when the system refuses.
void* AllocatePlaneBlock(size_t bytes);
// Gives back a block of AllocatePlaneBlock, with the Bytes it was asked
// with; nothing for null.
void FreePlaneBlock(void* block, size_t bytes);

// Bytes of freed blocks kept for reuse at most: by default a sixteenth of
// the physical memory, at most 1 GiB. A smaller limit releases the oldest
// kept blocks until the rest fits; 0 keeps none.
size_t PlaneCacheLimit();
void SetPlaneCacheLimit(size_t bytes);
// Bytes of the blocks kept now.
size_t PlaneCacheBytes();

// Owns one block of AllocatePlaneBlock; empty after a refused allocation.
class TPlaneBlock
{
public:
    TPlaneBlock() = default;
    explicit TPlaneBlock(size_t bytes) : data_(AllocatePlaneBlock(bytes)), bytes_(data_ ? bytes : 0) {}
    ~TPlaneBlock() { FreePlaneBlock(data_, bytes_); }
    TPlaneBlock(TPlaneBlock&& other) noexcept : data_(other.data_), bytes_(other.bytes_)
    {
        other.data_ = nullptr;
        other.bytes_ = 0;
    }
    TPlaneBlock& operator=(TPlaneBlock&& other) noexcept
    {
        if (this != &other) {
            FreePlaneBlock(data_, bytes_);
            data_ = other.data_;
            bytes_ = other.bytes_;
            other.data_ = nullptr;
            other.bytes_ = 0;
        }
        return *this;
    }
    TPlaneBlock(const TPlaneBlock&) = delete;
    TPlaneBlock& operator=(const TPlaneBlock&) = delete;

    uint8_t* get() const { return static_cast<uint8_t*>(data_); }
    size_t size() const { return bytes_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    void* data_ = nullptr;
    size_t bytes_ = 0;
};

} // namespace ov
