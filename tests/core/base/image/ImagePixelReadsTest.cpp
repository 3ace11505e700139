// Pixel reads and writes of the document image: grey values that merge the
// colour planes, bilinear and 3 x 3 grey reads, RGB triples and stores into
// every plane.

#include "base/image/TAImage.h"

#include "core/base/image/ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ov {
namespace {

using test::MakeBlank;
using test::PaintPlane;
using test::SetRgb;

// The weights add up to 1, so equal planes give their common value. Green is the value of the main
// plane.
double Gray(double r, double g, double b)
{
    return 0.59 * g + 0.3 * r + 0.11 * b;
}

TEST(ImagePixelReads, GrayValueWeighsTheColourPlanes)
{
    TAImage image;
    MakeBlank(image, 5, 4, true);
    // The value differs from the 0 of the blank planes, so a read outside the image can be told
    // from a read of an unpainted pixel.
    image.SetOutOfRangeValue(-3.0f);
    SetRgb(image, 2, 1, 10.0f, 20.0f, 30.0f);
    // 0.59 * 20 + 0.3 * 10 + 0.11 * 30 = 11.8 + 3 + 3.3 = 18.1.
    EXPECT_FLOAT_EQ(image.GetPixelGray(2, 1), 18.1f);
    EXPECT_FLOAT_EQ(image.GetPixelGrayOr(2, 1, 99.0f), 18.1f);
    EXPECT_EQ(image.GetPixel(2, 1), 20.0f); // the main plane alone

    // Outside: the main plane's OutValue, or the given default.
    for (const TPoint p : {TPoint{-1, 0}, TPoint{5, 0}, TPoint{0, -1}, TPoint{0, 4}}) {
        EXPECT_EQ(image.GetPixelGray(p.x, p.y), -3.0f);
        EXPECT_EQ(image.GetPixelGrayOr(p.x, p.y, 99.0f), 99.0f);
        EXPECT_EQ(image.GetPixel(p.x, p.y), -3.0f);
    }

    TAImage mono;
    MakeBlank(mono, 5, 4, false);
    *mono.Main->PixelPtr(4, 3) = 12.75f;
    // A mono image gives the main value unweighted, so the comparison can be exact.
    EXPECT_EQ(mono.GetPixelGray(4, 3), 12.75f);
    EXPECT_EQ(mono.GetPixelGrayOr(4, 3, 1.0f), 12.75f);
    EXPECT_EQ(mono.GetPixelGrayOr(4, 4, 1.0f), 1.0f);
}

TEST(ImagePixelReads, BilinearGrayCombinesThePlanesBilinearValues)
{
    TAImage image;
    image.Resize(8, 6, true);
    // Each plane follows its own formula, so swapped planes or weights would change the grey
    // value.
    PaintPlane(*image.Main, [](int32_t x, int32_t y) { return 10 * x + y; });
    PaintPlane(*image.Red, [](int32_t x, int32_t y) { return x * x + 3 * y; });
    PaintPlane(*image.Blue, [](int32_t x, int32_t y) { return 100 - x - 7 * y; });
    // A whole position, one between two columns and one between both columns and rows. At (2.5, 3)
    // the planes give red 15.5, main 28 and blue 76.5, so the grey value is 4.65 + 16.52 + 8.415 =
    // 29.585.
    for (const auto& [x, y] : {std::pair{2.0f, 3.0f}, std::pair{2.5f, 3.0f}, std::pair{4.25f, 1.75f}}) {
        const double expected =
            Gray(image.Red->GetBilinear(x, y), image.Main->GetBilinear(x, y), image.Blue->GetBilinear(x, y));
        EXPECT_FLOAT_EQ(image.GetBilinearGray(x, y), static_cast<float>(expected)) << x << ", " << y;
    }
    // Between (2, 3) and (3, 3): the mean of both grey values.
    EXPECT_FLOAT_EQ(image.GetBilinearGray(2.5f, 3.0f),
                    (image.GetPixelGray(2, 3) + image.GetPixelGray(3, 3)) / 2);

    // Once the colour planes are gone the grey read has to equal the main plane's own read, with
    // no weight applied.
    image.DropColorPlanes();
    EXPECT_EQ(image.GetBilinearGray(4.25f, 1.75f), image.Main->GetBilinear(4.25f, 1.75f));
}

TEST(ImagePixelReads, Sum3x3GrayNeedsTheWholeBlockInside)
{
    TAImage image;
    image.Resize(6, 5, true);
    PaintPlane(*image.Main, [](int32_t x, int32_t y) { return 1 + x + 10 * y; });
    PaintPlane(*image.Red, [](int32_t x, int32_t) { return 2 * x; });
    PaintPlane(*image.Blue, [](int32_t, int32_t y) { return 5 * y; });
    // Centre (2, 2): main 9 * (1 + 2 + 20), red 9 * 4, blue 9 * 10.
    EXPECT_FLOAT_EQ(image.Sum3x3Gray(2, 2), static_cast<float>(Gray(36, 207, 90)));
    // The first four centres lie on the image's border, so one row or column of their block falls
    // outside. The last two lie outside themselves. All of them give 0 and not a partial sum.
    for (const TPoint p :
         {TPoint{0, 2}, TPoint{5, 2}, TPoint{2, 0}, TPoint{2, 4}, TPoint{-3, 2}, TPoint{2, 9}})
        EXPECT_EQ(image.Sum3x3Gray(p.x, p.y), 0.0f) << p.x << ", " << p.y;
    // The block around (4, 3) covers columns 3 to 5 and rows 2 to 4, which ends exactly at the
    // corner of the 6 x 5 image.
    EXPECT_NE(image.Sum3x3Gray(4, 3), 0.0f); // the last centre that fits

    image.DropColorPlanes();
    EXPECT_EQ(image.Sum3x3Gray(2, 2), 207.0f);
}

TEST(ImagePixelReads, GetRgbGivesTheMainValueForMonoAndZerosOutside)
{
    TAImage image;
    MakeBlank(image, 3, 3, true);
    // GetRGB does not use this value: outside the image it gives zeros, where GetPixelGray would
    // give 5.
    image.SetOutOfRangeValue(5.0f);
    SetRgb(image, 1, 1, 10.0f, 20.0f, 30.0f);
    TAImage::TRgb c = image.GetRGB(1, 1);
    EXPECT_EQ(c.R, 10.0f);
    EXPECT_EQ(c.G, 20.0f);
    EXPECT_EQ(c.B, 30.0f);
    c = image.GetRGB(3, 1);
    EXPECT_EQ(c.R, 0.0f);
    EXPECT_EQ(c.G, 0.0f);
    EXPECT_EQ(c.B, 0.0f);

    // Only the main plane is left, so its 20 appears in all three components.
    image.DropColorPlanes();
    c = image.GetRGB(1, 1);
    EXPECT_EQ(c.R, 20.0f);
    EXPECT_EQ(c.G, 20.0f);
    EXPECT_EQ(c.B, 20.0f);
    c = image.GetRGB(-1, 1);
    EXPECT_EQ(c.G, 0.0f);
}

TEST(ImagePixelReads, SetPixelAllStoresInsideOnly)
{
    TAImage image;
    MakeBlank(image, 4, 4, true);
    // Column 3 is the last one of a 4-pixel row, so this store still has to reach all three
    // planes.
    image.SetPixelAll(3, 0, 8.0f);
    EXPECT_EQ(image.Main->GetPixel(3, 0), 8.0f);
    EXPECT_EQ(image.Red->GetPixel(3, 0), 8.0f);
    EXPECT_EQ(image.Blue->GetPixel(3, 0), 8.0f);
    // Beyond the end of row 0 lies row 1 in memory: it must stay.
    image.SetPixelAll(4, 0, 9.0f);
    // Row -1 would lie before the start of the plane's data, so this store must be dropped as
    // well.
    image.SetPixelAll(0, -1, 9.0f);
    for (int32_t k = 0; k < 3; ++k) {
        const TBWImage& p = k == 0 ? *image.Main : k == 1 ? *image.Red : *image.Blue;
        EXPECT_EQ(p.GetPixel(0, 1), 0.0f);
        // Counting 9 over the whole plane also catches a stray store that landed somewhere other
        // than pixel (0, 1).
        EXPECT_EQ(std::count(p.Data, p.Data + p.Count, 9.0f), 0);
    }

    TAImage mono;
    MakeBlank(mono, 2, 2, false);
    // A mono image has only the main plane to store into, and the call must work without the other
    // two.
    mono.SetPixelAll(1, 1, 4.0f);
    EXPECT_EQ(mono.Main->GetPixel(1, 1), 4.0f);
}

} // namespace
} // namespace ov
