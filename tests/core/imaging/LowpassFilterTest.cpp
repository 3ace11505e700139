/*
 * Checks the kernels and filters for low-pass and high-pass smoothing against values worked out by
 * formula. The first tests build the kernels alone and compare single weights and sums; the later
 * ones run whole images through the filters, either from a source into a destination or in place
 * when the source is null. A caller-owned kernel plane is handed to each filter call and reused
 * between calls, and the multiscale filter can also take a pyramid that the caller keeps.
 */
#include "imaging/LowpassFilter.h"

#include "base/image/TAImage.h"
#include "core/imaging/ConvolutionTestSupport.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/TMultiScaleImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

struct TLowpassCase
{
    int32_t S;
    // Works as a switch: whatever the amount, a value above 0 divides k by 0.78.
    int32_t Adaptive;
    int32_t Side;
};

// k = 0.35 / (s / 100) (/ 0.78 when adaptive), r = round(ln 1000 / k)
// limited to 3 .. 15.
TEST(MakeLowpassKernel, RadiusFollowsTheStrength)
{
    for (const TLowpassCase& c :
         {TLowpassCase{100, 0, 31}, TLowpassCase{100, 5, 31}, TLowpassCase{1000, 0, 31},
          TLowpassCase{10, 0, 7}, TLowpassCase{40, 0, 17}, TLowpassCase{40, 1, 13}}) {
        TBWImage kernel;
        MakeLowpassKernel(kernel, c.S, c.Adaptive);
        ASSERT_EQ(kernel.Width, c.Side) << c.S << " " << c.Adaptive;
        ASSERT_EQ(kernel.Height, c.Side);
        const int32_t r = c.Side / 2;
        const double k = 0.35 / (c.S / 100.0) / (c.Adaptive > 0 ? 0.78 : 1.0);
        // 1000 e^(-k q), cut below 1.
        auto expected = [k](double q) {
            // The cut matters for the narrow kernel: S 10 has k = 3.5, so distance 1 keeps 30.2,
            // while distance 3 comes to 0.03 and must be stored as 0.
            const double v = 1000.0 * std::exp(-k * q);
            return v < 1.0 ? 0.0 : v;
        };
        EXPECT_FLOAT_EQ(kernel.GetPixel(r, r), 1000.0f);
        EXPECT_NEAR(kernel.GetPixel(r + 1, r), expected(1.0), 1e-3);
        EXPECT_NEAR(kernel.GetPixel(r + 2, r + 1), expected(std::sqrt(5.0)), 1e-3);
        EXPECT_NEAR(kernel.GetPixel(r, r - 3), expected(3.0), 1e-3);
        // Beyond the disc of radius r + 0.5 (the corners) nothing.
        EXPECT_EQ(kernel.GetPixel(0, 0), 0.0f);
        EXPECT_EQ(kernel.GetPixel(c.Side - 1, c.Side - 1), 0.0f);
    }
}

// The four side neighbours and four diagonal ones add up to -1 (4 x 0.16236 + 4 x 0.08764), which
// is why the kernel sum equals centre - 1, 0.18369 at strength 100. The kernel is 7 wide, but the
// weights checked two steps out are 0.
TEST(MakeHighpassKernel, NeighboursAndCentre)
{
    TBWImage kernel;
    MakeHighpassKernel(kernel, 100);
    ASSERT_EQ(kernel.Width, 7);
    EXPECT_NEAR(kernel.GetPixel(3, 3), 1.1836897, 1e-6);
    EXPECT_NEAR(kernel.GetPixel(4, 3), -0.16236268, 1e-7);
    EXPECT_NEAR(kernel.GetPixel(3, 2), -0.16236268, 1e-7);
    EXPECT_NEAR(kernel.GetPixel(2, 2), -0.08763732, 1e-7);
    EXPECT_EQ(kernel.GetPixel(5, 3), 0.0f);
    EXPECT_EQ(kernel.GetPixel(1, 1), 0.0f);
    // The sum is centre - 1: 4.9061 at s = 1, 0.02023 at 200, towards 0.02
    // beyond.
    for (const auto& [s, sum] : {std::pair{1, 4.9061}, std::pair{200, 0.02023}, std::pair{400, 0.02}}) {
        MakeHighpassKernel(kernel, s);
        EXPECT_NEAR(kernel.Sum(), sum, 1e-4) << s;
    }
}

TEST(LowpassFilter, ZeroStrengthCopiesTheSource)
{
    TAImage source, dest;
    test::MakeBlank(source, 30, 20, true);
    FillRandom(source, 1);
    test::MakeBlank(dest, 30, 20, true);
    TBWImage kernel;
    // Strength 0 and, for the high-pass below, a negative strength both have to deliver the source
    // unchanged rather than leave the destination blank.
    LowpassFilter(dest, &source, kernel, 0, 0, 0);
    EXPECT_TRUE(SamePixels(dest, source));
    test::MakeBlank(dest, 30, 20, true);
    HighpassFilter(dest, &source, kernel, -5, 0, 0);
    EXPECT_TRUE(SamePixels(dest, source));
    // In place nothing happens.
    const std::unique_ptr<TAImage> before = source.CreateLike(true, false);
    LowpassFilter(source, nullptr, kernel, 0, 0, 0);
    EXPECT_TRUE(SamePixels(source, *before));
}

// A single bright pixel: the high-pass multiplies it by centre / (centre - 1)
// and puts neighbour / (centre - 1) around it.
TEST(HighpassFilter, ImpulseResponse)
{
    TAImage image;
    test::MakeBlank(image, 40, 40, false);
    *image.Main->PixelPtr(20, 20) = 1000.0f;
    TBWImage kernel;
    HighpassFilter(image, nullptr, kernel, 100, 0, 0);
    const double sum = 0.18368974;
    // The filter divides by the kernel sum, so the small sum of 0.18369 amplifies strongly: about
    // 6444 at the centre, -883.9 beside it and -477.1 on the diagonal. Together the nine pixels
    // still add up to the original 1000.
    EXPECT_NEAR(image.GetPixel(20, 20), 1000.0 * 1.1836897 / sum, 0.05);
    EXPECT_NEAR(image.GetPixel(21, 20), -1000.0 * 0.16236268 / sum, 0.05);
    EXPECT_NEAR(image.GetPixel(21, 21), -1000.0 * 0.08763732 / sum, 0.05);
    EXPECT_NEAR(image.GetPixel(22, 20), 0.0, 0.05);
}

TEST(LowpassFilter, ConstantImageStaysInEveryMode)
{
    TBWImage kernel;
    for (const int32_t adaptive : {0, 60}) {
        for (const bool highpass : {false, true}) {
            TAImage image;
            test::MakeBlank(image, 150, 110, true);
            // A different level in each plane makes a mixed-up plane show as well as a wrong
            // normalisation.
            image.Main->Fill(300.0f);
            image.Red->Fill(200.0f);
            image.Blue->Fill(100.0f);
            if (highpass)
                HighpassFilter(image, nullptr, kernel, 150, adaptive, 20);
            else
                LowpassFilter(image, nullptr, kernel, 70, adaptive, 20);
            for (int32_t i = 0; i < image.PixelCount(); ++i) {
                ASSERT_NEAR(image.Main->Data[i], 300.0f, 0.01f) << adaptive << " " << highpass;
                ASSERT_NEAR(image.Red->Data[i], 200.0f, 0.01f);
                ASSERT_NEAR(image.Blue->Data[i], 100.0f, 0.01f);
            }
        }
    }
}

// Standard deviation as the root of mean square minus squared mean. The sums are kept in double
// because the squares are near 1000000 while the variance sought is only about 400. The plane must
// not be empty, since both sums are divided by its count.
double NoiseOf(const TBWImage& p)
{
    double s = 0.0, s2 = 0.0;
    for (int32_t i = 0; i < p.Count; ++i) {
        s += p.Data[i];
        s2 += static_cast<double>(p.Data[i]) * p.Data[i];
    }
    const double mean = s / p.Count;
    return std::sqrt(s2 / p.Count - mean * mean);
}

TEST(MultiscaleLowpassFilter, ZeroStrengthsGiveThePositiveImageBack)
{
    TAImage source, dest;
    test::MakeBlank(source, 90, 70, false);
    FillRandom(*source.Main, 2, 100.0f, 200.0f);
    test::MakeBlank(dest, 90, 70, false);
    TBWImage kernel;
    MultiscaleLowpassFilter(dest, &source, nullptr, kernel, 0, 0, 0, 0);
    EXPECT_TRUE(test::NearPixels(*dest.Main, test::PixelsOf(*source.Main), 1e-3));
}

// Noise on a flat sky goes down, the level stays, and a pyramid kept by the
// caller gives the same as one made for the call.
TEST(MultiscaleLowpassFilter, SmoothsNoiseAndKeepsTheLevel)
{
    TAImage source, own, kept;
    test::MakeBlank(source, 160, 120, false);
    std::mt19937 gen(3);
    std::normal_distribution<float> noise(1000.0f, 20.0f);
    for (int32_t i = 0; i < source.PixelCount(); ++i)
        source.Main->Data[i] = noise(gen);
    test::MakeBlank(own, 160, 120, false);
    test::MakeBlank(kept, 160, 120, false);
    TBWImage kernel;
    MultiscaleLowpassFilter(own, &source, nullptr, kernel, 100, 100, 100, 0);
    EXPECT_LT(NoiseOf(*own.Main), 0.5 * NoiseOf(*source.Main));
    EXPECT_NEAR(own.Main->Mean(), source.Main->Mean(), 2.0);
    TMultiScaleImage pyramid;
    MultiscaleLowpassFilter(kept, &source, &pyramid, kernel, 100, 100, 100, 0);
    EXPECT_EQ(pyramid.LevelCount(), 3);
    EXPECT_TRUE(SamePixels(kept, own));
    // In place from the image itself, with the kept pyramid.
    MultiscaleLowpassFilter(source, nullptr, &pyramid, kernel, 100, 100, 100, 0);
    // This run has to come last, because it overwrites the source that the earlier runs and
    // comparisons read. The pyramid still holds the previous run's levels, so equality also shows
    // that they do not leak into the new result.
    EXPECT_TRUE(SamePixels(source, own));
}

} // namespace
} // namespace ov
