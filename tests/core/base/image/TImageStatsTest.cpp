/*
 * Checks image statistics (sum, deviation, extremes with their positions) over whole images,
 * rectangles and mask selections, and the search for the rectangle that holds non-zero data. One
 * test compares a real frame with reference figures; the others use small images whose results can
 * be worked out by hand. The statistics calls fill a TImageStats, and the mono ones also return
 * the deviation. The bounds search builds on row scans from either end and still fills its
 * rectangle when it finds no data.
 */
#include "base/image/TImageStats.h"

#include "base/image/DataBounds.h"
#include "base/image/TAImage.h"
#include "imagefiles/FitsFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov {
namespace {

TEST(ImageStats, PublishedFrameMatchesNumpy)
{
    // Figures from numpy (float64 sums of the float32 pixels, population
    // standard deviation) on the same file.
    TAImage img;
    FitsLoadImage(img, std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits", 0, true);
    ASSERT_EQ(img.Width(), 536);
    ASSERT_EQ(img.Height(), 520);
    TImageStats s;
    const double sigma = img.StatsMono(s);
    // The sum is compared exactly: the pixel sum is a whole number that a double holds without
    // rounding. A float accumulator would lose units above 16,777,216. Sigma involves a root and
    // gets a tolerance.
    EXPECT_EQ(s.Sum, 82501207.0);
    EXPECT_NEAR(sigma, 29.296945665109952, 1e-9);
    EXPECT_EQ(s.Sigma, sigma);
    EXPECT_EQ(s.Count, 536u * 520u);
    EXPECT_EQ(s.MinValue, 187.0f);
    EXPECT_EQ(s.MaxValue, 1715.0f);
    EXPECT_EQ(s.MinAll, 187.0f);
    EXPECT_EQ(s.MaxAll, 1715.0f);
    EXPECT_EQ(s.MinX, 0);
    EXPECT_EQ(s.MinY, 0);
    EXPECT_EQ(s.MaxX, 340);
    EXPECT_EQ(s.MaxY, 122);

    // Columns 100..199 of rows 50..149, corners given in reverse order.
    TImageStats r;
    // Both corners are included, so 100..199 by 50..149 gives 100 * 100 pixels. The positions of
    // the extremes are in image coordinates, not relative to the rectangle.
    EXPECT_NEAR(img.RegionStats(199, 149, 100, 50, r), 7.465786602227524, 1e-9);
    EXPECT_EQ(r.Count, 10000u);
    EXPECT_EQ(r.Sum, 2994071.0);
    EXPECT_EQ(r.MinValue, 271.0f);
    EXPECT_EQ(r.MinX, 132);
    EXPECT_EQ(r.MinY, 98);
    EXPECT_EQ(r.MaxValue, 347.0f);
    EXPECT_EQ(r.MaxX, 173);
    EXPECT_EQ(r.MaxY, 50);

    // Corners outside are clamped: the whole frame again.
    TImageStats whole;
    img.RegionStats(-10, 9999, 9999, -3, whole);
    EXPECT_EQ(whole.Sum, s.Sum);
    EXPECT_EQ(whole.Count, s.Count);
}

TEST(ImageStats, ConstantMonoImage)
{
    TAImage img;
    img.Resize(7, 5, false);
    img.Fill(5.0f);
    TImageStats s;
    EXPECT_EQ(img.StatsMono(s), 0.0);
    EXPECT_EQ(s.MinValue, 5.0f);
    EXPECT_EQ(s.MaxValue, 5.0f);
    // With equal values the first pixel visited stays the extreme. Coordinates are not negative,
    // so a sum of 0 means that all four are 0.
    EXPECT_EQ(s.MinX + s.MinY + s.MaxX + s.MaxY, 0);
    EXPECT_EQ(img.RegionStats(1, 1, 3, 3, s), 0.0);
    EXPECT_EQ(s.Count, 9u);
}

TEST(ImageStats, ActiveMaskReplacesTheRectangle)
{
    TAImage img;
    img.Resize(10, 10, false);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            img.Main->SetPixel(x, y, static_cast<float>(x + 10 * y));
    img.Mask.Allocate();
    img.Mask.SetValue(2, 3, 40000);
    img.Mask.SetValue(8, 7, 65535);
    // 32767 is just below half of the range and is not counted, while 40000 is. Selected pixels
    // count in full, so the sum is 32 + 78 and not a weighted one.
    img.Mask.SetValue(5, 5, 32767);
    TImageStats s;
    // None of the selected pixels lies in this rectangle, so a result of two pixels shows that it
    // was ignored.
    img.RegionStats(0, 0, 1, 1, s);
    EXPECT_EQ(s.Count, 2u);
    EXPECT_EQ(s.Sum, 32.0 + 78.0);
    EXPECT_EQ(s.MinX, 2);
    EXPECT_EQ(s.MinY, 3);
    EXPECT_EQ(s.MaxX, 8);
    EXPECT_EQ(s.MaxY, 7);

    // An empty selection counts nothing.
    img.Mask.Fill(0);
    img.RegionStats(0, 0, 9, 9, s);
    // Count reads 1 although no pixel was selected, so dividing by it stays defined. An empty
    // selection shows in MinValue being above MaxValue.
    EXPECT_EQ(s.Count, 1u);
    EXPECT_EQ(s.Sum, 0.0);
    EXPECT_EQ(s.Sigma, 0.0);
    EXPECT_EQ(s.MinValue, 1e25f);
    EXPECT_EQ(s.MaxValue, -1e25f);
    EXPECT_EQ(s.MinX + s.MinY + s.MaxX + s.MaxY, 0);
}

TEST(ImageStats, ColourByLuminance)
{
    TAImage img;
    img.Resize(1, 1, true);
    img.SetPixelRGB(0, 0, 10.0f, 20.0f, 30.0f);
    TImageStats s;
    img.StatsRGB(s);
    // Weights of 0.3, 0.59 and 0.11 give 3 + 11.8 + 3.3 = 18.1. MinValue refers to this luminance,
    // while MinAll and MaxAll take the single channels.
    EXPECT_NEAR(s.Sum, 18.1, 1e-5);
    EXPECT_NEAR(s.MinValue, 18.1f, 1e-5f);
    EXPECT_EQ(s.MinAll, 10.0f);
    EXPECT_EQ(s.MaxAll, 30.0f);
    TImageStats r;
    img.RegionStatsColor(0, 0, 0, 0, r);
    EXPECT_EQ(r.Sum, s.Sum);
    EXPECT_EQ(r.MinAll, 10.0f);
    EXPECT_EQ(r.MaxAll, 30.0f);
}

TEST(DataBounds, ScansSeeNegativeZeroAsData)
{
    TBWImage p;
    p.SetSize(10, 2);
    p.Fill(0.0f);
    p.SetPixel(3, 0, -0.0f);
    p.SetPixel(8, 0, 1.0f);
    // The arguments are the row and how many pixels to scan, from the left here and from the right
    // in LastNonZero. A scan of 3 covers columns 0 to 2 and misses column 3; LastNonZero with 2
    // covers columns 9 and 8. -1 means nothing was found. Negative zero equals 0.0f in a
    // comparison, so it is found by its bits.
    EXPECT_EQ(p.FirstNonZero(0, 10), 3);
    EXPECT_EQ(p.FirstNonZero(0, 3), -1);
    EXPECT_EQ(p.LastNonZero(0, 10), 8);
    EXPECT_EQ(p.LastNonZero(0, 1), -1);
    EXPECT_EQ(p.LastNonZero(0, 2), 8);
    EXPECT_EQ(p.FirstNonZero(1, 10), -1);
}

TEST(DataBounds, FindsTheDataRectangle)
{
    TBWImage p;
    p.SetSize(1000, 1000);
    p.Fill(1.0f);
    TRect r;
    EXPECT_TRUE(p.FindDataBounds(r));
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Right, 999);
    // Bottom is the smallest row and Top the largest, and both ends are inclusive.
    EXPECT_EQ(r.Bottom, 0);
    EXPECT_EQ(r.Top, 999);

    for (int32_t y = 0; y < 1000; ++y)
        for (int32_t x = 0; x < 50; ++x)
            p.SetPixel(x, y, 0.0f);
    EXPECT_TRUE(p.FindDataBounds(r));
    EXPECT_EQ(r.Left, 50);
    EXPECT_EQ(r.Right, 999);

    // A frame left by alignment: data in columns 100..899, rows 200..799.
    p.Fill(0.0f);
    for (int32_t y = 200; y < 800; ++y)
        for (int32_t x = 100; x < 900; ++x)
            p.SetPixel(x, y, 7.0f);
    EXPECT_TRUE(p.FindDataBounds(r));
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Top, 799);
    EXPECT_EQ(r.Right, 899);
    EXPECT_EQ(r.Bottom, 200);

    p.Fill(0.0f);
    // Without data the result is false, but the rectangle is set to the whole plane, not left at
    // the previous bounds.
    EXPECT_FALSE(p.FindDataBounds(r));
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 999);
    EXPECT_EQ(r.Right, 999);
    EXPECT_EQ(r.Bottom, 0);
}

TEST(DataBounds, ColourImagesIntersectRedAndBlue)
{
    TAImage img;
    img.Resize(300, 200, true);
    img.Fill(1.0f);
    for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 10; ++x)
            img.Red->SetPixel(x, y, 0.0f);
        for (int32_t x = 290; x < 300; ++x)
            img.Blue->SetPixel(x, y, 0.0f);
    }
    TRect r;
    EXPECT_TRUE(FindImageDataBounds(img, r));
    // Red has data from column 10 on and blue up to column 289, so only their common part is
    // reported.
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Right, 289);
    img.Blue->Fill(0.0f);
    // One channel without data is enough for false, and the rectangle is again the full image.
    EXPECT_FALSE(FindImageDataBounds(img, r));
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Right, 299);
}

} // namespace
} // namespace ov
