/*
 * Checks resizing by recomputing the result in a plainer way. Resized sizes the destination first,
 * because the scale follows from the sizes of the two images, and ExpectSampled then compares
 * pixels with a point sampler at the scaled position. The tests follow the choice of path: point
 * samples when enlarging, binning at an exact half, averages of 9 or 25 bilinear values for
 * stronger reductions, and separate windows for Gauss and Lanczos. The others cover clamping,
 * gamma, cancelling, lack of memory, threads, and the mask and sky that travel with the pixels.
 */
#include "imaging/Resize.h"

#include "base/ImageProgressHook.h"
#include "base/image/TAImage.h"
#include "core/base/image/AllocationGate.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/Binning.h"
#include "imaging/ResizeSamplers.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TThreadsGuard;

// Source resized to W x H into a fresh image.
std::unique_ptr<TAImage> Resized(const TAImage& source, int32_t w, int32_t h, int32_t method, int32_t a = 3,
                                 bool clamp = false, int32_t gamma = 0)
{
    auto dest = std::make_unique<TAImage>();
    dest->Resize(w, h, source.IsColor());
    // A false result, as after a cancel, is reported here but does not stop the caller, which
    // still gets the image.
    EXPECT_TRUE(dest->ResizeInto(source, method, a, clamp, gamma));
    return dest;
}

// Every pixel (x, y) of Dest is Sample(x rx, y ry), bit for bit, or within
// Tolerance where only the order of the additions may differ.
template <class Sample>
void ExpectSampled(const TBWImage& dest, const TBWImage& source, Sample sample, float tolerance = 0.0f)
{
    const double rx = static_cast<double>(source.Width) / dest.Width;
    const double ry = static_cast<double>(source.Height) / dest.Height;
    for (int32_t y = 0; y < dest.Height; ++y)
        for (int32_t x = 0; x < dest.Width; ++x) {
            // The position is computed in double and narrowed to float last. Another order of
            // rounding could change the last bit and break the exact comparison.
            const float expected = sample(static_cast<float>(x * rx), static_cast<float>(y * ry));
            if (tolerance == 0.0f)
                ASSERT_EQ(dest.GetPixel(x, y), expected) << x << ", " << y;
            else
                ASSERT_NEAR(dest.GetPixel(x, y), expected, tolerance) << x << ", " << y;
        }
}

TEST(ResizeInto, EnlargingBilinearReadsTheSourceAtTheScaledPosition)
{
    TAImage source;
    test::MakeBlank(source, 23, 17, false);
    FillRandom(source, 1);
    const auto dest = Resized(source, 40, 31, kResizeBilinear);
    ExpectSampled(*dest->Main, *source.Main,
                  [&](float x, float y) { return source.Main->GetBilinearClamped(x, y); });
}

TEST(ResizeInto, AnExactHalfIsTheTwoByTwoMean)
{
    // Side 101 counts as an exact half too, since 101 / 2 is 50 in whole numbers, although the
    // true ratio is 2.02. The result must equal binning by 2, not samples taken at steps of 2.02.
    for (const int32_t side : {100, 101}) {
        TAImage source, expected;
        test::MakeBlank(source, side, side, true);
        FillRandom(source, 2);
        const auto dest = Resized(source, 50, 50, kResizeBilinear);
        expected.Resize(50, 50, true);
        expected.BinInto(source, 2, true);
        EXPECT_TRUE(SamePixels(*dest, expected)) << side;
    }
}

TEST(ResizeInto, ReductionsBeyondOneAndAHalfAverageBilinearValues)
{
    // 1000 x 1000 to 500 x 501: no shortcut; rx = 2, ry = 1.996: nine
    // samples with the step (0.666 - 0.333) / 0.667, which is below 0.5 and
    // so takes five of them.
    TAImage source;
    test::MakeBlank(source, 1000, 1000, false);
    FillRandom(source, 3);
    // Bicubic is requested, yet at this ratio the nine-sample average is expected in its place.
    const auto dest = Resized(source, 500, 501, kResizeBicubic);
    const float e = (2.0f * 0.333f - 0.333f) / (1.0f - 0.333f);
    EXPECT_NEAR(e, 0.4993f, 1e-4f);
    ExpectSampled(*dest->Main, *source.Main,
                  [&](float x, float y) { return source.Main->Average9At(x, y, e); });
    // Beyond 4.5 both ways: 25 samples, step max(rx, ry) / 5.
    const auto small = Resized(source, 200, 190, kResizeBilinear);
    // The larger ratio sets the step for both axes: 1000 / 190 = 5.263 against 1000 / 200 = 5, so
    // the step is 5.263 / 5 = 1.053.
    const float e25 = static_cast<float>(1000.0 / 190 * 0.2);
    ExpectSampled(*small->Main, *source.Main,
                  [&](float x, float y) { return source.Main->Average5x5At(x, y, e25); });
}

TEST(ResizeInto, NoneRepeatsPixels)
{
    TAImage source;
    test::MakeBlank(source, 10, 10, false);
    FillRandom(source, 4);
    const auto dest = Resized(source, 20, 20, kResizeNearest);
    // The ratio is 0.5, so the integer division x / 2 is the floor of the scaled position: columns
    // 6 and 7 both read source column 3.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(dest->Main->GetPixel(x, y), source.Main->GetPixel(x / 2, y / 2));
}

#if defined(ORVETICA_TEST_OPENCV)
TEST(ResizeInto, NoneMatchesOpenCvsNearestPixel)
{
    // OpenCV's nearest pixel is aligned at pixel 0 as well: floor(x * rx).
    TAImage source;
    test::MakeBlank(source, 57, 43, false);
    FillRandom(source, 5);
    // The matrix takes rows before columns and uses the plane's memory without copying it, so the
    // source has to outlive it.
    const cv::Mat src(43, 57, CV_32F, source.Main->Data);
    // The sizes cover enlarging both ways, reducing both ways (57 / 19 is exactly 3), and doubling
    // the width while the height stays.
    for (const auto& [w, h] : {std::pair{100, 90}, std::pair{19, 31}, std::pair{114, 43}}) {
        const auto dest = Resized(source, w, h, kResizeNearest);
        cv::Mat expected;
        cv::resize(src, expected, cv::Size(w, h), 0, 0, cv::INTER_NEAREST);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(dest->Main->GetPixel(x, y), expected.at<float>(y, x)) << w << " " << x << ", " << y;
    }
}
#endif

// Both sides grow here, which keeps the reduction averages out of play and leaves the point
// samplers alone to be compared.
TEST(ResizeInto, GaussAndBicubicSampleTheirWindows)
{
    TAImage source;
    test::MakeBlank(source, 20, 15, false);
    FillRandom(source, 6);
    const auto gauss = Resized(source, 37, 22, kResizeGauss);
    ExpectSampled(*gauss->Main, *source.Main,
                  [&](float x, float y) { return source.Main->GaussSample5x5(x, y); });
    const auto cubic = Resized(source, 37, 22, kResizeBicubic);
    ExpectSampled(*cubic->Main, *source.Main,
                  [&](float x, float y) { return source.Main->BicubicSample(x, y); });
}

// Cubic interpolation reproduces a straight line, so the result must be the ramp's own formula,
// also between pixels. The positions keep away from the edges, where repeated or mirrored pixels
// would bend the ramp.
TEST(BicubicSample, FollowsAStraightRampInside)
{
    TBWImage ramp;
    ramp.SetSize(12, 12);
    test::PaintPlane(ramp, [](int32_t x, int32_t y) { return 3 * x - 2 * y; });
    for (const float x : {2.0f, 3.25f, 5.5f, 7.9f})
        EXPECT_NEAR(ramp.BicubicSample(x, 4.3f), 3 * x - 2 * 4.3f, 1e-4f) << x;
    // The fraction runs from the second value to the third: 0 gives 2 and 1 gives 4, and the outer
    // values 1 and 8 have no say at either end.
    EXPECT_NEAR(CubicInterpolate(1, 2, 4, 8, 0.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(CubicInterpolate(1, 2, 4, 8, 1.0f), 4.0f, 1e-6f);
}

// On a plane that is 0 except for a single 1, the sample equals the normalised weight of that one
// pixel, so the weights can be read off directly.
TEST(GaussSample5x5, IsAWeightedMeanAboutTheNearestPixel)
{
    TBWImage plane;
    plane.SetSize(9, 9);
    plane.Fill(0.0f);
    *plane.PixelPtr(4, 4) = 1.0f;
    // At the pixel itself the weight of the centre over the sum of all.
    double total = 0.0;
    for (int32_t i = -2; i <= 2; ++i)
        for (int32_t j = -2; j <= 2; ++j)
            total += std::exp(-1.5 * (i * i + j * j));
    // The sum of the 25 weights is about 2.106, which puts the expected value near 0.475.
    EXPECT_NEAR(plane.GaussSample5x5(4.0f, 4.0f), 1.0 / total, 1e-6);
    // At 4.4 the nearest pixel is still 4, but the weights follow the true distance, so the centre
    // counts for less.
    EXPECT_GT(plane.GaussSample5x5(4.0f, 4.0f), plane.GaussSample5x5(4.4f, 4.0f));
}

TEST(ResizeInto, TheGaussReductionIsASmoothAreaMean)
{
    // Both sides smaller: the separable smooth-step average over 1.05 pixel
    // spacings, which keeps a constant and matches the direct double sum.
    TAImage source;
    test::MakeBlank(source, 60, 45, false);
    FillRandom(source, 7);
    const auto dest = Resized(source, 25, 20, kResizeGauss);
    const double rx = 60.0 / 25;
    const double ry = 45.0 / 20;
    // The half width of the window in source pixels: 1.05 x 2.4 = 2.52 across and 1.05 x 2.25 =
    // 2.3625 down.
    const double ex = 1.05 * rx;
    const double ey = 1.05 * ry;
    // A smooth step that is 1 at the centre of the window (t = 1) and falls to 0 at its edge (t =
    // 0).
    const auto s = [](double t) { return 3 * t * t - 2 * t * t * t; };
    // Two corners and an inner pixel. At the corners part of the window lies outside the source;
    // for column 24 the centre is 57.6 and only columns 56 to 59 contribute. Dividing by the sum
    // of the weights present makes up for the missing ones.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{10, 7}, std::pair{24, 19}}) {
        double sum = 0.0, total = 0.0;
        const double cx = x * rx;
        const double cy = y * ry;
        for (int32_t j = 0; j < 45; ++j)
            for (int32_t i = 0; i < 60; ++i)
                if (std::fabs(i - cx) < ex && std::fabs(j - cy) < ey) {
                    const double w = s(1 - std::fabs(i - cx) / ex) * s(1 - std::fabs(j - cy) / ey);
                    sum += w * source.Main->GetPixel(i, j);
                    total += w;
                }
        EXPECT_NEAR(dest->Main->GetPixel(x, y), sum / total, 1e-2) << x << ", " << y;
    }
    source.Main->Fill(250.0f);
    const auto flat = Resized(source, 13, 11, kResizeGauss);
    for (int32_t i = 0; i < flat->PixelCount(); ++i)
        ASSERT_NEAR(flat->Main->Data[i], 250.0f, 1e-3f);
}

// The table holds the kernel times 10000 as integers, 2000 entries to one unit of distance. Entry
// 1000 is thus the kernel at 0.5, 0.6079, and the entries past the order, up to distance 6, are 0.
TEST(Lanczos, KernelTableAndLookup)
{
    EXPECT_EQ(LanczosKernel(3, 0.0), 1.0);
    EXPECT_EQ(LanczosKernel(3, 3.5), 0.0);
    EXPECT_NEAR(LanczosKernel(3, 0.5),
                3 * std::sin(std::numbers::pi / 6) / (std::numbers::pi * std::numbers::pi / 4), 1e-12);
    std::vector<int16_t> table(kLanczosTableSize);
    LanczosFillTable(table.data(), 3);
    EXPECT_EQ(table[0], 10000);
    EXPECT_EQ(table[1000], 6079);
    EXPECT_EQ(table[2000], 0);
    EXPECT_EQ(table[12000], 0);
    // The argument goes to the nearest 1/2000 and beyond 6 reads the end.
    EXPECT_EQ(LanczosLookup(table.data(), 0.00024f), 1.0f);
    EXPECT_EQ(LanczosLookup(table.data(), -0.5f), table[1000] * 0.0001f);
    EXPECT_EQ(LanczosLookup(table.data(), 0.50026f), table[1001] * 0.0001f);
    EXPECT_EQ(LanczosLookup(table.data(), 100.0f), 0.0f);
}

// The table's weights are rounded to 1/10000 and seldom add up to exactly 1, so a constant
// survives only if the sum is divided out. The sizes are an enlargement, an exact half, and a
// strong reduction with unequal ratios.
TEST(ResizeInto, LanczosKeepsAConstantAtEveryScale)
{
    TAImage source;
    test::MakeBlank(source, 40, 30, false);
    source.Main->Fill(1234.0f);
    for (const auto& [w, h] : {std::pair{68, 51}, std::pair{20, 15}, std::pair{7, 9}}) {
        const auto dest = Resized(source, w, h, kResizeLanczos);
        for (int32_t i = 0; i < dest->PixelCount(); ++i)
            ASSERT_NEAR(dest->Main->Data[i], 1234.0f, 0.01f) << w;
    }
}

TEST(ResizeInto, LanczosOrdersAreLimitedToTwoThroughSix)
{
    TAImage source;
    test::MakeBlank(source, 30, 25, false);
    FillRandom(source, 8);
    EXPECT_TRUE(
        SamePixels(*Resized(source, 47, 40, kResizeLanczos, 9), *Resized(source, 47, 40, kResizeLanczos, 6)));
    EXPECT_TRUE(
        SamePixels(*Resized(source, 47, 40, kResizeLanczos, 1), *Resized(source, 47, 40, kResizeLanczos, 2)));
    // Orders 2 and 3 must differ, or the equalities above would also hold if the order were
    // ignored.
    EXPECT_FALSE(
        SamePixels(*Resized(source, 47, 40, kResizeLanczos, 3), *Resized(source, 47, 40, kResizeLanczos, 2)));
    std::vector<int16_t> table(kLanczosTableSize);
    // A table belongs to one order, so it is filled for the same 4 that is passed to the resize
    // and to the sampler.
    LanczosFillTable(table.data(), 4);
    const auto dest = Resized(source, 13, 11, kResizeLanczos, 4);
    // One scale widens the kernel for both axes, and the smaller ratio decides it: 30 / 13 = 2.308
    // against 25 / 11 = 2.273. The enlargement further down uses 1, the kernel at its natural
    // width.
    const float scale = std::min(30.0f / 13, 25.0f / 11);
    // The window's rows are filtered once and shared: the same weights,
    // summed in another order.
    ExpectSampled(
        *dest->Main, *source.Main,
        [&](float x, float y) { return source.Main->LanczosSample(x, y, scale, 4, 1e15f, table.data()); },
        2e-3f);
    const auto large = Resized(source, 51, 43, kResizeLanczos, 4);
    ExpectSampled(
        *large->Main, *source.Main,
        [&](float x, float y) { return source.Main->LanczosSample(x, y, 1.0f, 4, 1e15f, table.data()); },
        2e-3f);
}

TEST(ResizeInto, ClampMaximumReadsBrightValuesAsTheWhiteLevel)
{
    TAImage source, limited;
    test::MakeBlank(source, 30, 30, false);
    FillRandom(source, 9);
    source.SetLevels(0.0f, 500.0f, 0);
    // Copied after the levels are set, so both images share the white level 500 and differ only in
    // the pixels above it. The lower limit of -1e30 leaves dark values alone.
    source.CopyTo(limited);
    limited.Main->ClampValues(-1e30f, 500.0f);
    const auto clamped = Resized(source, 51, 51, kResizeLanczos, 3, true);
    const auto reference = Resized(limited, 51, 51, kResizeLanczos, 3, false);
    EXPECT_TRUE(SamePixels(*clamped, *reference));
    // Without clamping the result has to differ, which shows that the source really holds values
    // above 500.
    EXPECT_FALSE(SamePixels(*clamped, *Resized(source, 51, 51, kResizeLanczos, 3, false)));
}

// With gamma the values are converted, resized and converted back, so a constant of 100 tests the
// round trip by itself. One size is an exact half and the other an enlargement, to pass through
// different paths.
TEST(ResizeInto, GammaKeepsAConstantWithEveryMethod)
{
    TAImage source;
    test::MakeBlank(source, 24, 20, true);
    source.Main->Fill(100.0f);
    source.Red->Fill(100.0f);
    source.Blue->Fill(100.0f);
    for (int32_t method = 0; method <= 4; ++method)
        for (const auto& [w, h] : {std::pair{12, 10}, std::pair{41, 33}}) {
            const auto dest = Resized(source, w, h, method, 3, false, 1);
            for (int32_t i = 0; i < dest->PixelCount(); ++i)
                ASSERT_NEAR(dest->Blue->Data[i], 100.0f, 0.01f) << method << " " << w;
        }
}

TEST(ResizeInto, RaisesWhenTheGammaPlaneCannotBeHad)
{
    TAImage source, dest;
    test::MakeBlank(source, 64, 64, false);
    dest.Resize(32, 40, false);
    // Set only after both images have their memory, so that the allocation refused is one made
    // during the resize. The failure must arrive as an exception, not as a false result like that
    // of a cancel.
    const test::AllocationGate gate(1000, -1);
    try {
        dest.ResizeInto(source, kResizeBilinear, 3, false, 2);
        FAIL() << "no exception";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
}

// The planes are done in the order main, red, blue. A cancel during red ends the work on pixels,
// while the levels, the sky and the mask are still carried over.
TEST(ResizeInto, CancellingTheRedPlaneLeavesBlueAndStillCopiesTheInformation)
{
    TAImage source, dest;
    test::MakeBlank(source, 40, 40, true);
    FillRandom(source, 10);
    source.Wcs.InitDefault(40, 40);
    source.HasWcs = true;
    source.SetLevels(10.0f, 700.0f, 0);
    source.Mask.Allocate();
    source.Mask.Fill(65535);
    dest.Resize(60, 60, true);
    dest.Blue->Fill(-9.0f);
    // Like the wait window: Esc during the red plane, and every later call
    // answers "cancel" until one with done = 0 clears it.
    bool cancelled = false;
    SetImageProgressHook([&](int32_t, int32_t done, int32_t index, int32_t) {
        // If the resize went on to blue, its first call with done = 0 would clear the cancel and
        // blue would be filled. The -9 surviving in blue therefore proves that the resize stopped
        // by itself.
        if (done == 0) cancelled = false;
        if (index == 1 && done > 3) cancelled = true;
        return !cancelled;
    });
    // One thread, so that the progress calls reach the hook in order and its plain bool needs no
    // lock.
    const TThreadsGuard guard(false);
    const bool done = dest.ResizeInto(source, kResizeBicubic, 3, false, 0);
    // The hook refers to a local variable, so it is removed before any check can leave the test
    // early.
    ClearImageProgressHook();
    EXPECT_FALSE(done);
    EXPECT_EQ(dest.Blue->GetPixel(30, 30), -9.0f);
    // Row 59 is the last one, so the main plane was finished before the cancel.
    EXPECT_NE(dest.Main->GetPixel(30, 59), 0.0f);
    EXPECT_TRUE(dest.HasWcs);
    EXPECT_EQ(dest.WhiteLevel(), 700.0f);
    ASSERT_TRUE(dest.HasActiveMask());
    EXPECT_EQ(dest.Mask.Width(), 60);
    EXPECT_EQ(dest.Mask.GetValue(59, 59), 65535);
}

TEST(ResizeInto, TheSkyStaysUnderTheScaledGrid)
{
    TAImage source;
    test::MakeBlank(source, 40, 30, false);
    source.Wcs.InitDefault(40, 30);
    source.HasWcs = true;
    const auto dest = Resized(source, 70, 45, kResizeBilinear);
    double ra, dec, ra0, dec0;
    dest->PixelToSkyDeg(35.0, 30.0, ra, dec);
    // Pixel (35, 30) of the result lies over (35 x 40 / 70, 30 x 30 / 45) = (20, 20) of the
    // source. The sky has to follow the same mapping as the pixels, aligned at pixel 0.
    source.PixelToSkyDeg(35.0 * 40 / 70, 30.0 * 30 / 45, ra0, dec0);
    EXPECT_NEAR(ra, ra0, 1e-9);
    EXPECT_NEAR(dec, dec0, 1e-9);
}

TEST(ResizeInto, GivesTheSameOnOneThreadAndOnMany)
{
    TAImage source;
    test::MakeBlank(source, 300, 260, false);
    FillRandom(source, 11);
    // The ratios 1.76 and 1.37 differ and neither is an exact half. Equality is exact, so no pixel
    // may depend on how the rows are shared out among threads.
    for (int32_t method = 0; method <= 4; ++method) {
        std::unique_ptr<TAImage> one, many;
        {
            const TThreadsGuard guard(false);
            one = Resized(source, 170, 190, method);
        }
        {
            const TThreadsGuard guard(true);
            many = Resized(source, 170, 190, method);
        }
        EXPECT_TRUE(SamePixels(*one, *many)) << method;
    }
}

// Gamma modes 1 and 2 work on fixed ranges, while 3 and 0 take the image's own levels, 20 and 300.
TEST(ResizeRange, TakesTheGammaModesRange)
{
    TAImage image;
    image.SetLevels(20.0f, 300.0f, 0);
    struct TCase
    {
        int32_t gamma;
        double lo, hi;
    };
    for (const TCase& t : {TCase{1, 0, 255}, TCase{2, 0, 65535}, TCase{3, 20, 300}, TCase{0, 20, 300}}) {
        // Starting from -1, which no case expects, shows up a limit that was never written.
        double lo = -1, hi = -1;
        image.ResizeRange(t.gamma, lo, hi);
        EXPECT_EQ(lo, t.lo) << t.gamma;
        EXPECT_EQ(hi, t.hi) << t.gamma;
    }
}

TEST(ResampleFrom, FillsTheMaskFromTheMainPlane)
{
    TAImage image;
    test::MakeBlank(image, 8, 6, false);
    test::PaintPlane(*image.Main, [](int32_t x, int32_t y) { return x * 10000 - 3000 + y; });
    TAMask same;
    same.SetSize(8, 6);
    same.Allocate();
    same.ResampleFrom(image);
    // The values are rounded and limited to 16 bits: -2998 becomes 0, 30000 - 3000 + 4 = 27004 is
    // kept, and 67000 becomes 65535.
    EXPECT_EQ(same.GetValue(0, 2), 0);
    EXPECT_EQ(same.GetValue(3, 4), 27004);
    EXPECT_EQ(same.GetValue(7, 0), 65535);
    EXPECT_TRUE(same.Modified);
    TAMask half;
    half.SetSize(4, 3);
    half.Allocate();
    half.ResampleFrom(image);
    // A mask of half the size takes the bilinear value at (2, 2), which is 17002. The two-by-two
    // mean used for image planes would give about 22002.
    EXPECT_EQ(half.GetValue(1, 1), RoundClamped(image.Main->GetBilinearClamped(2.0f, 2.0f)));
}

} // namespace
} // namespace ov
