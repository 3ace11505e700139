#pragma once

#include <cstdint>

namespace ov {

// What a header promises, checked against what the file can hold before a
// reader reserves the pixels or hands the file to a library that would: a
// file of a few bytes whose header claims 30,000 x 30,000 pixels is refused
// at once (with the status of a file cut short), instead of costing
// gigabytes and a minute. Uncompressed layouts are held to their exact byte
// count; compressed ones to the largest ratio their coding can reach, so
// that every file which really holds its picture still loads.

// True when Bytes bytes from byte Offset lie within a file of FileSize bytes.
inline bool FileHolds(int64_t fileSize, int64_t offset, int64_t bytes)
{
    return fileSize >= 0 && offset >= 0 && bytes >= 0 && offset <= fileSize && bytes <= fileSize - offset;
}

// True when Stored bytes of a coding that gives at most Ratio bytes for each
// byte it stores can decode into Decoded bytes.
inline bool CodingCanHold(int64_t stored, int64_t decoded, int64_t ratio)
{
    if (stored <= 0 || ratio <= 0) return decoded <= 0;
    return decoded / ratio <= stored;
}

} // namespace ov
