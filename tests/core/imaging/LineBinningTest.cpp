/*
 * Replaces a band of columns or rows by one value per line, the mean or the median, and clears
 * everything outside the band. The tests cover both directions, then the edge cases of the band: a
 * single line, none, positions outside the plane and far too many. A mask shows that clearing and
 * writing the band are two separate stores, and BinFilter applies the same operation to the planes
 * of a colour image. BinLines works in place, so expected values are computed by hand or taken
 * from a copy made beforehand.
 */
#include "imaging/LineBinning.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ov {
namespace {

using test::FillRandom;
using test::PaintPlane;
using test::SamePixels;
using test::TThreadsGuard;

// Direction of the band: kX takes a range of columns and reduces each row, kY takes a range of
// rows and reduces each column.
constexpr int32_t kX = 0;
constexpr int32_t kY = 1;

TEST(BinLines, EachRowKeepsTheMeanOfItsBand)
{
    TBWImage plane;
    plane.SetSize(6, 3);
    // Squares keep the mean apart from the middle value: row 0 gives (1 + 4 + 9) / 3 = 4.67, not
    // 4.
    PaintPlane(plane, [](int32_t x, int32_t y) { return x * x + 10 * y; });
    plane.BinLines(1, 3, kX, false);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_FLOAT_EQ(plane.GetPixel(x, y), (x >= 1 && x <= 3) ? (1 + 4 + 9 + 30 * y) / 3.0f : 0.0f);
}

TEST(BinLines, EachColumnKeepsTheMedianOfItsBand)
{
    TBWImage plane;
    plane.SetSize(3, 7);
    // The 100 in row 3 is an outlier inside the band. Column 2 holds 2001, 2002 and 2100, whose
    // median is 2002 while the mean would be 2034.3.
    PaintPlane(plane, [](int32_t x, int32_t y) { return (y == 3 ? 100 : y) + 1000 * x; });
    plane.BinLines(1, 3, kY, true);
    EXPECT_EQ(plane.GetPixel(2, 2), 2002.0f);
    EXPECT_EQ(plane.GetPixel(0, 0), 0.0f);
    EXPECT_EQ(plane.GetPixel(1, 6), 0.0f);
    // Two values: their mean.
    PaintPlane(plane, [](int32_t, int32_t y) { return y * y; });
    plane.BinLines(2, 3, kY, true);
    EXPECT_EQ(plane.GetPixel(0, 3), 6.5f);
}

TEST(BinLines, ABandOfOneCopiesItselfAndClearsTheRest)
{
    TBWImage plane, before;
    plane.SetSize(5, 4);
    FillRandom(plane, 1);
    plane.AssignTo(before);
    plane.BinLines(2, 2, kX, false);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(plane.GetPixel(x, y), x == 2 ? before.GetPixel(2, y) : 0.0f);
}

TEST(BinLines, AnEmptyBandClearsEveryLine)
{
    TBWImage plane;
    plane.SetSize(5, 4);
    FillRandom(plane, 2);
    // First is greater than last, so there is no value to average; the lines are cleared and no
    // NaN may come out of a division by zero.
    plane.BinLines(3, 1, kY, false);
    for (int32_t i = 0; i < plane.Count; ++i)
        EXPECT_EQ(plane.Data[i], 0.0f);
}

TEST(BinLines, OutsidePositionsCountAsTheOutOfRangeValue)
{
    TBWImage plane;
    plane.SetSize(4, 2);
    plane.Fill(10.0f);
    plane.OutValue = 4.0f;
    plane.BinLines(2, 5, kX, false);
    // (10 + 10 + 4 + 4) / 4, written only inside.
    EXPECT_EQ(plane.GetPixel(2, 1), 7.0f);
    EXPECT_EQ(plane.GetPixel(3, 1), 7.0f);
    EXPECT_EQ(plane.GetPixel(1, 1), 0.0f);
}

TEST(BinLines, ABandLongerThanTheMedianBufferChangesNothing)
{
    TBWImage plane, before;
    plane.SetSize(40, 30);
    FillRandom(plane, 3);
    plane.AssignTo(before);
    plane.BinLines(-20000, 20000, kX, true);
    // This band has 4000000001 positions, more than an int32_t can count, so its length must not
    // be computed in 32 bits. It is refused for the mean as well.
    plane.BinLines(-2000000000, 2000000000, kY, false);
    EXPECT_TRUE(SamePixels(plane, before));
}

TEST(BinLines, TheMaskMixesBothStores)
{
    TAImage image, before;
    test::MakeBlank(image, 4, 3, false);
    FillRandom(image, 4);
    image.Mask.Allocate();
    image.CopyTo(before);
    // Nothing selected: nothing changes.
    image.Main->BinLines(1, 2, kX, false);
    EXPECT_TRUE(SamePixels(image, before));
    // Half selected: first towards 0, then towards the band's mean.
    image.Mask.Fill(32768);
    image.Main->BinLines(1, 2, kX, false);
    // About 0.5. Column 0 sees only the clearing store, while column 2 is inside the band and goes
    // through both: v * (1 - w) first, then that result * (1 - w) + mean * w. The mean comes from
    // the pixels before clearing.
    const float w = 32768 * (1.0f / 65535.0f);
    const float mean = (before.Main->GetPixel(1, 2) + before.Main->GetPixel(2, 2)) / 2;
    EXPECT_FLOAT_EQ(image.Main->GetPixel(0, 2), before.Main->GetPixel(0, 2) * (1 - w));
    EXPECT_FLOAT_EQ(image.Main->GetPixel(2, 2), before.Main->GetPixel(2, 2) * (1 - w) * (1 - w) + mean * w);
}

TEST(BinFilter, BinsEveryPlaneOfAColourImage)
{
    for (const bool threads : {false, true}) {
        const TThreadsGuard guard(threads);
        TAImage image;
        test::MakeBlank(image, 820, 800, true);
        FillRandom(image, 5);
        // Read before the call, because BinFilter overwrites the planes in place.
        const float red = (image.Red->GetPixel(10, 7) + image.Red->GetPixel(11, 7)) / 2;
        BinFilter(image, 10, 11, kX, false);
        EXPECT_EQ(image.Red->GetPixel(11, 7), red);
        EXPECT_EQ(image.Blue->GetPixel(12, 7), 0.0f);
        EXPECT_EQ(image.Main->GetPixel(9, 799), 0.0f);
    }
}

} // namespace
} // namespace ov
