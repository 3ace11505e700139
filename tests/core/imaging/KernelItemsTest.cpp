/*
 * Turns convolution kernels into lists of weighted pixel offsets and checks both the lists and the
 * filters that use them. A list is built from a 15 x 15 grid or from a kernel plane, for a given
 * image width, and holds for each weight its column and row distance from the centre and the
 * matching linear offset. Single pixels and rows are then compared with sums written out by hand,
 * and whole planes with the grid convolution. The expected items depend on scan order, since both
 * the list positions and the float sums follow it.
 */
#include "imaging/KernelItems.h"

#include "base/image/TAImage.h"
#include "core/imaging/ConvolutionTestSupport.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

TEST(KernelItemsFromGrid, OneItemPerWeightInScanOrder)
{
    // Index row * 15 + column, with the centre at row 7, column 7 (index 112). Distances are
    // therefore column - 7 and row - 7.
    TConvGrid grid{};
    grid[0] = 1.0f;                    // row 0, column 0
    grid[7 * 15 + 8] = -2.0f;          // row 7, column 8
    grid[14 * 15 + 3] = std::nanf(""); // NaN counts as a weight
    KernelItems list;
    KernelItemsFromGrid(list, 100, grid);
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.Items[0].Dx, -7);
    EXPECT_EQ(list.Items[0].Dy, -7);
    // Dy * width + Dx: -7 * 100 - 7 = -707. The last item gives 7 * 100 - 4 = 696 in the same way.
    EXPECT_EQ(list.Items[0].Offset, -707);
    EXPECT_EQ(list.Items[1].Dx, 1);
    EXPECT_EQ(list.Items[1].Dy, 0);
    EXPECT_EQ(list.Items[1].Offset, 1);
    EXPECT_EQ(list.Items[1].Weight, -2.0f);
    EXPECT_EQ(list.Items[2].Dx, -4);
    EXPECT_EQ(list.Items[2].Dy, 7);
    EXPECT_EQ(list.Items[2].Offset, 696);
    TConvGrid full;
    full.fill(0.5f);
    KernelItemsFromGrid(list, 100, full);
    EXPECT_EQ(list.Count, 225);
}

TEST(KernelItemsFromPlane, KeepsTheFirst300InRowOrder)
{
    TBWImage kernel;
    kernel.SetSize(39, 39);
    kernel.Fill(0.0f);
    int32_t placed = 0;
    // Every second column of 39 gives 20 weights per row, so 400 weights fill rows 0 to 19. The
    // list takes the first 300, which end with row 14; the weights are numbered in that order to
    // show which ones were kept.
    for (int32_t y = 0; y < 39 && placed < 400; ++y) {
        for (int32_t x = 0; x < 39 && placed < 400; x += 2) {
            *kernel.PixelPtr(x, y) = static_cast<float>(++placed);
        }
    }
    ASSERT_EQ(placed, 400);
    KernelItems list;
    KernelItemsFromPlane(list, 500, kernel);
    ASSERT_EQ(list.Count, KernelItems::kMaxItems);
    for (int32_t i = 0; i < list.Count; ++i)
        ASSERT_EQ(list.Items[i].Weight, static_cast<float>(i + 1));
    // Offsets from the centre (19, 19).
    EXPECT_EQ(list.Items[0].Dx, -19);
    EXPECT_EQ(list.Items[0].Dy, -19);
    EXPECT_EQ(list.Items[0].Offset, -19 * 500 - 19);
    EXPECT_EQ(list.Reach, 19);
    // The largest weight in the list is 300, although the plane goes up to 400: dropped weights do
    // not count.
    EXPECT_FLOAT_EQ(KernelItemsMaxWeight(list), 300.0f);
}

TEST(KernelItems, MirrorTwiceRestoresAndIdentityHasOneItem)
{
    TConvGrid grid{};
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (float& w : grid)
        w = dist(gen);
    KernelItems list;
    KernelItemsFromGrid(list, 64, grid);
    // Mirroring changes the list in place, so the original distances are kept for the comparison
    // after the second mirroring.
    const KernelItems before = list;
    KernelItemsMirror(list);
    // Mirroring flips the signs and leaves the order alone: item 0 goes from (-7, -7) to (7, 7),
    // and its offset has to follow.
    EXPECT_EQ(list.Items[0].Dx, 7);
    EXPECT_EQ(list.Items[0].Offset, 7 * 64 + 7);
    KernelItemsMirror(list);
    for (int32_t i = 0; i < list.Count; ++i) {
        EXPECT_EQ(list.Items[i].Dx, before.Items[i].Dx);
        EXPECT_EQ(list.Items[i].Dy, before.Items[i].Dy);
        EXPECT_EQ(list.Items[i].Offset, before.Items[i].Offset);
    }
    KernelItemsIdentity(list);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Items[0].Weight, 1.0f);
    EXPECT_EQ(list.Items[0].Offset, 0);
    // Negative weights only: the largest is limited to 0.
    list.Items[0].Weight = -3.0f;
    EXPECT_EQ(KernelItemsMaxWeight(list), 0.0f);
    list.Count = 0;
    EXPECT_EQ(KernelItemsMaxWeight(list), 0.0f);
}

// The items read mirrored at the border and through the offsets inside; a
// list built for another width, or reaching beyond 20 pixels, still reads
// the right pixels of the plane.
TEST(KernelItemsPixel, ReadsThePixelsOfItsItems)
{
    TBWImage source;
    source.SetSize(120, 90);
    FillRandom(source, 2);
    TBWImage kernel;
    kernel.SetSize(61, 9);
    kernel.Fill(0.0f);
    *kernel.PixelPtr(30, 4) = 1.0f;  // (0, 0)
    *kernel.PixelPtr(60, 4) = 0.5f;  // (30, 0)
    *kernel.PixelPtr(31, 0) = -2.0f; // (1, -4)
    // Only the list for width 120 has offsets that fit this plane. For width 1000 the item (1, -4)
    // carries -3999 where this plane needs -479, so the reader must notice the mismatch and go by
    // Dx and Dy.
    for (const int32_t width : {120, 1000, 7}) {
        KernelItems list;
        KernelItemsFromPlane(list, width, kernel);
        std::vector<float> row(120);
        for (int32_t y = 0; y < 90; y += 11) {
            KernelItemsRow(source, y, 0, 119, list, row.data());
            for (int32_t x = 0; x < 120; ++x) {
                // In float, in the items' order (scan order of the plane).
                float expected = -2.0f * source.GetPixelMirrored(x + 1, y - 4);
                // The comparison below is exact, so the terms must be added one by one in float
                // and in this order; a different grouping could round differently.
                expected += 1.0f * source.GetPixelMirrored(x, y);
                expected += 0.5f * source.GetPixelMirrored(x + 30, y);
                ASSERT_EQ(KernelItemsPixel(source, x, y, list), expected) << width << " " << x << " " << y;
                ASSERT_EQ(row[x], expected) << width << " " << x << " " << y;
            }
        }
    }
}

TEST(ConvItemsFilterBW, MatchesTheGridConvolution)
{
    TBWImage source, byItems, byGrid;
    source.SetSize(70, 50);
    FillRandom(source, 3);
    byItems.SetSize(70, 50);
    byGrid.SetSize(70, 50);
    TConvGrid grid{};
    std::mt19937 gen(4);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    // Every third weight is set, which gives a sparse list of 75 items while the grid routine
    // still gets the full array.
    for (int32_t i = 0; i < 225; i += 3)
        grid[i] = dist(gen);
    KernelItems list;
    KernelItemsFromGrid(list, 70, grid);
    ASSERT_TRUE(ConvItemsFilterBW(byItems, source, list));
    ASSERT_TRUE(Conv15FilterBW(byGrid, source, grid));
    EXPECT_TRUE(test::NearPixels(byItems, test::PixelsOf(byGrid), 1e-3));
}

TEST(ConvItemsFilter, ThreadsDoNotChangeTheResultAndInPlaceWorks)
{
    TAImage source, one, many;
    test::MakeBlank(source, 200, 150, true);
    FillRandom(source, 5);
    test::MakeBlank(one, 200, 150, true);
    test::MakeBlank(many, 200, 150, true);
    TConvGrid grid{};
    // The three weights sit at (-7, -7), the centre and (-2, 6), so the kernel is not symmetric
    // and a mirrored read would change the result.
    grid[0] = 1.0f;
    grid[112] = 3.0f;
    grid[200] = -1.0f;
    KernelItems list;
    KernelItemsFromGrid(list, 200, grid);
    {
        const test::TThreadsGuard threads(false);
        ASSERT_TRUE(ConvItemsFilter(one, &source, list));
    }
    // Stays in force to the end of the test, so the in-place run is threaded too. That run comes
    // last because it overwrites the source both earlier runs read.
    const test::TThreadsGuard threads(true);
    ASSERT_TRUE(ConvItemsFilter(many, &source, list));
    EXPECT_TRUE(SamePixels(one, many));
    ASSERT_TRUE(ConvItemsFilter(source, nullptr, list));
    EXPECT_TRUE(SamePixels(source, one));
}

} // namespace
} // namespace ov
