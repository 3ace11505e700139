// The geometry dialogs' rules as the commands and macros rely on them.

#include "dialogs/GeometryParams.h"
#include "base/Sentinels.h"
#include "dialogs/IFormBorder.h"
#include "dialogs/IFormFlip.h"
#include "dialogs/IFormRecPol.h"
#include "dialogs/IFormResample.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace geometry_params_test {

// Checks the arithmetic and the selection rules behind the polar, resize, border, flip and new
// image dialogs, without opening a window. The tests call free functions or set a parameter
// struct's fields, then compare the result with figures worked out by hand. The resize and border
// structs are also turned into arrays of six numbers and read back, so the position of each value
// in the array matters.
TEST(PolarParams, CentreAndTheRadiusThatReachesEveryBorder)
{
    struct TCase
    {
        int32_t w, h;
        bool point;
        int32_t px, py;
        int32_t x, y, radius;
    };
    // The radius is the longest straight run from the centre to the first or last column or row,
    // not to a corner. From (10, 590) in 1000 x 600 the runs are 10, 999 - 10 = 989, 590 and 9, so
    // it is 989.
    for (const TCase c :
         {TCase{1000, 600, false, 0, 0, 500, 300, 500}, TCase{1001, 601, false, 0, 0, 500, 300, 500},
          TCase{1000, 600, true, 10, 590, 10, 590, 989}, TCase{1, 1, false, 0, 0, 0, 0, 0}}) {
        const TPolarParams p = PolarParamsFor(c.w, c.h, c.point, c.px, c.py, 2.5);
        EXPECT_EQ(p.X, c.x);
        EXPECT_EQ(p.Y, c.y);
        EXPECT_EQ(p.Radius, c.radius) << c.w << "x" << c.h;
        EXPECT_EQ(p.PixelsPerDegree, 2.5);
    }
}

TEST(ResizeParams, SizesFromPercentagesRoundHalvesToEven)
{
    EXPECT_EQ(ResizeSizeFromPercent(50, 1000), 500);
    EXPECT_EQ(ResizeSizeFromPercent(50, 600), 300);
    EXPECT_EQ(ResizeSizeFromPercent(50, 1001), 500); // 500.5
    EXPECT_EQ(ResizeSizeFromPercent(50, 601), 300);  // 300.5
    EXPECT_EQ(ResizeSizeFromPercent(50, 603), 302);  // 301.5
    EXPECT_EQ(ResizePercentFromSize(333, 1000), 33.3);
    // Percentages keep one decimal: 33.333 becomes 33.3.
    EXPECT_EQ(ResizePercentFromSize(1, 3), 33.3);
    EXPECT_EQ(ResizeKeptSide(500, 1000, 601), 300);
    // An old size of 0 gives no ratio to scale by, so the other side comes back unchanged.
    EXPECT_EQ(ResizeKeptSide(10, 0, 601), 601);
}

TEST(ResizeParams, ParametersCarryInterpolationLanczosAndGamma)
{
    TResizeParams p;
    p.Width = 640;
    p.Height = 480;
    // With gamma off and no Lanczos, the last three places stay unset. Switching gamma on fills
    // the Lanczos pair with 0 and puts the gamma mode last.
    EXPECT_EQ(GetResizeParameters(p),
              (std::array<double, 6>{640, 480, 1, kUnsetParam, kUnsetParam, kUnsetParam}));
    p.GammaEnabled = true;
    EXPECT_EQ(GetResizeParameters(p), (std::array<double, 6>{640, 480, 1, 0, 0, 3}));
    p.Interpolation = 5;
    p.LanczosIndex = 2;
    p.LanczosClamp = true;
    p.GammaFree = false;
    p.Gamma16 = true;
    const std::array<double, 6> v = GetResizeParameters(p);
    // Interpolation 5 uses the Lanczos places: index 2 is written as 4, and the clamp as 1. Gamma
    // mode 2 stands for the 16 choice, against 3 for the free one above.
    EXPECT_EQ(v, (std::array<double, 6>{640, 480, 5, 4, 1, 2}));
    TResizeParams back;
    SetResizeParameters(back, v);
    EXPECT_EQ(GetResizeParameters(back), v);
    // Out of range values are limited; an unset gamma switches it off.
    SetResizeParameters(back, {10, 20, 9, 40, kUnsetParam, kUnsetParam});
    EXPECT_EQ(back.Interpolation, 5);
    EXPECT_EQ(back.LanczosIndex, 4);
    EXPECT_TRUE(back.LanczosClamp);
    EXPECT_EQ(back.GammaMode(), 0);
}

TEST(BorderParams, MarginsAndNewSizesBothWays)
{
    EXPECT_EQ(BorderNewSize(1000, 10, 30, kBorderCut), 960);
    EXPECT_EQ(BorderNewSize(1000, 10, 30, kBorderAdd), 1040);
    EXPECT_EQ(BorderNewSize(1000, 10, 30, kBorderOverwrite), 1000);
    struct TCase
    {
        int32_t newSize, diff, method, first, second;
    };
    // The two margins add up to the size change, and diff is the second minus the first. For 1000
    // to 900 with diff 20 that is (100 - 20) / 2 = 40 and then 60. An odd pixel goes to the first
    // margin, and cutting to a larger size gives negative margins.
    for (const TCase c : {TCase{900, 20, kBorderCut, 40, 60}, TCase{1100, 20, kBorderAdd, 40, 60},
                          TCase{1001, 0, kBorderAdd, 1, 0}, TCase{999, -3, kBorderCut, 2, -1},
                          TCase{1200, 0, kBorderCut, -100, -100}}) {
        int32_t first = 7, second = 7;
        BorderMarginsFromSize(c.newSize, 1000, c.diff, c.method, first, second);
        EXPECT_EQ(first, c.first) << c.newSize;
        EXPECT_EQ(second, c.second) << c.newSize;
        EXPECT_EQ(BorderNewSize(1000, first, second, c.method), c.newSize);
    }
    int32_t first = 7, second = 8;
    // Overwriting never alters the size, so a size says nothing about the margins and both keep
    // their values.
    BorderMarginsFromSize(900, 1000, 0, kBorderOverwrite, first, second);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 8);
}

TEST(BorderParams, ParametersAndTheNewImageRule)
{
    TBorderParams p;
    // Margins are rounded to whole pixels, 10.4 to 10, while the last value keeps its fraction.
    SetBorderParameters(p, {10.4, -30, 5, 6, 2, 123.5});
    EXPECT_EQ(p.Left, 10);
    EXPECT_EQ(p.Right, -30);
    EXPECT_EQ(p.Method, kBorderAdd);
    EXPECT_EQ(GetBorderParameters(p), (std::array<double, 6>{10, -30, 5, 6, 2, 123.5}));
    p.CreateNew = true;
    EXPECT_TRUE(p.CreatesNewImage());
    // CreateNew is still set here, but an overwrite does not make a new image.
    p.Method = kBorderOverwrite;
    EXPECT_FALSE(p.CreatesNewImage());
}

TEST(FlipParams, UnavailablePartsKeepTheEarlierChoice)
{
    TFlipParams p;
    p.SetAvailability(false, true, true);
    EXPECT_FALSE(p.Mask);
    EXPECT_TRUE(p.Astrometry);
    p.Astrometry = false;
    // Confirm stores the choice only for parts that were available. The mask was not, so its
    // earlier wish survives and returns once a mask exists.
    p.Confirm();
    EXPECT_TRUE(p.WantMask);
    EXPECT_FALSE(p.WantAstrometry);
    p.SetAvailability(true, true, true);
    EXPECT_TRUE(p.Mask);
    EXPECT_FALSE(p.Astrometry);

    // OK needs at least one direction and at least one part to flip.
    p.Horizontal = p.Vertical = false;
    EXPECT_FALSE(p.OkEnabled());
    p.Vertical = true;
    EXPECT_TRUE(p.OkEnabled());
    p.Image = p.Mask = p.Stars = p.Astrometry = false;
    EXPECT_FALSE(p.OkEnabled());
}

TEST(NewImageParams, TakesTheFirstImageOnly)
{
    TNewImageParams p;
    p.InitFromImage(800, 600, true);
    // The second call differs in all three values, so any overwriting would show.
    p.InitFromImage(10, 10, false);
    EXPECT_EQ(p.Width, 800);
    EXPECT_EQ(p.Height, 600);
    EXPECT_TRUE(p.Colour);
}

} // namespace geometry_params_test
} // namespace ov::test
