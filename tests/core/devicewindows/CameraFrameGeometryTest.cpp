/*
 * Checks the two directions between the sensor and the picture on screen. SubframeToSensor takes a
 * subframe in percent of the shown picture and gives the window on the sensor in thousandths of a
 * percent. OrientCameraFrame works on a downloaded frame in place: demosaic, quarter turn,
 * binning, mirror and border cut, as the options ask. The tests use small frames with computable
 * pixels or large even ones, so that positions, sizes and brightness can be worked out by hand.
 */
#include "devicewindows/CameraFrameGeometry.h"

#include "base/image/TAImage.h"
#include "base/options/TCameraImageOptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov::test::camera_frame_geometry {

// Each pixel holds x + 10 y, so up to a width of 10 its value tells where it came from; in wider
// frames values repeat, as (10, 0) and (0, 1) both hold 10.
std::unique_ptr<TAImage> MonoFrame(int32_t width, int32_t height)
{
    auto image = std::make_unique<TAImage>();
    image->SetSizeRaw(width, height, false);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->Main->SetPixel(x, y, static_cast<float>(x + 10 * y));
    return image;
}

TEST(CameraFrameGeometry, SubframeIsTurnedAndMirroredBackToTheSensor)
{
    struct Case
    {
        bool rotate90, flipHor, flipVer, rotate180;
        double x, y, w, h;
        int32_t ex, ey, ew, eh;
    };
    // A mirrored window starts as far from the other edge: left to right 100 - 10 - 30 = 60, top
    // to bottom 100 - 20 - 40 = 40. A quarter turn alone swaps the sides: the old y of 20 becomes
    // X, and 100 - 10 - 30 = 60 becomes Y.
    const Case cases[] = {
        {false, false, false, false, 10, 20, 30, 40, 10000, 20000, 30000, 40000},
        {false, true, false, false, 10, 20, 30, 40, 60000, 20000, 30000, 40000},
        {false, false, true, false, 10, 20, 30, 40, 10000, 40000, 30000, 40000},
        // A half turn mirrors both ways; with FlipHor as well only top to bottom.
        {false, false, false, true, 10, 20, 30, 40, 60000, 40000, 30000, 40000},
        {false, true, false, true, 10, 20, 30, 40, 10000, 40000, 30000, 40000},
        {true, false, false, false, 10, 20, 30, 40, 20000, 60000, 40000, 30000},
        {true, true, false, false, 10, 20, 30, 40, 40000, 60000, 40000, 30000},
        // Thousandths of a percent are cut, not rounded.
        {false, false, false, false, 33.33339, 0, 66.66669, 100, 33333, 0, 66666, 100000},
    };
    for (const Case& c : cases) {
        TCameraImageOptions options;
        options.Rotate90 = c.rotate90;
        options.FlipHor = c.flipHor;
        options.FlipVer = c.flipVer;
        options.Rotate180 = c.rotate180;
        const TCameraWindow window = SubframeToSensor(c.x, c.y, c.w, c.h, options);
        EXPECT_EQ(window.X, c.ex) << c.rotate90 << c.flipHor << c.flipVer << c.rotate180 << " " << c.x;
        EXPECT_EQ(window.Y, c.ey) << c.rotate90 << c.flipHor << c.flipVer << c.rotate180 << " " << c.x;
        EXPECT_EQ(window.Width, c.ew) << c.x;
        EXPECT_EQ(window.Height, c.eh) << c.x;
    }
}

TEST(CameraFrameGeometry, TurnBinAndMirrorGiveExactPixels)
{
    // Source pixel (x, y) holds x + 10 y. A quarter turn puts source (x, y)
    // at (3 - y, x) of the 4 x 6 frame, binning 2 sums 2 x 2 blocks into a
    // 2 x 3 frame, and the mirror exchanges its two columns.
    std::unique_ptr<TAImage> image = MonoFrame(6, 4);
    TCameraImageOptions options;
    options.Rotate90 = true;
    // The index is one less than the factor: 1 stands for blocks of 2 x 2.
    options.BinningIndex = 1;
    options.BinningSet = true;
    options.FlipHor = true;
    ASSERT_TRUE(OrientCameraFrame(image, options));
    ASSERT_TRUE(image->HasSize(2, 3));
    // Row first, then column: the turned frame has six rows of four pixels.
    float turned[6][4];
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            turned[x][3 - y] = static_cast<float>(x + 10 * y);
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 2; ++i) {
            // Undoes the mirror: column 0 of the result comes from block column 1. For result
            // pixel (0, 0) the block holds 10, 0, 11 and 1, so the sum is 22.
            const int32_t bi = 1 - i;
            const float sum = turned[2 * j][2 * bi] + turned[2 * j][2 * bi + 1] + turned[2 * j + 1][2 * bi] +
                              turned[2 * j + 1][2 * bi + 1];
            EXPECT_FLOAT_EQ(image->GetPixel(i, j), sum) << i << "," << j;
        }
}

TEST(CameraFrameGeometry, SizesAfterTurnBinningAndBorderCut)
{
    struct Case
    {
        bool rotate90;
        int32_t binningIndex;
        bool average;
        int32_t cutLeft, cutRight;
        int32_t width, height;
    };
    // The turn comes before the binning: 3000 x 2000 becomes 2000 x 3000 and then 1000 x 1500.
    // Binning by 3 drops the incomplete last block, as 2000 / 3 gives 666 rows. The cuts are in
    // pixels: 3000 - 100 - 20 = 2880.
    const Case cases[] = {
        {true, 0, false, 0, 0, 2000, 3000},
        {true, 1, false, 0, 0, 1000, 1500},
        {false, 2, true, 0, 0, 1000, 666},
        {false, 0, false, 100, 20, 2880, 2000},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TAImage> image = std::make_unique<TAImage>();
        image->SetSizeRaw(3000, 2000, false);
        image->Main->Fill(100.0f);
        TCameraImageOptions options;
        options.Rotate90 = c.rotate90;
        options.BinningIndex = c.binningIndex;
        options.BinningSet = true;
        options.BinningAverage = c.average;
        options.CutBorders = c.cutLeft + c.cutRight > 0;
        options.CutLeft = c.cutLeft;
        options.CutRight = c.cutRight;
        ASSERT_TRUE(OrientCameraFrame(image, options));
        EXPECT_TRUE(image->HasSize(c.width, c.height)) << image->Width() << " x " << image->Height();
        // Binning sums unless averaging is asked for: an even frame of 100 gives 400 with 2 x 2
        // blocks, but stays at 100 when averaged.
        const float expected =
            c.average || c.binningIndex == 0 ? 100.0f : 100.0f * (c.binningIndex + 1) * (c.binningIndex + 1);
        EXPECT_FLOAT_EQ(image->GetPixel(10, 10), expected);
    }
}

TEST(CameraFrameGeometry, RawFramesAreDemosaicedToWholeNumbers)
{
    std::unique_ptr<TAImage> image = MonoFrame(16, 12);
    TCameraImageOptions options;
    options.Demosaic = true;
    ASSERT_TRUE(OrientCameraFrame(image, options));
    EXPECT_TRUE(image->IsColor());
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            // Colours a pixel did not measure are worked out from its neighbours, which can give
            // fractions; comparing with the nearest whole number shows that they were rounded.
            const TAImage::TRgb rgb = image->GetRGB(x, y);
            EXPECT_EQ(rgb.R, std::nearbyint(rgb.R));
            EXPECT_EQ(rgb.G, std::nearbyint(rgb.G));
            EXPECT_EQ(rgb.B, std::nearbyint(rgb.B));
        }
    // A colour frame is left as it is.
    const uint32_t before = image->ContentSignature();
    ASSERT_TRUE(OrientCameraFrame(image, options));
    EXPECT_EQ(image->ContentSignature(), before);
}

TEST(CameraFrameGeometry, NoFrameIsNoSuccess)
{
    std::unique_ptr<TAImage> none;
    TCameraImageOptions options;
    // An empty pointer is answered with false instead of being used.
    EXPECT_FALSE(OrientCameraFrame(none, options));
}

} // namespace ov::test::camera_frame_geometry
