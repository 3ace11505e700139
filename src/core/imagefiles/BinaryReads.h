#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ov {

// Small reads of binary image files: exact reads at a position, the file's
// size, and numbers from bytes in either byte order.

// Raises EOrvetica("File read error"), the error of a file shorter than its
// format says or one that fails to read.
[[noreturn]] void ThrowFileReadError();

// N bytes from the current position; false when the file ends first or fails.
bool ReadExact(std::FILE* file, void* buffer, size_t n);
// N bytes from byte Offset (the position is left after them); false as above.
bool ReadExactAt(std::FILE* file, int64_t offset, void* buffer, size_t n);
// Moves to byte Offset; false for a negative offset or a failed seek.
bool SeekTo(std::FILE* file, int64_t offset);
// The size of the open file in bytes; -1 when it cannot be had.
int64_t FileSizeOf(std::FILE* file);

inline uint16_t GetLittleEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t GetLittleEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t GetLittleEndian64(const uint8_t* p)
{
    return static_cast<uint64_t>(GetLittleEndian32(p)) | static_cast<uint64_t>(GetLittleEndian32(p + 4))
                                                             << 32;
}
inline uint16_t GetBigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The text of a fixed-size field up to its first NUL.
std::string TextUpToNul(const uint8_t* p, size_t n);

} // namespace ov
