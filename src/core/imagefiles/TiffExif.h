#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ov {

// The TIFF-style directories of camera pictures (TIFF files, the EXIF block
// of JPEG files, TIFF-based raw files) and the "HEAP" directories of old
// Canon raw files, read without decoding pixels: what the program wants of
// them becomes FITS-like header lines (EXPOSURE, DATE-OBS, COMMENT) for
// TFitsStrings::AddFromText, and the plain TIFF loader gets the geometry of
// an uncompressed image.
//
// Hostile files cannot make the walks endless: the EXIF walk reads at most
// kMaxTiffDirectories directories and never one offset twice; the CRW walk
// descends at most kMaxCrwDepth heaps deep, never into a heap it has read,
// and reads at most kMaxCrwEntries entries in all.
inline constexpr int32_t kMaxTiffDirectories = 8;
inline constexpr int32_t kMaxCrwDepth = 8;
inline constexpr int32_t kMaxCrwEntries = 5000;

// What TiffReadExif finds.
struct TTiffInfo
{
    // Header lines separated by CR LF, in directory order.
    std::string InfoText;
    // Tags 256 and 257, as SHORT or LONG.
    int32_t Width = 0;
    int32_t Height = 0;
    // Bits per sample (tag 258), times 3 for three samples per pixel; 0 when
    // the file holds no TIFF header at all.
    int32_t Bits = 0;
    // The first strip's offset (tag 273).
    int64_t DataOffset = 0;
    // Tag 259 (1 when absent); 99 for two or four samples per pixel.
    int32_t Compression = 1;
    // Tag 339 (1 when absent): 1 unsigned, 2 signed, 3 IEEE float.
    int32_t SampleFormat = 1;
    // Tag 284 (1 when absent): 2 stores each sample in a plane of its own.
    int32_t PlanarConfiguration = 1;
    // The strips' bytes when they follow each other without a gap from
    // DataOffset (tags 273 and 279); -1 when they do not, or are not known.
    int64_t ContiguousBytes = -1;
    // The TIFF header is "MM".
    bool BigEndian = false;
    // The ImageDescription (tag 270) when it holds a FITS header ("SIMPLE  ="),
    // up to its first NUL; else empty.
    std::string FitsText;
};

// Reverses the bytes of a 32-bit or 16-bit word.
void SwapBytes32InPlace(uint32_t& value);
void SwapBytes16InPlace(uint16_t& value);

// The 4-byte value field of a directory entry by its type: BYTE the first
// byte, SHORT the first 16-bit word, LONG and ASCII (its offset) the 32-bit
// word, each in the file's byte order; any other type the bytes as a
// little-endian word.
uint32_t TiffReadValue(const uint8_t field[4], int32_t type, bool bigEndian);

// Where the TIFF header of a JPEG file's EXIF block lies: 12 when "Exif"
// stands at 6 and a TIFF header at 12; else the first TIFF header (with its
// first directory right behind it) in the first 16 blocks of 256 bytes,
// which overlap by 16 bytes; -1 when there is none.
int64_t ExifFindInJpeg(std::FILE* file);

// The directories of a TIFF file, or of the EXIF block of another file: the
// first directory and the EXIF directory it points to (the next-directory
// links are not followed). Lines: EXPOSURE from ExposureTime (at least
// 0.001 s, "####0.000" right-aligned in 20 columns), DATE-OBS from DateTime
// and DateTimeOriginal (made ISO: "2023-05-17T21:30:00"; DateTimeDigitized
// gives none), and a COMMENT for every other text of more than 4 bytes (up to
// 79 characters; control characters in a text become blanks). A read error
// ends the directory it happens in; what was found stays.
TTiffInfo TiffReadExif(const std::string& fileName);

// The header lines of an old Canon raw file (".crw"): DATE-OBS from the
// capture time, COMMENT lines with the camera's maker and model and other
// texts; empty when the file is not one.
std::string CrwReadInfo(const std::string& fileName);
// Walks the heap of Length bytes at Start and its sub-heaps, appending their
// lines to InfoText. Raises EOrvetica("File read error") when the file ends
// inside a heap; the lines found so far stay.
void CrwReadHeap(std::FILE* file, int64_t start, int64_t length, std::string& infoText);

} // namespace ov
