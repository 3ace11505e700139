#include "documents/drawing/TImg8.h"

#include "vcl/EOrvetica.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ov {
namespace {

TEST(TImg8, GreyFromColourIsNeverBelowTwenty)
{
    // A black buffer gives 20 everywhere, at full and at half size.
    const std::vector<uint32_t> black(6 * 4, 0xFF000000u);
    TImg8 full;
    full.SetSize(6, 4);
    full.FromRGB32(black.data());
    TImg8 half;
    half.SetSize(3, 2);
    half.FromRGB32Half(black.data(), 6);
    for (const TImg8* s : {&full, &half})
        for (int32_t i = 0; i < s->Count; ++i)
            EXPECT_EQ(s->Pixels[i], 20) << i;

    // (28 blue + 151 green + 77 red) shr 8; the transparency byte plays no part.
    const std::vector<uint32_t> colours = {0x00FFFFFFu, 0xAB808080u, 0x00FF0000u,
                                           0x0000FF00u, 0x000000FFu, 0x00202020u};
    TImg8 grey;
    grey.SetSize(3, 2);
    grey.FromRGB32(colours.data());
    EXPECT_EQ(std::vector<uint8_t>(grey.Pixels, grey.Pixels + 6),
              (std::vector<uint8_t>{255, 128, 76, 150, 27, 32}));
    EXPECT_EQ(GreyOfRGB32(0x000000FFu), 27u);
}

TEST(TImg8, HalfSizeAveragesTwoByTwoBlocks)
{
    // Source 4 x 2: the left block is white and black pixels, the right one a
    // dark grey whose average falls below 20.
    const std::vector<uint32_t> source = {0x00FFFFFFu, 0x00000000u, 0x00080808u, 0x00040404u,
                                          0x00FFFFFFu, 0x00000000u, 0x00040404u, 0x00080808u};
    EXPECT_EQ(GreyOfRGB32Pair(source.data()), 127u);
    TImg8 half;
    half.SetSize(2, 1);
    half.FromRGB32Half(source.data(), 4);
    EXPECT_EQ(half.GetPixel(0, 0), 127);
    EXPECT_EQ(half.GetPixel(1, 0), 20);

    // Rows of the source lie SourceWidth pixels apart, row 2i under 2i + 1.
    std::vector<uint32_t> tall(6 * 4, 0);
    tall[2 * 6 + 4] = tall[2 * 6 + 5] = tall[3 * 6 + 4] = tall[3 * 6 + 5] = 0x00C8C8C8u;
    TImg8 two;
    two.SetSize(3, 2);
    two.FromRGB32Half(tall.data(), 6);
    EXPECT_EQ(two.GetPixel(2, 1), 200);
    EXPECT_EQ(two.GetPixel(2, 0), 20);
}

TEST(TImg8, BilinearSampling)
{
    TImg8 s;
    s.SetSize(3, 2);
    const uint8_t values[] = {10, 20, 30, 40, 50, 60};
    for (int32_t i = 0; i < 6; ++i)
        s.Pixels[i] = values[i];
    struct Case
    {
        float x;
        float y;
        uint32_t expected;
    };
    // Pixel centres lie at whole coordinates; weights count in 1/256.
    const Case cases[] = {
        {0.0f, 0.0f, 10},
        {0.5f, 0.0f, 15},
        {0.0f, 0.5f, 25},
        {0.5f, 0.5f, 30},
        // Left of the first column: pixel (0, 0) blended with the zero outside.
        {-0.5f, 0.0f, 5},
        // The last cell is read through the edge check, zeros beyond.
        {2.0f, 1.0f, 60},
        {2.5f, 1.0f, 30},
        {-10.0f, 0.0f, 0},
        {1e20f, 0.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.SampleBilinear(c.x, c.y), c.expected) << c.x << " " << c.y;

    // Halves of 256 x - 0.5 go to even: 128.5 gives the weight 128 (255 * 128
    // shr 8 = 127), 130.5 gives 130 (129).
    TImg8 ramp;
    ramp.SetSize(2, 1);
    ramp.Pixels[0] = 0;
    ramp.Pixels[1] = 255;
    EXPECT_EQ(ramp.SampleBilinear(129.0f / 256, 0.0f), 127);
    EXPECT_EQ(ramp.SampleBilinear(131.0f / 256, 0.0f), 129);
    EXPECT_EQ(BilinearByte(255, 255, 0, 0, 0, 255), (255u * 255 * 255) >> 16);
}

TEST(TImg8, SizeAccessAndBitmaps)
{
    TImg8 s;
    EXPECT_FALSE(s.HasPixels());
    vcl::TBitmap bitmap(5, 3, vcl::TPixelFormat::pf8bit);
    EXPECT_FALSE(s.LoadFromBitmap(bitmap));
    s.SetSize(5, 3);
    EXPECT_EQ(s.Count, 15);
    s.SetPixel(4, 2, 77);
    s.SetPixel(5, 0, 1);
    s.SetPixel(0, -1, 1);
    const uint8_t* before = s.Pixels;
    s.SetSize(5, 3);
    EXPECT_EQ(s.Pixels, before);
    EXPECT_EQ(s.GetPixel(4, 2), 77);
    EXPECT_EQ(s.GetPixel(5, 2), 0);
    EXPECT_EQ(s.GetPixelClamped(9, 9), 77);

    // A width of 5 pads the bitmap's rows to 8 bytes; the copy skips the
    // padding and turns the top-down rows over.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t x = 0; x < 8; ++x)
            bitmap.ScanLine(row)[x] = static_cast<uint8_t>(x < 5 ? 10 * row + x : 99);
    ASSERT_TRUE(s.LoadFromBitmap(bitmap));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(s.GetPixel(x, y), 10 * (2 - y) + x) << x << " " << y;

    vcl::TBitmap other(5, 4, vcl::TPixelFormat::pf8bit);
    vcl::TBitmap colour(5, 3, vcl::TPixelFormat::pf32bit);
    EXPECT_FALSE(s.LoadFromBitmap(other));
    EXPECT_FALSE(s.LoadFromBitmap(colour));
    EXPECT_EQ(s.GetPixel(0, 2), 0);

    s.Clear();
    EXPECT_EQ(s.Count, 0);
    EXPECT_EQ(s.GetPixelClamped(0, 0), 0);
    EXPECT_THROW(s.SetSize(65536, 65536), EOrvetica);
}

} // namespace
} // namespace ov
