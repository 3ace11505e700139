#pragma once

#include <cstdint>
#include <string>

namespace ov::vcl {
class TBitmap;
}

namespace ov {

// A 24- or 32-bit bitmap as a baseline JPEG file in memory, through
// libjpeg-turbo, with the quality 1 (smallest) .. 100 (best); values outside
// are taken as the nearer end. False, with Bytes empty, for an 8-bit or empty
// bitmap or an encoder error.
bool JpegEncodeBitmap(const vcl::TBitmap& bitmap, int32_t quality, std::string& bytes);

} // namespace ov
