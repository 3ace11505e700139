#include "ui/BitmapPayload.h"

#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ov {
namespace bitmap_payload_test {

// Writes the byte stream of a payload block into a bitmap, from its bottom
// row up: the magic, the stored count, then the payload bytes 1, 2, 3, ...
void WriteBlock(vcl::TBitmap& bitmap, uint32_t magic, int32_t storedCount, int32_t payloadBytes)
{
    std::vector<uint8_t> stream(8 + static_cast<size_t>(payloadBytes));
    std::memcpy(stream.data(), &magic, 4);
    std::memcpy(stream.data() + 4, &storedCount, 4);
    for (int32_t i = 0; i < payloadBytes; ++i)
        stream[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    const size_t rowBytes = static_cast<size_t>(bitmap.BytesPerRow());
    for (size_t offset = 0; offset < stream.size(); offset += rowBytes) {
        const size_t n = std::min(rowBytes, stream.size() - offset);
        std::memcpy(bitmap.RowFromBottom(static_cast<int32_t>(offset / rowBytes)), stream.data() + offset, n);
    }
}

TEST(ReadBitmapPayload, CopiesABlockRunningOverSeveralRows)
{
    // 1024 bytes a row: the payload runs from the bottom row into the next.
    vcl::TBitmap bitmap(256, 3, vcl::TPixelFormat::pf32bit);
    WriteBlock(bitmap, 0x12345678, 1500, 1500);
    std::vector<uint8_t> out(1500, 0);
    ASSERT_TRUE(ReadBitmapPayload(bitmap, out.data(), 1500));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], static_cast<uint8_t>(i + 1)) << i;
}

TEST(ReadBitmapPayload, LeavesTheDestinationAloneOnAnyMismatch)
{
    struct TCase
    {
        const char* Name;
        int32_t Width;
        vcl::TPixelFormat Format;
        uint32_t Magic;
        int32_t Stored;
        int32_t Asked;
    };
    const TCase cases[] = {
        {"24-bit", 256, vcl::TPixelFormat::pf24bit, 0x12345678, 16, 16},
        {"1000 pixels wide", 1000, vcl::TPixelFormat::pf32bit, 0x12345678, 16, 16},
        {"wrong count", 256, vcl::TPixelFormat::pf32bit, 0x12345678, 16, 15},
        {"wrong magic", 256, vcl::TPixelFormat::pf32bit, 0x12345679, 16, 16},
        {"negative count", 256, vcl::TPixelFormat::pf32bit, 0x12345678, -4, -4},
        // The stored count matches but is more than the pixels hold: the
        // bytes after them are never read.
        {"beyond the pixels", 256, vcl::TPixelFormat::pf32bit, 0x12345678, 2041, 2041},
        {"empty", 0, vcl::TPixelFormat::pf32bit, 0x12345678, 0, 0},
    };
    for (const TCase& c : cases) {
        vcl::TBitmap bitmap(c.Width, 2, c.Format);
        if (bitmap.BytesPerRow() >= 8) WriteBlock(bitmap, c.Magic, c.Stored, 0);
        std::vector<uint8_t> out(4096, 0xAA);
        EXPECT_FALSE(ReadBitmapPayload(bitmap, out.data(), c.Asked)) << c.Name;
        EXPECT_EQ(out.front(), 0xAA) << c.Name;
        EXPECT_EQ(out.back(), 0xAA) << c.Name;
    }
    // The largest count the pixels hold is read.
    vcl::TBitmap full(256, 2, vcl::TPixelFormat::pf32bit);
    WriteBlock(full, 0x12345678, 2040, 2040);
    std::vector<uint8_t> out(2040, 0);
    EXPECT_TRUE(ReadBitmapPayload(full, out.data(), 2040));
    EXPECT_EQ(out.back(), static_cast<uint8_t>(2040));
}

// A written block is read back only at its own count; it fills whole rows
// of 256 pixels, the magic and the count first.
TEST(WriteBitmapPayload, ReadsBackAtItsCount)
{
    std::vector<uint8_t> bytes(2000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    const vcl::TBitmap bitmap = WriteBitmapPayload(bytes.data(), 2000);
    EXPECT_EQ(bitmap.Width(), 256);
    EXPECT_EQ(bitmap.Height(), 2);
    std::vector<uint8_t> out(2000, 0);
    ASSERT_TRUE(ReadBitmapPayload(bitmap, out.data(), 2000));
    EXPECT_EQ(out, bytes);
    EXPECT_FALSE(ReadBitmapPayload(bitmap, out.data(), 1999));
    uint8_t none = 0;
    const vcl::TBitmap empty = WriteBitmapPayload(&none, 0);
    EXPECT_TRUE(ReadBitmapPayload(empty, &none, 0));
}

} // namespace bitmap_payload_test
} // namespace ov
