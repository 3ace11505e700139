/*
 * Exercises an image pyramid in which each level halves the one before. Allocate sizes the source
 * and result levels from a target, Decompose fills the source levels from an image, and Compose(k)
 * rescales source level k so that its block means follow the result of level k + 1. A caller
 * therefore allocates, decomposes, and works from the coarsest level to the finest, where the
 * result is the target itself.
 */
#include "imaging/TMultiScaleImage.h"

#include "base/image/TAImage.h"
#include "core/base/image/AllocationGate.h"
#include "core/imaging/ImagingTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(TMultiScaleImage, LevelSizesRoundUpAndFollowTheTargetsColour)
{
    TAImage target;
    test::MakeBlank(target, 5, 3, true);
    TMultiScaleImage pyramid;
    EXPECT_EQ(pyramid.LevelCount(), 0);
    pyramid.Allocate(target, 3);
    EXPECT_EQ(pyramid.LevelCount(), 3);
    // The finest result level is the target and not a copy, so what is written there lands in the
    // caller's image.
    EXPECT_EQ(pyramid.ResultLevel[0], &target);
    // Odd sizes round up so that no border pixel is lost: 5 x 3 gives (5 + 1) / 2 = 3 by (3 + 1) /
    // 2 = 2, then 2 x 1.
    const int32_t sizes[3][2] = {{5, 3}, {3, 2}, {2, 1}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(pyramid.SourceLevel[static_cast<size_t>(k)]->HasSize(sizes[k][0], sizes[k][1])) << k;
        EXPECT_TRUE(pyramid.ResultLevel[static_cast<size_t>(k)]->HasSize(sizes[k][0], sizes[k][1])) << k;
        EXPECT_TRUE(pyramid.SourceLevel[static_cast<size_t>(k)]->IsColor());
    }
    EXPECT_EQ(pyramid.SourceLevel[3], nullptr);
    // A new allocation replaces the levels; the count is limited to 10.
    pyramid.Allocate(target, 25);
    // The count does not stop at the smallest size: 5 x 3 is down to 1 x 1 at the fifth level at
    // the latest, and the later levels are still made.
    EXPECT_EQ(pyramid.LevelCount(), 10);
}

TEST(TMultiScaleImage, DecomposeHalvesByBlockMeansWithClampedEdges)
{
    TAImage image;
    test::MakeBlank(image, 5, 3, false);
    // Each value spells its own position, 10 per row and 1 per column, so a wrong source pixel
    // shows in the mean.
    test::PaintPlane(*image.Main, [](int32_t x, int32_t y) { return x + 10 * y; });
    TAImage target;
    test::MakeBlank(target, 5, 3, false);
    TMultiScaleImage pyramid;
    pyramid.Allocate(target, 3);
    pyramid.Decompose(image);
    const TBWImage& level1 = *pyramid.SourceLevel[1]->Main;
    // (0,0): pixels 0, 1, 10, 11; (2,0): column 4 twice; (0,1): row 2 twice.
    EXPECT_FLOAT_EQ(level1.GetPixelFast(0, 0), 5.5f);
    EXPECT_FLOAT_EQ(level1.GetPixelFast(2, 0), 9.0f);
    EXPECT_FLOAT_EQ(level1.GetPixelFast(0, 1), 20.5f);
    EXPECT_FLOAT_EQ(level1.GetPixelFast(2, 1), 24.0f);
    const TBWImage& level2 = *pyramid.SourceLevel[2]->Main;
    // The second halving works on level 1 and not on the image: (5.5 + 7.5 + 20.5 + 22.5) / 4 =
    // 14.
    EXPECT_FLOAT_EQ(level2.GetPixelFast(0, 0), (5.5f + 7.5f + 20.5f + 22.5f) * 0.25f);

    // A constant image gives constant levels.
    test::FillPlaneWith(*image.Main, 42.0f);
    // The levels are reused without a new Allocate. Four equal values average exactly, hence the
    // comparison without tolerance.
    pyramid.Decompose(image);
    for (int k = 0; k < 3; ++k) {
        const TBWImage& p = *pyramid.SourceLevel[static_cast<size_t>(k)]->Main;
        for (int32_t i = 0; i < p.Count; ++i)
            EXPECT_EQ(p.Data[i], 42.0f) << k;
    }
}

TEST(TMultiScaleImage, RescaleBlocksMakesBlockMeansFollowTheCoarseMagnitude)
{
    TBWImage fine, coarse;
    fine.SetSize(4, 3);
    coarse.SetSize(2, 2);
    const float values[12] = {1, 3, 0, 0, -2, 4, 0, 0, 5, 7, 6, 2};
    std::copy(values, values + 12, fine.Data);
    const float coarseValues[4] = {-4, 9, 0, 6};
    std::copy(coarseValues, coarseValues + 4, coarse.Data);
    // Only the magnitude of the coarse value counts: -4 scales its block to a mean of 4, with no
    // change of sign.
    fine.RescaleBlocks(coarse);
    // Block (0, 0): 1, 3, 0 (from -2), 4, mean 2 -> factor 4 / 2.
    EXPECT_NEAR(fine.GetPixelFast(0, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(fine.GetPixelFast(1, 0), 6.0f, 1e-5f);
    // The -2 is cut to 0 before the mean is taken and is stored as 0, not scaled to -4.
    EXPECT_EQ(fine.GetPixelFast(0, 1), 0.0f);
    EXPECT_NEAR(fine.GetPixelFast(1, 1), 8.0f, 1e-5f);
    // Block (1, 0) of zeros stays 0 whatever the coarse value.
    EXPECT_EQ(fine.GetPixelFast(2, 0), 0.0f);
    EXPECT_EQ(fine.GetPixelFast(3, 1), 0.0f);
    // Block (0, 1) with a coarse 0 becomes 0; row 2 is read twice, row 3 is outside.
    EXPECT_EQ(fine.GetPixelFast(0, 2), 0.0f);
    EXPECT_EQ(fine.GetPixelFast(1, 2), 0.0f);
    // Block (1, 1): 6, 2, 6, 2, mean 4 -> factor 6 / 4.
    EXPECT_NEAR(fine.GetPixelFast(2, 2), 9.0f, 1e-5f);
    EXPECT_NEAR(fine.GetPixelFast(3, 2), 3.0f, 1e-5f);
}

TEST(TMultiScaleImage, ComposeNeedsACoarserLevel)
{
    TAImage target;
    test::MakeBlank(target, 16, 16, false);
    TMultiScaleImage pyramid;
    pyramid.Allocate(target, 3);
    // With three levels, 2 is the coarsest and has nothing below it to follow; 3 and -1 are no
    // levels at all. The same exception covers these cases.
    for (const int32_t k : {2, 3, -1}) {
        try {
            pyramid.Compose(k);
            FAIL() << k;
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Multiscale compose");
        }
    }
    // The usual run: each result pushed into the next finer source level.
    test::FillPlaneWith(*target.Main, 8.0f);
    pyramid.Decompose(target);
    // Source level 1 holds 8 everywhere and the coarser result 2, so Compose(1) has to scale by 2
    // / 8 and leave 2 everywhere.
    test::FillPlaneWith(*pyramid.ResultLevel[2]->Main, 2.0f);
    pyramid.Compose(1);
    const TBWImage& level1 = *pyramid.SourceLevel[1]->Main;
    for (int32_t i = 0; i < level1.Count; ++i)
        EXPECT_NEAR(level1.Data[i], 2.0f, 1e-5f);
}

TEST(TMultiScaleImage, LevelsThatCannotBeHadRaise)
{
    TAImage target;
    test::MakeBlank(target, 200, 200, false);
    TMultiScaleImage pyramid;
    // The gate is set up after the target exists, so that Allocate is what meets the refusal and
    // must report it as an exception.
    const test::AllocationGate refuse(20000, -1);
    try {
        pyramid.Allocate(target, 4);
        FAIL() << "no exception";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
}

} // namespace
} // namespace ov
