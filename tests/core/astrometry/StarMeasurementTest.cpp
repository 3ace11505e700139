#include "base/stars/StarMeasurement.h"

#include "SyntheticStars.h"
#include "base/stars/TStarItem.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace ov {
namespace {

using test::QuietSky;
using test::TSkySpec;
using test::TTrueStar;

// A W x H mono image with every pixel V.
void Flat(TAImage& image, int32_t w, int32_t h, float v, bool floatData = false)
{
    image.Resize(w, h, false);
    image.Main->Fill(v);
    image.FloatData = floatData;
}

TEST(HalfLevelFraction, Table)
{
    struct Case
    {
        double previous, current, half, expected;
    };
    const Case cases[] = {
        {10, 4, 6, 4.0 / 6.0},      {10, 10, 5, 0.5}, {10, 12, 5, 0.5},
        {10, 9.9999999999, 5, 0.5}, {10, 0, 12, 0.0}, {10, 0, -2, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(HalfLevelFraction(c.previous, c.current, c.half), c.expected)
            << c.previous << " " << c.current << " " << c.half;
    EXPECT_EQ(HalfLevelFraction(10, std::nan(""), 5), 0.5);
}

TEST(FwhmAndRoundness, FromFourWidths)
{
    struct Case
    {
        double h, v, d, a;
        double fwhm, roundness;
    };
    const auto roundness = [](double r) { return 0.95 * r + 0.05 * r * r; };
    const Case cases[] = {
        // Widths 3, 6, 4, 5: r = 3.01 / 6.01 + 0.02.
        {3, 6, 4, 5, 4.5, roundness(3.01 / 6.01 + 0.02)},
        // All equal: r = 1.02 is held at 1.
        {3, 3, 3, 3, 3.0, 1.0},
        // Diagonals below the smaller axis width are raised to it (then 5, 5,
        // 5, 6, and w1 above 4 takes 0.8 off w1 and w4).
        {5, 6, 2, 3, 5.25, roundness(4.21 / 5.21 + 0.02)},
        // Wide stars: w1 and w4 lose 0.8 (w1 - 4).
        {6, 6, 6, 10, 7.0, roundness(4.41 / 8.41 + 0.02)},
        // Very elongated: r held at 0.1.
        {0.5, 40, 0.5, 0.5, 10.375, roundness(0.1)},
    };
    for (const Case& c : cases) {
        double fwhm, r;
        FwhmAndRoundnessFromWidths(c.h, c.v, c.d, c.a, fwhm, r);
        EXPECT_DOUBLE_EQ(fwhm, c.fwhm) << c.h << " " << c.v;
        EXPECT_NEAR(r, c.roundness, 1e-12) << c.h << " " << c.v;
    }
    double fwhm, r;
    FwhmAndRoundnessFromWidths(3, 6, 4, 5, fwhm, r);
    EXPECT_NEAR(r, 0.5084, 1e-4);
}

TEST(StarWidths, OuterRingGivesTheDefaults)
{
    TAImage image;
    test::MakeField(image, 40, 30, {{0.0, 10.0, 5000.0, 1.5}}, QuietSky());
    const struct
    {
        int32_t x, y;
    } ring[] = {{0, 10}, {39, 10}, {10, 0}, {10, 29}, {-5, 10}};
    for (const auto& p : ring) {
        double fwhm = 0, roundness = 0, h = 0, v = 0;
        StarFwhmAndRoundness(image, p.x, p.y, 100.0, fwhm, roundness);
        EXPECT_EQ(fwhm, 1.0);
        EXPECT_EQ(roundness, 1.0);
        image.StarWidthsHV(p.x, p.y, 100.0, h, v);
        EXPECT_EQ(h, 0.5);
        EXPECT_EQ(v, 0.5);
    }
}

TEST(StarWidths, GaussianFwhmIsFound)
{
    // A centred Gaussian sampled over its pixels has the width of sigma^2 +
    // 1/12; the walk interpolates linearly between pixels, which reads a
    // little wide near the half level.
    for (const double sigma : {1.0, 1.5, 2.0, 3.0}) {
        TAImage image;
        test::MakeField(image, 64, 64, {{32.0, 32.0, 1e6, sigma}}, QuietSky());
        double fwhm, roundness, h, v;
        StarFwhmAndRoundness(image, 32, 32, 100.0, fwhm, roundness);
        image.StarWidthsHV(32, 32, 100.0, h, v);
        const double expected = 2.3548 * std::sqrt(sigma * sigma + 1.0 / 12.0);
        EXPECT_NEAR(fwhm, expected, 0.06 * expected) << sigma;
        EXPECT_NEAR(h, expected, 0.06 * expected) << sigma;
        EXPECT_EQ(h, v) << sigma;
        EXPECT_GT(roundness, 0.93) << sigma;
    }
}

TEST(StarWidths, ElongatedStarsAreLessRound)
{
    TAImage image;
    Flat(image, 64, 64, 100.0f, true);
    test::AddEllipticalStar(*image.Main, 32.0, 32.0, 5000.0, 4.0, 1.5, 0.0);
    double fwhm, roundness, h, v;
    image.StarWidthsHV(32, 32, 100.0, h, v);
    EXPECT_NEAR(h / v, 4.0 / 1.5, 0.3);
    StarFwhmAndRoundness(image, 32, 32, 100.0, fwhm, roundness);
    EXPECT_LT(roundness, 0.5);
}

TEST(LocalBackgroundAndNoise, FromTheSampleGrid)
{
    TAImage image;
    TSkySpec skySpec = QuietSky(1000.0);
    skySpec.ReadNoise = 20.0;
    skySpec.Seed = 3;
    test::MakeField(image, 80, 80, {}, skySpec);
    // A star core within radius sqrt 5 of the centre is left out.
    for (int32_t j = -2; j <= 2; ++j)
        for (int32_t i = -2; i <= 2; ++i)
            if (i * i + j * j <= 5) image.Main->SetPixel(40 + i, 40 + j, 60000.0f);
    double b, n;
    LocalBackgroundAndNoise(image, 40, 40, b, n);
    // The terciles of a normal distribution lie 0.43 sigma from the median.
    EXPECT_NEAR(b, 1000.0, 5.0);
    EXPECT_NEAR(n, 0.43 * 20.0 + 1.0, 1.5);

    // Normalised float data get the small noise floor.
    TAImage flat;
    Flat(flat, 50, 50, 0.25f, true);
    LocalBackgroundAndNoise(flat, 10, 10, b, n);
    EXPECT_EQ(b, 0.25);
    EXPECT_DOUBLE_EQ(n, 0.00001);
    flat.FloatData = false;
    LocalBackgroundAndNoise(flat, 10, 10, b, n);
    EXPECT_EQ(n, 1.0);
}

TEST(LocalBackgroundAndNoise, LargeImagesSampleWider)
{
    // Mean side 1500: step (1 * 2 + 3) = 5, so the grid reaches 50 pixels.
    TAImage image;
    Flat(image, 1500, 1500, 10.0f);
    for (int32_t y = 0; y < 1500; ++y)
        for (int32_t x = 0; x < 1500; ++x)
            if (std::abs(x - 700) <= 30 && std::abs(y - 700) <= 30) image.Main->SetPixel(x, y, 500.0f);
    double b, n;
    LocalBackgroundAndNoise(image, 700, 700, b, n);
    EXPECT_EQ(b, 10.0); // the square covers less than half of the grid
}

TEST(IsStarPeak, ChecksPeakNeighboursAndShape)
{
    TAImage image;
    TSkySpec skySpec = QuietSky();
    skySpec.ReadNoise = 5.0;
    test::MakeField(image, 80, 80, {{30.0, 30.0, 20000.0, 1.5}}, skySpec);
    test::AddEllipticalStar(*image.Main, 55.0, 55.0, 3000.0, 8.0, 1.0, 0.0);
    image.Main->SetPixel(60, 20, 5000.0f);
    EXPECT_TRUE(image.IsStarPeak(30, 30, 1.0, 10.0, 5.0));
    EXPECT_FALSE(image.IsStarPeak(31, 30, 1.0, 10.0, 5.0)); // not the brightest
    EXPECT_FALSE(image.IsStarPeak(30, 30, 4.0, 10.0, 5.0)); // narrower than asked
    EXPECT_FALSE(image.IsStarPeak(60, 20, 0.0, 10.0, 5.0)); // a lone hot pixel
    EXPECT_FALSE(image.IsStarPeak(55, 55, 0.5, 30.0, 5.0)); // axis ratio beyond 4
}

TEST(Recentring, MovesTowardsTheStarCentre)
{
    TAImage image;
    test::MakeField(image, 80, 80, {{40.0, 40.0, 2e6, 3.0}}, QuietSky());
    // Saturate the core so that the profile is flat on top.
    image.Main->ClampValues(0.0f, 20000.0f);
    double b, n;
    LocalBackgroundAndNoise(image, 40, 40, b, n);
    const TPoint from = image.RecentrePeak(43, 44, b, n);
    EXPECT_LE(std::abs(from.x - 40) + std::abs(from.y - 40), std::abs(43 - 40) + std::abs(44 - 40) - 2);
    const TPoint centre = image.RecentrePeak(40, 40, b, n);
    EXPECT_EQ(centre.x, 40);
    EXPECT_EQ(centre.y, 40);
    const int32_t d = StarApertureFromProfile(image, 40, 40, b, n);
    EXPECT_EQ(d % 2, 1);
    EXPECT_GE(d, 5);
}

TEST(Centroids, SymmetricStarsGiveTheirCentre)
{
    TAImage image;
    test::MakeField(image, 60, 60, {{30.3, 29.6, 50000.0, 1.5}}, QuietSky());
    const TBWImage::TCentroid w = image.WindowCentroid(30, 30, 6);
    EXPECT_NEAR(w.X, 30.3, 0.15);
    EXPECT_NEAR(w.Y, 29.6, 0.15);
    double signal;
    const TBWImage::TCentroid c = image.CircleCentroid(30, 30, 5.0, 100.0, signal);
    EXPECT_NEAR(c.X, 30.3, 0.02);
    EXPECT_NEAR(c.Y, 29.6, 0.02);
    EXPECT_NEAR(signal, 50000.0, 500.0);
    // Flat: the position itself and no signal.
    TAImage flat;
    Flat(flat, 20, 20, 7.0f);
    const TBWImage::TCentroid f = flat.WindowCentroid(3, 4, 3);
    EXPECT_EQ(f.X, 3.0);
    EXPECT_EQ(f.Y, 4.0);
    flat.CircleCentroid(3, 4, 3.0, 8.0, signal);
    EXPECT_EQ(signal, 0.0);
    // Outside the image the threshold stands in: a corner weighs nothing
    // beyond the border.
    flat.CircleCentroid(0, 0, 3.0, 6.0, signal);
    int32_t inside = 0;
    for (int32_t y = 0; y <= 3; ++y)
        for (int32_t x = 0; x <= 3; ++x)
            if (x * x + y * y <= 9) ++inside;
    EXPECT_DOUBLE_EQ(signal, inside * 1.0);
}

TEST(ApertureSum, FlatImagesGiveTheDiscArea)
{
    TAImage image;
    Flat(image, 50, 50, 10.0f);
    for (const double r : {1.0, 1.7, 2.5, 3.0, 6.5, 10.0}) {
        double area, sum;
        image.ApertureSum(25.3, 24.8, r, 0.0, area, sum);
        EXPECT_NEAR(area, std::numbers::pi * r * r, 1e-9) << r;
        EXPECT_NEAR(sum, 10.0 * area, 1e-6) << r;
    }
    // Radius 0.5 counts as 1.
    double a1, s1, a05, s05;
    image.ApertureSum(25.0, 25.0, 1.0, 0.0, a1, s1);
    image.ApertureSum(25.0, 25.0, 0.5, 0.0, a05, s05);
    EXPECT_EQ(a05, a1);
    EXPECT_EQ(s05, s1);
    // Beyond the border the background stands in.
    double area, sum;
    image.ApertureSum(0.0, 0.0, 4.0, 2.0, area, sum);
    EXPECT_GT(sum, 2.0 * area);
    EXPECT_LT(sum, 10.0 * area / 2.0);
}

TEST(ApertureSignal, IsAtLeastTheArea)
{
    TAImage image;
    Flat(image, 40, 40, 100.0f);
    const double area = std::numbers::pi * 9.0;
    EXPECT_NEAR(image.ApertureSignal(20.0, 20.0, 3.0, 100.0, false), area, 1e-9);
    EXPECT_NEAR(image.ApertureSignal(20.0, 20.0, 3.0, 100.0, true), 1.0, 1e-12);
    EXPECT_NEAR(image.ApertureSignal(20.0, 20.0, 3.0, 90.0, true), 10.0, 1e-9);
}

TEST(RingNoise, MeasuresPixelToPixelNoiseInTheRing)
{
    TAImage flat;
    Flat(flat, 80, 80, 50.0f);
    EXPECT_EQ(RingNoise(flat, 40, 40, 4, 12), 0.001);
    // Gaussian noise of sigma 10: |2 v - v1 - v2| is half-normal with sigma
    // 10 sqrt 6; 0.35 times the mean of its middle third is about 0.58 sigma.
    TAImage noisy;
    TSkySpec skySpec = QuietSky(0.0);
    skySpec.ReadNoise = 10.0;
    test::MakeField(noisy, 80, 80, {}, skySpec);
    const double base = RingNoise(noisy, 40, 40, 4, 24);
    EXPECT_NEAR(base, 5.8, 0.6);
    // A star inside the inner radius and anything beyond 24 pixels are not seen.
    // (Within radius 3, as the differences also read the next pixel inwards.)
    for (int32_t j = -3; j <= 3; ++j)
        for (int32_t i = -3; i <= 3; ++i)
            if (i * i + j * j <= 9) noisy.Main->SetPixel(40 + i, 40 + j, 1e5f);
    noisy.Main->SetPixel(40, 65, 1e6f);
    EXPECT_EQ(RingNoise(noisy, 40, 40, 4, 30), base);
    // Too few pixels: near a tiny image's border nothing is left.
    TAImage tiny;
    Flat(tiny, 4, 4, 1.0f);
    EXPECT_EQ(RingNoise(tiny, 1, 1, 0, 5), 0.001);
}

TEST(RingBackground, MedianOrRobustMeanOfTheRing)
{
    TAImage image;
    TSkySpec skySpec = QuietSky(200.0);
    skySpec.ReadNoise = 5.0;
    test::MakeField(image, 100, 100, {{50.0, 50.0, 1e5, 1.2}, {59.0, 50.0, 5e4, 1.0}}, skySpec);
    for (const bool iterative : {false, true}) {
        double b, spread;
        RingBackground(image, 50, 50, 8, 2, 6, iterative, b, spread);
        EXPECT_NEAR(b, 200.0, 1.0) << iterative;
        EXPECT_NEAR(spread, 0.43 * 5.0, 0.8) << iterative;
    }
    // A ring width below 1 counts as 1.
    double b0, b1, s;
    RingBackground(image, 50, 50, 8, 2, 0, false, b0, s);
    RingBackground(image, 50, 50, 8, 2, 1, false, b1, s);
    EXPECT_EQ(b0, b1);
    // A ring beyond radius 75 still gives the sky (every second row, at most
    // 20000 samples) and is mirrored at the edges.
    double wide;
    RingBackground(image, 5, 5, 200, 0, 30, true, wide, s);
    EXPECT_NEAR(wide, 200.0, 1.0);
}

TEST(ApertureSNR, FromGainAndVariance)
{
    EXPECT_DOUBLE_EQ(ApertureSNR(10000.0, 50.0, 100.0, 1.0, 0.0), 10000.0 / std::sqrt(15000.0));
    EXPECT_DOUBLE_EQ(ApertureSNR(10000.0, 50.0, 100.0, 2.0, 25.0),
                     20000.0 / std::sqrt(20000.0 + 50.0 * 225.0));
    EXPECT_EQ(ApertureSNR(0.0, 50.0, 100.0, 1.0, 0.0), 0.0);
    EXPECT_EQ(ApertureSNR(-5.0, 50.0, 100.0, 1.0, 0.0), 0.0);
    EXPECT_EQ(ApertureSNR(10.0, 50.0, -100.0, 1.0, 0.0), 0.0);
}

TEST(CalcStar, KeepingAnUnmeasuredBackgroundIsAnError)
{
    TAImage image;
    test::MakeField(image, 60, 60, {{30.0, 30.0, 20000.0, 1.5}}, QuietSky(0.0));
    TStarItem s;
    s.Init(30, 30, 12, 2, 6, kStarNotGiven);
    try {
        image.CalcStar(s, false, true, true, false, 0.0, 1.0);
        FAIL() << "no error";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Calcstar - Undefined background value");
    }
    s.Init(30, 30, 12, 2, 6, 0.0);
    image.CalcStar(s, false, true, true, false, 0.0, 1.0);
    EXPECT_EQ(s.Background, 0.0f);
    EXPECT_NEAR(s.Flux, 20000.0, 20.0);
    EXPECT_NEAR(s.GrossSum, s.Flux, 1e-6);
}

TEST(CalcStar, FlatSkyGivesNoSignal)
{
    TAImage image;
    Flat(image, 60, 60, 300.0f);
    TStarItem s;
    s.Init(30, 30, 8, 2, 6, kStarNotGiven);
    image.CalcStar(s, true, true, true, false, 0.0, 3.5);
    EXPECT_EQ(s.Background, 300.0f);
    EXPECT_EQ(s.Flux, 0.0);
    EXPECT_EQ(s.SN, 0.0f);
    EXPECT_EQ(s.PSNR, 0.0f);
    EXPECT_FALSE(s.HasRADec);
    EXPECT_FALSE(s.HasMag);
}

TEST(CalcStar, IntegerImagesGiveWholeFluxes)
{
    TAImage image;
    TSkySpec skySpec = QuietSky(100.0);
    skySpec.ReadNoise = 3.0;
    skySpec.Round = true;
    test::MakeField(image, 60, 60, {{30.4, 29.7, 12345.0, 1.4}}, skySpec);
    TStarItem s;
    s.Init(30, 30, 10, 2, 8, kStarNotGiven);
    image.CalcStar(s, true, false, true, false, 0.0, 1.0);
    EXPECT_EQ(s.Flux, std::nearbyint(s.Flux));
    image.FloatData = true;
    TStarItem f;
    f.Init(30, 30, 10, 2, 8, kStarNotGiven);
    image.CalcStar(f, true, false, true, false, 0.0, 1.0);
    EXPECT_NE(f.Flux, std::nearbyint(f.Flux));
    EXPECT_NEAR(f.Flux, s.Flux, 0.5);
}

TEST(CalcStar, SkyPositionAndMagnitudeFromTheImageCalibrations)
{
    TAImage image;
    test::MakeField(image, 100, 100, {{50.2, 49.8, 50000.0, 1.5}}, QuietSky());
    image.HasWcs = true;
    image.Wcs.CRVAL1 = 120.0 * std::numbers::pi / 180.0;
    image.Wcs.CRVAL2 = 30.0 * std::numbers::pi / 180.0;
    image.Wcs.CRPIX1 = 49.5;
    image.Wcs.CRPIX2 = 49.5;
    const double scale = 1.0 / 3600.0 * std::numbers::pi / 180.0;
    image.Wcs.CD11 = -scale;
    image.Wcs.CD22 = scale;
    image.Wcs.CD12 = image.Wcs.CD21 = 0.0;
    image.Wcs.UpdateDerived();
    image.HasPhotometry = true;
    image.PPoly0 = 20.0;
    image.PPoly1 = -2.5 / std::log(10.0);
    TStarItem s;
    s.Init(50, 50, 12, 2, 8, kStarNotGiven);
    image.CalcStar(s, true, true, true, false, 0.0, 3.5);
    ASSERT_TRUE(s.HasRADec);
    double ra, dec;
    image.PixelToSkyDeg(s.Xc, s.Yc, ra, dec);
    EXPECT_NEAR(s.RA, ra, 5e-7);
    EXPECT_EQ(s.RA, std::nearbyint(s.RA * 1e6) / 1e6);
    EXPECT_EQ(s.Dec, std::nearbyint(s.Dec * 1e6) / 1e6);
    ASSERT_TRUE(s.HasMag);
    EXPECT_NEAR(s.Mag, 20.0 - 2.5 * std::log10(50000.0), 0.01);
}

TEST(CalcStar, GrowingTheApertureFollowsTheProfile)
{
    TAImage image;
    test::MakeField(image, 100, 100, {{50.0, 50.0, 5e6, 3.0}}, QuietSky());
    image.Main->ClampValues(0.0f, 60000.0f); // a flat top reaches further
    TStarItem s;
    s.Init(50, 50, 4, 2, 8, kStarNotGiven);
    image.CalcStar(s, true, true, true, true, 0.0, 3.5);
    EXPECT_GT(s.Aperture, 4);
    TStarItem kept;
    kept.Init(50, 50, 4, 2, 8, kStarNotGiven);
    image.CalcStar(kept, true, true, true, false, 0.0, 3.5);
    EXPECT_EQ(kept.Aperture, 4);
}

} // namespace
} // namespace ov
