/*
 * Checks the median-based repair filters: the adaptive 3 x 3 median, the hot-pixel wrappers that
 * share its work-copy handling, and the filters against colour fringes. Most tests use the plain
 * median filter or a run into a separate image as the reference and then demand identical pixels.
 * The colour filters work on the differences of red and blue to the main plane, which itself must
 * stay unchanged. Several tests keep a copy taken before the call to prove that refused, failed or
 * unselected work changes nothing.
 */
#include "imaging/MedianAdaptiveFilter.h"

#include "base/image/TAImage.h"
#include "core/base/image/AllocationGate.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/RankTestSupport.h"
#include "imaging/ChrominanceFilter.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/MedianFilter.h"
#include "imaging/RepairDrivers.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// The factor falls steeply at first, from 28.39 at strength 0 to 8.29 at strength 1, and more
// gently later. Strengths outside 0 .. 100 act as the nearer end: -10 gives the factor of 0, and
// 250 that of 100.
TEST(RepairStrengthFactor, FallsFromTwentyEightToZero)
{
    struct TCase
    {
        float S;
        float Factor;
    };
    for (const TCase c :
         {TCase{-10.0f, 28.3889f}, TCase{0.0f, 28.3889f}, TCase{1.0f, 8.2863f}, TCase{10.0f, 5.1310f},
          TCase{50.0f, 2.2625f}, TCase{80.0f, 0.8577f}, TCase{95.0f, 0.2106f}})
        EXPECT_NEAR(RepairStrengthFactor(c.S), c.Factor, 5e-5f) << c.S;
    // At full strength the rounding of 8/9 - 1 + 1/9 leaves a tiny negative.
    const float full = RepairStrengthFactor(100.0f);
    EXPECT_LT(full, 0.0f);
    EXPECT_GT(full, -1e-14f);
    EXPECT_EQ(RepairStrengthFactor(250.0f), full);
}

TEST(MedianAdaptiveFilterBW, AtFullStrengthIsTheThreeByThreeMedian)
{
    TBWImage source, median;
    test::SizePlane(source, 47, 29);
    FillRandom(source, 12);
    test::SizePlane(median, 47, 29);
    MedianFilterBW(median, source, 3, false, false);
    // Both code paths must agree with the plain median bit for bit, so a change to one of them
    // needs the same result from the other.
    for (const bool branchFree : {false, true}) {
        TBWImage dest;
        test::SizePlane(dest, 47, 29);
        MedianAdaptiveFilterBW(dest, source, 100.0f, branchFree);
        EXPECT_TRUE(SamePixels(dest, median)) << branchFree;
    }
}

TEST(MedianAdaptiveFilterBW, ReplacesOnlyPixelsThatStandOut)
{
    TBWImage source, dest;
    test::SizePlane(source, 9, 9, 100.0f);
    *source.PixelPtr(4, 4) = 1000.0f;
    // A smooth ramp: no pixel stands out from its window.
    for (int32_t x = 0; x < 9; ++x)
        *source.PixelPtr(x, 8) = 10.0f * x;
    test::SizePlane(dest, 9, 9);
    // At (4, 4) the window holds eight values of 100 and one of 1000, so the spot becomes 100. At
    // (4, 8) the reflected window holds 30, 40, 50 and six values of 100; its median is 100, yet
    // the pixel must keep its 40. Differing from the median is therefore not enough to be replaced
    // at strength 50.
    MedianAdaptiveFilterBW(dest, source, 50.0f, true);
    EXPECT_EQ(dest.GetPixelFast(4, 4), 100.0f);
    // The windows of rows 0 to 6 end at row 7 and never touch the ramp.
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 9; ++x)
            EXPECT_EQ(dest.GetPixelFast(x, y), 100.0f) << x << ", " << y;
    }
    for (int32_t x = 0; x < 9; ++x)
        EXPECT_EQ(dest.GetPixelFast(x, 8), 10.0f * x) << x;
}

TEST(MedianAdaptiveFilterBW, CopiesTheSourceOutsideTheMaskRows)
{
    TAImage image;
    test::MakeBlank(image, 40, 30, false);
    FillRandom(*image.Main, 3);
    TBWImage source;
    // The source has to be copied out before the plane is overwritten with -1 below.
    image.Main->AssignTo(source);
    image.Mask.Allocate();
    for (int32_t x = 0; x < 40; ++x)
        image.Mask.SetValue(x, 10, 65535);
    image.Mask.BoundsValid = false;
    // A value of -1 left after the call would betray a pixel that the filter neither filtered nor
    // copied.
    test::FillPlaneWith(*image.Main, -1.0f);
    // Only the plane is passed, yet the mask of the image that owns it decides which rows are
    // filtered.
    MedianAdaptiveFilterBW(*image.Main, source, 100.0f, true);
    TBWImage median;
    test::SizePlane(median, 40, 30);
    MedianFilterBW(median, source, 3, false, false);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            // The selected row covers the full width with full weight, so each row is either pure
            // median or pure source, with no blending to allow for.
            const float expected = y == 10 ? median.GetPixelFast(x, y) : source.GetPixelFast(x, y);
            ASSERT_EQ(image.Main->GetPixelFast(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(MedianAdaptiveFilter, InPlaceEqualsTheFilteredCopyAndZeroStrengthCopies)
{
    TAImage image, source, expected;
    test::MakeBlank(source, 33, 21, true);
    FillRandom(source, 4);
    source.CopyTo(image);
    test::MakeBlank(expected, 33, 21, true);
    MedianAdaptiveFilter(expected, source, 70.0f);
    // Source and destination are the same object here, so the filter must not read pixels it has
    // already replaced; equality with the two-image run proves that.
    MedianAdaptiveFilter(image, image, 70.0f);
    EXPECT_TRUE(SamePixels(image, expected));

    TAImage copy;
    test::MakeBlank(copy, 33, 21, true);
    MedianAdaptiveFilter(copy, source, 0.0f);
    EXPECT_TRUE(SamePixels(copy, source));
    source.CopyTo(copy);
    MedianAdaptiveFilter(copy, copy, -5.0f);
    EXPECT_TRUE(SamePixels(copy, source));
}

// The wrapper shared with the hot-pixel filters.
TEST(RepairPlanes, WithoutMemoryForTheWorkCopyRaisesAndChangesNothing)
{
    using TWrapper = void (*)(TAImage&, const TAImage&, float);
    for (const TWrapper wrapper : {&MedianAdaptiveFilter, &HotPixelPlainFilter, &HotPixelBayerFilter}) {
        TAImage image, before;
        test::MakeBlank(image, 30, 30, true);
        FillRandom(image, 5);
        image.CopyTo(before);
        // The gate is set only after both images exist, since they need memory themselves. It ends
        // with the loop pass, which lets the next wrapper's images be allocated.
        const test::AllocationGate gate(0, 0);
        try {
            wrapper(image, image, 50.0f);
            ADD_FAILURE() << "no exception";
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Out of memory");
        }
        // The failure must come before the first pixel is written, otherwise an image filtered in
        // place would be left half done.
        EXPECT_TRUE(SamePixels(image, before));
    }
}

// ---- Colour fringes ----

TEST(ChrominanceMedianFilter, RefusesMonoImagesAndKeepsGreen)
{
    TAImage mono, before;
    test::MakeBlank(mono, 10, 10, false);
    FillRandom(mono, 6);
    mono.CopyTo(before);
    EXPECT_FALSE(ChrominanceMedianFilter(mono, nullptr, 5));
    EXPECT_TRUE(SamePixels(mono, before));

    TAImage image;
    test::MakeBlank(image, 30, 20, true);
    FillRandom(image, 7);
    image.CopyTo(before);
    EXPECT_TRUE(ChrominanceMedianFilter(image, nullptr, 5));
    EXPECT_TRUE(SamePixels(*image.Main, *before.Main));
}

TEST(ChrominanceMedianFilter, ConstantDifferencesKeepTheColourAndNegativeSumsBecomeZero)
{
    TAImage image;
    test::MakeBlank(image, 20, 20, true);
    FillRandom(*image.Main, 8);
    // Whole numbers keep adding and subtracting the differences exact in float, so the results can
    // be compared for equality.
    image.Main->RoundValues();
    for (int32_t i = 0; i < image.PixelCount(); ++i) {
        image.Red->Data[i] = image.Main->Data[i] + 25.0f;
        image.Blue->Data[i] = image.Main->Data[i] - 2000.0f;
    }
    TAImage before;
    image.CopyTo(before);
    for (const int32_t n : {3, 5}) {
        before.CopyTo(image);
        // For a main value of 500, red is 525 with difference 25; the median of equal differences
        // is 25 and red returns to 525. Blue is -1500 with difference -2000, and the sum of -1500
        // is raised to 0.
        ASSERT_TRUE(ChrominanceMedianFilter(image, nullptr, n));
        for (int32_t i = 0; i < image.PixelCount(); ++i) {
            ASSERT_EQ(image.Red->Data[i], before.Red->Data[i]) << n << " at " << i;
            ASSERT_EQ(image.Blue->Data[i], 0.0f) << n << " at " << i;
        }
    }
}

TEST(ChrominanceMedianFilter, FiltersTheDifferencesLikeAMedianOfThem)
{
    TAImage image, source;
    test::MakeBlank(source, 26, 19, true);
    FillRandom(source, 9);
    test::MakeBlank(image, 26, 19, true);
    ASSERT_TRUE(ChrominanceMedianFilter(image, &source, 5));
    // Rebuilds the expected red plane step by step: red minus main, a square 5 x 5 median, main
    // added back, then negative values set to 0. The clipping has to follow the addition, because
    // the differences themselves may rightly be negative.
    TBWImage diff, median;
    source.Red->AssignTo(diff);
    diff.SubtractImage(*source.Main);
    test::SizePlane(median, 26, 19);
    MedianFilterBW(median, diff, 5, false, false);
    median.AddImage(*source.Main);
    median.ReplaceBelow(0.0f, 0.0f);
    EXPECT_TRUE(SamePixels(*image.Red, median));
    EXPECT_TRUE(SamePixels(*image.Main, *source.Main));

    // In place without a mask the same; size 3 takes the adaptive variant,
    // which is the same 3 x 3 median.
    for (const int32_t n : {3, 5}) {
        TAImage inPlace, fromSource;
        source.CopyTo(inPlace);
        test::MakeBlank(fromSource, 26, 19, true);
        ASSERT_TRUE(ChrominanceMedianFilter(inPlace, nullptr, n));
        ASSERT_TRUE(ChrominanceMedianFilter(fromSource, &source, n));
        EXPECT_TRUE(SamePixels(inPlace, fromSource)) << n;
    }
}

TEST(ChrominanceMedianFilter, InPlaceWithAMaskLeavesTheUnselectedPixels)
{
    TAImage image, before;
    test::MakeBlank(image, 24, 24, true);
    FillRandom(image, 10);
    image.Mask.Allocate();
    for (int32_t x = 0; x < 12; ++x)
        image.Mask.SetValue(x, 8, 65535);
    image.Mask.BoundsValid = false;
    image.CopyTo(before);
    ASSERT_TRUE(ChrominanceMedianFilter(image, nullptr, 3));
    int32_t changed = 0;
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            const bool selected = y == 8 && x < 12;
            const bool same = image.Red->GetPixelFast(x, y) == before.Red->GetPixelFast(x, y);
            if (!selected) {
                ASSERT_TRUE(same) << x << ", " << y;
            }
            // Unselected pixels have already been asserted equal, so this counts changes in the
            // selection only. Without the final check on the count, a filter that did nothing
            // would pass.
            changed += !same;
        }
    }
    EXPECT_GT(changed, 0);
}

TEST(ChrominanceAdaptiveFilter, UsesAGivenWorkPlaneOfTheImageSizeOnly)
{
    TAImage image, before;
    test::MakeBlank(image, 20, 14, true);
    FillRandom(image, 11);
    image.CopyTo(before);
    TBWImage wrong;
    test::SizePlane(wrong, 19, 14);
    // A plane one column too narrow makes the call do nothing; it is neither resized nor replaced
    // by a plane of the filter's own.
    ChrominanceAdaptiveFilter(image, &wrong);
    EXPECT_TRUE(SamePixels(image, before));
    TBWImage work;
    test::SizePlane(work, 20, 14);
    ChrominanceAdaptiveFilter(image, &work);
    TAImage own;
    before.CopyTo(own);
    ChrominanceAdaptiveFilter(own, nullptr);
    EXPECT_TRUE(SamePixels(image, own));
    // Guards the comparison above, which would also hold if both runs had left their images
    // untouched.
    EXPECT_FALSE(SamePixels(image, before));
}

} // namespace
} // namespace ov
