/*
 * Draws small painted images into bitmaps and compares single pixels with colours worked out apart
 * from the drawing code. A picture test sizes the planes, paints them, sets the levels, draws into
 * a bitmap filled with a sentinel colour and reads pixels back, with rows counted from the bottom.
 * The levels have to be set before an expected colour is computed, because the byte lookup depends
 * on them. The thumbnail tests cover scaling, block means and the resized bitmap; the icon tests
 * cover the 16 x 16 grid, its raised border and the reserved background colour. The clamped colour
 * addition, tested first, then serves to build the icon expectations.
 */
#include "imagefiles/Thumbnails.h"
#include "base/image/TAImage.h"
#include "vcl/TBitmap.h"

#include "core/base/image/ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace ov {
namespace {

using test::PaintPlane;
using vcl::TBitmap;
using vcl::TPixelFormat;

// Marks pixels nobody has drawn. Its three bytes differ, so it cannot be mistaken for a grey
// result, and it is not the icon background either.
constexpr uint32_t kSentinel = 0x123456;

TBitmap FilledThumbnailImage(int32_t w, int32_t h)
{
    TBitmap bitmap(w, h, TPixelFormat::pf32bit);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            bitmap.Pixels32FromBottom(y)[x] = kSentinel;
    }
    return bitmap;
}

// Row 0 is the bottom row, so in a 16 x 16 icon y = 15 is the top. Drawing may shrink the bitmap,
// which is why the tests assert its size before they read pixels.
uint32_t At(const TBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.Pixels32FromBottom(y)[x];
}

// The display byte of V with the image's levels, read off the table the way
// the renderer reads it.
uint32_t ByteOf(const TAImage& image, float v)
{
    // The two guards keep the table index within 0 to 4095. With equal levels they catch every
    // number, so the division below never meets a zero range.
    if (v <= image.BlackLevel()) return 0;
    if (v >= image.WhiteLevel()) return 255;
    const double s = 4095.0 / (static_cast<double>(image.WhiteLevel()) - image.BlackLevel());
    // With levels 0 and 400 the scale is 10.2375, so 200.5 becomes 2052.6 and reads entry 2053.
    return image.Visu.ByteLut[static_cast<size_t>(std::nearbyint((v - image.BlackLevel()) * s))];
}

uint32_t Grey(uint32_t b)
{
    // Copies the byte into the three channels: 200 gives 0xC8C8C8. A value above 255 would carry
    // into the next channel.
    return b * 0x010101u;
}

TEST(ColourBytes, ClampByte)
{
    const int32_t cases[][2] = {{-5, 0}, {0, 0}, {17, 17}, {255, 255}, {256, 255}, {100000, 255}};
    for (const auto& c : cases) {
        // ClampByte changes its argument in place, so it works on a copy of the table entry.
        int32_t v = c[0];
        ClampByte(v);
        EXPECT_EQ(v, c[1]) << c[0];
    }
}

TEST(ColourBytes, AddToColorClampedWorksPerChannel)
{
    // Red is the high byte of the three. In the first case 0x10 - 32 falls below zero and stays 0,
    // 0xF0 + 32 passes 255 and stays 0xFF, and neither carries into a neighbour.
    const struct
    {
        uint32_t in;
        int32_t r, g, b;
        uint32_t out;
    } cases[] = {
        {0x10F080, -32, 32, 0, 0x00FF80},
        {0x8C9C8C, 40, 40, 40, 0xB4C4B4},
        {0xFF000000u | 0x010203, 1, 1, 1, 0x020304}, // the top byte is dropped
        {0x000000, -16, -16, -16, 0x000000},
        {0xFFFFFF, 300, 0, -300, 0xFFFF00},
    };
    for (const auto& c : cases) {
        uint32_t colour = c.in;
        AddToColorClamped(colour, c.r, c.g, c.b);
        EXPECT_EQ(colour, c.out) << std::hex << c.in;
    }
}

TEST(Thumbnail, WideImageShrinksTheBitmapAndSamplesBlocks)
{
    // 400 x 100 into 100 x 100: a 100 x 25 bitmap, step 4, blocks of 4 x 4.
    // A plane that rises by one per column has the block mean x + 0.5 (the
    // block covers x - 1 .. x + 2); one that rises per row, y + 0.5 (away
    // from the edge, where the block is moved inside the plane).
    TAImage image;
    image.Resize(400, 100, true);
    PaintPlane(*image.Red, [](int32_t x, int32_t) { return x; });
    // Main supplies the green channel. Its slope is twice that of red, so swapped channels or
    // swapped axes change the expected colour.
    PaintPlane(*image.Main, [](int32_t, int32_t y) { return 2 * y; });
    PaintPlane(*image.Blue, [](int32_t, int32_t) { return 50; });
    image.SetLevels(0.0f, 400.0f, 0);

    TBitmap bitmap = FilledThumbnailImage(100, 100);
    image.DrawThumbnail(bitmap);
    ASSERT_EQ(bitmap.Width(), 100);
    ASSERT_EQ(bitmap.Height(), 25);
    // Row and column 0 are left out because their blocks would begin at -1 and are moved. For i =
    // 12 and j = 50 the means are 200.5 for red, 2 * 48.5 = 97 for green and 50 for blue.
    for (const int32_t i : {1, 2, 12, 24}) {
        for (const int32_t j : {1, 2, 50, 98}) {
            const uint32_t expected = (ByteOf(image, 4.0f * j + 0.5f) << 16) |
                                      (ByteOf(image, 2.0f * (4.0f * i + 0.5f)) << 8) | ByteOf(image, 50.0f);
            EXPECT_EQ(At(bitmap, j, i), expected) << i << " " << j;
        }
    }

    // The inverted palette shows the complement of a colour pixel.
    image.SetPaletteKind(1, 0);
    // The first bitmap is still needed for the comparison and has already been cut to 25 rows, so
    // the inverted picture gets a fresh one.
    TBitmap inverted = FilledThumbnailImage(100, 100);
    image.DrawThumbnail(inverted);
    // Subtracting from 0xFFFFFF complements the channels separately, since no byte has to borrow.
    EXPECT_EQ(At(inverted, 50, 12), 0xFFFFFFu - At(bitmap, 50, 12));
}

TEST(Thumbnail, TallImageShrinksTheWidthAndMonoTakesThePalette)
{
    TAImage image;
    image.Resize(100, 400, false);
    PaintPlane(*image.Main, [](int32_t, int32_t y) { return y; });
    image.SetLevels(0.0f, 400.0f, 0);
    image.SetPaletteKind(2, 0);

    TBitmap bitmap = FilledThumbnailImage(100, 100);
    image.DrawThumbnail(bitmap);
    ASSERT_EQ(bitmap.Width(), 25);
    ASSERT_EQ(bitmap.Height(), 100);
    // A mono pixel goes from block mean to display byte to palette entry. Row 40 averages image
    // rows 159 to 162, which gives 160.5.
    for (const int32_t i : {1, 40, 98})
        EXPECT_EQ(At(bitmap, 3, i), image.Visu.Palette.Packed[ByteOf(image, 4.0f * i + 0.5f)]) << i;
}

TEST(Thumbnail, SmallImageInALargeBitmapStaysInsideTheImage)
{
    // Step 0.1: bitmap row 99 rounds to image row 10, one past the last.
    TAImage image;
    image.Resize(10, 10, false);
    // Gives each pixel its own value, so an expected number names its place: 23 is row 2, column
    // 3, where bitmap row 20 and column 30 land at step 0.1.
    PaintPlane(*image.Main, [](int32_t x, int32_t y) { return 10 * y + x; });
    image.SetLevels(0.0f, 255.0f, 0);

    TBitmap bitmap = FilledThumbnailImage(100, 100);
    image.DrawThumbnail(bitmap);
    ASSERT_EQ(bitmap.Width(), 100);
    ASSERT_EQ(bitmap.Height(), 100);
    EXPECT_EQ(At(bitmap, 0, 0), Grey(ByteOf(image, 0.0f)));
    EXPECT_EQ(At(bitmap, 30, 20), Grey(ByteOf(image, 23.0f)));
    // Row and column 99 both come to 9.9 and round to 10; they have to be held at 9, where the
    // plane contains 99.
    EXPECT_EQ(At(bitmap, 99, 99), Grey(ByteOf(image, 99.0f)));
}

TEST(Thumbnail, ThinImagesAndUnusableBitmaps)
{
    TAImage line;
    line.Resize(3000, 1, false);
    PaintPlane(*line.Main, [](int32_t, int32_t) { return 200; });
    line.SetLevels(0.0f, 255.0f, 0);
    TBitmap bitmap = FilledThumbnailImage(100, 100);
    line.DrawThumbnail(bitmap);
    EXPECT_EQ(bitmap.Width(), 100);
    // At step 30 the single image row would shrink to a thirtieth of a row, yet one row must
    // remain.
    EXPECT_EQ(bitmap.Height(), 1);
    EXPECT_EQ(At(bitmap, 99, 0), Grey(ByteOf(line, 200.0f)));

    TBitmap rgb(100, 100, TPixelFormat::pf24bit);
    line.DrawThumbnail(rgb);
    // Had the 24 bit bitmap been accepted, its height would now be 1 as above.
    EXPECT_EQ(rgb.Height(), 100);
    TBitmap empty;
    line.DrawThumbnail(empty);
    EXPECT_EQ(empty.Width(), 0);
}

TEST(Icon16, ImagesUpTo32PixelsDrawNothing)
{
    TAImage image;
    // The largest size that is still refused; the next test draws an image of 33 x 33.
    image.Resize(32, 32, false);
    TBitmap bitmap = FilledThumbnailImage(16, 16);
    image.DrawIcon16(bitmap);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(At(bitmap, x, y), kSentinel);
    }
    // A bitmap of another size is not drawn into.
    image.Resize(200, 200, false);
    // The image is now big enough, so the size of the bitmap is the one remaining reason to draw
    // nothing.
    TBitmap large = FilledThumbnailImage(32, 32);
    image.DrawIcon16(large);
    EXPECT_EQ(At(large, 31, 31), kSentinel);
}

TEST(Icon16, FullGridWithARaisedBorder)
{
    // 33 x 33: every grid point lies inside the image.
    TAImage image;
    image.Resize(33, 33, false);
    PaintPlane(*image.Main, [](int32_t, int32_t) { return 100; });
    image.SetLevels(0.0f, 255.0f, 0);
    uint32_t inner = image.DisplayColorAt(16, 16, true);
    // Icon pixels are brightened by 40 per channel before the border shifts come on top. The
    // lambda below captures inner by reference, so this step has to come first.
    AddToColorClamped(inner, 40, 40, 40);
    const auto shifted = [&](int32_t d) {
        uint32_t c = inner;
        AddToColorClamped(c, d, d, d);
        return c;
    };
    // A corner lies on two edges and takes both shifts, one after the other, here 32 twice.
    uint32_t topLeft = shifted(32);
    AddToColorClamped(topLeft, 32, 32, 32);
    uint32_t bottomRight = shifted(-16);
    AddToColorClamped(bottomRight, -16, -16, -16);

    TBitmap bitmap = FilledThumbnailImage(16, 16);
    image.DrawIcon16(bitmap);
    EXPECT_EQ(At(bitmap, 7, 7), inner);
    EXPECT_EQ(At(bitmap, 7, 15), shifted(32));  // top row
    EXPECT_EQ(At(bitmap, 0, 7), shifted(32));   // left column
    EXPECT_EQ(At(bitmap, 7, 0), shifted(-16));  // bottom row
    EXPECT_EQ(At(bitmap, 15, 7), shifted(-16)); // right column
    EXPECT_EQ(At(bitmap, 0, 15), topLeft);
    // The shifts add up to +16 only while no channel clamps on the way: 240 would go to 255 and
    // then to 239.
    EXPECT_EQ(At(bitmap, 15, 15), shifted(16)); // +32 along the top, -16 along the right
    EXPECT_EQ(At(bitmap, 15, 0), bottomRight);
    // The bottom left pixel holds the background colour although the image covers that grid point,
    // so no image colour can be read there.
    EXPECT_EQ(At(bitmap, 0, 0), kIconBackground);
}

TEST(Icon16, WideImageLeavesBackgroundAboveAndBelow)
{
    // 200 x 40: b = 12.42, grid rows -1, 0 and 1 fall inside the image.
    TAImage image;
    image.Resize(200, 40, false);
    PaintPlane(*image.Main, [](int32_t, int32_t) { return 100; });
    image.SetLevels(0.0f, 255.0f, 0);
    uint32_t inner = image.DisplayColorAt(100, 20, true);
    AddToColorClamped(inner, 40, 40, 40);

    TBitmap bitmap = FilledThumbnailImage(16, 16);
    image.DrawIcon16(bitmap);
    // Bitmap row 7 is grid row 0. Rows 5 and 9 are grid rows -2 and 2, which lie 24.84 image
    // pixels from the centre, beyond the half height of 20.
    for (const int32_t row : {1, 5, 9, 15})
        EXPECT_EQ(At(bitmap, 7, row), kIconBackground) << row;
    EXPECT_EQ(At(bitmap, 7, 7), inner);
    // The border follows the edge of the image, not that of the bitmap: row 8 is the uppermost
    // image row and row 6 the lowest.
    uint32_t top = inner;
    AddToColorClamped(top, 32, 32, 32);
    uint32_t bottom = inner;
    AddToColorClamped(bottom, -16, -16, -16);
    EXPECT_EQ(At(bitmap, 7, 8), top);
    EXPECT_EQ(At(bitmap, 7, 6), bottom);
}

TEST(Icon16, APixelOfTheBackgroundColourIsMadeDistinguishable)
{
    // Brightened by 40, 0x647464 would be the background 0x8C9C8C.
    TAImage image;
    image.Resize(64, 64, true);
    image.SetLevels(0.0f, 255.0f, 0);
    // A value of -1 means not found yet. The loop searches for plane values that display as 100
    // and 116, so the test does not rely on a linear byte table.
    float red = -1.0f;
    float green = -1.0f;
    for (int32_t v = 0; v < 256; ++v) {
        if (red < 0.0f && ByteOf(image, static_cast<float>(v)) == 100) red = static_cast<float>(v);
        if (green < 0.0f && ByteOf(image, static_cast<float>(v)) == 116) green = static_cast<float>(v);
    }
    ASSERT_GE(red, 0.0f);
    ASSERT_GE(green, 0.0f);
    PaintPlane(*image.Red, [&](int32_t, int32_t) { return red; });
    PaintPlane(*image.Main, [&](int32_t, int32_t) { return green; });
    PaintPlane(*image.Blue, [&](int32_t, int32_t) { return red; });
    // Makes sure the case is really met: 0x64 + 40 = 0x8C and 0x74 + 40 = 0x9C. With another
    // colour the final check would say nothing about the background.
    ASSERT_EQ(image.DisplayColorAt(32, 32, true), 0x647464u);

    TBitmap bitmap = FilledThumbnailImage(16, 16);
    image.DrawIcon16(bitmap);
    EXPECT_EQ(At(bitmap, 7, 7), kIconBackgroundStandIn);
}

} // namespace
} // namespace ov
