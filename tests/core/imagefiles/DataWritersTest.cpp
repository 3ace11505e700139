// The TIFF, text and raw data writers and the view writers, read back by the
// program's own readers and by libtiff.

#include "core/imagefiles/PictureTestSupport.h"
#include "core/imagefiles/TiffTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/ImageWriters.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ov {
namespace {

using namespace picturetest;

// Tests that write a file with one of the savers and read it back through Open. The global options
// are reset before and after each test because the raw test fills GlobalOptions.Raw, and those
// settings would otherwise reach the tests that run after it.
class DataWriters : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

// A W x H image whose pixel (x, y) of plane p is F(x, y, p).
template <class F> std::unique_ptr<TAImage> MakeImage(int32_t w, int32_t h, bool colour, F f)
{
    // A mono image has only its Main plane filled, and f is called for it with p = 1, not 0. A
    // term such as p * 50 therefore adds 50 to each mono pixel.
    auto image = std::make_unique<TAImage>();
    image->Resize(w, h, colour);
    TBWImage* planes[] = {image->Red.get(), image->Main.get(), image->Blue.get()};
    for (int p = 0; p < 3; ++p) {
        TBWImage* plane = colour ? planes[p] : (p == 1 ? image->Main.get() : nullptr);
        if (plane == nullptr) continue;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                plane->SetPixel(x, y, f(x, y, p));
    }
    image->Header.SetImageFormat(w, h, 32, colour);
    // A card with a known value lets a test see whether the header text went through the file.
    image->Header.SetString("OBJECT", "M 42", true);
    return image;
}

void ExpectSamePixels(const TAImage& a, const TAImage& b)
{
    // ASSERT leaves only this helper, not the calling test: when the sizes differ the contents are
    // not compared, but the caller goes on.
    ASSERT_TRUE(a.SameSize(b, true));
    EXPECT_TRUE(a.SameContent(b));
}

TEST_F(DataWriters, TiffKeepsWholeDataAndHeader)
{
    struct TCase
    {
        bool Colour;
        float Scale;
        int32_t Bits;
    };
    // The pattern gives whole numbers from 0 to 255, which fit 8 bits. Scaled by 250 they stay
    // whole and below 65536 (255 * 250 = 63750), so the file must have 16 bits and still lose
    // nothing.
    for (const TCase c :
         {TCase{false, 1.0f, 8}, TCase{true, 1.0f, 8}, TCase{false, 250.0f, 16}, TCase{true, 250.0f, 16}}) {
        SCOPED_TRACE(testing::Message() << c.Colour << " " << c.Bits);
        const auto image = MakeImage(7, 5, c.Colour, [&](int32_t x, int32_t y, int p) {
            return static_cast<float>((x * 31 + y * 7 + p * 50) % 256) * c.Scale;
        });
        const std::string path = folder_ / "data.tif";
        ASSERT_TRUE(SaveImageTIFF(*image, path));
        const TOpened back = Open(path);
        ASSERT_NE(back.Status & kStatusLoaded, 0);
        EXPECT_NE(back.Status & kStatusHeaderFromFile, 0);
        ExpectSamePixels(*image, *back.Image);
        EXPECT_EQ(back.Image->Header.GetInteger("BITPIX"), c.Bits);
        bool found = false;
        EXPECT_EQ(back.Image->Header.GetString("OBJECT", found), "M 42");
#ifdef ORVETICA_TEST_LIBTIFF
        const TPixels peer = LibtiffPixels(path);
        ASSERT_EQ(peer.Width, 7);
        ASSERT_EQ(peer.Channels, c.Colour ? 3 : 1);
        // libtiff's first sample: the top row's first pixel, red first.
        EXPECT_EQ(peer.Values.at(0), static_cast<uint16_t>(image->RedPlane().GetPixel(0, 4)));
        // The last sample is the bottom row's last pixel, blue last. Image rows count from the
        // bottom, so that is (6, 0). In the 8-bit colour case it is (6 * 31 + 2 * 50) % 256 = 30.
        EXPECT_EQ(peer.Values.at(peer.Values.size() - 1),
                  static_cast<uint16_t>(image->BluePlane().GetPixel(6, 0)));
#endif
    }
}

TEST_F(DataWriters, TiffScalesOtherDataByTheDisplayLevels)
{
    // Each row holds -100, 0, 100 and 200. Against the levels 0 and 200 these are a value below
    // black, black itself, the middle and white.
    auto image = MakeImage(4, 2, false, [](int32_t x, int32_t, int) { return -100.0f + 100.0f * x; });
    image->FloatData = true;
    image->SetLevels(0.0f, 200.0f, 0);
    image->Header.SetDisplayLevels(0.0f, 200.0f, 0.0f);
    const std::string path = folder_ / "float.tif";
    ASSERT_TRUE(SaveImageTIFF(*image, path));
    const TOpened back = Open(path);
    ASSERT_NE(back.Status & kStatusLoaded, 0);
    EXPECT_EQ(back.Image->Header.GetInteger("BITPIX"), 16);
    EXPECT_EQ(back.Image->Main->GetPixel(0, 0), 0.0f);     // below black
    // 100 / 200 * 65535 is 32767.5, expected as 32768.
    EXPECT_EQ(back.Image->Main->GetPixel(2, 0), 32768.0f); // 100 of 200
    EXPECT_EQ(back.Image->Main->GetPixel(3, 1), 65535.0f); // white
    bool found = false;
    // The card must follow the scaled pixels: the upper level set as 200 comes back as 65535.
    EXPECT_EQ(back.Image->Header.GetFloat("AVISUMAX", found), 65535.0);
}

TEST_F(DataWriters, TextImageReadsBackExactly)
{
    for (const bool colour : {false, true}) {
        // The values span many magnitudes: red at (0, 0) is about -1.3e-7, while row 3 lies near
        // 37037. The comparison is exact, so the text has to carry enough digits to give back the
        // same float, up to nine significant ones.
        const auto image = MakeImage(3, 4, colour, [](int32_t x, int32_t y, int p) {
            return (x - 1.3f) * 1e-7f + y * 12345.678f - p * 0.1f;
        });
        const std::string path = folder_ / "image.txt";
        ASSERT_TRUE(SaveImageText(*image, path));
        const TOpened back = Open(path);
        // The whole status is compared, not one bit: the text holds only sizes, kind and values,
        // so kStatusHeaderFromFile must not be set.
        ASSERT_EQ(back.Status, kStatusLoaded);
        ExpectSamePixels(*image, *back.Image);
    }
    const auto small = MakeImage(1, 1, false, [](int32_t, int32_t, int) { return 2.5f; });
    const std::string path = folder_ / "one.txt";
    ASSERT_TRUE(SaveImageText(*small, path));
    // Pins the layout byte by byte: two size lines, the kind, then the value, each ended by CR LF,
    // the last one too. Both sizes are 1, so their order does not show here.
    EXPECT_EQ(ReadBytes(path), "1\r\n1\r\nMONO\r\n2.5\r\n");
}

TEST_F(DataWriters, RawFloatsReadBackThroughTheUserRawFormat)
{
    for (const bool colour : {false, true}) {
        const auto image = MakeImage(
            5, 3, colour, [](int32_t x, int32_t y, int p) { return x * 0.25f - y * 1000.5f + p * 7.0f; });
        const std::string path = folder_ / "frame.raw";
        ASSERT_TRUE(SaveImageRaw(*image, path));
        // Only the samples are written, four bytes each: 60 bytes for mono and 180 for colour. Any
        // header or padding would change the size.
        EXPECT_EQ(std::filesystem::file_size(path), 5u * 3u * 4u * (colour ? 3u : 1u));
        // The file does not describe itself, so the reader must be told size, sample type and
        // plane layout before Open. BitsKind 3 goes with the 4-byte floats written above,
        // ImageKind 5 with three colour planes and 0 with a single one.
        GlobalOptions.Raw.Enabled = true;
        GlobalOptions.Raw.FileExt = "*.raw";
        GlobalOptions.Raw.DimX = 5;
        GlobalOptions.Raw.DimY = 3;
        GlobalOptions.Raw.BitsKind = 3;
        GlobalOptions.Raw.ImageKind = colour ? 5 : 0;
        GlobalOptions.Raw.EndianPC = true;
        const TOpened back = Open(path);
        ASSERT_NE(back.Status & kStatusLoaded, 0);
        ExpectSamePixels(*image, *back.Image);
    }
}

TEST_F(DataWriters, FailedWritesReportAndLeaveNothing)
{
    const auto image = MakeImage(2, 2, false, [](int32_t, int32_t, int) { return 1.0f; });
    // A folder that does not exist, and a name that is a folder.
    const std::string missing = folder_ / "missing/a";
    const std::string sub = folder_ / "sub.tif";
    // The folder has the name of a TIFF file, so the path looks valid to the savers and only the
    // writing can fail.
    std::filesystem::create_directory(sub);
    for (const std::string& path : {missing, sub}) {
        EXPECT_FALSE(SaveImageTIFF(*image, path));
        EXPECT_FALSE(SaveImageText(*image, path));
        EXPECT_FALSE(SaveImageRaw(*image, path));
    }
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    // The one entry allowed is the folder made above. A second one would be a partly written or
    // temporary file left by a failed save. The iterator does not descend into sub.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(DataWriters, ViewBitmapsAreGreyOrColour)
{
    // Multiplying by 0x010101 puts the same number into red, green and blue, so every pixel is
    // grey: 80 at x = 2 in row 0, 81 in row 1. The writers are given a 32-bit bitmap and must
    // still make a mono file of it.
    vcl::TBitmap bitmap(3, 2, vcl::TPixelFormat::pf32bit);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t x = 0; x < 3; ++x)
            reinterpret_cast<uint32_t*>(bitmap.ScanLine(r))[x] =
                0x010101u * static_cast<uint32_t>(40 * x + r);
    for (const bool tiff : {true, false}) {
        const std::string path = folder_ / (tiff ? "view.tif" : "view.png");
        ASSERT_TRUE(tiff ? SaveBitmapTIFF(bitmap, path) : SaveBitmapPNG(bitmap, path));
        const TOpened grey = Open(path);
        ASSERT_NE(grey.Status & kStatusLoaded, 0);
        EXPECT_FALSE(grey.Image->IsColor());
        // Bitmap row 0 is the top: image row 1.
        EXPECT_EQ(grey.Image->Main->GetPixel(2, 1), 80.0f);
        EXPECT_EQ(grey.Image->Main->GetPixel(2, 0), 81.0f);
    }
    // One pixel with unequal channels is enough to make the whole file colour. 0x102030 is red 16,
    // green 32 and blue 48, and green is read back from Main.
    reinterpret_cast<uint32_t*>(bitmap.ScanLine(0))[0] = 0x00102030u;
    const std::string path = folder_ / "colour.tif";
    ASSERT_TRUE(SaveBitmapTIFF(bitmap, path));
    const TOpened colour = Open(path);
    ASSERT_TRUE(colour.Image->IsColor());
    EXPECT_EQ(colour.Image->Red->GetPixel(0, 1), 16.0f);
    EXPECT_EQ(colour.Image->Main->GetPixel(0, 1), 32.0f);
    EXPECT_EQ(colour.Image->Blue->GetPixel(0, 1), 48.0f);
}

TEST_F(DataWriters, JpegViewIsReadBackCloseToTheBitmap)
{
    // JPEG is lossy, so the bitmap has one colour throughout: without edges the values should come
    // back within the 3 levels allowed below.
    vcl::TBitmap bitmap(16, 8, vcl::TPixelFormat::pf32bit);
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t x = 0; x < 16; ++x)
            reinterpret_cast<uint32_t*>(bitmap.ScanLine(r))[x] = 0x00604020u;
    const std::string path = folder_ / "view.jpg";
    ASSERT_TRUE(SaveBitmapJPEG(bitmap, path, 5));
    const TOpened back = Open(path);
    ASSERT_NE(back.Status & kStatusLoaded, 0);
    ASSERT_TRUE(back.Image->IsColor());
    EXPECT_NEAR(back.Image->Red->GetPixel(3, 3), 0x60, 3);
    EXPECT_NEAR(back.Image->Blue->GetPixel(3, 3), 0x20, 3);
    EXPECT_FALSE(SaveBitmapJPEG(bitmap, folder_ / "missing/view.jpg", 5));
}

TEST_F(DataWriters, SixteenBitViewFollowsTheDisplayLevels)
{
    // The pixels are 1000, 1500 and 2000, that is black, middle and white for the levels set next.
    auto image = MakeImage(3, 1, false, [](int32_t x, int32_t, int) { return 1000.0f + 500.0f * x; });
    image->SetLevels(1000.0f, 2000.0f, 0);
    for (const bool tiff : {true, false}) {
        const std::string path = folder_ / (tiff ? "view16.tif" : "view16.png");
        ASSERT_TRUE(SaveView16(*image, path, tiff));
        const TOpened back = Open(path);
        ASSERT_NE(back.Status & kStatusLoaded, 0);
        EXPECT_EQ(back.Image->Main->GetPixel(0, 0), 0.0f);
        // The middle is 500 / 1000 * 65535 = 32767.5. The tolerance of 40 still tells true 16-bit
        // output from widened 8-bit values, whose nearest steps, 127 * 257 and 128 * 257, are
        // about 128 away.
        EXPECT_NEAR(back.Image->Main->GetPixel(1, 0), 32768.0f, 40.0f);
        EXPECT_EQ(back.Image->Main->GetPixel(2, 0), 65535.0f);
    }
}

} // namespace
} // namespace ov
