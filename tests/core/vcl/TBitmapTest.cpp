/*
 * Exercises the pixel memory of TBitmap: row padding, row addressing, resizing and conversion
 * between 8, 24 and 32 bits. ScanLine counts rows from the top and the FromBottom methods count
 * them from the bottom, but both reach the same memory. A conversion works in place and changes
 * the row layout, so the tests fetch their row pointers again after it. Sizes too large to hold
 * have to raise EOrvetica.
 */
#include "vcl/TBitmap.h"

#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ov::vcl {
namespace {

TEST(TBitmap, RowsArePaddedToFourBytes)
{
    struct Case
    {
        TPixelFormat format;
        int32_t width;
        int32_t bytesPerPixel;
        int32_t stride;
    };
    // The stride is width times bytes per pixel, rounded up to a multiple of four: 5 pixels of 3
    // bytes make 15 and become 16, 5 of one byte become 8.
    const Case cases[] = {
        {TPixelFormat::pf8bit, 5, 1, 8},   {TPixelFormat::pf8bit, 8, 1, 8},
        {TPixelFormat::pf24bit, 5, 3, 16}, {TPixelFormat::pf24bit, 4, 3, 12},
        {TPixelFormat::pf32bit, 5, 4, 20}, {TPixelFormat::pf32bit, 0, 4, 0},
    };
    for (const Case& c : cases) {
        const TBitmap bitmap(c.width, 3, c.format);
        EXPECT_EQ(bitmap.BytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(bitmap.BytesPerRow(), c.stride) << c.width;
        EXPECT_EQ(bitmap.Width(), c.width);
        EXPECT_EQ(bitmap.Height(), 3);
        EXPECT_EQ(bitmap.PixelFormat(), c.format);
        // A bitmap of width 0 has rows without bytes, so its scan lines are not asked for.
        if (c.width > 0) {
            EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), c.stride);
        }
    }
}

TEST(TBitmap, NewPixelsAreZeroAndNegativeSidesEmpty)
{
    const TBitmap bitmap(3, 2, TPixelFormat::pf24bit);
    // Three pixels of 3 bytes fill 9 of the 12 bytes in a row; the loop runs to the stride and so
    // checks the 3 padding bytes as well.
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t i = 0; i < bitmap.BytesPerRow(); ++i)
            EXPECT_EQ(bitmap.ScanLine(row)[i], 0);
    // Negative sides become 0 and do not raise, unlike sizes that are too large.
    const TBitmap empty(-4, -1, TPixelFormat::pf32bit);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);
    const TBitmap standard;
    EXPECT_EQ(standard.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(standard.Width(), 0);
}

TEST(TBitmap, RowFromBottomCountsImageRowsUpward)
{
    TBitmap bitmap(2, 3, TPixelFormat::pf32bit);
    for (int32_t y = 0; y < 3; ++y)
        bitmap.Pixels32FromBottom(y)[1] = 0x100u + static_cast<uint32_t>(y);
    // The top scan line holds image row 2, the last one image row 0.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(0))[1], 0x102u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(2))[1], 0x100u);
    EXPECT_EQ(bitmap.RowFromBottom(0), bitmap.ScanLine(2));
    // The const reference selects the const overloads, which have to agree with the writable ones
    // on the direction of the rows.
    const TBitmap& view = bitmap;
    EXPECT_EQ(view.Pixels32FromBottom(1)[1], 0x101u);
    EXPECT_EQ(view.RowFromBottom(2), view.ScanLine(0));
}

TEST(TBitmap, SetSizeClearsThePixels)
{
    TBitmap bitmap(2, 2, TPixelFormat::pf32bit);
    bitmap.Pixels32FromBottom(0)[0] = 7;
    // The pixel that held 7 exists in the new size too, yet it must read 0: a resize keeps no
    // content, so callers have to draw again.
    bitmap.SetSize(3, 1);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 1);
    EXPECT_EQ(bitmap.BytesPerRow(), 12);
    EXPECT_EQ(bitmap.Pixels32FromBottom(0)[0], 0u);
}

TEST(TBitmap, ThirtyTwoBitConvertsToTwentyFourDroppingTheFourthByte)
{
    TBitmap bitmap(3, 2, TPixelFormat::pf32bit);
    bitmap.Pixels32FromBottom(0)[2] = 0xAA112233u;
    bitmap.Pixels32FromBottom(1)[0] = 0x00445566u;
    bitmap.ConvertTo24Bit();
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.BytesPerRow(), 12);
    // Pixel 2 starts at byte 2 * 3 = 6. Bytes are stored blue first, so 0xAA112233 becomes 0x33,
    // 0x22, 0x11, and 0xAA has no place left.
    const uint8_t* bottom = bitmap.RowFromBottom(0);
    EXPECT_EQ(bottom[6], 0x33); // blue
    EXPECT_EQ(bottom[7], 0x22); // green
    EXPECT_EQ(bottom[8], 0x11); // red
    const uint8_t* top = bitmap.RowFromBottom(1);
    EXPECT_EQ(top[0], 0x66);
    EXPECT_EQ(top[1], 0x55);
    EXPECT_EQ(top[2], 0x44);
    EXPECT_EQ(top[3], 0);
}

TEST(TBitmap, TwentyFourAndEightBitWidenToTheViewsThirtyTwoBits)
{
    TBitmap colour(3, 2, TPixelFormat::pf24bit);
    uint8_t* bottom = colour.RowFromBottom(0);
    bottom[6] = 0x33; // blue
    bottom[7] = 0x22; // green
    bottom[8] = 0x11; // red
    colour.ConvertTo32Bit();
    EXPECT_EQ(colour.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(colour.Width(), 3);
    EXPECT_EQ(colour.Height(), 2);
    // The added fourth byte is 0, not an opaque 0xFF, so code that compares whole 32-bit pixels
    // can rely on a clear top byte after widening.
    EXPECT_EQ(colour.Pixels32FromBottom(0)[2], 0x00112233u);
    EXPECT_EQ(colour.Pixels32FromBottom(0)[0], 0u);
    EXPECT_EQ(colour.Pixels32FromBottom(1)[2], 0u);

    TBitmap indexed(2, 1, TPixelFormat::pf8bit);
    // A table entry has the layout of a 32-bit pixel, so index 3 widens to exactly this value. The
    // other pixel keeps index 0 and comes out black.
    indexed.ColorTable[3] = 0x123456u;
    indexed.RowFromBottom(0)[1] = 3;
    indexed.ConvertTo32Bit();
    EXPECT_EQ(indexed.Pixels32FromBottom(0)[0], 0u);
    EXPECT_EQ(indexed.Pixels32FromBottom(0)[1], 0x123456u);

    // Back and forth keeps the colours; a 32-bit bitmap stays as it is.
    colour.ConvertTo24Bit();
    colour.ConvertTo32Bit();
    colour.ConvertTo32Bit();
    EXPECT_EQ(colour.Pixels32FromBottom(0)[2], 0x00112233u);
}

TEST(TBitmap, EightBitConvertsThroughItsColourTable)
{
    TBitmap bitmap(2, 2, TPixelFormat::pf8bit);
    // A new 8-bit bitmap starts with a grey ramp, where entry 200 is 0xC8 in all three channels.
    // Only entry 3 is replaced, so index 200 still converts to grey below.
    EXPECT_EQ(bitmap.ColorTable[200], 0xC8C8C8u);
    bitmap.ColorTable[3] = 0x123456u;
    bitmap.RowFromBottom(0)[0] = 3;
    bitmap.RowFromBottom(1)[1] = 200;
    bitmap.ConvertTo24Bit();
    const uint8_t* bottom = bitmap.RowFromBottom(0);
    EXPECT_EQ(bottom[0], 0x56);
    EXPECT_EQ(bottom[1], 0x34);
    EXPECT_EQ(bottom[2], 0x12);
    EXPECT_EQ(bottom[3], 0); // index 0 is black
    const uint8_t* top = bitmap.RowFromBottom(1);
    EXPECT_EQ(top[3], 200);
    EXPECT_EQ(top[4], 200);
    EXPECT_EQ(top[5], 200);

    // Converting a 24-bit bitmap changes nothing.
    bitmap.ConvertTo24Bit();
    EXPECT_EQ(bitmap.RowFromBottom(0)[0], 0x56);
}

TEST(TBitmap, SizesBeyondMemoryRaise)
{
    // A row longer than 2 GiB.
    EXPECT_THROW(TBitmap(std::numeric_limits<int32_t>::max(), 1, TPixelFormat::pf32bit), EOrvetica);
    TBitmap bitmap(2, 2, TPixelFormat::pf24bit);
    // The width fits an int32_t but the row does not: 1073741823 pixels of 3 bytes are 3221225469
    // bytes, above the limit of 2147483647.
    EXPECT_THROW(bitmap.SetSize(std::numeric_limits<int32_t>::max() / 2, 1), EOrvetica);
}

} // namespace
} // namespace ov::vcl
