#pragma once

#include "imagefiles/CFitsioLibrary.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ov {

// Rice-coded tiles checked before CFITSIO decodes them. Its Rice decoder
// (fits_rdecomp and its short and byte forms) tests for the end of a tile's
// bytes only after each block of pixels, so a corrupt tile makes it read past
// its buffer, up to a crash. A tile that passes RiceStreamFits is read by the
// library within its bytes; every other tile makes the library fail (or
// overrun), so refusing it first changes nothing for a file the library
// reads, which CFITSIO then decodes as always.

// True when decoding Pixels samples of BytePix bytes (1, 2, or 4 for any
// other value, as the library takes it) in blocks of BlockSize pixels from the
// Length bytes at Bytes reads only those bytes: the library's decoder walked
// byte for byte, without its output.
bool RiceStreamFits(const uint8_t* bytes, size_t length, int64_t pixels, int32_t blockSize, int32_t bytePix);

// The current HDU of File (a compressed image, opened from FileName) when
// its tiles are Rice coded: true when every tile that the library would hand
// to its Rice decoder passes RiceStreamFits, its bytes lying within the file;
// false for a tile that does not or a table the walk cannot follow. True for
// any other compression.
bool RiceTilesFit(const TCFitsioLibrary& fits, TCFitsioLibrary::TFile* file, const std::string& fileName);

} // namespace ov
