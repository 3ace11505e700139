/*
 * Checks the centroid of the signal above a background within a disc around a start position,
 * including its weights, edges and unusable input. Each test builds a small plane, mostly flat
 * with a few raised pixels, and calls SignalCentroid with the start, the radius and the
 * background. The result comes back through cx and cy, which are set to 0 beforehand where the
 * start position is expected back.
 */
#include "base/image/TBWImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov {
namespace {

// A W x H plane with every pixel V.
void Fill(TBWImage& plane, int32_t w, int32_t h, float v)
{
    plane.SetSize(w, h);
    ASSERT_TRUE(plane.IsAllocated());
    for (int32_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = v;
}

TEST(SignalCentroid, SymmetricStarGivesItsCentre)
{
    TBWImage plane;
    Fill(plane, 30, 30, 100.0f);
    // A star symmetric about (12.5, 14.5), between four pixels.
    for (int32_t y = 10; y < 20; ++y) {
        // Columns 8 to 17 and rows 10 to 19 lie evenly around the centre, so cutting the star off
        // there does not shift its centroid.
        for (int32_t x = 8; x < 18; ++x) {
            const double r2 = (x - 12.5) * (x - 12.5) + (y - 14.5) * (y - 14.5);
            plane.SetPixel(x, y, static_cast<float>(100.0 + 1000.0 * std::exp(-r2 / 3.0)));
        }
    }
    double cx = 0.0, cy = 0.0;
    plane.SignalCentroid(12.5, 14.5, 2.0, 100.0, cx, cy);
    EXPECT_NEAR(cx, 12.5, 1e-12);
    EXPECT_NEAR(cy, 14.5, 1e-12);
    // Started off the centre, the centroid moves toward it.
    plane.SignalCentroid(13.2, 14.1, 2.0, 100.0, cx, cy);
    // 0.7 and 0.4 are the distances of the start from the centre, so passing means that both
    // coordinates came closer.
    EXPECT_LT(std::fabs(cx - 12.5), 0.7);
    EXPECT_LT(std::fabs(cy - 14.5), 0.4);
}

TEST(SignalCentroid, WeightsFallOverTheOuterPixelAndIgnoreNegativeSignal)
{
    TBWImage plane;
    Fill(plane, 16, 16, 0.0f);
    plane.SetPixel(5, 5, 10.0f);
    plane.SetPixel(7, 6, 4.0f);    // distance sqrt 5: weight 1 - (sqrt 5 - 2)
    plane.SetPixel(5, 8, 50.0f);   // distance 3: weight 0
    plane.SetPixel(8, 6, 50.0f);   // distance sqrt 10: outside
    plane.SetPixel(3, 5, -100.0f); // below the background: ignored
    double cx = 0.0, cy = 0.0;
    plane.SignalCentroid(5.0, 5.0, 2.0, 0.0, cx, cy);
    // The weight is 1 up to the radius 2 and falls linearly to 0 at 3; sqrt 5 is about 2.236,
    // which gives about 0.764.
    const double w = 1.0 - (std::sqrt(5.0) - 2.0);
    const double total = 10.0 + 4.0 * w;
    EXPECT_NEAR(cx, (10.0 * 5.0 + 4.0 * w * 7.0) / total, 1e-12);
    EXPECT_NEAR(cy, (10.0 * 5.0 + 4.0 * w * 6.0) / total, 1e-12);
}

TEST(SignalCentroid, BackgroundIsSubtractedBeforeWeighting)
{
    TBWImage plane;
    Fill(plane, 16, 16, 20.0f);
    plane.SetPixel(6, 6, 30.0f);
    plane.SetPixel(7, 6, 25.0f);
    double cx = 0.0, cy = 0.0;
    plane.SignalCentroid(6.0, 6.0, 1.5, 20.0, cx, cy);
    // Above the background 20 the two pixels count 10 and 5, giving x = 95 / 15, about 6.33. The
    // raw values 30 and 25 would pull it further right.
    EXPECT_NEAR(cx, (10.0 * 6.0 + 5.0 * 7.0) / 15.0, 1e-12);
    EXPECT_NEAR(cy, 6.0, 1e-12);
    // Below the true background every pixel counts, pulling toward the middle
    // of the disc.
    plane.SignalCentroid(6.0, 6.0, 1.5, 10.0, cx, cy);
    EXPECT_GT(cx, 6.0);
    EXPECT_LT(cx, (10.0 * 6.0 + 5.0 * 7.0) / 15.0);
}

TEST(SignalCentroid, WithoutSignalThePositionStays)
{
    struct Case
    {
        const char* name;
        float level;
        double background;
    };
    const Case cases[] = {
        {"flat at the background", 50.0f, 50.0},
        {"everything below the background", 10.0f, 50.0},
    };
    for (const Case& c : cases) {
        TBWImage plane;
        Fill(plane, 16, 16, c.level);
        double cx = 0.0, cy = 0.0;
        // The start has fractions, so a position rounded to a whole pixel would not pass.
        plane.SignalCentroid(7.3, 8.6, 2.0, c.background, cx, cy);
        EXPECT_EQ(cx, 7.3) << c.name;
        EXPECT_EQ(cy, 8.6) << c.name;
    }
    TBWImage empty;
    empty.FreeData();
    double cx = 0.0, cy = 0.0;
    // With so low a background any pixel would count as signal, so only the missing storage can
    // keep the position.
    empty.SignalCentroid(1.5, 2.5, 2.0, -1e30, cx, cy);
    EXPECT_EQ(cx, 1.5);
    EXPECT_EQ(cy, 2.5);
}

TEST(SignalCentroid, NaNOrFarOffPositionStays)
{
    TBWImage plane;
    Fill(plane, 16, 16, 100.0f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double cx = 0.0, cy = 0.0;
    plane.SignalCentroid(nan, 4.0, 2.0, 0.0, cx, cy);
    EXPECT_TRUE(std::isnan(cx));
    EXPECT_EQ(cy, 4.0);
    // 1e12 does not fit a 32-bit pixel index, yet the position must come back exactly.
    plane.SignalCentroid(1e12, -1e12, 2.0, 0.0, cx, cy);
    EXPECT_EQ(cx, 1e12);
    EXPECT_EQ(cy, -1e12);
}

TEST(SignalCentroid, ReadsMirroredAtTheEdges)
{
    TBWImage plane;
    Fill(plane, 6, 6, 0.0f);
    plane.SetPixel(1, 0, 4.0f);
    double cx = 0.0, cy = 0.0;
    // Column -1 reads column 1: at distance 1.25 it weighs 0.75 against the
    // real column 1 at 0.75.
    plane.SignalCentroid(0.25, 0.0, 1.0, 0.0, cx, cy);
    // The real pixel counts 4 * 1 at x = 1 and its mirror image 4 * 0.75 = 3 at x = -1, so the
    // centroid is 1 / 7.
    EXPECT_NEAR(cx, (4.0 * 1.0 - 3.0 * 1.0) / 7.0, 1e-12);
    EXPECT_NEAR(cy, 0.0, 1e-12);
    // At the top edge row 6 reads row 4, not the edge row 5 again.
    plane.SetPixel(3, 4, 8.0f);
    plane.SignalCentroid(3.0, 5.0, 1.0, 0.0, cx, cy);
    EXPECT_NEAR(cx, 3.0, 1e-12);
    EXPECT_NEAR(cy, 5.0, 1e-12);
    plane.SetPixel(3, 5, 2.0f);
    plane.SignalCentroid(3.0, 5.0, 1.0, 0.0, cx, cy);
    // The sum is 90 / 18 = 5. Repeating the edge row as row 6 would give (32 + 10 + 12) / 12 =
    // 4.5.
    EXPECT_NEAR(cy, (8.0 * 4.0 + 2.0 * 5.0 + 8.0 * 6.0) / 18.0, 1e-12);
}

} // namespace
} // namespace ov
