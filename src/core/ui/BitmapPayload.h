#pragma once

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
}

// A data block kept in the pixels of a 32-bit bitmap whose width is a
// multiple of 256: from the bottom row up, the bytes of the rows are the
// little-endian int32 0x12345678, the int32 byte count, then the payload.
//
// Copies Count payload bytes to Destination when the bitmap is such a block
// and its stored count equals Count; otherwise (another pixel format or
// width, a wrong magic or count, a negative count, or a count the pixels do
// not hold) Destination is left untouched. True when the bytes were copied.
bool ReadBitmapPayload(const vcl::TBitmap& bitmap, void* destination, int32_t count);

// The block ReadBitmapPayload reads back: a 32-bit bitmap 256 pixels wide
// holding the magic, Count and the Count bytes of Source.
vcl::TBitmap WriteBitmapPayload(const void* source, int32_t count);

} // namespace ov
