// The subframe guide window's frame arithmetic: where the subframe lies in
// a full-frame dark, the dark's alignment and subtraction, and the guide
// star's position.
#include "devicewindows/SubGuideFrame.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace ov::test::subguide_frame {

void FillPattern(TBWImage& plane, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(100.0f, 900.0f);
    for (int32_t y = 0; y < plane.Height; ++y)
        for (int32_t x = 0; x < plane.Width; ++x)
            plane.SetPixel(x, y, value(random));
}

// The frame as the camera read it at Corner of the dark, with a sky of
// Sky on top of the dark current.
void FrameFromDark(const TBWImage& dark, int32_t cx, int32_t cy, float sky, TBWImage& frame)
{
    for (int32_t y = 0; y < frame.Height; ++y)
        for (int32_t x = 0; x < frame.Width; ++x)
            frame.SetPixel(x, y, dark.GetPixel(cx + x, cy + y) + sky);
}

TEST(SubGuideFrame, DarkCornerFollowsTheMirrors)
{
    struct TCase
    {
        bool MirrorX, MirrorY;
        int32_t X0, Y0;
    };
    // Subframe left 10 %, top 20 %, 25 % wide, 50 % high of a 1000 x 800 dark.
    const TCase cases[] = {
        {false, false, 100, 240},
        {true, false, 650, 240},
        {false, true, 100, 160},
        {true, true, 650, 160},
    };
    for (const TCase& c : cases) {
        int32_t x0 = -1;
        int32_t y0 = -1;
        DarkCorner(1000, 800, 10000, 20000, 25000, 50000, c.MirrorX, c.MirrorY, x0, y0);
        EXPECT_EQ(x0, c.X0) << c.MirrorX << c.MirrorY;
        EXPECT_EQ(y0, c.Y0) << c.MirrorX << c.MirrorY;
    }
}

TEST(SubGuideFrame, FindsADarkShiftedByTwoAndMinusOne)
{
    TBWImage dark;
    dark.SetSize(80, 60);
    FillPattern(dark, 5);
    TBWImage frame;
    frame.SetSize(24, 20);
    const int32_t x0 = 30;
    const int32_t y0 = 20;
    FrameFromDark(dark, x0 + 2, y0 - 1, 1000.0f, frame);

    int32_t dx = 0;
    int32_t dy = 0;
    AlignDark(frame, dark, x0, y0, dx, dy);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, -1);

    SubtractAlignedDark(frame, dark, x0, y0);
    for (int32_t y = 0; y < frame.Height; ++y)
        for (int32_t x = 0; x < frame.Width; ++x)
            ASSERT_NEAR(frame.GetPixel(x, y), 1000.0f, 1e-3f) << x << " " << y;
}

TEST(SubGuideFrame, EqualSumsTakeTheFirstOffset)
{
    TBWImage dark;
    dark.SetSize(40, 40);
    dark.Fill(300.0f);
    TBWImage frame;
    frame.SetSize(16, 16);
    frame.Fill(700.0f);
    int32_t dx = 9;
    int32_t dy = 9;
    AlignDark(frame, dark, 10, 10, dx, dy);
    // Rows outer from -3 up, columns inner from -3 up.
    EXPECT_EQ(dx, -3);
    EXPECT_EQ(dy, -3);

    // Columns striped every third pixel, the frame read one column on: the
    // fits at -2 and +1 are both exact, on every row; the first row and the
    // first of the two columns win.
    TBWImage stripes;
    stripes.SetSize(40, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            stripes.SetPixel(x, y, (x % 3) == 0 ? 900.0f : 100.0f);
    FrameFromDark(stripes, 11, 10, 0.0f, frame);
    AlignDark(frame, stripes, 10, 10, dx, dy);
    EXPECT_EQ(dx, -2);
    EXPECT_EQ(dy, -3);
}

TEST(SubGuideFrame, SubtractionStaysWithinTheSampleRange)
{
    TBWImage dark;
    dark.SetSize(8, 8);
    dark.Fill(500.0f);
    dark.SetPixel(3, 3, -70000.0f);
    TBWImage frame;
    frame.SetSize(8, 8);
    frame.Fill(200.0f);
    SubtractDarkAt(frame, dark, 0, 0);
    EXPECT_EQ(frame.GetPixel(0, 0), 0.0f);
    EXPECT_EQ(frame.GetPixel(3, 3), 65535.0f);
    // Beyond the dark's edge nothing is taken off.
    frame.Fill(200.0f);
    SubtractDarkAt(frame, dark, 4, 0);
    EXPECT_EQ(frame.GetPixel(7, 0), 200.0f);
    EXPECT_EQ(frame.GetPixel(3, 0), 0.0f);
}

// A Gaussian star of width Sigma at (X, Y) on a sky of 100.
void DrawStar(TBWImage& plane, double x, double y, double sigma, double peak)
{
    for (int32_t j = 0; j < plane.Height; ++j)
        for (int32_t i = 0; i < plane.Width; ++i) {
            const double r2 = (i - x) * (i - x) + (j - y) * (j - y);
            plane.SetPixel(i, j, static_cast<float>(100.0 + peak * std::exp(-r2 / (2.0 * sigma * sigma))));
        }
}

TEST(SubGuideFrame, MeasuresTheBrightestStarToAFifthOfAPixel)
{
    TAImage image;
    image.Resize(40, 36, false);
    DrawStar(*image.Main, 14.3, 17.6, 1.4, 5000.0);
    // A fainter star elsewhere is not the guide star.
    for (int32_t j = 0; j < 5; ++j)
        image.Main->AddToPixel(30 + j % 2, 6 + j / 2, 400.0f);
    double x = 0.0;
    double y = 0.0;
    MeasureGuideStar(image, x, y);
    // The small aperture pulls a little towards the brightest pixel.
    EXPECT_NEAR(x, 14.3, 0.2);
    EXPECT_NEAR(y, 17.6, 0.2);
}

TEST(SubGuideFrame, SlitMeasureAtTheLock)
{
    TBWImage plane;
    plane.SetSize(40, 40);
    DrawStar(plane, 20.4, 19.7, 1.3, 3000.0);
    double x = 0.0;
    double y = 0.0;
    // Off whole pixels: the signal centroid about the lock.
    MeasureStarAtLock(plane, 20.3, 19.9, x, y);
    EXPECT_NEAR(x, 20.4, 0.25);
    EXPECT_NEAR(y, 19.7, 0.25);
    // On whole pixels: the centroid in the 5 x 5 box.
    MeasureStarAtLock(plane, 20.0, 20.0, x, y);
    EXPECT_NEAR(x, 20.4, 0.25);
    EXPECT_NEAR(y, 19.7, 0.25);
}

} // namespace ov::test::subguide_frame
