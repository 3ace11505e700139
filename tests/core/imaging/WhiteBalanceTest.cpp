/*
 * Checks colour balancing and histogram filling on synthetic images whose right answers can be
 * worked out by hand. A TWhiteBalance record goes into each balancing call and comes back holding
 * the scales and biases, so the tests look at both the record and the planes. The Main plane
 * stands for green and is the anchor: red and blue are scaled and shifted towards it. The
 * lower-level functions are also fed bare sample lists, which pins down their limits for short
 * input. Brightness, contrast and the histogram bins are tested last, without the record.
 */
#include "imaging/WhiteBalance.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/ColorHistogram.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace ov {
namespace {

using test::FillPlaneWith;
using test::FillRandom;
using test::PaintPlane;
using test::SamePixels;

// Whole numbers 100 .. 1099 in every plane, the same in each.
void MakeGreyImage(TAImage& image, int32_t w, int32_t h)
{
    image.Resize(w, h, true);
    PaintPlane(*image.Main, [](int32_t x, int32_t y) { return 100 + (x * 37 + y * 101) % 1000; });
    image.Main->CopyDataTo(*image.Red);
    image.Main->CopyDataTo(*image.Blue);
}

TEST(WhiteBalanceTest, RecordOperations)
{
    TWhiteBalance wb;
    wb.SetScales(2.0f, 3.0f, 4.0f);
    wb.SetBiases(5.0f, 6.0f, 7.0f);
    // The offset follows the green bias: biases 5, 6, 7 give 6.
    EXPECT_EQ(wb.Offset, 6.0f);
    wb.Reset();
    EXPECT_EQ(wb.ScaleR, 1.0f);
    EXPECT_EQ(wb.ScaleB, 1.0f);
    EXPECT_EQ(wb.BiasG, 0.0f);
    EXPECT_EQ(wb.Offset, 0.0f);
}

TEST(WhiteBalanceTest, LowLevelAndLevels)
{
    std::vector<float> list(100);
    std::iota(list.begin(), list.end(), 0.0f);
    // q50 = 50, q20 = 20, q03 = 0: max(20 - 0.95 x 30, 0) = 0.
    EXPECT_FLOAT_EQ(SampleLowLevel(list, 100), 0.0f);
    // q50 = 90, q20 = 80, q03 = 0: 80 - 0.95 x 10 = 70.5.
    for (size_t i = 20; i < 100; ++i)
        list[i] = i < 50 ? 80.0f : 90.0f;
    EXPECT_FLOAT_EQ(SampleLowLevel(list, 100), 70.5f);
    EXPECT_FLOAT_EQ(SampleLowLevel(list, 4), 0.0f);

    TWhiteBalance wb;
    // Levels come in the order red, green, blue. A red level of 0 and a blue one of -1 both give 5
    // / 0.001 = 5000, so a level that is not positive neither divides by zero nor flips the sign.
    WhiteBalanceFromLevels(wb, 0.0f, 5.0f, -1.0f);
    EXPECT_FLOAT_EQ(wb.ScaleR, 5000.0f);
    EXPECT_FLOAT_EQ(wb.ScaleB, 5000.0f);
    EXPECT_EQ(wb.ScaleG, 1.0f);
    // Scales are green over the channel, kept to three decimals: 1 / 3 becomes 0.333 and 1 / 7
    // becomes 0.143.
    WhiteBalanceFromLevels(wb, 3.0f, 1.0f, 7.0f);
    EXPECT_FLOAT_EQ(wb.ScaleR, 0.333f);
    EXPECT_FLOAT_EQ(wb.ScaleB, 0.143f);
}

TEST(WhiteBalanceTest, IdenticalChannelsKeepTheirScales)
{
    TAImage image;
    MakeGreyImage(image, 300, 200);
    const auto before = image.CreateLike(true, false);
    for (const int32_t mode :
         {kWhiteBalanceAverage, kWhiteBalanceAdaptive, kWhiteBalanceHistogram, kWhiteBalanceWhitePoint}) {
        TWhiteBalance wb;
        wb.Reset();
        image.WhiteBalance(nullptr, mode, kBiasRGB, wb);
        EXPECT_EQ(wb.ScaleR, 1.0f) << mode;
        EXPECT_EQ(wb.ScaleB, 1.0f) << mode;
        EXPECT_EQ(wb.BiasR, wb.BiasG) << mode;
        EXPECT_EQ(wb.BiasR, std::nearbyint(wb.BiasR)) << mode;
        EXPECT_TRUE(SamePixels(image, *before)) << mode;
    }
}

// A red channel F times as bright as green (same black point) gets the
// scale 1 / F from every estimate; the adaptive one's weighted pass finds
// every index equally grey once balanced, so its first estimate stands.
TEST(WhiteBalanceTest, TintedRedIsBalanced)
{
    for (const int32_t mode :
         {kWhiteBalanceAverage, kWhiteBalanceAdaptive, kWhiteBalanceHistogram, kWhiteBalanceWhitePoint}) {
        // The reciprocals 0.5 and 0.8 survive a rounding to three decimals, so the pixels can be
        // compared for equality; a factor of 3 would leave 0.333.
        for (const float factor : {2.0f, 1.25f}) {
            TAImage image;
            MakeGreyImage(image, 300, 200);
            image.Red->MultiplyConstant(factor);
            TWhiteBalance wb;
            // The record goes in without a Reset. kBiasNone sets the biases to 0, so red is scaled
            // about zero: a 400 doubled to 800 returns to 400 with the scale 0.5.
            image.WhiteBalance(nullptr, mode, kBiasNone, wb);
            EXPECT_FLOAT_EQ(wb.ScaleR, 1.0f / factor) << mode << " " << factor;
            EXPECT_FLOAT_EQ(wb.ScaleB, 1.0f) << mode << " " << factor;
            EXPECT_EQ(image.Red->GetPixelFast(7, 9), image.Main->GetPixelFast(7, 9)) << mode << " " << factor;
        }
    }
}

// A reference gives the balance, the destination takes its planes from there.
TEST(WhiteBalanceTest, FromAReference)
{
    TAImage reference;
    MakeGreyImage(reference, 300, 200);
    reference.Red->MultiplyConstant(2.0);
    TAImage dest;
    dest.Resize(300, 200, true);
    TWhiteBalance wb;
    dest.WhiteBalance(&reference, kWhiteBalanceWhitePoint, kBiasNone, wb);
    EXPECT_FLOAT_EQ(wb.ScaleR, 0.5f);
    EXPECT_TRUE(SamePixels(*dest.Red, *reference.Main));
    EXPECT_TRUE(SamePixels(*dest.Main, *reference.Main));
}

TEST(WhiteBalanceTest, BiasModes)
{
    TAImage image;
    MakeGreyImage(image, 300, 200);
    image.Red->AddConstant(50.25);
    image.Blue->AddConstant(-20.5);
    std::vector<float> samples(30000);
    const int32_t n = image.Main->SampleValues(samples, true);
    const float lg = SampleLowLevel(samples, n);
    // The values spread evenly over 100 .. 1099, so q20 is near 300 and q50 near 600; 300 - 0.95 x
    // 300 = 15 lies below the lowest quantile, which wins and is a whole pixel value. The table
    // below relies on this, using lg for both the rounded and the unrounded case.
    ASSERT_EQ(lg, std::nearbyint(lg));
    // The red and blue lists are the green one moved.
    const float lr = std::nearbyint(lg + 50.25f), lb = std::nearbyint(lg - 20.5f);
    // Channels are rounded before averaging, and the mean again, with halves going to even. For lg
    // = 103: lr = 153, lb = 82 (from 82.5), and 338 / 3 gives 113.
    const float mean = std::nearbyint((lr + lg + lb) / 3.0f);
    struct TCase
    {
        int32_t Mode;
        bool FloatData;
        float R, G, B;
    };
    // Only FloatData keeps the fractions of an estimate. Blue was lowered by 20.5, so it supplies
    // the minimum; kBiasUser returns the 1, 2, 3 put into the record.
    const TCase cases[] = {
        {kBiasRGB, false, lr, lg, lb},           {kBiasRGB, true, lg + 50.25f, lg, lg - 20.5f},
        {kBiasAverage, false, mean, mean, mean}, {kBiasMinimum, false, lb, lb, lb},
        {kBiasNone, false, 0.0f, 0.0f, 0.0f},    {kBiasUser, false, 1.0f, 2.0f, 3.0f},
    };
    for (const TCase& c : cases) {
        TAImage copy;
        image.CopyTo(copy);
        copy.FloatData = c.FloatData;
        TWhiteBalance wb;
        wb.SetBiases(1.0f, 2.0f, 3.0f);
        copy.WhiteBalance(nullptr, kWhiteBalanceUser, c.Mode, wb);
        EXPECT_FLOAT_EQ(wb.BiasR, c.R) << c.Mode;
        EXPECT_FLOAT_EQ(wb.BiasG, c.G) << c.Mode;
        EXPECT_FLOAT_EQ(wb.BiasB, c.B) << c.Mode;
        // With the offset equal to its own bias green stays put, and red moves by BiasG - BiasR.
        // For kBiasUser that is 2 - 1 = 1, which leaves red 50.25 + 1 = 51.25 above green.
        EXPECT_EQ(wb.Offset, wb.BiasG) << c.Mode;
        // Every black point lands on green's.
        EXPECT_NEAR(copy.Red->GetPixelFast(4, 4) - copy.Main->GetPixelFast(4, 4), 50.25 - (c.R - c.G), 1e-3)
            << c.Mode;
    }
    // An unknown mode leaves the record alone.
    TWhiteBalance wb;
    wb.SetBiases(1.0f, 2.0f, 3.0f);
    // SetBiases has just made the offset 2; a different value shows whether the call writes it
    // again.
    wb.Offset = 9.0f;
    image.WhiteBalance(nullptr, kWhiteBalanceUser, 17, wb);
    EXPECT_EQ(wb.Offset, 9.0f);

    // The sky backgrounds of flat planes are their values.
    TAImage flat;
    flat.Resize(64, 64, true);
    FillPlaneWith(*flat.Main, 100.0f);
    FillPlaneWith(*flat.Red, 300.0f);
    FillPlaneWith(*flat.Blue, 200.0f);
    flat.WhiteBalance(nullptr, kWhiteBalanceNone, kBiasSkyBackground, wb);
    EXPECT_FLOAT_EQ(wb.BiasR, 300.0f);
    EXPECT_FLOAT_EQ(wb.BiasG, 100.0f);
    EXPECT_FLOAT_EQ(wb.BiasB, 200.0f);
    // 300 less its own bias 300 plus the offset 100 lands on green's level.
    EXPECT_FLOAT_EQ(flat.Red->GetPixelFast(1, 1), 100.0f);
}

TEST(WhiteBalanceTest, TooFewSamples)
{
    const float r[3] = {1, 2, 3}, g[3] = {4, 5, 6}, b[3] = {7, 8, 9};
    const TChannelSamples samples{r, g, b, 3};
    TWhiteBalance wb;
    wb.SetScales(2.0f, 3.0f, 4.0f);
    // Three samples are one too few: the call returns with the caller's scales still in the
    // record.
    WhiteBalanceScale(samples, kWhiteBalanceAverage, wb);
    EXPECT_EQ(wb.ScaleR, 2.0f);
    EXPECT_EQ(wb.ScaleG, 3.0f);
    // Four samples are enough for the scales, not for the low levels.
    const float r4[4] = {1, 1, 1, 1}, g4[4] = {2, 2, 2, 2}, b4[4] = {4, 4, 4, 4};
    WhiteBalanceScale({r4, g4, b4, 4}, kWhiteBalanceHistogram, wb);
    EXPECT_FLOAT_EQ(wb.ScaleR, 2.0f);
    EXPECT_FLOAT_EQ(wb.ScaleB, 0.5f);
    // The formula would give 1 - 0.95 x 0 = 1 for four ones, so the 0 comes from the list being
    // too short.
    EXPECT_EQ(SampleLowLevel(r4, 4), 0.0f);
    // kWhiteBalanceNone writes 1 over the 2 left by the call before; it does not keep old scales.
    WhiteBalanceScale({r4, g4, b4, 4}, kWhiteBalanceNone, wb);
    EXPECT_EQ(wb.ScaleR, 1.0f);
}

TEST(WhiteBalanceTest, MonoImagesAreLeftAlone)
{
    TAImage image;
    image.Resize(50, 40, false);
    FillRandom(*image.Main, 3);
    const auto before = image.CreateLike(true, false);
    TWhiteBalance wb;
    wb.SetScales(7.0f, 7.0f, 7.0f);
    image.WhiteBalance(nullptr, kWhiteBalanceAverage, kBiasRGB, wb);
    EXPECT_EQ(wb.ScaleR, 7.0f);
    EXPECT_TRUE(SamePixels(image, *before));
}

TEST(WhiteBalanceTest, EqualizeBackground)
{
    TAImage image;
    image.Resize(64, 64, true);
    FillPlaneWith(*image.Main, 100.0f);
    FillPlaneWith(*image.Red, 300.0f);
    FillPlaneWith(*image.Blue, 200.0f);
    struct TCase
    {
        int32_t Reference;
        float Target;
    };
    // 1 selects red and 2 blue; 0 and the out-of-range 5 fall to green. -1 gives 300, which is the
    // brightest background here. All three planes must reach the target.
    for (const TCase c :
         {TCase{-1, 300.0f}, TCase{1, 300.0f}, TCase{2, 200.0f}, TCase{0, 100.0f}, TCase{5, 100.0f}}) {
        TAImage copy;
        image.CopyTo(copy);
        copy.EqualizeBackground(c.Reference);
        EXPECT_FLOAT_EQ(copy.Main->GetPixelFast(3, 3), c.Target) << c.Reference;
        EXPECT_FLOAT_EQ(copy.Red->GetPixelFast(3, 3), c.Target) << c.Reference;
        EXPECT_FLOAT_EQ(copy.Blue->GetPixelFast(3, 3), c.Target) << c.Reference;
    }
}

TEST(ColorBalanceTest, BrightnessAndContrast)
{
    TAImage image;
    image.Resize(120, 100, true);
    FillRandom(image, 8);
    const auto source = image.CreateLike(true, false);

    TAImage dest;
    source->CopyTo(dest);
    dest.BalanceAllChannels(*source, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    for (int32_t i = 0; i < dest.Main->Count; i += 97)
        EXPECT_NEAR(dest.Red->Data[i], source->Red->Data[i], 1e-3);

    // Brightness 1 moves the channel up by the image's noise level; the
    // others stay.
    const double noise = source->ChannelNoiseLevel();
    // With a noise of 0 the brightness check below would pass even if nothing moved.
    EXPECT_GT(noise, 0.0);
    source->CopyTo(dest);
    dest.BalanceChannels(*source, true, false, false, 1.0, 0.0);
    EXPECT_NEAR(dest.Red->Data[55] - source->Red->Data[55], noise, 1e-2);
    EXPECT_TRUE(SamePixels(*dest.Main, *source->Main));

    // Contrast -1: the flattest slope (tan 1 degree) about the background.
    source->CopyTo(dest);
    dest.BalanceChannels(*source, false, true, false, 0.0, -1.0);
    const double bkg = source->Main->BackgroundAndNoise().Background;
    const double slope = std::tan(1.0 * 3.14159265358979 / 180.0);
    // tan 1 degree is about 0.01746, so a pixel 100 above the background ends about 1.75 above it.
    EXPECT_NEAR(dest.Main->Data[10], (source->Main->Data[10] - bkg) * slope + bkg, 1e-2);
}

TEST(ColorHistogramTest, BinsAndPlanes)
{
    TAImage image;
    image.Resize(100, 50, true);
    // Real numbers: no bin is unreachable.
    image.FloatData = true;
    FillPlaneWith(*image.Main, 10.0f);
    FillPlaneWith(*image.Red, 20.0f);
    FillPlaneWith(*image.Blue, 30.0f);
    // The 7s mark bins that a call has not written.
    std::vector<uint32_t> g(2049, 7), r(2049, 7), b(2049, 7);
    HistoGetDataIntoArrays(image, 40.0, 0.0, 5, g, r, b);
    // Ten bins over 0 .. 40: value v in bin round(v x 9 / 40).
    EXPECT_EQ(g[2], 5000u);
    // 20 x 9 / 40 = 4.5 is a tie and goes to the even bin 4.
    EXPECT_EQ(r[4], 5000u);
    EXPECT_EQ(b[7], 5000u);
    EXPECT_EQ(std::accumulate(g.begin(), g.begin() + 10, 0u), 5000u);
    EXPECT_EQ(g[10], 7u);

    // 5000 bins are cut to the 2049 the arrays hold, so the scale becomes 2048 / 40 and the value
    // 10 falls into bin 512.
    HistoGetDataIntoArrays(image, 40.0, 0.0, 5000, g, r, b);
    EXPECT_EQ(std::accumulate(g.begin(), g.end(), 0u), 5000u);
    EXPECT_EQ(g[RoundClamped(10.0 * 2048 / 40)], 5000u);

    TAImage mono;
    mono.Resize(10, 10, false);
    mono.FloatData = true;
    FillPlaneWith(*mono.Main, 10.0f);
    HistoGetDataIntoArrays(mono, 40.0, 0.0, 100, g, r, b);
    // Red and blue still held counts in bins 1024 and 1536, far past the 100 asked for, so a mono
    // image must clear these arrays whole. Green is summed over its first 100 bins only, because
    // later ones may keep old counts.
    EXPECT_EQ(std::accumulate(r.begin(), r.end(), 0u), 0u);
    EXPECT_EQ(std::accumulate(b.begin(), b.end(), 0u), 0u);
    EXPECT_EQ(std::accumulate(g.begin(), g.begin() + 100, 0u), 100u);
}

} // namespace
} // namespace ov
