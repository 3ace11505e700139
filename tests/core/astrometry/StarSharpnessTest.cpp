/*
 * Checks star widths, the sharpness scores derived from them, and the position angles of elongated
 * stars. Synthetic stars of known sigma or tilt are drawn into small images, and the results are
 * compared with the Gaussian profile or with sums worked out by hand. The scores lie between 0 for
 * broad and 1 for sharp stars. Tests on single stars come before those that average over a list.
 */
#include "astrometry/StarSharpness.h"

#include "SyntheticStars.h"
#include "base/stars/TStarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace ov {
namespace {

using test::QuietSky;
using test::TSkySpec;
using test::TTrueStar;

TEST(StarWidthsSubPixel, BorderGivesTheDefaults)
{
    TAImage image;
    test::MakeField(image, 40, 40, {{20.0, 20.0, 5000.0, 1.5}}, QuietSky());
    // Positions within a pixel of the border, or outside the image, get the fixed widths 0.5
    // instead of a measurement; 38.5 is that close to the last column, 39.
    for (const double x : {0.5, 38.5, -3.0}) {
        double w1 = 0, w2 = 0;
        image.StarWidthsSubPixel(x, 20.0, 100.0, true, w1, w2);
        EXPECT_EQ(w1, 0.5) << x;
        EXPECT_EQ(w2, 0.5) << x;
    }
}

TEST(StarWidthsSubPixel, FollowTheProfileAtSubPixelPositions)
{
    TAImage image;
    test::MakeField(image, 80, 80, {{40.3, 39.6, 1e6, 2.0}}, QuietSky());
    double h, v, w1, w2;
    // With the flag false the two outputs are separate widths; with true, as in the next call,
    // both receive the same value.
    image.StarWidthsSubPixel(40.3, 39.6, 100.0, false, h, v);
    image.StarWidthsSubPixel(40.3, 39.6, 100.0, true, w1, w2);
    // A pixel averages the profile over its own width, which adds the variance 1/12 of a unit
    // square to sigma^2 = 4. The expected FWHM is thus about 4.76 instead of 4.71.
    const double expected = 2.3548 * std::sqrt(4.0 + 1.0 / 12.0);
    EXPECT_NEAR(h, expected, 0.1 * expected);
    EXPECT_NEAR(v, expected, 0.1 * expected);
    EXPECT_EQ(w1, w2);
    EXPECT_NEAR(w1, expected, 0.12 * expected);
    // SuperSample is the mean of four bilinear samples, a quarter pixel to either side in x and y.
    EXPECT_NEAR(image.SuperSample(40.3, 39.6),
                (image.GetBilinearGray(40.05f, 39.35f) + image.GetBilinearGray(40.55f, 39.35f) +
                 image.GetBilinearGray(40.05f, 39.85f) + image.GetBilinearGray(40.55f, 39.85f)) /
                    4.0f,
                1e-3);
}

TEST(StarQuality, WidthScoreRunsFromSharpToBroad)
{
    TAImage image;
    image.Resize(120, 60, false);
    image.Main->Fill(100.0f);
    image.FloatData = true;
    // A point: every walk falls below half at its first step.
    image.Main->SetPixel(30, 30, 10000.0f);
    // A broad star, FWHM about 19.
    test::AddStar(*image.Main, {85.0, 30.0, 5e6, 8.0});
    EXPECT_EQ(image.StarQualityByWidth(30.0, 30.0, 100.0, true), 1.0);
    EXPECT_EQ(image.StarQualityByWidth(85.0, 30.0, 100.0, true), 0.0);
    // Without noise the noise correction takes (almost) nothing off.
    EXPECT_NEAR(image.StarQualityByWidth(30.0, 30.0, 100.0, false), 1.0, 1e-3);
    EXPECT_EQ(image.StarQuality(30.0, 30.0, 100.0, 0, true), 1.0);
    // Kind 0 above gives the width score, and a kind that does not exist, such as 7, scores 0.
    EXPECT_EQ(image.StarQuality(30.0, 30.0, 100.0, 7, true), 0.0);
}

TEST(StarQuality, ScoresFallAsStarsWiden)
{
    std::vector<double> byKind[4];
    // The sigmas must stay in rising order, because the check below compares each score with the
    // one before it.
    for (const double sigma : {1.0, 1.6, 2.5, 4.0}) {
        TAImage image;
        TSkySpec skySpec = QuietSky(200.0);
        skySpec.ReadNoise = 3.0;
        test::MakeField(image, 100, 100, {{50.2, 49.7, 2e5, sigma}}, skySpec);
        for (int32_t kind = 0; kind < 4; ++kind)
            byKind[kind].push_back(image.StarQuality(50.2, 49.7, 200.0, kind, kind < 2));
    }
    for (int32_t kind = 0; kind < 4; ++kind) {
        for (size_t i = 1; i < byKind[kind].size(); ++i)
            EXPECT_LT(byKind[kind][i], byKind[kind][i - 1]) << "kind " << kind << " step " << i;
        for (const double s : byKind[kind]) {
            EXPECT_GE(s, 0.0);
            EXPECT_LE(s, 1.0);
        }
    }
}

TEST(StarQuality, NoiseLowersTheCorrectedScores)
{
    TAImage clean, noisy;
    // Both images hold the same star on the same sky level and differ in read noise, so a lower
    // score comes from the noise.
    test::MakeField(clean, 100, 100, {{50.0, 50.0, 3e4, 1.5}}, QuietSky(200.0));
    TSkySpec skySpec = QuietSky(200.0);
    skySpec.ReadNoise = 25.0;
    test::MakeField(noisy, 100, 100, {{50.0, 50.0, 3e4, 1.5}}, skySpec);
    EXPECT_LT(noisy.StarQualityByWidth(50.0, 50.0, 200.0, false),
              clean.StarQualityByWidth(50.0, 50.0, 200.0, false));
    EXPECT_LT(noisy.StarQualityByConcentration(50.0, 50.0, 200.0, false, false),
              clean.StarQualityByConcentration(50.0, 50.0, 200.0, false, false));
    // The low-noise factor takes less off.
    EXPECT_GT(noisy.StarQualityByConcentration(50.0, 50.0, 200.0, false, true),
              noisy.StarQualityByConcentration(50.0, 50.0, 200.0, false, false));
}

TEST(StarMeanDiameter, SignalWeightedDistance)
{
    TAImage image;
    image.Resize(40, 40, false);
    image.Main->Fill(10.0f);
    // The signal above the sky is the weight. Without any there is nothing to average, and the
    // result is the fixed value 20.
    EXPECT_EQ(image.StarMeanDiameter(20.0, 20.0, 10.0, 3.0), 20.0); // nothing above the sky
    // Four equal pixels at distance 2: twice the mean distance is 4.
    for (const TPoint p : {TPoint{22, 20}, TPoint{18, 20}, TPoint{20, 22}, TPoint{20, 18}})
        image.Main->SetPixel(p.x, p.y, 110.0f);
    EXPECT_DOUBLE_EQ(image.StarMeanDiameter(20.0, 20.0, 10.0, 3.0), 4.0);
    // Within radius 3, a pixel at distance 3 weighs 0.5 and one at 4.1 none.
    image.Main->SetPixel(20, 22, 10.0f);
    image.Main->SetPixel(23, 20, 110.0f);
    image.Main->SetPixel(24, 21, 110.0f);
    // Three pixels of signal 100 remain at distance 2, and the one at distance 3 counts half, as
    // 50. The result is 2 x (600 + 150) / 350, about 4.29.
    EXPECT_NEAR(image.StarMeanDiameter(20.0, 20.0, 10.0, 3.0), 2.0 * (300.0 * 2.0 + 50.0 * 3.0) / 350.0,
                1e-12);
}

TEST(RingMeanDeviation, MiddleEightyPercent)
{
    TAImage image;
    image.Resize(60, 60, false);
    image.Main->Fill(5.0f);
    // A flat plane has no deviation at all, yet the result is 0.001 and not zero.
    EXPECT_EQ(RingMeanDeviation(image, 30, 30, 4), 0.001);
    // Alternating 0 and 10: deviation 5 about the mean 5.
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 60; ++x)
            image.Main->SetPixel(x, y, (x + y) % 2 == 0 ? 0.0f : 10.0f);
    EXPECT_NEAR(RingMeanDeviation(image, 30, 30, 4), 5.0, 0.1);
    // A few outliers fall outside the middle 80 %.
    for (int32_t i = 0; i < 20; ++i)
        image.Main->SetPixel(10 + i, 10, 1e6f);
    EXPECT_NEAR(RingMeanDeviation(image, 30, 30, 4), 5.0, 0.1);
}

TEST(MeanStarQuality, NeedsThreeStars)
{
    TAImage two;
    TSkySpec skySpec = QuietSky(300.0);
    skySpec.ReadNoise = 5.0;
    test::MakeField(two, 300, 200, {{80.0, 80.0, 50000.0, 1.5}, {200.0, 120.0, 50000.0, 1.5}}, skySpec);
    // Starting from -1 shows that the score is set to 0 even when the call fails.
    double score = -1.0;
    // The star list is optional, and null is accepted when the caller does not need the stars.
    EXPECT_FALSE(MeanStarQuality(two, nullptr, 0, score));
    EXPECT_EQ(score, 0.0);

    TAImage field;
    test::MakeField(field, 400, 300, test::GridStars(400, 300, 60, 80000.0, 1.3, 2), skySpec);
    TStarList stars;
    ASSERT_TRUE(MeanStarQuality(field, &stars, 2, score));
    EXPECT_GT(score, 0.0);
    EXPECT_LE(score, 1.0);
    EXPECT_EQ(stars.Count(), 10);
}

TEST(PositionAngle, ElongationAlongRowsOrColumns)
{
    TBWImage plane;
    plane.SetSize(100, 60);
    plane.Fill(0.0f);
    test::AddEllipticalStar(plane, 30.0, 30.0, 1000.0, 4.0, 1.2, 0.0);
    test::AddEllipticalStar(plane, 70.0, 30.0, 1000.0, 4.0, 1.2, std::numbers::pi / 2);
    // The angle is that of the long axis: 0 along the rows and 90 along the columns.
    EXPECT_EQ(plane.StarPositionAngle(30.0, 30.0, 4.0), 0.0);
    EXPECT_EQ(plane.StarPositionAngle(70.0, 30.0, 4.0), 90.0); // never -90
    // Tilted stars within the 5-degree steps (bilinear samples may pick the
    // neighbouring step); angles grow from +x towards +y.
    for (const double angle : {-40.0, 25.0, 60.0}) {
        TBWImage tilted;
        tilted.SetSize(60, 60);
        tilted.Fill(0.0f);
        test::AddEllipticalStar(tilted, 30.0, 30.0, 1000.0, 5.0, 1.2, angle * std::numbers::pi / 180.0);
        EXPECT_NEAR(tilted.StarPositionAngle(30.0, 30.0, 4.0), angle, 5.0) << angle;
    }
}

// Angles near 90 and -90 describe almost the same direction, yet the plain mean of 88 and -88
// would be 0, at right angles to both. When steep angles prevail, the sizes are averaged and the
// sign is chosen separately.
TEST(PositionAngle, MeanAngleVotesForTheSignNearNinety)
{
    struct Case
    {
        std::vector<double> angles;
        bool vote;
        double mean;
    };
    // For {-88, -86, 90} the mean size is (88 + 86 + 90) / 3 = 88; the vote makes it negative, and
    // without the vote it stays positive. For {50, 60, -70, 10} the sizes give 190 / 4 = 47.5,
    // where the signed mean would be 12.5.
    const Case cases[] = {
        {{}, true, 0.0},
        {{10, 20, 60}, true, 30.0}, // most below 45: the plain mean
        {{88, -88}, true, 88.0},    // a tie keeps the positive sign
        {{88, -88}, false, 88.0},
        {{-88, -86, 90}, true, -88.0}, // two against one
        {{-88, -86, 90}, false, 88.0},
        {{50, 60, -70, 10}, true, 47.5}, // half steep is not more than half
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MeanPositionAngle(c.angles, c.vote), c.mean) << c.angles.size();
}

TEST(PositionAngle, MeanOverAListOfStars)
{
    TBWImage plane;
    plane.SetSize(160, 60);
    plane.Fill(0.0f);
    TStarList list;
    const double angles[] = {90.0, -70.0, 90.0};
    for (int32_t i = 0; i < 3; ++i) {
        test::AddEllipticalStar(plane, 30.0 + 50 * i, 30.0, 1000.0, 4.0, 1.2,
                                angles[i] * std::numbers::pi / 180.0);
        const int32_t k = list.AddPixelStar(30 + 50 * i, 30, 6, 1, 8, 0.0);
        // The stars are entered by hand and not measured, so the width is filled in here, with the
        // same 4.0 that the single-star test passes directly.
        list.GetItem(k)->FWHM = 4.0f;
    }
    // All steep: the mean size (90 + 70 + 90) / 3, positive by two votes to one.
    EXPECT_NEAR(plane.MeanStarPositionAngle(list, true), 250.0 / 3.0, 2.0);
    TStarList empty;
    // An empty list gives 0, which cannot be told apart from a real angle along the rows.
    EXPECT_EQ(plane.MeanStarPositionAngle(empty, true), 0.0);
}

} // namespace
} // namespace ov
