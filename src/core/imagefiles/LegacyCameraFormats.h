#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ov {

// Frames of older astronomical CCD cameras and their software: SBIG files
// (a text header, then plain or row-compressed 16-bit rows), PIC, ST4, PIX
// (also split over two or three files), CCD (12-bit packed rows), IMG and
// headerless 16-bit frames recognised by their size. Each is a loader of the
// table (ImaFiles.h) that makes a mono image with row 0 at the bottom. All
// numbers in these files are little-endian and unsigned.

// Ch when it can belong to a number ("+", "-", ".", digits, "E", "e"), else 0.
char HeaderNumberChar(char ch);

// The number in Text from position Start (counted from 1): characters are
// skipped up to the first digit or sign, then the run of number characters is
// read with "." as the decimal point. Default when no digit or sign follows
// or the run is not one number ("5-3", "1e").
double HeaderReadNumber(std::string_view text, int32_t start, double defaultValue);

// Decodes one compressed SBIG row of Length bytes into Width pixels: at
// least 2 x Width bytes are the plain 16-bit values; otherwise a 16-bit
// start value, then a byte per further pixel (0x80: a 16-bit value follows;
// below 0x80: added to the previous value; above: added minus 256), values
// kept within 16 bits. False, without reading past the row, when the bytes
// end before the pixels do.
bool SbigDecodeRow(const uint8_t* bytes, size_t length, int32_t width, float* pixels);

} // namespace ov
