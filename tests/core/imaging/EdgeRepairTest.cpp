#include "imaging/EdgeRepair.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace ov::edge_repair_test {

using test::FillRandom;
using test::PaintPlane;
using test::SamePixels;

// The ramp of a 20-line profile with its jump after line 9: k / 9 up to the
// jump, 1 on lines 9 and 10, falling to 0 at line 19.
double StepWeight(int32_t k)
{
    if (k < 9) return k / 9.0;
    if (k <= 10) return 1.0;
    return 1.0 - std::clamp((k - 9.9999) / (19 - 9.9999), 0.0, 1.0);
}

// 100 x 20 with rows (columns when Transposed) 0..9 at 100 and 10..19 at 120.
void MakeStep(TAImage& image, bool transposed)
{
    image.Resize(transposed ? 20 : 100, transposed ? 100 : 20, false);
    PaintPlane(*image.Main, [&](int32_t x, int32_t y) { return (transposed ? x : y) < 10 ? 100 : 120; });
}

TEST(RemoveEdgeFilter, LevelsTheStepAtItsJumpAndFadesToTheEnds)
{
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        TAImage image;
        MakeStep(image, vertical);
        // In place, corners in reverse order.
        RemoveEdgeFilter(image, image, image.Width() - 1, image.Height() - 1, 0, 0, vertical);
        for (int32_t k = 0; k < 20; ++k) {
            const double v = k < 10 ? 100.0 : 120.0;
            const double expected = v + StepWeight(k) * (110.0 - v);
            for (const int32_t along : {0, 57, 99}) {
                const float got = vertical ? image.Main->GetPixel(k, along) : image.Main->GetPixel(along, k);
                EXPECT_NEAR(got, expected, 1e-4) << "line " << k;
            }
        }
        EXPECT_EQ(image.Main->GetPixel(0, 0), 100.0f);
        EXPECT_EQ(vertical ? image.Main->GetPixel(19, 5) : image.Main->GetPixel(5, 19), 120.0f);
        EXPECT_EQ(vertical ? image.Main->GetPixel(9, 3) : image.Main->GetPixel(3, 9), 110.0f);
    }
}

TEST(RemoveEdgeFilter, NeedsFiveLinesAndLeavesFlatRegionsAlone)
{
    TAImage image, before;
    MakeStep(image, false);
    image.CopyTo(before);
    RemoveEdgeFilter(image, before, 10, 8, 60, 11, false);
    EXPECT_TRUE(SamePixels(image, before));

    image.Resize(40, 30, true);
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        p->Fill(321.5f);
    image.CopyTo(before);
    RemoveEdgeFilter(image, before, 2, 3, 30, 25, false);
    RemoveEdgeFilter(image, before, 2, 3, 30, 25, true);
    RemoveEdgeLinesFilter(image, before, 5, 5, 30, 20, 7);
    EXPECT_TRUE(SamePixels(image, before));
}

TEST(RemoveEdgeFilter, WorksOnEveryPlaneFromTheSourceAndNeverBelowTheFloor)
{
    TAImage source, dest;
    source.Resize(30, 12, true);
    PaintPlane(*source.Main, [](int32_t, int32_t y) { return y < 6 ? 100 : 120; });
    PaintPlane(*source.Red, [](int32_t, int32_t y) { return y < 6 ? 10 : 50; });
    PaintPlane(*source.Blue, [](int32_t, int32_t y) { return y < 6 ? 5 : 7; });
    // One dark pixel sets the floor of the main plane.
    *source.Main->PixelPtr(3, 5) = 90.0f;
    dest.Resize(30, 12, true);
    for (TBWImage* p : {dest.Main.get(), dest.Red.get(), dest.Blue.get()})
        p->Fill(-1.0f);
    RemoveEdgeFilter(dest, source, 0, 0, 29, 11, false);
    EXPECT_NEAR(dest.Red->GetPixel(4, 5), 30.0f, 1e-4);
    EXPECT_NEAR(dest.Blue->GetPixel(4, 6), 6.0f, 1e-4);
    EXPECT_NEAR(dest.Main->GetPixel(4, 6), 110.0f, 1e-4);
    for (int32_t i = 0; i < dest.PixelCount(); ++i)
        EXPECT_GE(dest.Main->Data[i], 90.0f);
}

TEST(RemoveEdgeFilter, CutsRegionsBeyondFiveThousandLines)
{
    TAImage image, before;
    image.Resize(3, 6000, false);
    PaintPlane(*image.Main, [](int32_t, int32_t y) { return y < 2500 ? 100 : 200; });
    image.CopyTo(before);
    RemoveEdgeFilter(image, before, 0, 0, 2, 5999, false);
    EXPECT_NEAR(image.Main->GetPixel(1, 2499), image.Main->GetPixel(1, 2500), 1e-3);
    for (int32_t y = 5000; y < 6000; ++y)
        ASSERT_EQ(image.Main->GetPixel(2, y), 200.0f) << y;
}

TEST(RemoveEdgeLinesFilter, LevelsTheSeamAlongTheSegmentOnly)
{
    TAImage image, before;
    image.Resize(100, 80, false);
    PaintPlane(*image.Main, [](int32_t x, int32_t) { return x < 50 ? 100 : 120; });
    image.CopyTo(before);
    // A vertical segment on the seam, band 21 lines across: lines at x = 60 ..
    // 40, the jump between x = 50 and x = 49, the common level (10 x 120 +
    // 9 x 100) / 19.
    RemoveEdgeLinesFilter(image, before, 50, 10, 50, 60, 21);
    const float common = (1200.0f + 900.0f) / 19.0f;
    for (const int32_t y : {10, 35, 60}) {
        EXPECT_NEAR(image.Main->GetPixel(50, y), common, 1e-3);
        EXPECT_NEAR(image.Main->GetPixel(49, y), common, 1e-3);
        // The band's outer lines keep their values.
        EXPECT_EQ(image.Main->GetPixel(60, y), 120.0f);
        EXPECT_EQ(image.Main->GetPixel(40, y), 100.0f);
    }
    // Beyond the segment's ends and outside the band nothing is written.
    EXPECT_EQ(image.Main->GetPixel(50, 9), 120.0f);
    EXPECT_EQ(image.Main->GetPixel(49, 61), 100.0f);
    EXPECT_EQ(image.Main->GetPixel(30, 30), 100.0f);
    EXPECT_EQ(image.Main->GetPixel(70, 30), 120.0f);
}

TEST(RemoveEdgeLinesFilter, IgnoresShortSegmentsAndSurvivesAHugeBand)
{
    TAImage image, before;
    image.Resize(64, 48, false);
    FillRandom(*image.Main, 11);
    image.CopyTo(before);
    RemoveEdgeLinesFilter(image, before, 10, 10, 12, 11, 5);
    EXPECT_TRUE(SamePixels(image, before));
    // Beyond the plane on every side: the band is cut, the box clamped.
    RemoveEdgeLinesFilter(image, before, -50, 20, 300, 30, 1000000);
    for (int32_t i = 0; i < image.PixelCount(); ++i)
        ASSERT_TRUE(std::isfinite(image.Main->Data[i]));
}

} // namespace ov::edge_repair_test
