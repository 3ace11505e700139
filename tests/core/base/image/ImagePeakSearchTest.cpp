// Peak and centroid searches near a position of the document image: the
// circular area, the scan order that decides ties, grey values of colour
// images, the smoothed search and positions near the image's edges.

#include "base/image/TAImage.h"

#include "core/base/image/ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace ov {
namespace {

using test::FillPlaneWith;
using test::MakeBlank;
using test::SetRgb;

void ExpectAt(TPoint p, int32_t x, int32_t y)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}

TEST(ImagePeakSearch, CircleHoldsTheOffsetsUpToRTimesRPlusOne)
{
    // R (R + 1): 2 for R = 1, 6 for R = 2, 12 for R = 3.
    const struct
    {
        int32_t r, dx, dy;
        bool inCircle;
    } cases[] = {
        {1, 1, 1, true},  {1, 2, 0, false}, {2, 2, 1, true},  {2, -1, -2, true},
        {2, 2, 2, false}, {2, 0, 2, true},  {3, 3, 1, true},  {3, -2, -2, true},
        {3, 3, 2, false}, {3, 0, -3, true}, {0, 1, 0, false}, {0, 0, 1, false},
    };
    for (const auto& c : cases) {
        TAImage image;
        MakeBlank(image, 21, 21, false);
        *image.Main->PixelPtr(10 + c.dx, 10 + c.dy) = 50.0f;
        const TPoint circle = image.FindPeakNear(10, 10, c.r, true);
        const TPoint square = image.FindPeakNear(10, 10, c.r, false);
        const bool inSquare = std::abs(c.dx) <= c.r && std::abs(c.dy) <= c.r;
        SCOPED_TRACE(testing::Message() << "R " << c.r << " offset " << c.dx << ", " << c.dy);
        if (c.inCircle)
            ExpectAt(circle, 10 + c.dx, 10 + c.dy);
        else
            ExpectAt(circle, 10, 10);
        if (inSquare)
            ExpectAt(square, 10 + c.dx, 10 + c.dy);
        else
            ExpectAt(square, 10, 10);
    }
}

TEST(ImagePeakSearch, FirstOfEqualMaximaWins)
{
    TAImage image;
    MakeBlank(image, 15, 15, false);
    // Lower row first, whatever the column.
    *image.Main->PixelPtr(9, 8) = 40.0f;
    *image.Main->PixelPtr(5, 6) = 40.0f;
    *image.Main->PixelPtr(8, 5) = 40.0f;
    ExpectAt(image.FindPeakNear(7, 7, 2, false), 8, 5);
    // In one row, the lower column.
    *image.Main->PixelPtr(6, 5) = 40.0f;
    ExpectAt(image.FindPeakNear(7, 7, 2, false), 6, 5);
    // The start position keeps an equal value met later.
    *image.Main->PixelPtr(7, 7) = 40.0f;
    ExpectAt(image.FindPeakNear(7, 7, 2, false), 7, 7);
    // A strictly greater value anywhere in the area wins.
    *image.Main->PixelPtr(9, 9) = 40.5f;
    ExpectAt(image.FindPeakNear(7, 7, 2, false), 9, 9);
}

TEST(ImagePeakSearch, ColourImagesCompareGreyValues)
{
    TAImage image;
    MakeBlank(image, 9, 9, true);
    SetRgb(image, 3, 4, 100.0f, 10.0f, 0.0f); // grey 35.9
    SetRgb(image, 5, 4, 0.0f, 62.0f, 0.0f);   // grey 36.58
    SetRgb(image, 4, 6, 0.0f, 0.0f, 300.0f);  // grey 33
    ExpectAt(image.FindPeakNear(4, 4, 2, true), 5, 4);
    *image.Main->PixelPtr(5, 4) = 60.0f; // grey 35.4
    ExpectAt(image.FindPeakNear(4, 4, 2, true), 3, 4);
}

TEST(ImagePeakSearch, PositionsOutsideTheImageAreNotCandidates)
{
    // Data below the out-of-range value, as after a bias subtraction.
    TAImage image;
    image.Resize(10, 8, false);
    FillPlaneWith(*image.Main, -20.0f);
    *image.Main->PixelPtr(1, 0) = -5.0f;
    ASSERT_EQ(image.OutOfRangeValue(), 0.0f);
    ExpectAt(image.FindPeakNear(0, 0, 3, false), 1, 0);
    ExpectAt(image.FindPeakNearSmoothed(0, 0, 3), 0, 0); // border sums are 0 and inside
    // A start outside the image gives the best position inside.
    ExpectAt(image.FindPeakNear(-2, -1, 3, false), 1, 0);
    // Far outside, nothing to find: the start comes back.
    ExpectAt(image.FindPeakNear(-50, -50, 3, true), -50, -50);
    const TBWImage::TCentroid c = image.CentroidNear(0, 0, 3, -30.0f);
    EXPECT_GE(c.X, 0.0);
    EXPECT_GE(c.Y, 0.0);
}

TEST(ImagePeakSearch, HugeRadiusCostsNoMoreThanTheImage)
{
    TAImage image;
    MakeBlank(image, 40, 30, false);
    *image.Main->PixelPtr(39, 29) = 9.0f;
    *image.Main->PixelPtr(0, 29) = 8.0f;
    const int32_t huge = std::numeric_limits<int32_t>::max();
    ExpectAt(image.FindPeakNear(5, 5, huge, true), 39, 29);
    ExpectAt(image.FindPeakNear(5, 5, huge, false), 39, 29);
    ExpectAt(image.FindPeakNearSmoothed(5, 5, huge), 38, 28);
    const TBWImage::TCentroid c = image.CentroidNear(5, 5, huge, 0.0f);
    EXPECT_NEAR(c.X, 39.0 * 9.0 / 17.0, 1e-12);
    EXPECT_NEAR(c.Y, 29.0, 1e-12);
    // A negative radius looks nowhere.
    ExpectAt(image.FindPeakNear(5, 5, -4, false), 5, 5);
}

TEST(ImagePeakSearch, SmoothedSearchPrefersTheWiderStar)
{
    TAImage image;
    MakeBlank(image, 20, 20, false);
    *image.Main->PixelPtr(6, 10) = 100.0f; // a hot pixel
    for (int32_t y = 9; y <= 11; ++y)
        for (int32_t x = 11; x <= 13; ++x)
            *image.Main->PixelPtr(x, y) = 20.0f; // 3 x 3 sum 180
    ExpectAt(image.FindPeakNear(9, 10, 4, true), 6, 10);
    ExpectAt(image.FindPeakNearSmoothed(9, 10, 4), 12, 10);
    // The circle limits the smoothed search too: from (7, 13) the blob centre
    // lies at offset (5, -3), beyond R = 4 (34 > 20); the best sum inside is
    // at (11, 11), offset (4, -2), which holds four blob pixels.
    *image.Main->PixelPtr(6, 10) = 0.0f;
    ExpectAt(image.FindPeakNearSmoothed(7, 13, 4), 11, 11);
    ExpectAt(image.FindPeakNearSmoothed(7, 13, 6), 12, 10);
}

TEST(ImagePeakSearch, CentroidWeighsTheExcessOverTheLevel)
{
    TAImage image;
    MakeBlank(image, 20, 20, false);
    FillPlaneWith(*image.Main, 10.0f);
    // Excess 1 at (8, 9) and 3 at (10, 9).
    *image.Main->PixelPtr(8, 9) = 11.0f;
    *image.Main->PixelPtr(10, 9) = 13.0f;
    // Below the level: no weight.
    *image.Main->PixelPtr(9, 11) = 2.0f;
    // Inside the square but outside the circle (offset (2, 2) with R = 2).
    *image.Main->PixelPtr(11, 12) = 500.0f;
    TBWImage::TCentroid c = image.CentroidNear(9, 10, 2, 10.0f);
    EXPECT_DOUBLE_EQ(c.X, (8.0 * 1 + 10.0 * 3) / 4);
    EXPECT_DOUBLE_EQ(c.Y, 9.0);

    // A flat area at the level has no weight: the start comes back.
    FillPlaneWith(*image.Main, 10.0f);
    c = image.CentroidNear(4, 7, 3, 10.0f);
    EXPECT_EQ(c.X, 4.0);
    EXPECT_EQ(c.Y, 7.0);

    // Colour: grey values.
    TAImage color;
    MakeBlank(color, 9, 9, true);
    SetRgb(color, 3, 4, 10.0f, 0.0f, 0.0f); // grey 3
    SetRgb(color, 5, 4, 0.0f, 0.0f, 9.0f);  // grey 0.99
    c = color.CentroidNear(4, 4, 2, 0.0f);
    EXPECT_NEAR(c.X, (3.0 * 3.0 + 5.0 * 0.99) / 3.99, 1e-6);
    EXPECT_DOUBLE_EQ(c.Y, 4.0);
}

} // namespace
} // namespace ov
