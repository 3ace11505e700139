// The formats read through FreeImage: the PNM family, GIF (its first frame,
// against ffmpeg), Radiance HDR, and the image types FreeImage hands over.

#include "core/imagefiles/PictureTestSupport.h"

#include "base/options/TOVOptions.h"
#include "imagefiles/FreeImageLoaders.h"
#include "imagefiles/ImaFiles.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace picturetest;

class FreeImageLoaders : public ::testing::Test
{
protected:
    // The options are global and could keep what an earlier test set, so each test starts from a
    // reset.
    void SetUp() override { ResetGlobalOptions(); }
    TTempFolder folder_;
};

TEST_F(FreeImageLoaders, NetpbmColourFile)
{
    const std::string path = DataFile("pnm/pcxstd.ppm");
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kPicture);
    EXPECT_TRUE(opened.Image->IsColor());
    EXPECT_EQ(opened.Image->Header.GetInteger("BITPIX"), 8);
    // ReadPnm reads the file without FreeImage, so the expected pixels do not come from the code
    // under test.
    EXPECT_EQ(ImagePixels(*opened.Image), ReadPnm(path));
}

TEST_F(FreeImageLoaders, GreyPnmFilesAreMono)
{
    // 16 bits: FIT_UINT16, mono, BITPIX 16, loaded only.
    std::string pgm16 = "P5\n3 2\n65535\n";
    // With a maximum of 65535 a PGM sample takes two bytes, the high one first. 258 is 0x0102,
    // which a swap of the bytes would turn into 513.
    for (const uint32_t v : {0u, 1u, 258u, 40000u, 65535u, 7u})
        pgm16 += Be16(v);
    const TOpened sixteen = Open(folder_.Write("deep.pgm", pgm16));
    ASSERT_EQ(sixteen.Status, kStatusLoaded);
    EXPECT_FALSE(sixteen.Image->IsColor());
    EXPECT_EQ(sixteen.Image->Header.GetInteger("BITPIX"), 16);
    EXPECT_EQ(ImagePixels(*sixteen.Image), (TPixels{3, 2, 1, {0, 1, 258, 40000, 65535, 7}}));

    // Bits: black (1) becomes 0, white 255.
    const TOpened bits = Open(folder_.Write("bits.pbm", "P1\n4 2\n1 0 1 1\n0 0 0 1\n"));
    // The file is plain text: its first row 1 0 1 1 becomes 0, 255, 0, 0. One bit per pixel is
    // widened to 8, hence BITPIX 8.
    ASSERT_EQ(bits.Status, kPicture);
    EXPECT_FALSE(bits.Image->IsColor());
    EXPECT_EQ(bits.Image->Header.GetInteger("BITPIX"), 8);
    EXPECT_EQ(ImagePixels(*bits.Image), (TPixels{4, 2, 1, {0, 255, 0, 0, 255, 255, 255, 0}}));

    // The same grey picture as ".ppm" would be colour.
    const TOpened grey8 = Open(folder_.Write("grey.pgm", "P2\n2 1\n255\n10 200\n"));
    ASSERT_EQ(grey8.Status, kPicture);
    EXPECT_EQ(ImagePixels(*grey8.Image), (TPixels{2, 1, 1, {10, 200}}));
}

#ifdef ORVETICA_TEST_FFMPEG
TEST_F(FreeImageLoaders, AnimatedGifGivesItsFirstFrame)
{
    const std::string path = DataFile("gif/no_time_for_that_tiny.gif");
    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kPicture);
    // Three channels are asked for so that the layout matches ffmpeg's rgb24 output.
    const TPixels mine = ImagePixels(*opened.Image, 3);
    const std::string frames = pngtest::FfmpegFrames(path, "", "rgb24", folder_);
    const TPixels first = RawPixels(frames, mine.Width, mine.Height, 3, 1);
    EXPECT_EQ(mine, first);
    // Shows that ffmpeg found more than one frame. With a single one the comparison above would
    // not prove that the first was picked.
    EXPECT_GT(frames.size(), first.Values.size());
}
#endif

TEST_F(FreeImageLoaders, RadianceFileIsFloatColour)
{
    // Values a shared exponent holds exactly.
    const float values[4][3] = {
        {0.5f, 1.0f, 0.25f}, {2.0f, 4.0f, 1.0f}, {8.0f, 0.0f, 0.0f}, {1.5f, 1.0f, 0.5f}};
    // In this format the three channels share one exponent and keep 8 bits each. For 0.5, 1.0,
    // 0.25 the mantissas are 64, 128 and 32 at the exponent of 1.0, so nothing is lost and exact
    // comparison is allowed.
    FIBITMAP* dib = FreeImage_AllocateT(FIT_RGBF, 2, 2);
    ASSERT_NE(dib, nullptr);
    // FreeImage counts scan lines from the bottom, as the loaded image does its rows. The same
    // index 2 * y + x therefore serves for writing and for checking.
    for (int y = 0; y < 2; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(dib, y));
        for (int x = 0; x < 2; ++x)
            line[x] = {values[2 * y + x][0], values[2 * y + x][1], values[2 * y + x][2]};
    }
    const std::string path = folder_ / "sky.hdr";
    ASSERT_TRUE(FreeImage_Save(FIF_HDR, dib, path.c_str(), 0));
    FreeImage_Unload(dib);

    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status, kStatusLoaded);
    const TAImage& image = *opened.Image;
    ASSERT_TRUE(image.IsColor());
    EXPECT_TRUE(image.FloatData);
    // Float data is marked by the FloatData flag here, while BITPIX reads plain 32 and not -32.
    EXPECT_EQ(image.Header.GetInteger("BITPIX"), 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // The green channel is in Main; red and blue have planes of their own.
            EXPECT_EQ(image.Red->GetPixel(x, y), values[2 * y + x][0]);
            EXPECT_EQ(image.Main->GetPixel(x, y), values[2 * y + x][1]);
            EXPECT_EQ(image.Blue->GetPixel(x, y), values[2 * y + x][2]);
        }
}

TEST_F(FreeImageLoaders, FallbackRefusesWhatItCannotRead)
{
    TAImage image;
    // The signature is that of a GIF but no valid data follows, so recognising the type is not
    // enough for a load.
    FreeImageLoadBitmap(folder_.Write("noise.gif", "GIF89a but not really"), 0, nullptr, image);
    EXPECT_EQ(image.LoadStatus, kStatusNotLoaded);
    TAImage missing;
    FreeImageLoadBitmap(folder_ / "missing.pcx", 0, nullptr, missing);
    EXPECT_EQ(missing.LoadStatus, kStatusNotLoaded);
    // Other extensions are not slot 17's.
    TAImage other;
    // The name now ends in .txt, an extension this loader does not take, and the status is
    // expected to be 0.
    LoadFreeImageOther(DataFile("pnm/pcxstd.ppm") + ".txt", 0, nullptr, other);
    EXPECT_EQ(other.LoadStatus, 0);
}

} // namespace
} // namespace ov
