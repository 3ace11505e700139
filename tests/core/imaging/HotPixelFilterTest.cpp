/*
 * Tests filters that pull single bright pixels down to their neighbours, and a filter that blends
 * in a mirrored ghost of the frame. The plain and Bayer kernels write to a separate plane and come
 * in a branching and a branch-free form that must agree. The quick filter and the ghost filter
 * change their image in place, so their tests copy the plane first and run a slow reference on the
 * copy. Order is what separates those two: the quick filter judges pixels on the values before the
 * run, while the ghost filter sees the pixels it has already changed.
 */
#include "imaging/HotPixelFilter.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/RankTestSupport.h"
#include "imaging/MirrorGhostFilter.h"
#include "imaging/RepairDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// ---- Plain filter ----

// A 3 x 3 plane: Centre among eight neighbours.
void MakeWindow(TBWImage& p, float centre, const std::vector<float>& neighbours)
{
    // Neighbours must hold eight values. Index 4 is the middle of the 3 x 3 plane, and k moves on
    // only for the other indices, so the list fills the ring in reading order.
    test::SizePlane(p, 3, 3);
    int32_t k = 0;
    for (int32_t i = 0; i < 9; ++i)
        p.Data[i] = i == 4 ? centre : neighbours[k++];
}

TEST(HotPixelPlainFilterBW, LowersByStrengthAndTopBlend)
{
    // q1 = 110, q4 = 200, q6 = 450, q7 = 500: 700 against 390 times the factor.
    TBWImage source;
    MakeWindow(source, 900.0f, {300.0f, 110.0f, 500.0f, 100.0f, 200.0f, 450.0f, 150.0f, 180.0f});
    struct TCase
    {
        float S;
        float Expected;
    };
    // Sorted, the neighbours are 100, 110, 150, 180, 200, 300, 450, 500. The centre leads q4 by
    // 900 - 200 = 700 and the spread q7 - q1 is 390, so 900 survives while the factor is at least
    // 700 / 390, about 1.79. Strength 50 lies on that side, 80 and 100 on the other.
    for (const TCase c : {TCase{50.0f, 900.0f}, TCase{80.0f, 500.0f}, TCase{100.0f, 450.0f}}) {
        for (const bool branchFree : {false, true}) {
            TBWImage dest;
            test::SizePlane(dest, 3, 3);
            HotPixelPlainFilterBW(dest, source, c.S, branchFree);
            EXPECT_EQ(dest.GetPixelFast(1, 1), c.Expected) << c.S << " branch-free " << branchFree;
        }
    }
    // Between 95 and 100 the replacement slides from q7 to q6.
    TBWImage dest;
    // 97.5 is halfway from 95 to 100, so the result is halfway from 500 to 450.
    test::SizePlane(dest, 3, 3);
    HotPixelPlainFilterBW(dest, source, 97.5f, true);
    EXPECT_EQ(dest.GetPixelFast(1, 1), 475.0f);
}

TEST(HotPixelPlainFilterBW, RepairsASpotAndLeavesEverythingElse)
{
    // The lone spot has eight neighbours at 100: spread 0, lead 900, so it drops to 100. Each
    // pixel of the pair has the other as its brightest neighbour, and 700 is not above 700.
    TBWImage source, dest;
    test::SizePlane(source, 11, 11, 100.0f);
    *source.PixelPtr(5, 5) = 1000.0f;
    // Equal to its brightest neighbour: never changed.
    *source.PixelPtr(1, 1) = 700.0f;
    *source.PixelPtr(2, 1) = 700.0f;
    test::SizePlane(dest, 11, 11);
    HotPixelPlainFilterBW(dest, source, 50.0f, true);
    for (int32_t y = 0; y < 11; ++y) {
        for (int32_t x = 0; x < 11; ++x) {
            const bool pair = y == 1 && (x == 1 || x == 2);
            EXPECT_EQ(dest.GetPixelFast(x, y), pair ? 700.0f : 100.0f) << x << ", " << y;
        }
    }
}

TEST(HotPixelFilters, BranchFreeFormGivesTheSameValues)
{
    TBWImage source;
    test::SizePlane(source, 90, 70);
    FillRandom(source, 31, 0.0f, 100.0f);
    // A step of 37 in rows of 90 moves the spikes to other columns from row to row, and index 0
    // puts one in a corner, so borders are compared too. Strength 96 below falls into the sliding
    // range between 95 and 100.
    for (int32_t i = 0; i < source.Count; i += 37)
        source.Data[i] = 5000.0f + i;
    for (const float s : {1.0f, 50.0f, 96.0f, 100.0f}) {
        TBWImage a, b;
        test::SizePlane(a, 90, 70);
        test::SizePlane(b, 90, 70);
        HotPixelPlainFilterBW(a, source, s, false);
        HotPixelPlainFilterBW(b, source, s, true);
        EXPECT_TRUE(SamePixels(a, b)) << "plain " << s;
        HotPixelBayerFilterBW(a, source, s, false);
        HotPixelBayerFilterBW(b, source, s, true);
        EXPECT_TRUE(SamePixels(a, b)) << "Bayer " << s;
    }
}

TEST(HotPixelPlainFilter, WrapperCopiesAtZeroAndFiltersInPlace)
{
    TAImage source, dest, inPlace;
    test::MakeBlank(source, 25, 25, true);
    FillRandom(source, 32);
    *source.Red->PixelPtr(10, 10) = 50000.0f;
    test::MakeBlank(dest, 25, 25, true);
    // At strength 0 the wrapper still fills dest with the source, whereas HotPixelBayerFilterBW at
    // strength 0 leaves its dest untouched.
    HotPixelPlainFilter(dest, source, 0.0f);
    EXPECT_TRUE(SamePixels(dest, source));
    HotPixelPlainFilter(dest, source, 60.0f);
    EXPECT_LT(dest.Red->GetPixelFast(10, 10), 1000.0f);
    source.CopyTo(inPlace);
    // The in-place run must equal the run with a separate dest, so a pixel may not be judged on
    // neighbours that were already lowered.
    HotPixelPlainFilter(inPlace, inPlace, 60.0f);
    EXPECT_TRUE(SamePixels(inPlace, dest));
}

// ---- Bayer filter ----

// A mosaic with red (even column, even row) at Red and everything else at
// Other.
void MakeMosaic(TBWImage& p, int32_t w, int32_t h, float red, float other)
{
    test::SizePlane(p, w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            *p.PixelPtr(x, y) = (x % 2 == 0 && y % 2 == 0) ? red : other;
    }
}

TEST(HotPixelBayerFilterBW, LowersToTheOwnColourThenRaisesToTheDirectCross)
{
    TBWImage source, dest;
    // The spot at (6, 6) sits on a red position. Its own colour, two pixels away, is 100 and its
    // direct neighbours are 300, so lowering alone would end at 100 and the second step lifts it
    // to 300.
    MakeMosaic(source, 12, 12, 100.0f, 300.0f);
    *source.PixelPtr(6, 6) = 5000.0f;
    test::SizePlane(dest, 12, 12);
    HotPixelBayerFilterBW(dest, source, 50.0f, true);
    EXPECT_EQ(dest.GetPixelFast(6, 6), 300.0f);
    for (int32_t i = 0; i < dest.Count; ++i) {
        if (i != 6 + 6 * 12) {
            ASSERT_EQ(dest.Data[i], source.Data[i]) << i;
        }
    }
    // A bright pixel with a brighter direct neighbour stays.
    *source.PixelPtr(7, 6) = 6000.0f;
    HotPixelBayerFilterBW(dest, source, 50.0f, true);
    EXPECT_EQ(dest.GetPixelFast(6, 6), 5000.0f);
}

TEST(HotPixelBayerFilterBW, ZeroStrengthOrAnotherSizeChangesNothing)
{
    TBWImage source, dest;
    MakeMosaic(source, 12, 12, 100.0f, 300.0f);
    *source.PixelPtr(6, 6) = 5000.0f;
    // The 7 shows whether dest was written: a filter that fell back to copying the source would
    // replace it and fail.
    test::SizePlane(dest, 12, 12, 7.0f);
    HotPixelBayerFilterBW(dest, source, 0.0f, true);
    for (int32_t i = 0; i < dest.Count; ++i)
        ASSERT_EQ(dest.Data[i], 7.0f);
    TBWImage other;
    test::SizePlane(other, 12, 13, 7.0f);
    HotPixelBayerFilterBW(other, source, 80.0f, true);
    for (int32_t i = 0; i < other.Count; ++i)
        ASSERT_EQ(other.Data[i], 7.0f);
}

// ---- Quick filter ----

// The quick filter's rule on an untouched copy, the background estimate
// beyond the plane.
void ReferenceQuick(const TBWImage& source, TBWImage& dest, float background, float s)
{
    // Reads come from source and writes go to dest, so a lowered pixel never influences the
    // judgement of its neighbours.
    const float factor = RepairStrengthFactor(s);
    source.AssignTo(dest);
    for (int32_t y = 0; y < source.Height; ++y) {
        for (int32_t x = 0; x < source.Width; ++x) {
            std::vector<float> q;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const bool inside =
                        x + dx >= 0 && y + dy >= 0 && x + dx < source.Width && y + dy < source.Height;
                    // A corner pixel has five of its eight neighbours outside the plane, so the
                    // background value largely decides its ranks.
                    q.push_back(inside ? source.GetPixelFast(x + dx, y + dy) : background);
                }
            }
            std::sort(q.begin(), q.end());
            const float p = source.GetPixelFast(x, y);
            // A hot pixel must both exceed its brightest neighbour and lead q[4] by more than the
            // scaled spread. The differences are taken in float and widened before the product,
            // which can decide a close case.
            if (p > q[7] && static_cast<double>(p - q[4]) > static_cast<double>(q[7] - q[1]) * factor)
                *dest.PixelPtr(x, y) = q[7];
        }
    }
}

TEST(HotPixelQuickFilter, JudgesEveryPixelOnTheValuesBeforeTheRun)
{
    TAImage image;
    test::MakeBlank(image, 23, 17, false);
    FillRandom(*image.Main, 34, 90.0f, 110.0f);
    // Two opposite corners, a horizontal pair and a diagonal pair at the top edge. In the diagonal
    // pair 3011 does exceed 3010, but its lead over q[4] and the spread q[7] - q[1] are both about
    // 2900, so it stays.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{22, 16}, std::pair{5, 5}, std::pair{6, 5},
                               std::pair{10, 0}, std::pair{11, 1}})
        *image.Main->PixelPtr(x, y) = 3000.0f + x;
    // An unusual value outside the plane, which the run has to leave in place.
    image.Main->OutValue = -3.0f;
    TBWImage copy;
    image.Main->AssignTo(copy);
    // Taken with the hot pixels painted but before the run, since lowering them could shift the
    // estimate.
    const float background = copy.EstimateBackground();
    TBWImage expected;
    ReferenceQuick(copy, expected, background, 50.0f);
    HotPixelQuickFilter(image, 50.0f);
    EXPECT_TRUE(SamePixels(*image.Main, expected));
    EXPECT_EQ(image.Main->OutValue, -3.0f);
    // The hot corners were lowered like an inner pixel; neighbouring hot
    // pixels shield each other.
    EXPECT_LT(image.Main->GetPixelFast(0, 0), 200.0f);
    EXPECT_LT(image.Main->GetPixelFast(22, 16), 200.0f);
    EXPECT_EQ(image.Main->GetPixelFast(11, 1), 3011.0f);
}

// ---- Mirror ghost ----

TEST(MirrorGhostFilter, AddsTheMirroredFrameInReadingOrder)
{
    // Setting 3 gives b = 0.003 + 0.007 = 0.01. The bright pixel is reached first and fades to
    // 990; x = 30 in the same row then reads column 40 - 30 - 5 = 5 and receives 990 x 0.01 / 4 =
    // 2.475.
    TAImage image;
    test::MakeBlank(image, 40, 30, false);
    *image.Main->PixelPtr(5, 10) = 1000.0f;
    TBWImage expected;
    image.Main->AssignTo(expected);
    MirrorGhostFilter(image, 3);
    // Each pixel in turn from the pixels as they are by then: ghosts of the
    // ghost follow further down, much fainter.
    const float b = static_cast<float>(3 / 1000.0 + 0.007);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            // Runs from 35 at x = 0 down to -4 at x = 39, and y - 1 is -1 in the first row, so the
            // reads must be mirrored at the edges.
            const int32_t c = 40 - x - 5;
            const double g = static_cast<double>(expected.GetPixelMirrored(c, y)) +
                             expected.GetPixelMirrored(c + 1, y) + expected.GetPixelMirrored(c, y - 1) +
                             expected.GetPixelMirrored(c + 1, y - 1);
            float* v = expected.PixelPtr(x, y);
            *v = static_cast<float>(*v * (1.0f - b) + g * b * 0.25);
        }
    }
    EXPECT_TRUE(SamePixels(*image.Main, expected));
    // The mirror image of the bright pixel, in its row and the next.
    const float ghost = 1000.0f * (1.0f - b) * b * 0.25f;
    for (const auto& [x, y] : {std::pair{30, 10}, std::pair{31, 10}, std::pair{30, 11}, std::pair{31, 11}})
        EXPECT_NEAR(image.Main->GetPixelFast(x, y), ghost, 0.01f) << x << ", " << y;
    EXPECT_EQ(image.Main->GetPixelFast(29, 10), 0.0f);
    EXPECT_EQ(image.Main->GetPixelFast(30, 9), 0.0f);
}

TEST(MirrorGhostFilter, SettingOutsideItsRangeDoesNothing)
{
    TAImage image, before;
    test::MakeBlank(image, 80, 80, false);
    FillRandom(image, 35);
    image.CopyTo(before);
    // The second run works on what the first one left, so one comparison covers both settings.
    MirrorGhostFilter(image, 11);
    MirrorGhostFilter(image, -21);
    EXPECT_TRUE(SamePixels(image, before));
}

TEST(MirrorGhostFilter, WithoutGhostOnlyThePhaseFloorsAct)
{
    // Phase (0, 0) at 10 except its grid samples at 70; the others at 50.
    TAImage image;
    // Setting -7 makes the blend -0.007 + 0.007 = 0, which leaves only the floors. The samples lie
    // at 32, 64 and 96 on both axes; the width of 101 ends in an even column, 100, that has no
    // partner.
    test::MakeBlank(image, 101, 100, false);
    TBWImage& p = *image.Main;
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 101; ++x) {
            const bool phase = x % 2 == 0 && y % 2 == 0;
            const bool sample = x % 32 == 0 && y % 32 == 0 && x > 0 && y > 0;
            *p.PixelPtr(x, y) = !phase ? 50.0f : (sample ? 70.0f : 10.0f);
        }
    }
    MirrorGhostFilter(image, -7);
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 101; ++x) {
            const bool phase = x % 2 == 0 && y % 2 == 0;
            // The last, odd column is not floored.
            const float expected = !phase ? 50.0f : (x == 100 ? 10.0f : 70.0f);
            ASSERT_EQ(p.GetPixelFast(x, y), expected) << x << ", " << y;
        }
    }
}

} // namespace
} // namespace ov
