/*
 * Checks the selective-mean denoiser at three levels: its window and threshold helpers, the plane
 * filter, and the image forms that take a mask or a multiscale pyramid. The plane filter is
 * compared with ReferenceDenoise, which averages, for each pixel, the window values that lie
 * within a threshold of it. The reference takes its window and threshold from DenoiseWindow and
 * DenoiseThreshold, which have tests of their own.
 */
#include "imaging/DenoiseFilter.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/RankTestSupport.h"
#include "imaging/TMultiScaleImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// Copies the span into a vector, the form in which the tests pass the window on. Each entry is the
// half-width of one window row, so an entry g stands for 2g + 1 pixels.
std::vector<int32_t> Widths(int32_t k)
{
    const std::span<const int32_t> w = DenoiseWindow(k);
    return std::vector<int32_t>(w.begin(), w.end());
}

TEST(DenoiseWindow, RadiiAndPixelCounts)
{
    struct TCase
    {
        int32_t K, Radius, Pixels;
    };
    // Kernel numbers outside 1 to 3 are clamped: 0 gives the window of 1 and 9 that of 3.
    for (const TCase c :
         {TCase{1, 4, 69}, TCase{2, 7, 177}, TCase{3, 12, 505}, TCase{0, 4, 69}, TCase{9, 12, 505}}) {
        const std::vector<int32_t> w = Widths(c.K);
        EXPECT_EQ(static_cast<int32_t>(w.size()), 2 * c.Radius + 1) << c.K;
        EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0, [](int32_t s, int32_t g) { return s + 2 * g + 1; }),
                  c.Pixels)
            << c.K;
    }
}

TEST(DenoiseThreshold, FollowsTheLowPercentilesAndItsFloors)
{
    TBWImage flat;
    test::SizePlane(flat, 50, 50, 300.0f);
    // Both percentiles of a flat plane are 300, so the product is 0 and only the floor remains: 1
    // for counts, 0 for float data.
    EXPECT_EQ(DenoiseThreshold(flat, 3.0f, false), 1.0f);
    EXPECT_EQ(DenoiseThreshold(flat, 3.0f, true), 0.0f);
    TBWImage noisy;
    test::SizePlane(noisy, 80, 80);
    FillRandom(noisy, 40, 0.0f, 100.0f);
    const TValueRange p = SamplePercentileRange(noisy, 0.1, 0.4);
    EXPECT_EQ(DenoiseThreshold(noisy, 2.5f, true), (p.Hi - p.Lo) * 2.5f);
    // A negative strength would leave even the centre out of the mean.
    EXPECT_EQ(DenoiseThreshold(noisy, -1.0f, true), 0.0f);
    EXPECT_EQ(DenoiseThreshold(noisy, -1.0f, false), 1.0f);
}

// The selective mean of every pixel from its mirrored window, in window order.
void ReferenceDenoise(const TBWImage& source, TBWImage& dest, int32_t k, float t, float opacity)
{
    const std::vector<int32_t> widths = Widths(k);
    source.AssignTo(dest);
    for (int32_t y = 0; y < source.Height; ++y) {
        for (int32_t x = 0; x < source.Width; ++x) {
            const float c = source.GetPixelFast(x, y);
            float sum = 0.0f;
            int32_t n = 0;
            // Float sums depend on the order of the terms, so the window has to be visited in the
            // filter's order for the results to match exactly.
            for (const float v : test::MirroredWindow(source, x, y, widths)) {
                // The centre differs from itself by 0, so with a threshold of 0 or more n is at
                // least 1 and the division is defined.
                if (std::fabs(v - c) <= t) {
                    sum += v;
                    ++n;
                }
            }
            const float e = sum / static_cast<float>(n);
            *dest.PixelPtr(x, y) = opacity < 1.0f ? e * opacity + c * (1.0f - opacity) : e;
        }
    }
}

TEST(DenoiseFilterBW, EqualsTheSelectiveMeanOfTheMirroredWindow)
{
    // On 20 x 20 every pixel lies within 12 of an edge: kernel 3 reads every
    // window mirrored.
    struct TCase
    {
        int32_t W, H, K;
        float Sigma, Opacity;
    };
    // The cases vary the kernel and the opacity: 1 keeps the mean alone, 0.5 and 0.8 also take the
    // blend with the source. At 5 x 40 kernel 2 spans 15 columns, three times the width, so the
    // mirroring has to cope with a window wider than the plane.
    for (const TCase c : {TCase{20, 20, 3, 2.0f, 1.0f}, TCase{31, 26, 1, 1.0f, 0.5f},
                          TCase{40, 33, 2, 3.0f, 0.8f}, TCase{5, 40, 2, 2.0f, 1.0f}}) {
        TBWImage source, expected;
        test::SizePlane(source, c.W, c.H);
        FillRandom(source, static_cast<uint32_t>(c.W + c.K), 0.0f, 100.0f);
        const float t = DenoiseThreshold(source, c.Sigma, true);
        ReferenceDenoise(source, expected, c.K, t, c.Opacity);
        TBWImage dest;
        test::SizePlane(dest, c.W, c.H);
        ASSERT_TRUE(DenoiseFilterBW(dest, source, c.Sigma, c.Opacity, c.K, true, false, false));
        EXPECT_TRUE(SamePixels(dest, expected)) << c.W << " x " << c.H << " kernel " << c.K;
    }
}

TEST(DenoiseFilterBW, VectorFormOfLargePlanesGivesTheSameValues)
{
    TBWImage source;
    test::SizePlane(source, 300, 260);
    FillRandom(source, 41, 0.0f, 1000.0f);
    TBWImage a, b;
    test::SizePlane(a, 300, 260);
    test::SizePlane(b, 300, 260);
    {
        const test::TVectorGuard v(false);
        DenoiseFilterBW(a, source, 1.5f, 0.7f, 2, false, false, false);
    }
    {
        const test::TVectorGuard v(true);
        DenoiseFilterBW(b, source, 1.5f, 0.7f, 2, false, false, false);
    }
    EXPECT_TRUE(SamePixels(a, b));
}

TEST(DenoiseFilterBW, KeepsConstantsSpotsAndCopiesWhenOff)
{
    TBWImage flat, dest;
    test::SizePlane(flat, 30, 30, 250.0f);
    test::SizePlane(dest, 30, 30);
    for (const int32_t k : {1, 2, 3}) {
        // The kernel 3 sum, 505 * 250 = 126250, is a whole number that a float holds exactly, so
        // even the largest window gives back 250 without rounding.
        DenoiseFilterBW(dest, flat, 4.0f, 1.0f, k, false, false, false);
        EXPECT_TRUE(SamePixels(dest, flat)) << k;
    }
    TBWImage spot;
    test::SizePlane(spot, 30, 30, 100.0f);
    *spot.PixelPtr(15, 15) = 1000.0f;
    // One bright pixel in 900 leaves both percentiles at 100, so the threshold is 1 or 0. The spot
    // is 900 away from its neighbours: it enters none of their means, and its own mean is itself.
    for (const bool floatData : {false, true}) {
        DenoiseFilterBW(dest, spot, 3.0f, 1.0f, 2, floatData, false, false);
        EXPECT_TRUE(SamePixels(dest, spot)) << floatData;
    }
    TBWImage noisy;
    test::SizePlane(noisy, 30, 30);
    FillRandom(noisy, 42);
    // Strength 0 and opacity 0 each turn the filter off, and the call still has to return true and
    // deliver the source.
    for (const auto& [sigma, opacity] : {std::pair{0.0f, 1.0f}, std::pair{2.0f, 0.0f}}) {
        test::SizePlane(dest, 30, 30);
        ASSERT_TRUE(DenoiseFilterBW(dest, noisy, sigma, opacity, 2, true, false, true));
        EXPECT_TRUE(SamePixels(dest, noisy));
    }
}

TEST(DenoiseFilterBW, WholeCountsWithinOneAreAveraged)
{
    // p40 = p10: the threshold is 1 for counts, so 100 and 101 mix; with
    // float data only equal values do.
    TBWImage source, dest;
    test::SizePlane(source, 9, 9, 100.0f);
    *source.PixelPtr(4, 4) = 101.0f;
    test::SizePlane(dest, 9, 9);
    DenoiseFilterBW(dest, source, 1.0f, 1.0f, 1, false, false, false);
    // The kernel 1 window has radius 4 and just fits the 9 x 9 plane around its centre, so no
    // mirroring repeats the 101: it counts once beside 68 pixels of 100.
    EXPECT_FLOAT_EQ(dest.GetPixelFast(4, 4), (68.0f * 100.0f + 101.0f) / 69.0f);
    DenoiseFilterBW(dest, source, 1.0f, 1.0f, 1, true, false, false);
    EXPECT_EQ(dest.GetPixelFast(4, 4), 101.0f);
}

TEST(DenoiseFilter, MaskBlendCopiesTheSourceOutsideTheMaskRows)
{
    TAImage image, source;
    test::MakeBlank(source, 30, 20, false);
    FillRandom(source, 43);
    test::MakeBlank(image, 30, 20, false);
    test::FillPlaneWith(*image.Main, -9.0f);
    image.Mask.Allocate();
    for (int32_t x = 0; x < 30; ++x)
        image.Mask.SetValue(x, 6, 65535);
    image.Mask.BoundsValid = false;
    ASSERT_TRUE(DenoiseFilter(image, &source, 2.0f, 1.0f, 1, true, false));
    EXPECT_EQ(image.Main->GetPixelFast(3, 2), source.Main->GetPixelFast(3, 2));
    EXPECT_NE(image.Main->GetPixelFast(3, 6), source.Main->GetPixelFast(3, 6));
    test::FillPlaneWith(*image.Main, -9.0f);
    // Only the second-last argument differs from the call above: with it false, row 2, where the
    // mask is 0, keeps its -9 instead of taking the source.
    ASSERT_TRUE(DenoiseFilter(image, &source, 2.0f, 1.0f, 1, false, false));
    EXPECT_EQ(image.Main->GetPixelFast(3, 2), -9.0f);
}

// ---- Multiscale ----

TEST(MultiscaleDenoiseFilter, ZeroStrengthsGiveTheSourceWithNegativesRaisedToZero)
{
    TAImage source, dest;
    test::MakeBlank(source, 37, 29, true);
    FillRandom(source, 44);
    *source.Main->PixelPtr(10, 10) = -50.0f;
    test::MakeBlank(dest, 37, 29, true);
    MultiscaleDenoiseFilter(dest, &source, nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto& [d, s] :
         {std::pair{dest.Main.get(), source.Main.get()}, std::pair{dest.Red.get(), source.Red.get()},
          std::pair{dest.Blue.get(), source.Blue.get()}}) {
        for (int32_t y = 0; y < d->Height; ++y) {
            for (int32_t x = 0; x < d->Width; ++x) {
                // The block of the negative pixel follows its mean, which
                // the negative pixel lowered.
                if (x / 2 == 5 && y / 2 == 5) continue;
                ASSERT_NEAR(d->GetPixelFast(x, y), s->GetPixelFast(x, y), 0.01f) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(dest.Main->GetPixelFast(10, 10), 0.0f);
}

TEST(MultiscaleDenoiseFilter, SmoothsNoiseWithAKeptPyramid)
{
    TAImage source, dest;
    test::MakeBlank(source, 64, 48, false);
    FillRandom(*source.Main, 45, 900.0f, 1100.0f);
    source.CopyTo(dest);
    TMultiScaleImage pyramid;
    pyramid.Allocate(dest, 3);
    // A null source makes the filter work on dest itself, which holds the copy the pyramid was
    // allocated for.
    MultiscaleDenoiseFilter(dest, nullptr, &pyramid, 3.0f, 3.0f, 3.0f, 1.0f);
    const double before = source.Main->SumAndStdDev().StdDev;
    const double after = dest.Main->SumAndStdDev().StdDev;
    EXPECT_LT(after, before * 0.7);
    EXPECT_NEAR(dest.Main->Mean(), source.Main->Mean(), 5.0);
    // Another run through the same pyramid gives the same image.
    TAImage again;
    source.CopyTo(again);
    // This run gets no pyramid, so the exact match shows that a caller's pyramid does not
    // influence the result.
    MultiscaleDenoiseFilter(again, nullptr, nullptr, 3.0f, 3.0f, 3.0f, 1.0f);
    EXPECT_TRUE(SamePixels(again, dest));
}

} // namespace
} // namespace ov
