#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ov {

// Fills one row of samples, Row 0 the top row: Channels samples a pixel
// (red, green, blue), 8-bit bytes or 16-bit words in the machine's order.
using TTiffRowFill = std::function<void(int32_t row, uint8_t* out)>;

// A baseline TIFF file, little-endian, uncompressed in one strip: grey
// (Channels 1) or RGB (3), 8 or 16 bits a sample, 72 dpi, with Description
// as its ImageDescription when not empty. False when the pixels do not fit a
// TIFF file (4 GB) or the file cannot be written; the file replaces one of
// the name only once written completely.
bool WriteTiffFile(const std::string& fileName, int32_t width, int32_t height, int32_t channels, int32_t bits,
                   std::string_view description, const TTiffRowFill& fillRow);

} // namespace ov
