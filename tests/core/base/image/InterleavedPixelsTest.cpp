/*
 * Checks how TAImage takes over interleaved pixel buffers of 8-bit, 16-bit and float samples. Each
 * buffer is laid out by hand, handed over with its bits per pixel, and read back through the
 * planes and the mask. The image must already have its size and its colour or mono form, since the
 * calls receive only a pointer and a depth. The 8-bit layout starts with blue, the other two with
 * red, and a fourth sample is alpha or is skipped.
 */
#include "base/image/TAImage.h"

#include "core/base/image/ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ov {
namespace {

using test::MakeBlank;

// Reads as 238 in a byte and 61166 in a 16-bit word, both above the largest pixel values stored
// beside it (212 and 60012), so a wrong row step shows up as a mismatch.
constexpr uint8_t kPad = 0xEE;

TEST(InterleavedPixels, Rgba8RowsOf24BitPixelsStartOnFourByteBoundaries)
{
    // Width 3: 9 bytes of pixels, 3 bytes of padding per row.
    TAImage image;
    MakeBlank(image, 3, 2, true);
    std::vector<uint8_t> bytes(24, kPad);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // The value encodes its place: hundreds for the channel, tens for the row, units for
            // the column. Pixel (2, 1) starts at byte 12 + 6 = 18, and its red is 212.
            uint8_t* p = bytes.data() + 12 * y + 3 * x;
            p[0] = static_cast<uint8_t>(10 * y + x);       // blue
            p[1] = static_cast<uint8_t>(100 + 10 * y + x); // green
            p[2] = static_cast<uint8_t>(200 + 10 * y + x); // red
        }
    }
    image.FromRGBA8(bytes.data(), 24, true);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(image.Blue->GetPixel(x, y), 10 * y + x);
            EXPECT_EQ(image.Main->GetPixel(x, y), 100 + 10 * y + x);
            EXPECT_EQ(image.Red->GetPixel(x, y), 200 + 10 * y + x);
        }
    }
    // 24-bit pixels have no alpha: the mask stays without values.
    EXPECT_FALSE(image.Mask.IsAllocated());
}

TEST(InterleavedPixels, Rgba8AlphaGoesToTheMaskScaledTo16Bits)
{
    TAImage image;
    MakeBlank(image, 4, 1, true);
    // Alpha is multiplied by 257, which maps 255 exactly to 65535: 128 becomes 32896 and 1 becomes
    // 257.
    const uint8_t bytes[] = {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 10, 11, 12, 1};
    image.FromRGBA8(bytes, 32, true);
    ASSERT_TRUE(image.Mask.IsAllocated());
    EXPECT_EQ(image.Mask.GetValue(0, 0), 0);
    EXPECT_EQ(image.Mask.GetValue(1, 0), 32896);
    EXPECT_EQ(image.Mask.GetValue(2, 0), 65535);
    EXPECT_EQ(image.Mask.GetValue(3, 0), 257);
    EXPECT_TRUE(image.Mask.Modified);
    EXPECT_EQ(image.Red->GetPixel(1, 0), 6.0f);
    EXPECT_EQ(image.Main->GetPixel(1, 0), 5.0f);
    EXPECT_EQ(image.Blue->GetPixel(1, 0), 4.0f);

    // Without UseAlpha the fourth byte is only skipped.
    TAImage plain;
    MakeBlank(plain, 4, 1, true);
    plain.FromRGBA8(bytes, 32, false);
    EXPECT_FALSE(plain.Mask.IsAllocated());
    // Red 12 is byte 14, so pixels are still four bytes apart although alpha is ignored.
    EXPECT_EQ(plain.Red->GetPixel(3, 0), 12.0f);
}

TEST(InterleavedPixels, Rgba8IntoAMonoImageKeepsTheGreenByte)
{
    TAImage image;
    MakeBlank(image, 2, 1, false);
    // Alpha reaches the mask even though the image has no planes for blue and red.
    const uint8_t bytes[] = {1, 2, 3, 128, 4, 5, 6, 128};
    image.FromRGBA8(bytes, 32, true);
    EXPECT_FALSE(image.IsColor());
    EXPECT_EQ(image.Main->GetPixel(0, 0), 2.0f);
    EXPECT_EQ(image.Main->GetPixel(1, 0), 5.0f);
    EXPECT_EQ(image.Mask.GetValue(0, 0), 32896);
}

TEST(InterleavedPixels, OtherPixelSizesAndMonoImagesAreLeftAlone)
{
    TAImage image;
    MakeBlank(image, 2, 2, true);
    // Every byte is nonzero, so any copy would disturb the blank planes. The 64 bytes also cover
    // the largest valid layout used below, 48 bytes for 2 x 2 pixels at 96 bits.
    const std::vector<uint8_t> bytes(64, 9);
    image.FromRGBA8(bytes.data(), 16, false);
    image.FromRGBA16(reinterpret_cast<const uint16_t*>(bytes.data()), 32, false);
    image.FromRGB32(reinterpret_cast<const float*>(bytes.data()), 64);
    for (const TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()})
        EXPECT_EQ(plane->GetPixel(1, 1), 0.0f);

    TAImage mono;
    MakeBlank(mono, 2, 2, false);
    // These depths are valid for their calls; here it is the missing colour planes that make them
    // do nothing.
    mono.FromRGBA16(reinterpret_cast<const uint16_t*>(bytes.data()), 48, false);
    mono.FromRGB32(reinterpret_cast<const float*>(bytes.data()), 96);
    EXPECT_EQ(mono.Main->GetPixel(1, 1), 0.0f);
}

TEST(InterleavedPixels, Rgba16RowsOf48BitPixelsArePaddedAndAlphaIsCopied)
{
    // Width 3 at 48 bits: 18 bytes of pixels, 20 per row.
    TAImage image;
    MakeBlank(image, 3, 2, true);
    std::vector<uint8_t> bytes(40, kPad);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // Red comes first here, unlike in the 8-bit layout. Values around 60000 would turn
            // negative if the words were read as signed.
            const uint16_t words[3] = {static_cast<uint16_t>(60000 + 10 * y + x),
                                       static_cast<uint16_t>(30000 + 10 * y + x),
                                       static_cast<uint16_t>(10 * y + x)};
            std::memcpy(bytes.data() + 20 * y + 6 * x, words, sizeof words);
        }
    }
    image.FromRGBA16(reinterpret_cast<const uint16_t*>(bytes.data()), 48, true);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(image.Red->GetPixel(x, y), 60000 + 10 * y + x);
            EXPECT_EQ(image.Main->GetPixel(x, y), 30000 + 10 * y + x);
            EXPECT_EQ(image.Blue->GetPixel(x, y), 10 * y + x);
        }
    }
    EXPECT_FALSE(image.Mask.IsAllocated());

    TAImage rgba;
    MakeBlank(rgba, 2, 1, true);
    // Alpha already has the mask's range, so 40000 must arrive unscaled.
    const uint16_t words[] = {1, 2, 3, 40000, 4, 5, 6, 65535};
    rgba.FromRGBA16(words, 64, true);
    EXPECT_EQ(rgba.Mask.GetValue(0, 0), 40000);
    EXPECT_EQ(rgba.Mask.GetValue(1, 0), 65535);
    EXPECT_TRUE(rgba.Mask.Modified);
    EXPECT_EQ(rgba.Blue->GetPixel(1, 0), 6.0f);
}

TEST(InterleavedPixels, Rgb32CopiesFloatsBitForBitAndSkipsTheFourth)
{
    TAImage image;
    MakeBlank(image, 2, 2, true);
    // A NaN never equals itself and -0.0 equals 0.0, so these two samples are compared by their
    // bits below.
    const float nan = std::bit_cast<float>(0x7FC01234u);
    const float pixels[] = {1.5f, -2.0f, nan,  99.0f, 3e30f, 0.25f, -0.0f, 99.0f,
                            7.0f, 8.0f,  9.0f, 99.0f, 10.0f, 11.0f, 12.0f, 99.0f};
    image.FromRGB32(pixels, 128);
    EXPECT_EQ(image.Red->GetPixel(0, 0), 1.5f);
    EXPECT_EQ(image.Main->GetPixel(0, 0), -2.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(image.Blue->GetPixel(0, 0)), 0x7FC01234u);
    EXPECT_EQ(std::bit_cast<uint32_t>(image.Blue->GetPixel(1, 0)), 0x80000000u);
    EXPECT_EQ(image.Red->GetPixel(0, 1), 7.0f);
    EXPECT_EQ(image.Blue->GetPixel(1, 1), 12.0f);

    // At 96 bits the pixels follow each other without a fourth float, so pixel (0, 1) starts at
    // the seventh value.
    const float packed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    image.FromRGB32(packed, 96);
    EXPECT_EQ(image.Red->GetPixel(1, 0), 4.0f);
    EXPECT_EQ(image.Main->GetPixel(0, 1), 8.0f);
    EXPECT_EQ(image.Blue->GetPixel(1, 1), 12.0f);
}

} // namespace
} // namespace ov
