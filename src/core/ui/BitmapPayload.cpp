/*
 * Packs a byte block into bitmap pixels and takes it out again, treating the rows from the bottom
 * up as one continuous stream. Writing builds the whole stream in memory, then cuts it into rows;
 * reading checks format, size, magic and count before it copies a payload byte.
 */
#include "ui/BitmapPayload.h"

#include "vcl/TBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ov {

namespace {

constexpr uint32_t kPayloadMagic = 0x12345678u;
constexpr int64_t kPayloadHeaderBytes = 8;
constexpr int32_t kWidthUnit = 256;

// Copies Size bytes of the pixel stream from Offset on, row by row from the
// bottom row up; the caller has checked that they lie within the pixels.
void CopyStream(const vcl::TBitmap& bitmap, int64_t offset, int64_t size, uint8_t* out)
{
    const int64_t rowBytes = bitmap.BytesPerRow();
    while (size > 0) {
        const auto y = static_cast<int32_t>(offset / rowBytes);
        const int64_t inRow = offset % rowBytes;
        // A piece ends at the row's edge, since the next row is looked up afresh: with 1024-byte
        // rows, offset 1020 and size 8 give 4 bytes from row 0 and 4 from row 1.
        const int64_t n = std::min(size, rowBytes - inRow);
        std::memcpy(out, bitmap.RowFromBottom(y) + inRow, static_cast<size_t>(n));
        out += n;
        offset += n;
        size -= n;
    }
}

uint32_t ReadWord(const vcl::TBitmap& bitmap, int64_t offset)
{
    uint8_t bytes[4];
    CopyStream(bitmap, offset, 4, bytes);
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void PutWord(uint8_t* out, uint32_t value)
{
    for (int32_t i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

bool ReadBitmapPayload(const vcl::TBitmap& bitmap, void* destination, int32_t count)
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit || bitmap.Width() % kWidthUnit != 0) return false;
    const int64_t pixelBytes = int64_t{bitmap.BytesPerRow()} * bitmap.Height();
    // Must precede ReadWord, which checks no bounds: a bitmap too small for the header fails here
    // even with count 0. The 64-bit sum cannot overflow for a large count.
    if (count < 0 || kPayloadHeaderBytes + count > pixelBytes) return false;
    if (ReadWord(bitmap, 0) != kPayloadMagic) return false;
    if (ReadWord(bitmap, 4) != static_cast<uint32_t>(count)) return false;
    CopyStream(bitmap, kPayloadHeaderBytes, count, static_cast<uint8_t*>(destination));
    return true;
}

vcl::TBitmap WriteBitmapPayload(const void* source, int32_t count)
{
    std::vector<uint8_t> stream(static_cast<size_t>(kPayloadHeaderBytes + std::max(count, 0)));
    PutWord(stream.data(), kPayloadMagic);
    PutWord(stream.data() + 4, static_cast<uint32_t>(count));
    if (count > 0) std::memcpy(stream.data() + kPayloadHeaderBytes, source, static_cast<size_t>(count));
    const size_t rowBytes = size_t{kWidthUnit} * 4;
    // Rounds up to whole rows: 1016 payload bytes plus the header fill one row exactly, 1017 take
    // two.
    const auto rows = static_cast<int32_t>((stream.size() + rowBytes - 1) / rowBytes);
    vcl::TBitmap bitmap(kWidthUnit, rows, vcl::TPixelFormat::pf32bit);
    // The last row may be filled only in part; the stored count tells where the payload ends.
    for (size_t offset = 0; offset < stream.size(); offset += rowBytes)
        std::memcpy(bitmap.RowFromBottom(static_cast<int32_t>(offset / rowBytes)), stream.data() + offset,
                    std::min(rowBytes, stream.size() - offset));
    return bitmap;
}

} // namespace ov
