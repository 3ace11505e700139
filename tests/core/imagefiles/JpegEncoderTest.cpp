/*
 * Synthetic pictures are encoded to a JPEG byte string in memory, decoded again and compared with
 * the source byte by byte. JPEG loses detail, so that round trip allows a small difference, while
 * two decoders of the same bytes must agree exactly. The second check runs an external djpeg
 * program and is built only where ORVETICA_TEST_DJPEG is defined. Empty, 8-bit and truncated input
 * must be refused.
 */
#include "imagefiles/JpegEncoder.h"

#include "core/imagefiles/PictureTestSupport.h"
#include "imagefiles/PictureLoaders.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace ov {
namespace {

using namespace picturetest;

// Smooth colours with a little noise: a picture JPEG keeps close.
vcl::TBitmap Gradient(int32_t w, int32_t h, vcl::TPixelFormat format)
{
    vcl::TBitmap bitmap(w, h, format);
    const int32_t bytes = bitmap.BytesPerPixel();
    for (int32_t row = 0; row < h; ++row) {
        uint8_t* p = bitmap.ScanLine(row);
        for (int32_t x = 0; x < w; ++x) {
            p[x * bytes + 0] = static_cast<uint8_t>(x * 255 / w);         // blue
            p[x * bytes + 1] = static_cast<uint8_t>(row * 255 / h);       // green
            // Red stays between 128 and 134. In 32-bit pictures the fourth byte is not set here.
            p[x * bytes + 2] = static_cast<uint8_t>(128 + (x + row) % 7); // red
        }
    }
    return bitmap;
}

// Each bitmap is stepped by its own pixel size, so pictures of different depth can be compared;
// only the first three bytes of a pixel count. The loops follow a's size, so b must be at least as
// large.
int32_t LargestDifference(const vcl::TBitmap& a, const vcl::TBitmap& b)
{
    int32_t largest = 0;
    for (int32_t row = 0; row < a.Height(); ++row)
        for (int32_t x = 0; x < a.Width(); ++x)
            for (int32_t c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(a.ScanLine(row)[x * a.BytesPerPixel() + c] -
                                                     b.ScanLine(row)[x * b.BytesPerPixel() + c]));
    return largest;
}

TEST(JpegEncoder, BitmapsComeBackCloseAndQualityRulesTheSize)
{
    for (const auto format : {vcl::TPixelFormat::pf24bit, vcl::TPixelFormat::pf32bit}) {
        const vcl::TBitmap picture = Gradient(97, 61, format);
        std::string best;
        std::string worst;
        ASSERT_TRUE(JpegEncodeBitmap(picture, 100, best));
        ASSERT_TRUE(JpegEncodeBitmap(picture, 1, worst));
        EXPECT_EQ(best.substr(0, 2), "\xFF\xD8");
        EXPECT_LT(worst.size() * 2, best.size());
        const auto decoded = JpegDecodeBitmap(best);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->Width(), 97);
        EXPECT_EQ(decoded->Height(), 61);
        EXPECT_LE(LargestDifference(picture, *decoded), 8);
        // Outside 1..100 the nearer end.
        std::string clamped;
        ASSERT_TRUE(JpegEncodeBitmap(picture, 500, clamped));
        EXPECT_EQ(clamped, best);
    }
}

TEST(JpegEncoder, RefusesWhatItCannotEncode)
{
    // Starts non-empty so that the check below shows a refused encode clearing the output.
    std::string bytes = "old";
    EXPECT_FALSE(JpegEncodeBitmap(vcl::TBitmap(), 90, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(JpegEncodeBitmap(vcl::TBitmap(4, 4, vcl::TPixelFormat::pf8bit), 90, bytes));
    EXPECT_FALSE(JpegDecodeBitmap(""));
    EXPECT_FALSE(JpegDecodeBitmap("\xFF\xD8\xFF\xE0 truncated"));
}

#ifdef ORVETICA_TEST_DJPEG
TEST(JpegEncoder, DjpegDecodesTheBytesAsOurDecoderDoes)
{
    TTempFolder folder;
    const vcl::TBitmap picture = Gradient(64, 40, vcl::TPixelFormat::pf24bit);
    std::string bytes;
    ASSERT_TRUE(JpegEncodeBitmap(picture, 75, bytes));
    const std::string jpg = folder / "encoded.jpg";
    const std::string ppm = folder / "encoded.ppm";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before djpeg opens it.
    std::ofstream(jpg, std::ios::binary) << bytes;
    ASSERT_EQ(
        RunCommand(std::string(ORVETICA_TEST_DJPEG) + " -ppm -outfile " + Quoted(ppm) + " " + Quoted(jpg)),
        0);
    const TPixels reference = ReadPnm(ppm);
    const auto decoded = JpegDecodeBitmap(bytes);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(reference.Width, 64);
    ASSERT_EQ(reference.Height, 40);
    // The PPM stores red first and the bitmap blue first: c = 0 compares PPM byte 0 with bitmap
    // byte 2.
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t x = 0; x < 64; ++x)
            for (int32_t c = 0; c < 3; ++c)
                ASSERT_EQ(reference.Values[(static_cast<size_t>(row) * 64 + x) * 3 + c],
                          decoded->ScanLine(row)[x * 3 + 2 - c])
                    << x << "," << row;
}
#endif

} // namespace
} // namespace ov
