#pragma once

#include <cstddef>
#include <cstdint>

namespace ov {

// The program's own picture container, in which the world map of the
// observatory-location dialog ("WorldMap.ubp" in the program folder) is
// kept; TImg32::LoadScrambledBitmap reads it. All integers little-endian:
//
//   offset  size  field
//        0     4  "UBMP"
//        4     4  width in pixels, 1 or more
//        8     4  height in pixels, 1 or more
//       12     4  bytes of the zlib stream after the header
//       16     8  0 (reserved)
//       24     n  zlib stream of width x height 32-bit pixels $TTRRGGBB,
//                 rows from the bottom, without padding
//
// A picture of more than kUbpMaxPixels pixels is refused, so that a damaged
// header cannot ask for any amount of memory.
inline constexpr size_t kUbpHeaderBytes = 24;
inline constexpr int64_t kUbpMaxPixels = int64_t{1} << 26;

// Inflates the zlib stream of SourceSize bytes at Source into Target: the
// number of bytes it gave, or -1 when that is not positive (a damaged or cut
// stream, or one whose data do not fit into TargetSize bytes).
int64_t ZLibUncompressTo(uint8_t* target, size_t targetSize, const uint8_t* source, size_t sourceSize);

} // namespace ov
