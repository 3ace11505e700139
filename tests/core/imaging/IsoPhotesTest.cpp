#include "imaging/IsoPhotes.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// A plane whose rows all rise by 6 per column through M at column 4: the 3 x 3
// means of columns 3, 4 and 5 are M - 6, M and M + 6.
void PaintRamp(TBWImage& p, float m)
{
    p.SetSize(9, 5);
    test::PaintPlane(p, [m](int x, int) { return m + 6.0f * (x - 4); });
}

struct TLevelCase
{
    float Mean;
    float Drawn;
};

TEST(IsoPhotesFilterBW, DrawsTheLevelsWithinATenthOfAStepOfTheRange)
{
    // Low 100, high 200, step 50: the levels 100, 150 and 200; neighbour means
    // from 95 to 205 are taken and round to one of them.
    for (const TLevelCase c : {TLevelCase{95.2f, 100}, TLevelCase{94.6f, 0}, TLevelCase{150.0f, 150},
                               TLevelCase{176.0f, 0}, TLevelCase{204.8f, 200}, TLevelCase{205.4f, 0}}) {
        TBWImage source, dest;
        PaintRamp(source, c.Mean);
        dest.SetSize(9, 5);
        IsoPhotesFilterBW(dest, source, 100, 200, 50, false);
        EXPECT_EQ(dest.GetPixel(4, 2), c.Drawn) << c.Mean;
        IsoPhotesFilterBW(dest, source, 100, 200, 50, true);
        EXPECT_EQ(dest.GetPixel(4, 2), c.Drawn == 0 ? 0.0f : 65535.0f) << c.Mean;
    }
}

TEST(IsoPhotesFilterBW, ALevelMustLieBetweenTheNeighbours)
{
    // Means 189.5, 195.5 and 201.5 around a level of 200: drawn. Means 181,
    // 187, 193: the mean rounds to 200, which the neighbours do not enclose.
    TBWImage source, dest;
    dest.SetSize(9, 5);
    PaintRamp(source, 195.5f);
    IsoPhotesFilterBW(dest, source, 100, 200, 50, false);
    EXPECT_EQ(dest.GetPixel(4, 2), 200.0f);
    PaintRamp(source, 187.0f);
    IsoPhotesFilterBW(dest, source, 100, 200, 50, false);
    EXPECT_EQ(dest.GetPixel(4, 2), 0.0f);
}

TEST(IsoPhotesFilterBW, TheVerticalCrossingWins)
{
    // Columns rise by 6 through 147 at column 4; the rows add 0 in rows 3 ..
    // 5, -141 above and 459 below, so at (4, 4) the left and right means are
    // 141 and 153 (level 150), the means above and below 100 and 300 (level
    // 200).
    TBWImage source, dest;
    source.SetSize(9, 9);
    dest.SetSize(9, 9);
    test::PaintPlane(source, [](int x, int y) {
        const float row = y < 3 ? -141.0f : y > 5 ? 459.0f : 0.0f;
        return 147.0f + 6.0f * (x - 4) + row;
    });
    IsoPhotesFilterBW(dest, source, 0, 1000, 50, false);
    EXPECT_EQ(dest.GetPixel(4, 4), 200.0f);
    // Without the rows' part only the horizontal crossing is left.
    test::PaintPlane(source, [](int x, int) { return 147.0f + 6.0f * (x - 4); });
    IsoPhotesFilterBW(dest, source, 0, 1000, 50, false);
    EXPECT_EQ(dest.GetPixel(4, 4), 150.0f);
}

TEST(IsoPhotesFilterBW, ConstantImageHasNoIsophote)
{
    TBWImage source, dest;
    source.SetSize(20, 20);
    dest.SetSize(20, 20);
    test::FillPlaneWith(source, 150.0f);
    test::FillPlaneWith(dest, 3.0f);
    IsoPhotesFilterBW(dest, source, 100, 200, 50, true);
    for (int i = 0; i < dest.Count; ++i)
        ASSERT_EQ(dest.Data[i], 0.0f);
}

TEST(IsoPhotesFilter, StepThatIsNotAPositiveNumberChangesNothing)
{
    TAImage image, before;
    image.Resize(20, 20, false);
    FillRandom(*image.Main, 1);
    image.CopyTo(before);
    for (const float step : {0.0f, -5.0f, NAN, INFINITY}) {
        IsoPhotesFilter(image, nullptr, 0, 1000, step, false);
        EXPECT_TRUE(SamePixels(image, before)) << step;
    }
}

TEST(IsoPhotesFilter, ColourImageEndsWithThreeEqualPlanesOfTheGreenContours)
{
    TAImage image, source;
    source.Resize(40, 30, true);
    FillRandom(source, 2);
    image.Resize(40, 30, true);
    IsoPhotesFilter(image, &source, 0, 1000, 100, false);
    EXPECT_TRUE(SamePixels(*image.Main, *image.Red));
    EXPECT_TRUE(SamePixels(*image.Main, *image.Blue));
    TBWImage expected;
    expected.SetSize(40, 30);
    IsoPhotesFilterBW(expected, *source.Main, 0, 1000, 100, false);
    EXPECT_TRUE(SamePixels(*image.Main, expected));
    int drawn = 0;
    for (int i = 0; i < expected.Count; ++i)
        drawn += expected.Data[i] != 0.0f;
    EXPECT_GT(drawn, 0);

    // In place, with a mask that is not looked at.
    TAImage inPlace;
    source.CopyTo(inPlace);
    inPlace.Mask.Allocate();
    inPlace.Mask.SetValue(1, 1, 65535);
    IsoPhotesFilter(inPlace, nullptr, 0, 1000, 100, false);
    EXPECT_TRUE(SamePixels(*inPlace.Main, expected));
    EXPECT_TRUE(SamePixels(*inPlace.Red, expected));
}

TEST(IsoPhotesRangeSelect, KeepsTheRangeAndCountsIt)
{
    TAImage source, image;
    source.Resize(4, 2, true);
    const float values[8] = {5, 10, 15, 20, 25, 30, 9.5f, 20.5f};
    for (int i = 0; i < 8; ++i)
        source.Main->Data[i] = values[i];
    image.Resize(4, 2, true);
    int32_t count = -1;
    double sum = -1;
    IsoPhotesRangeSelect(image, source, 10, 20, false, count, sum);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sum, 45.0);
    const float kept[8] = {0, 10, 15, 20, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(image.Main->Data[i], kept[i]) << i;
        EXPECT_EQ(image.Red->Data[i], kept[i]) << i;
        EXPECT_EQ(image.Blue->Data[i], kept[i]) << i;
    }
    IsoPhotesRangeSelect(image, source, 10, 20, true, count, sum);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(image.Main->Data[1], 20.0f);

    TAImage other;
    other.Resize(5, 2, false);
    IsoPhotesRangeSelect(other, source, 10, 20, false, count, sum);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sum, 0.0);
}

} // namespace
} // namespace ov
