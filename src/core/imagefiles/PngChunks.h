#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace ov {

namespace platform {
class TReplacingFile;
}

// The chunks of PNG and animated PNG files as the PNG codec (TPNGManager)
// writes and finds them. Every chunk is a big-endian length, four type
// letters, the data and the CRC-32 of type and data. The writers return false
// on a write error.

// A colour of a palette.
struct TPngRgb
{
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// The PNG standard's CRC-32 of the type letters followed by the data.
uint32_t PngCrc32(std::string_view type, const uint8_t* data, size_t length);

// Length, type, data and CRC. Length must be at most kPngMaxChunkLength.
bool PngWriteChunk(platform::TReplacingFile& file, uint32_t length, std::string_view type,
                   const uint8_t* data);
inline constexpr uint32_t kPngMaxChunkLength = 0x7FFFFFFF;

// The eight bytes every PNG file begins with.
bool PngWriteSignature(platform::TReplacingFile& file);
// Size, depth and colour type; compression, filter and interlace 0.
bool PngWriteIHDR(platform::TReplacingFile& file, int32_t width, int32_t height, int32_t bitDepth,
                  int32_t colorType);
// The first Entries colours of the palette.
bool PngWritePLTE(platform::TReplacingFile& file, const TPngRgb* palette, int32_t entries);
// A tEXt chunk whose data are Text as it stands (keyword, NUL, text).
bool PngWriteText(platform::TReplacingFile& file, std::string_view text);
// Animation control: the number of frames and of plays (0 endless).
bool PngWriteAcTL(platform::TReplacingFile& file, uint32_t frames, uint32_t plays);
// Frame control of a full-canvas frame at offset (0, 0), shown DelayMs
// milliseconds (numerator DelayMs, at most 65535, denominator 1000), dispose
// and blend operations 0.
bool PngWriteFcTL(platform::TReplacingFile& file, uint32_t sequence, int32_t width, int32_t height,
                  int32_t delayMs);
// The zlib stream of an image: one IDAT chunk, or as many as a stream beyond
// the largest chunk length needs.
bool PngWriteIDAT(platform::TReplacingFile& file, const uint8_t* data, size_t size);
// A frame's data chunk; Data begins with the four bytes of its sequence
// number.
bool PngWriteFdAT(platform::TReplacingFile& file, const uint8_t* data, uint32_t size);
// The fixed 12 bytes of the end chunk.
bool PngWriteIEND(platform::TReplacingFile& file);

// Walks the chunks of the open PNG file from Position (-1 stands for 8, just
// after the signature) to the next chunk of the type: its data length, with
// the file positioned at its data and Position at the chunk after it. -1 at
// IEND (Position after it), or when no complete chunk head can be read or a
// chunk claims more bytes than the file has left (Position at that chunk).
// CRCs are not checked.
int64_t PngFindChunkFile(std::FILE* file, std::string_view type, int64_t& position);

// The PNG standard's Paeth predictor: left, up or upper-left, whichever is
// closest to left + up - upperLeft, ties in that order.
inline int32_t PaethPredictor(int32_t left, int32_t up, int32_t upperLeft)
{
    const int32_t p = left + up - upperLeft;
    const int32_t pa = p > left ? p - left : left - p;
    const int32_t pb = p > up ? p - up : up - p;
    const int32_t pc = p > upperLeft ? p - upperLeft : upperLeft - p;
    if (pa <= pb && pa <= pc) return left;
    return pb <= pc ? up : upperLeft;
}

// The size of the file in bytes; -1 when it cannot be opened.
int64_t FileSizeOf(const std::string& fileName);

// Big-endian bytes of a value, as PNG (and MPEG) store numbers.
inline void PutBigEndian32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline uint32_t GetBigEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

} // namespace ov
