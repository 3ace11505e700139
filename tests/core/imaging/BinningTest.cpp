/*
 * Checks that blocks of pixels are reduced to their sum or mean, for single planes and for whole
 * images. The expected values come from small painted planes worked out by hand, from constants
 * and, where available, from OpenCV's area reduction. BinnedSize is called first to size the
 * destination, then BinPlane or BinInto fills it. ScaleLevelsForBinning is a separate step that
 * fits the display levels to summed pixels.
 */
#include "imaging/Binning.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::PaintPlane;

TEST(BinPlane, TwoByTwoDropsTheLastRowAndColumnOfAnOddSide)
{
    TBWImage source, sum, mean;
    source.SetSize(5, 5);
    // The value spells out the position: column 3 of row 2 is 23. Row 4 and column 4 have no
    // partner, so no expected sum contains them.
    PaintPlane(source, [](int32_t x, int32_t y) { return x + 10 * y; });
    sum.SetSize(2, 2);
    mean.SetSize(2, 2);
    BinPlane(sum, source, 2, false);
    BinPlane(mean, source, 2, true);
    // (0 + 1 + 10 + 11), (2 + 3 + 12 + 13), (20 + 21 + 30 + 31), ...
    EXPECT_EQ(sum.GetPixel(0, 0), 22.0f);
    EXPECT_EQ(sum.GetPixel(1, 0), 30.0f);
    EXPECT_EQ(sum.GetPixel(0, 1), 102.0f);
    EXPECT_EQ(sum.GetPixel(1, 1), 110.0f);
    // The sum of 110 over four pixels.
    EXPECT_EQ(mean.GetPixel(1, 1), 27.5f);
}

// Sides are rounded down, so a side of 10 gives 3 for factor 3 and 1 for factor 8. The sums follow
// from the area: 9 x 7 = 63, 64 x 7 = 448, and 2.25 x 7 = 15.75 for the two-thirds case.
TEST(BinPlane, AConstantBinsToItsMeanOrItsAreaTimesIt)
{
    struct TCase
    {
        int32_t factor;
        int32_t side; // of the destination
        bool mean;
        float value;
    };
    // Factor 1 is the 2/3 reduction: 10 x 10 gives 6 x 6, the sum scaled to
    // 1.5 x 1.5 pixels.
    for (const TCase& t : {TCase{3, 3, true, 7.0f}, TCase{3, 3, false, 63.0f}, TCase{1, 6, true, 7.0f},
                           TCase{1, 6, false, 15.75f}, TCase{8, 1, false, 448.0f}, TCase{5, 2, true, 7.0f}}) {
        TAImage source, dest;
        test::MakeBlank(source, 10, 10, false);
        source.Main->Fill(7.0f);
        int32_t w = 0, h = 0;
        BinnedSize(source, t.factor, w, h);
        EXPECT_EQ(w, t.side) << t.factor;
        EXPECT_EQ(h, t.side) << t.factor;
        test::MakeBlank(dest, w, h, false);
        BinPlane(*dest.Main, *source.Main, t.factor, t.mean);
        for (int32_t i = 0; i < dest.PixelCount(); ++i)
            ASSERT_NEAR(dest.Main->Data[i], t.value, 1e-4f) << t.factor << " " << t.mean << " at " << i;
    }
}

// Each result pixel covers 1.5 x 1.5 source pixels: one whole, two halves and a quarter.
// Multiplied by 4 these are the weights 4, 2, 2 and 1, which add up to 9. The whole pixel is the
// block's outer corner, (5, 5) for the result at (3, 3), which comes to 391 / 9 = 43.44. At (0, 0)
// it is 40 / 9 = 4.44.
TEST(BinPlane, TwoThirdsWeighsEachCornerOfTheThreeByThreeBlock)
{
    TBWImage source, dest;
    source.SetSize(6, 6);
    PaintPlane(source, [](int32_t x, int32_t y) { return (x + 1) * (y + 3); });
    dest.SetSize(4, 4);
    BinPlane(dest, source, 1, true);
    const auto p = [&](int32_t x, int32_t y) { return source.GetPixel(x, y); };
    // (2m + 1, 2p + 1) of the block centred on (4, 4): weights 1, 2, 2, 4.
    const float expected = (p(4, 4) + 2 * p(5, 4) + 2 * p(4, 5) + 4 * p(5, 5)) / 9;
    EXPECT_NEAR(dest.GetPixel(3, 3), expected, 1e-4f);
    const float first = (4 * p(0, 0) + 2 * p(1, 0) + 2 * p(0, 1) + p(1, 1)) / 9;
    EXPECT_NEAR(dest.GetPixel(0, 0), first, 1e-4f);
}

TEST(BinPlane, OtherFactorsLeaveTheDestinationAlone)
{
    TBWImage source, dest;
    source.SetSize(20, 20);
    FillRandom(source, 1);
    // The factors used elsewhere in these tests run from 1 to 8, and these lie outside. BinnedSize
    // then reports the source's own size, and the -1 filled in beforehand shows whether anything
    // was written.
    for (const int32_t factor : {0, 9, -2}) {
        dest.SetSize(2, 2);
        dest.Fill(-1.0f);
        BinPlane(dest, source, factor, true);
        EXPECT_EQ(dest.GetPixel(0, 0), -1.0f) << factor;
        TAImage image, binned;
        test::MakeBlank(image, 20, 20, false);
        int32_t w = 0, h = 0;
        BinnedSize(image, factor, w, h);
        EXPECT_EQ(w, 20);
        test::MakeBlank(binned, 2, 2, false);
        binned.Main->Fill(-1.0f);
        binned.BinInto(image, factor, true);
        EXPECT_EQ(binned.Main->GetPixel(1, 1), -1.0f);
    }
}

TEST(BinInto, BinsEveryPlaneAndCarriesTheMaskDisplayAndSolution)
{
    TAImage source, binned;
    test::MakeBlank(source, 40, 30, true);
    FillRandom(source, 2);
    source.Wcs.InitDefault(40, 30);
    source.HasWcs = true;
    source.SetLevels(100.0f, 900.0f, 0);
    source.Mask.Allocate();
    source.Mask.FillEllipse(10, 10, 19, 15, 65535, false);
    int32_t w = 0, h = 0;
    BinnedSize(source, 2, w, h);
    binned.Resize(w, h, true);
    binned.BinInto(source, 2, false);
    // Binned (3, 4) starts at source (6, 8). The next check takes the last pixel of the 20 x 15
    // result, which starts at (38, 28).
    EXPECT_EQ(binned.Red->GetPixel(3, 4), source.Red->Sum2x2(6, 8));
    EXPECT_EQ(binned.Blue->GetPixel(19, 14), source.Blue->Sum2x2(38, 28));
    ASSERT_TRUE(binned.HasActiveMask());
    // Binned (7, 6) comes from source pixels around (14, 12), inside the ellipse, and (3, 3) from
    // around (6, 6), outside it.
    EXPECT_EQ(binned.Mask.GetValue(7, 6), 65535);
    EXPECT_EQ(binned.Mask.GetValue(3, 3), 0);
    // BinInto copies the levels as they are. After summing, they need the extra call below, which
    // multiplies by 2 x 2: 100 becomes 400 and 900 becomes 3600.
    EXPECT_EQ(binned.WhiteLevel(), 900.0f);
    binned.ScaleLevelsForBinning(2);
    EXPECT_EQ(binned.BlackLevel(), 400.0f);
    EXPECT_EQ(binned.WhiteLevel(), 3600.0f);
    // Binned pixel (x, y) covers source pixels 2x .. 2x + 1: its centre is
    // the source's (2x + 0.5, 2y + 0.5).
    ASSERT_TRUE(binned.HasWcs);
    double ra, dec, ra0, dec0;
    binned.PixelToSkyDeg(5.0, 7.0, ra, dec);
    source.PixelToSkyDeg(10.5, 14.5, ra0, dec0);
    EXPECT_NEAR(ra, ra0, 1e-9);
    EXPECT_NEAR(dec, dec0, 1e-9);
}

// Factor 1 stands for 1.5 x 1.5 pixels, so 10 becomes 22.5 and 100 becomes 225, while the curve
// kind is kept. Factor 12 is out of range and must leave the levels as they are.
TEST(ScaleLevelsForBinning, TheTwoThirdsReductionCountsTwoAndAQuarter)
{
    TAImage image;
    image.FloatData = true;
    image.SetLevels(10.0f, 100.0f, 3);
    image.ScaleLevelsForBinning(1);
    EXPECT_EQ(image.BlackLevel(), 22.5f);
    EXPECT_EQ(image.WhiteLevel(), 225.0f);
    EXPECT_EQ(image.CurveKind(), 3);
    image.ScaleLevelsForBinning(12);
    EXPECT_EQ(image.WhiteLevel(), 225.0f);
}

#if defined(ORVETICA_TEST_OPENCV)
TEST(BinPlane, MeansMatchOpenCvsAreaReduction)
{
    TBWImage source;
    // Both sides are prime, so every factor from 2 to 8 leaves a remainder: factor 8 gives 12 x 10
    // and uses 96 x 80 source pixels.
    source.SetSize(97, 83);
    FillRandom(source, 3);
    const cv::Mat src(source.Height, source.Width, CV_32F, source.Data);
    for (int32_t factor = 2; factor <= 8; ++factor) {
        TBWImage dest;
        dest.SetSize(97 / factor, 83 / factor);
        BinPlane(dest, source, factor, true);
        cv::Mat expected;
        // Whole blocks only: the part that divides evenly.
        cv::resize(src(cv::Rect(0, 0, dest.Width * factor, dest.Height * factor)), expected,
                   cv::Size(dest.Width, dest.Height), 0, 0, cv::INTER_AREA);
        for (int32_t y = 0; y < dest.Height; ++y)
            for (int32_t x = 0; x < dest.Width; ++x)
                ASSERT_NEAR(dest.GetPixel(x, y), expected.at<float>(y, x), 1e-3f) << factor;
    }
}
#endif

} // namespace
} // namespace ov
