/*
 * Checks the region, outside and border fills on small images with known contents. A test prepares
 * the planes, runs a fill in place and compares the pixels with values worked out by hand, with a
 * copy of the image, or, where noise is added, with the mean and deviation from StatsOf. Copies
 * are taken before the call, because the fills overwrite the image they are given. Rectangles are
 * passed as two x limits followed by two y limits.
 */
#include "imaging/RegionFills.h"

#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace ov::region_fills_test {

using test::FillRandom;
using test::SamePixels;

// Mean and standard deviation of the pixels of P inside (Inside) or outside
// the rectangle.
struct TStats
{
    double Mean;
    double Sigma;
};
// All four limits are inclusive. Sigma comes from running sums as the root of the mean square less
// the squared mean, so a plane of exactly 3 gives 9 - 9 = 0 without rounding. The chosen part must
// hold at least one pixel, or 0 / 0 makes both results NaN.
TStats StatsOf(const TBWImage& p, int32_t x1, int32_t x2, int32_t y1, int32_t y2, bool inside)
{
    double s = 0.0, s2 = 0.0;
    int64_t n = 0;
    for (int32_t y = 0; y < p.Height; ++y)
        for (int32_t x = 0; x < p.Width; ++x) {
            if ((x >= x1 && x <= x2 && y >= y1 && y <= y2) != inside) continue;
            const double v = p.GetPixel(x, y);
            s += v;
            s2 += v * v;
            ++n;
        }
    const double mean = s / n;
    return {mean, std::sqrt(s2 / n - mean * mean)};
}

// Modes beyond 0 to 2 act like the nearest valid one: -4 replaces as 0 does, and 9 subtracts as 2
// does (7 - 100 = -93).
TEST(FillRegionFilter, ReplacesAddsOrSubtractsInTheRectangle)
{
    const struct
    {
        int32_t Mode;
        float Expected;
    } modes[] = {{0, 100.0f}, {1, 107.0f}, {2, -93.0f}, {-4, 100.0f}, {9, -93.0f}};
    for (const auto& m : modes) {
        TAImage image;
        image.Resize(40, 30, true);
        for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
            p->Fill(7.0f);
        // Corners in reverse order: (10, 10) - (20, 20).
        FillRegionFilter(image, nullptr, 20, 10, 20, 10, m.Mode, 100, 0, false);
        // Both corners belong to the rectangle, so each of the three planes has 11 x 11 = 121
        // filled pixels. A pixel with neither the expected value nor the old 7 ends the test.
        int32_t filled = 0;
        for (const TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
            for (int32_t i = 0; i < p->Count; ++i) {
                if (p->Data[i] == m.Expected)
                    ++filled;
                else
                    ASSERT_EQ(p->Data[i], 7.0f);
            }
        EXPECT_EQ(filled, 3 * 121) << m.Mode;
    }
}

TEST(FillRegionFilter, ZeroEndCornerMeansTheWholeImageAndNoiseHasDeviationS)
{
    TAImage image;
    image.Resize(300, 200, false);
    image.Main->Fill(1.0f);
    FillRegionFilter(image, nullptr, 0, 0, 0, 0, 0, 500, 10, false);
    const TStats s = StatsOf(*image.Main, 0, 299, 0, 199, true);
    // Over 60,000 pixels the mean of such noise strays by about 10 / sqrt(60000) = 0.04. The
    // tolerance of 0.2 allows for that and still notices the old value 1 being added instead of
    // replaced.
    EXPECT_NEAR(s.Mean, 500.0, 0.2);
    EXPECT_NEAR(s.Sigma, 10.0, 0.3);
}

TEST(FillRegionFilter, WithAMaskFillsItsRectangleAndBlends)
{
    TAImage source, viaRect, viaPlane;
    source.Resize(50, 40, false);
    FillRandom(*source.Main, 61);
    source.Mask.Allocate();
    // A partly selected pixel, so that the MaskMix branch below is reached; the bounds are
    // refreshed after this direct write.
    source.Mask.FillEllipse(10, 12, 30, 25, TAMask::kFull, false);
    *source.Mask.PixelPtr(30, 25) = 32768;
    source.Mask.UpdateBounds();
    source.CopyTo(viaRect);
    source.CopyTo(viaPlane);
    // The limits 0 to 5 are not what gets filled: with a mask, both calls must fill by the mask
    // and agree.
    FillRegionFilter(viaRect, &source, 0, 5, 0, 5, 0, 100, 0, true);
    FillRegionFilter(viaPlane, nullptr, 0, 5, 0, 5, 0, 100, 0, false);
    EXPECT_TRUE(SamePixels(viaRect, viaPlane));
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 50; ++x) {
            const uint16_t m = source.Mask.GetValue(x, y);
            const float s = source.Main->GetPixel(x, y);
            const float expected = m == 0 ? s : (m == TAMask::kFull ? 100.0f : MaskMix(100.0f, s, m));
            ASSERT_FLOAT_EQ(viaRect.Main->GetPixel(x, y), expected) << x << "," << y;
        }
}

TEST(FillOutsideFilter, FillsAroundTheRectangleWithWiderNoise)
{
    TAImage image;
    image.Resize(300, 200, true);
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        p->Fill(3.0f);
    // Mode 1 adds, so the mean outside becomes 3 + 20 = 23. Inside, the exact comparisons demand
    // that no pixel is touched.
    FillOutsideFilter(image, nullptr, 250, 50, 150, 40, 1, 20, 4);
    for (const TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        const TStats in = StatsOf(*p, 50, 250, 40, 150, true);
        const TStats out = StatsOf(*p, 50, 250, 40, 150, false);
        EXPECT_EQ(in.Mean, 3.0);
        EXPECT_EQ(in.Sigma, 0.0);
        EXPECT_NEAR(out.Mean, 23.0, 0.3);
        EXPECT_NEAR(out.Sigma, 4 * 1.6975 * 1.316, 0.3);
    }
    // The whole image as rectangle leaves nothing outside.
    TAImage before;
    image.CopyTo(before);
    FillOutsideFilter(image, nullptr, 0, 0, 0, 0, 0, 9, 0);
    EXPECT_TRUE(SamePixels(image, before));
}

TEST(FillOutsideFilter, WithAMaskFillsTheUnselectedPartAndRestoresTheMask)
{
    TAImage image;
    image.Resize(40, 30, false);
    FillRandom(*image.Main, 62);
    image.Mask.Allocate();
    image.Mask.FillEllipse(5, 5, 20, 15, TAMask::kFull, false);
    image.Mask.UpdateBounds();
    TAImage before;
    image.CopyTo(before);
    // With a mask present, four zeros do not mean the whole image: the unselected pixels are still
    // filled.
    FillOutsideFilter(image, nullptr, 0, 0, 0, 0, 0, -5, 0);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // The mask is compared first, since the next check relies on it to tell which pixels
            // should have kept their values.
            ASSERT_EQ(image.Mask.GetValue(x, y), before.Mask.GetValue(x, y));
            ASSERT_EQ(image.Main->GetPixel(x, y),
                      image.Mask.IsSelected(x, y) ? before.Main->GetPixel(x, y) : -5.0f);
        }
}

TEST(FillBorders, SetsTheBordersInEveryPlane)
{
    TAImage image;
    image.Resize(20, 10, true);
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        p->Fill(1.0f);
    // 1 row at the end, 2 at the start, 3 columns at the start, 4 at the end.
    FillBorders(image, 1, 2, 3, 4, 9);
    for (const TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const bool border = y < 2 || y > 8 || x < 3 || x > 15;
                ASSERT_EQ(p->GetPixel(x, y), border ? 9.0f : 1.0f) << x << "," << y;
            }
    // Negative and oversized widths.
    FillBorders(image, -3, 0, -1, 50, 4);
    for (int32_t i = 0; i < image.PixelCount(); ++i)
        ASSERT_EQ(image.Red->Data[i], 4.0f);
}

// The trigger value in the third and fifth arguments turns a border fill into a tile swap, with
// the code in the fourth. No border may appear: outside the two blocks the main plane must stay as
// it was.
TEST(SwapTestTiles, CodeFiveSwapsTheSecondDiagonalBlocks)
{
    TAImage image, before;
    image.Resize(52, 41, true);
    FillRandom(image, 63);
    image.CopyTo(before);
    // bw = 10, bh = 8: the block at (10, 8) and the block at (20, 16).
    FillBorders(image, 0, 0, kTestTilesTrigger, 5, kTestTilesTrigger);
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 52; ++x) {
            float expected = before.Main->GetPixel(x, y);
            // Each block receives the grey values of the other, read from the untouched copy.
            // Pixel (12, 9), for example, takes the grey of (22, 17).
            if (x >= 10 && x < 20 && y >= 8 && y < 16) expected = before.GetPixelGray(x + 10, y + 8);
            if (x >= 20 && x < 30 && y >= 16 && y < 24) expected = before.GetPixelGray(x - 10, y - 8);
            ASSERT_EQ(image.Main->GetPixel(x, y), expected) << x << "," << y;
            if (x >= 20 && x < 30 && y >= 16 && y < 24) {
                ASSERT_EQ(image.Red->GetPixel(x, y), expected);
            }
        }
}

} // namespace ov::region_fills_test
