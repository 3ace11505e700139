/*
 * Checks image shifts at three levels: single planes through ShiftFast2BW, whole images through
 * ShiftInto, and ShiftSelf, which can also move the sky solution. ShiftedValue works out one pixel
 * straight from the bilinear formula and serves as the yardstick for fractional shifts, while
 * whole shifts are held against ShiftInteger bit for bit. Once the plane routine has been checked
 * this way, the image tests use it to build their own expected planes. Pixels come from FillRandom
 * with fixed seeds, so each run sees the same data, and TThreadsGuard switches threading for one
 * scope at a time.
 */
#include "imaging/ImageShift.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TThreadsGuard;

// Pixel (x, y) of the shifted plane by the definition: the bilinear value of
// Source at (x - DX, y - DY), the out-of-range value where that falls beyond
// the source's border ring.
float ShiftedValue(const TBWImage& source, int32_t x, int32_t y, double dx, double dy)
{
    // Content moves by +dx, so the value for x lies at x - dx in the source. With dx = 0.37 and x
    // = 0, sx is -0.37, fx0 is -1 and a is 0.63: 37 % of column -1 and 63 % of column 0.
    const double sx = x - dx;
    const double sy = y - dy;
    const double fx0 = std::floor(sx);
    const double fy0 = std::floor(sy);
    // A floor of -1 or Width - 1 is still accepted, because one of the two blended columns is then
    // inside the plane. The check runs on doubles before the casts, so only small values are
    // converted to int32_t.
    if (fx0 < -1 || fx0 > source.Width - 1 || fy0 < -1 || fy0 > source.Height - 1) return source.OutValue;
    const int32_t i = static_cast<int32_t>(fx0);
    const int32_t j = static_cast<int32_t>(fy0);
    const double a = sx - fx0;
    const double b = sy - fy0;
    return static_cast<float>(
        (1 - a) * (1 - b) * source.GetPixel(i, j) + a * (1 - b) * source.GetPixel(i + 1, j) +
        (1 - a) * b * source.GetPixel(i, j + 1) + a * b * source.GetPixel(i + 1, j + 1));
}

TEST(ShiftFast2BW, EveryPixelIsTheBilinearValueBehindIt)
{
    TBWImage source, dest;
    source.SetSize(37, 23);
    FillRandom(source, 1);
    // Lies outside the random range 0 .. 1000, so a border pixel blended with the wrong value
    // shows up.
    source.OutValue = -3.0f;
    // The pairs mix signs, whole and fractional parts. The last two push the image out completely:
    // with dx = 40.5 even column 36 reads at -4.5, and with dy = 23.5 row 22 reads at -1.5, both
    // beyond the ring.
    for (const auto& [dx, dy] : {std::pair{0.37, -1.62}, std::pair{-2.5, 0.25}, std::pair{3.0, 0.5},
                                 std::pair{-0.75, -4.0}, std::pair{40.5, 0.0}, std::pair{0.1, 23.5}}) {
        dest.SetSize(37, 23);
        ShiftFast2BW(dest, source, dx, dy);
        for (int32_t y = 0; y < 23; ++y)
            for (int32_t x = 0; x < 37; ++x)
                ASSERT_NEAR(dest.GetPixel(x, y), ShiftedValue(source, x, y, dx, dy), 2e-3f)
                    << dx << ", " << dy << " at " << x << ", " << y;
    }
}

TEST(ShiftFast2BW, WholeShiftsCopyPixelsExactly)
{
    TBWImage source, dest;
    source.SetSize(20, 12);
    FillRandom(source, 2);
    const std::unique_ptr<TBWImage> expected = source.Clone();
    for (const auto& [dx, dy] : {std::pair{2.0, -1.0}, std::pair{-3.0, 4.0}, std::pair{0.0, 0.0}}) {
        dest.SetSize(20, 12);
        ShiftFast2BW(dest, source, dx, dy);
        // ShiftInteger works in place, so the expected plane is refilled from the source before
        // each shift; otherwise the shifts would add up.
        source.CopyDataTo(*expected);
        expected->ShiftInteger(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
        EXPECT_TRUE(SamePixels(dest, *expected)) << dx << ", " << dy;
    }
}

TEST(ShiftFast2BW, GivesTheSameOnOneThreadAndOnMany)
{
    TBWImage source, one, many;
    source.SetSize(300, 280);
    FillRandom(source, 3);
    one.SetSize(300, 280);
    many.SetSize(300, 280);
    {
        const TThreadsGuard guard(false);
        ShiftFast2BW(one, source, -7.3, 2.9);
    }
    {
        const TThreadsGuard guard(true);
        ShiftFast2BW(many, source, -7.3, 2.9);
    }
    EXPECT_TRUE(SamePixels(one, many));
}

TEST(ShiftInto, NearlyWholeShiftsAreMadeInPlaceWithoutReadingTheSource)
{
    TAImage image, other, expected;
    test::MakeBlank(image, 20, 15, true);
    FillRandom(image, 4);
    image.CopyTo(expected);
    test::MakeBlank(other, 20, 15, true);
    FillRandom(other, 5);
    // The first shift is 1e-7 away from 3 and counts as whole. The image passed as source holds
    // other random values, so any pixel taken from it would break the comparison.
    image.ShiftInto(&other, 3.0000001, -2.0, false, false);
    expected.Main->ShiftInteger(3, -2);
    expected.Red->ShiftInteger(3, -2);
    expected.Blue->ShiftInteger(3, -2);
    EXPECT_TRUE(SamePixels(image, expected));
}

TEST(ShiftInto, FractionalShiftsResampleTheSource)
{
    TAImage image, source, expected;
    test::MakeBlank(source, 20, 15, true);
    FillRandom(source, 6);
    test::MakeBlank(image, 20, 15, true);
    test::MakeBlank(expected, 20, 15, true);
    image.ShiftInto(&source, 0.5, 0.0, false, false);
    ShiftFast2BW(*expected.Main, *source.Main, 0.5, 0.0);
    ShiftFast2BW(*expected.Red, *source.Red, 0.5, 0.0);
    ShiftFast2BW(*expected.Blue, *source.Blue, 0.5, 0.0);
    EXPECT_TRUE(SamePixels(image, expected));
    // Column 5 reads at 4.5, halfway between columns 4 and 5, which makes the result their plain
    // mean.
    EXPECT_NEAR(image.Main->GetPixel(5, 5), (source.Main->GetPixel(4, 5) + source.Main->GetPixel(5, 5)) / 2,
                1e-3f);
}

TEST(ShiftInto, TinyShiftsChangeNothing)
{
    TAImage image, before;
    test::MakeBlank(image, 8, 8, false);
    FillRandom(image, 7);
    image.Wcs.InitDefault(8, 8);
    image.HasWcs = true;
    image.CopyTo(before);
    // A null source is fine here because nothing is resampled. The solution flag is on, yet the
    // reference pixel must stay exactly where it was.
    image.ShiftInto(nullptr, 5e-7, -5e-7, false, true);
    EXPECT_TRUE(SamePixels(image, before));
    EXPECT_EQ(image.Wcs.CRPIX1, before.Wcs.CRPIX1);
}

TEST(ShiftSelf, TheSolutionFollowsTheShiftThePixelsMade)
{
    // With the whole-pixel flag the pixels move by the rounded shift, and so
    // must the solution.
    for (const bool whole : {true, false}) {
        TAImage image;
        test::MakeBlank(image, 30, 20, false);
        image.Wcs.InitDefault(30, 20);
        image.HasWcs = true;
        const double x0 = image.Wcs.CRPIX1;
        const double y0 = image.Wcs.CRPIX2;
        ShiftSelf(image, 2.4, -1.6, whole, true);
        EXPECT_DOUBLE_EQ(image.Wcs.CRPIX1, x0 + (whole ? 2.0 : 2.4)) << whole;
        EXPECT_DOUBLE_EQ(image.Wcs.CRPIX2, y0 + (whole ? -2.0 : -1.6)) << whole;
    }
}

TEST(ShiftSelf, ALargeColourImageShiftsItsPlanesAtOnceAlike)
{
    TAImage threaded, sequential;
    test::MakeBlank(threaded, 800, 800, true);
    FillRandom(threaded, 8);
    threaded.CopyTo(sequential);
    {
        const TThreadsGuard guard(true);
        // Makes sure the image is large enough for the planes to run in parallel. It has to be
        // asked while the guard is on; if it were false, both runs would take the sequential path
        // and prove nothing.
        ASSERT_TRUE(threaded.UseColorThreads());
        ShiftSelf(threaded, 1.3, -0.7, false, false);
    }
    {
        const TThreadsGuard guard(false);
        ShiftSelf(sequential, 1.3, -0.7, false, false);
    }
    EXPECT_TRUE(SamePixels(threaded, sequential));
}

TEST(ShiftSelf, IgnoresShiftsThatAreNotFinite)
{
    TAImage image, before;
    test::MakeBlank(image, 8, 8, false);
    FillRandom(image, 9);
    image.Wcs.InitDefault(8, 8);
    image.HasWcs = true;
    image.CopyTo(before);
    // One NaN or infinite component drops the whole shift, even though the other component is
    // usable. Neither the pixels nor the solution may move.
    ShiftSelf(image, std::numeric_limits<double>::quiet_NaN(), 1.0, false, true);
    image.ShiftInto(&before, std::numeric_limits<double>::infinity(), 0.5, false, true);
    EXPECT_TRUE(SamePixels(image, before));
    EXPECT_EQ(image.Wcs.CRPIX1, before.Wcs.CRPIX1);
}

} // namespace
} // namespace ov
