/*
 * Checks a filter that replaces each pixel by its difference from the same plane read at a shifted
 * position. The plane-level tests give the shift directly and compare whole shifts with plain
 * pixel differences and fractional ones with the plane's own bilinear read; where the read leaves
 * the plane the result is 0. The image-level tests give a distance and an angle, and also cover
 * what follows the differences: limiting outliers to twenty times the image's typical level. The
 * last test swaps the shift for a Laplacian under the same limit.
 */
#include "imaging/GradientFilter.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/EdgeFilters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// Source(x, y) - the bilinear value at (x + dx, y + dy) as the plane reads
// it with edge extension off, 0 where that read leaves the plane.
void BilinearReference(TBWImage& source, double dx, double dy, TBWImage& dest)
{
    // The read is steered by settings stored in the plane itself, so they are saved here and put
    // back at the end; otherwise the filter under test would run with altered ones.
    const float out = source.OutValue;
    const bool extend = source.EdgeExtend;
    // A marker far outside the pixel values used here tells a read that left the plane from a
    // pixel that happens to be 0.
    source.OutValue = -1e8f;
    source.EdgeExtend = false;
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            const float s = source.GetBilinear(static_cast<float>(x + dx), static_cast<float>(y + dy));
            *dest.PixelPtr(x, y) = s == -1e8f ? 0.0f : source.GetPixel(x, y) - s;
        }
    }
    source.OutValue = out;
    source.EdgeExtend = extend;
}

TEST(GradientFilterBW, WholeShiftZeroesWhatLeavesThePlane)
{
    TBWImage source, dest;
    source.SetSize(12, 7);
    dest.SetSize(12, 7);
    FillRandom(source, 1);
    GradientFilterBW(dest, source, 3, 0, false);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Column 8 is the last with a partner, column 11; columns 9 to 11 would read past the
            // edge and become 0.
            const float expected = x < 9 ? source.GetPixel(x, y) - source.GetPixel(x + 3, y) : 0.0f;
            ASSERT_EQ(dest.GetPixel(x, y), expected) << x << ", " << y;
        }
    }
    // A negative shift reads up and to the left, so the zeros move to column 0 and rows 0 and 1.
    GradientFilterBW(dest, source, -1, -2, true);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 12; ++x) {
            const float expected =
                x >= 1 && y >= 2 ? source.GetPixel(x, y) - source.GetPixel(x - 1, y - 2) : 0.0f;
            ASSERT_EQ(dest.GetPixel(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(GradientFilterBW, HalfPixelShiftLosesTheLastThreeColumnsAndTheFirstRow)
{
    TBWImage source, dest;
    source.SetSize(10, 7);
    dest.SetSize(10, 7);
    FillRandom(source, 2);
    GradientFilterBW(dest, source, 2.5, 0, false);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The lower row of the read at y is y + 0.5 rounded to even: row
            // 0 has no row before it to interpolate with. (The last row, 6,
            // rounds down and keeps its values.)
            if (x >= 7 || y == 0) {
                ASSERT_EQ(dest.GetPixel(x, y), 0.0f) << x << ", " << y;
                continue;
            }
            const float mean = 0.5f * (source.GetPixel(x + 2, y) + source.GetPixel(x + 3, y));
            ASSERT_NEAR(dest.GetPixel(x, y), source.GetPixel(x, y) - mean, 1e-3f) << x << ", " << y;
        }
    }
}

TEST(GradientFilterBW, FractionalShiftsAreThePlanesBilinearReads)
{
    TBWImage source, dest, expected;
    source.SetSize(300, 280);
    dest.SetSize(300, 280);
    expected.SetSize(300, 280);
    FillRandom(source, 3);
    for (const auto& shift :
         {std::pair{0.3, -1.7}, std::pair{-4.25, 2.5}, std::pair{1e-3, 0.0}, std::pair{-0.5, 0.5}}) {
        // One reference serves both lane settings, so the two paths have to agree with each other
        // as well as with the plane's read.
        BilinearReference(source, shift.first, shift.second, expected);
        for (const bool fourLane : {false, true}) {
            GradientFilterBW(dest, source, shift.first, shift.second, fourLane);
            EXPECT_TRUE(SamePixels(dest, expected)) << shift.first << ", " << shift.second;
        }
    }
    // Neither the reference nor the filter may leave its read settings behind in the source plane.
    EXPECT_EQ(source.OutValue, 0.0f);
    EXPECT_TRUE(source.EdgeExtend);
}

TEST(GradientFilterBW, ShiftsFarOutsideOrNotANumberGiveZero)
{
    TBWImage source, dest;
    source.SetSize(8, 8);
    dest.SetSize(8, 8);
    FillRandom(source, 4);
    // The huge shifts fit no 32-bit integer and NaN compares false with everything, so they have
    // to be caught before being turned into pixel positions. The last pair is an ordinary case:
    // each pixel less itself.
    for (const auto& shift : {std::pair{1e30, 0.0}, std::pair{0.5, -1e300}, std::pair{double{NAN}, 1.0},
                              std::pair{double{INFINITY}, 0.0}, std::pair{0.0, 0.0}}) {
        // Filling with 9 first shows that the zeros are written and not left over from before.
        test::FillPlaneWith(dest, 9.0f);
        GradientFilterBW(dest, source, shift.first, shift.second, false);
        for (int i = 0; i < dest.Count; ++i)
            ASSERT_EQ(dest.Data[i], 0.0f) << shift.first << ", " << shift.second;
    }
}

TEST(GradientFilter, NinetyDegreesIsAWholeShiftDownTheColumns)
{
    TAImage image;
    image.Resize(9, 8, false);
    test::PaintPlane(*image.Main, [](int x, int y) { return 10 * x + y * y; });
    TAImage source;
    image.CopyTo(source);
    // In double arithmetic 2 x cos(90 degrees) comes out near 1.2e-16, not 0, so the shift has to
    // be recognised as whole despite that remainder. With no source given the image is its own
    // input, hence the copy taken before.
    GradientFilter(image, nullptr, 0.0, 2.0, 90.0, false);
    EXPECT_TRUE(image.FloatData);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Column 0 as well: a fractional read would lose it.
            const float expected = y < 6 ? source.GetPixel(x, y) - source.GetPixel(x, y + 2) : 0.0f;
            ASSERT_EQ(image.GetPixel(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(GradientFilter, DistanceZeroGivesZero)
{
    TAImage image;
    image.Resize(20, 20, true);
    FillRandom(image, 5);
    GradientFilter(image, nullptr, 2.0, 0.0, 30.0, false);
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        for (int i = 0; i < p->Count; ++i)
            ASSERT_EQ(p->Data[i], 0.0f);
    }
}

TEST(GradientFilter, LimitsOutliersToTwentyTimesTheLevel)
{
    TAImage image;
    image.Resize(64, 64, false);
    FillRandom(*image.Main, 6, 0.0f, 10.0f);
    *image.Main->PixelPtr(30, 30) = 1e7f;
    GradientFilter(image, nullptr, 0.0, 1.0, 0.0, false);
    // The level is sampled from the result, after limiting, and still has to match the one the
    // filter used: it must depend on the ordinary differences, which are at most 10, and not on
    // the size of the outlier.
    const float level = image.SampleAbsLevel();
    ASSERT_GT(level, 0.0f);
    float largest = 0;
    for (int i = 0; i < image.PixelCount(); ++i)
        largest = std::max(largest, std::fabs(image.Main->Data[i]));
    EXPECT_EQ(largest, 20 * level);
}

TEST(GradientFilter, KeepsTheEdgesOfAnImageThatIsMostlyFlat)
{
    // Almost every difference is 0, so the level is 0: limiting to +-0 would
    // leave nothing of the one edge.
    TAImage image;
    image.Resize(40, 40, false);
    test::PaintPlane(*image.Main, [](int x, int) { return x < 20 ? 100.0 : 300.0; });
    // Angle 0 shifts to the left while 90 degrees shifts towards higher rows, so the horizontal
    // part has its sign turned and the vertical one does not. Only column 20 differs from its left
    // neighbour, by 300 - 100 = 200; column 0 has none and gives 0.
    GradientFilter(image, nullptr, 0.0, 1.0, 0.0, false);
    // The shift (-1, 0): each pixel less its left neighbour.
    EXPECT_EQ(image.GetPixel(20, 5), 200.0f);
    EXPECT_EQ(image.GetPixel(5, 5), 0.0f);
}

TEST(GradientFilter, LaplacianReplacesTheShiftAndTheMaskIsIgnored)
{
    TAImage source, image, expected;
    source.Resize(25, 21, true);
    FillRandom(source, 7);
    image.Resize(25, 21, true);
    image.Mask.Allocate();
    // A single selected pixel would confine the filter to that spot if the mask were obeyed, and
    // the comparison of whole planes would fail.
    image.Mask.SetValue(3, 3, 65535);
    // The distance of 5 and the angle of 10 are given on purpose: with the Laplacian switched on
    // they must have no effect.
    GradientFilter(image, &source, 0.0, 5.0, 10.0, true);
    expected.Resize(25, 21, true);
    LaplacianFilterBW(*expected.Main, *source.Main, false);
    LaplacianFilterBW(*expected.Red, *source.Red, false);
    LaplacianFilterBW(*expected.Blue, *source.Blue, false);
    expected.FloatData = true;
    // One level is taken from the whole filtered image and limits the three planes alike; a level
    // per plane would clip them differently.
    const float level = expected.SampleAbsLevel();
    expected.ClampValues(-20 * level, 20 * level);
    EXPECT_TRUE(SamePixels(image, expected));
}

} // namespace
} // namespace ov
