#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TFitsStrings;

// A few lines about an image file without loading its pixels, for the
// windows that list files: its size and depth, its observation time and the
// header cards it carries; and the test that tells a dropped star list from
// an image. Every probe catches its own read errors and gives its empty or
// default result: nothing here raises for an unreadable file.

// Appends to, or replaces, Lines for the file, by its lower-cased extension:
// - FITS (".fits", ".fit", ".fts", ".fz"), or any file when Header (a header
//   the caller holds) is given: the header cards (history items cut to 76
//   characters), " width x height x bitpix" before them and, when the header
//   tells the observation time, exposure or temperature, that text first.
// - JPEG and BMP: " width x height x 8"; PGM, PBM and PPM: " width x height
//   x bits".
// - PNG: the lines become the FITS header of its text chunk (if any) under
//   " width x height x depth"; TIFF: its EXIF lines and FITS header under
//   " width x height x bits". A PNG or TIFF whose size cannot be read ends
//   here with false.
// - Then, except for a FITS header with an information text or given by
//   the caller, " " and the EXIF date found in the file's first bytes
//   (ReadFileDate), else "? " and the file's modification time, go first.
// True when the file's size or header could be read.
bool FileInfoText(std::vector<std::string>& lines, const std::string& fileName, const TFitsStrings* header);

struct TPngInfo
{
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitDepth = 0;
    // RGB or palette samples.
    bool Colour = false;
    // The text chunk's payload (TPNGManager::Text).
    std::string HeaderText;
};
// Size, depth and text of a PNG file (TPNGManager::ReadInfoFile); all 0 or
// empty when it cannot be read.
TPngInfo PngReadInfo(const std::string& fileName);

struct TPnmSize
{
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Bits = 8;
};
// The size of a PNM picture (P1 to P6) from its first 1,023 bytes: blanks
// and up to 10 comment lines skipped (not beyond byte 800), then width,
// height and the maximum value (255 when absent); Bits 16 for a maximum
// value of 256 .. 65,535. 0 x 0 and 8 bits when it cannot be read, or a side
// lies outside 1 .. 30,000.
TPnmSize PnmReadHeader(const std::string& fileName);

// The first date and time in the EXIF form ("2023:05:17 21:30:00") among the
// file's first 8,000 bytes; empty when there is none or the file cannot be
// read.
std::string ReadFileDate(const std::string& fileName);

// A ".sta" or ".txt" file whose first 30 bytes (up to a NUL) hold "star
// file" or "stars database" after the 8th character, or "Orvetica
// Photometry" anywhere, case-sensitive: the title lines of the program's
// star lists.
bool IsStarListFile(const std::string& fileName);

} // namespace ov
