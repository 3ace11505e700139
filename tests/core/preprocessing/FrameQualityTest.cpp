/*
 * Checks how a frame is judged while stacking: the weight formulas, the running rank list, the
 * statistics rows with their texts, and TFrameQuality, which ties them together. MeasureFrame gets
 * star figures from a provider function, takes the references from the first frame and then sets
 * CombineWeight and Rejected for later ones. RankPlanet follows it for the same frame and may add
 * a rejection based on sharpness. The order of frames matters, since references and ranks build up
 * inside one TFrameQuality. FakeStars replaces real star detection and logs the star limit of each
 * call.
 */
#include "preprocessing/FrameQuality.h"
#include "astrometry/PlanetSharpness.h"
#include "base/image/TAImage.h"
#include "preprocessing/QualityWeights.h"
#include "preprocessing/TOrderedList.h"
#include "preprocessing/TPreprocStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace ov {
namespace {

constexpr double kE = std::numbers::e;

TEST(QualityWeightsTest, PsnrRunsFromOneToESquared)
{
    for (double p : {0.0, 50.0, 100.0, 150.0, 200.0})
        EXPECT_DOUBLE_EQ(QualityWeightPSNR(30.0, 30.0, p), 1.0) << p;
    // At 100 percent, 20 above the reference gives e and 20 below it gives 1/e.
    EXPECT_NEAR(QualityWeightPSNR(50.0, 30.0, 100.0), kE, 1e-12);
    EXPECT_NEAR(QualityWeightPSNR(50.0, 30.0, 200.0), kE * kE, 1e-12);
    // Between the full steps the weight is interpolated linearly: 50 percent lies halfway from 1
    // to e, about 1.86, and 150 percent halfway from e to e squared, about 5.05.
    EXPECT_NEAR(QualityWeightPSNR(50.0, 30.0, 50.0), (1.0 + kE) / 2.0, 1e-12);
    EXPECT_NEAR(QualityWeightPSNR(50.0, 30.0, 150.0), (kE + kE * kE) / 2.0, 1e-12);
    EXPECT_NEAR(QualityWeightPSNR(10.0, 30.0, 100.0), 1.0 / kE, 1e-12);
    // Beyond the ends the weight stays at them.
    EXPECT_NEAR(QualityWeightPSNR(50.0, 30.0, 300.0), kE * kE, 1e-12);
}

TEST(QualityWeightsTest, NoReferenceGivesOne)
{
    // A first frame with under three stars has figures of 0: no exponential
    // of the whole PSNR.
    EXPECT_DOUBLE_EQ(QualityWeightPSNR(400.0, 0.0, 200.0), 1.0);
    EXPECT_DOUBLE_EQ(QualityWeightFWHM(4.0, 0.0, 100.0), 1.0);
}

TEST(QualityWeightsTest, FwhmCases)
{
    for (double p : {0.0, 5.0, 30.0, 100.0})
        EXPECT_DOUBLE_EQ(QualityWeightFWHM(3.0, 3.0, p), 1.0) << p;
    // Both widths are raised by 0.5 before dividing: (3 + 0.5) / (6 + 0.5) + 0.02 is about 0.558.
    // Raised to 100/22 this gives a weight near 0.071.
    const double d = 3.5 / 6.5 + 0.02;
    EXPECT_NEAR(QualityWeightFWHM(6.0, 3.0, 30.0), std::pow(d, 100.0 / 22.0), 1e-12);
    // Below 10 % linear from 1 towards the weight of that percentage.
    EXPECT_NEAR(QualityWeightFWHM(6.0, 3.0, 5.0), 1.0 + 0.5 * (std::pow(d, 75.0 / 22.0) - 1.0), 1e-12);
    // An unmeasured frame counts as three times the reference.
    EXPECT_NEAR(QualityWeightFWHM(0.0, 2.0, 30.0), std::pow(2.5 / 6.5 + 0.02, 100.0 / 22.0), 1e-12);
    // A sharper frame gains, up to 1.4.
    EXPECT_DOUBLE_EQ(QualityWeightFWHM(2.0, 3.0, 30.0), 1.4);
    // For sharper frames the 0.02 is subtracted: 3.5 / 3.4 - 0.02 is about 1.009, and the weight
    // about 1.044. With a width of 2.0 the base is 1.38, whose power is far above 1.4, so the cap
    // applies.
    EXPECT_NEAR(QualityWeightFWHM(2.9, 3.0, 30.0), std::pow(3.5 / 3.4 - 0.02, 100.0 / 22.0), 1e-12);
    // A very wide frame keeps the smallest weight.
    EXPECT_DOUBLE_EQ(QualityWeightFWHM(100.0, 3.0, 30.0), 0.001);
    // The lower limit applies to the 10 percent weight before the interpolation: 1 + 0.5 * (0.001
    // - 1) = 0.5005. The result at low percentages therefore stays well above 0.001.
    EXPECT_NEAR(QualityWeightFWHM(100.0, 3.0, 5.0), 0.5005, 1e-12);
}

TEST(QualityWeightsTest, RoundnessCases)
{
    for (double p : {10.0, 50.0, 200.0})
        EXPECT_DOUBLE_EQ(QualityWeightRoundness(1.0, p), 1.0) << p;
    // For roundness 0.6 the base is 0.53, and at 48 percent the power is 128 * 0.03125 = 4, so d
    // is about 0.079 before smoothing.
    const double c = 0.4 * 1.25 + 0.03;
    const double d = std::pow(c, 128.0 * 0.03125);
    EXPECT_NEAR(QualityWeightRoundness(0.6, 48.0), Smootherstep(d), 1e-12);
    // At 0 percent the roundness has no influence, however poor the frame.
    EXPECT_DOUBLE_EQ(QualityWeightRoundness(0.6, 0.0), 1.0);
    // A shapeless frame keeps the smallest weight.
    EXPECT_DOUBLE_EQ(QualityWeightRoundness(0.0, 100.0), 0.001);
    EXPECT_DOUBLE_EQ(Smootherstep(0.5), 0.5);
}

TEST(TOrderedListTest, RanksAmongTheValuesSoFar)
{
    TOrderedList list;
    // The rank is the middle of the value's place in percent: (index + 0.5) / count. One value
    // gives 50, the top of two 1.5 / 2 = 75, the top of three 2.5 / 3 = 83.
    EXPECT_EQ(list.Add(10.0f), 50);
    EXPECT_EQ(list.Add(20.0f), 75);
    EXPECT_EQ(list.Add(30.0f), 83);
    // 12.5 goes to the even neighbour.
    EXPECT_EQ(list.Add(5.0f), 12);
    // Equal values go after those already there; the array grows past 4.
    EXPECT_EQ(list.Add(20.0f), 70);
    // The second 20 landed at index 3 of 5, giving 3.5 / 5 = 70; placed before its equal it would
    // have been 50.
    ASSERT_EQ(list.Count(), 5);
    const std::vector<float> sorted{5.0f, 10.0f, 20.0f, 20.0f, 30.0f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(list.Value(i), sorted[static_cast<size_t>(i)]);
}

TEST(TPreprocStatisticsTest, RowsAndTexts)
{
    TPreprocStatistics stats;
    stats.SetCount(3);
    EXPECT_EQ(stats.Count(), 3);
    // Three rows mean indexes 0 to 2. Callers get null outside that range and have to check for
    // it.
    EXPECT_EQ(stats.GetRow(3), nullptr);
    EXPECT_EQ(stats.GetRow(-1), nullptr);
    TPreprocStat& row = *stats.GetRow(1);
    EXPECT_EQ(row.Weight, 0.0f);
    row.Fwhm = 2.46f;
    row.Roundness = 0.876f;
    row.Psnr = 42.5f;
    row.Minimum = -12.25f;
    row.Maximum = 65535.0f;
    row.Background = 1234.5678f;
    row.Weight = 0.98765f;
    row.ShiftX = 12.34;
    row.ShiftY = -5.67;
    row.Rotation = 0.25;
    row.Scale = 1.0;
    // The PSNR 42.5 is an exact half and goes to the even 42.
    EXPECT_EQ(row.QualityText(), "2.5  0.88  42");
    EXPECT_EQ(row.RangeText(), "-12.25 : 65535");
    EXPECT_EQ(row.MeanText(), "1234.568");
    EXPECT_EQ(row.WeightColumnText(), "0.988");
    // Here the half goes up: the rotation 0.25 is shown as 0.3, unlike the PSNR above. The two
    // bytes are the degree sign in UTF-8.
    EXPECT_EQ(row.AlignText(), "12.3 -5.7  0.3\xC2\xB0  1.000");
    EXPECT_EQ(WeightText(0.5), "  Weight = 0.500");
    // The reference row belongs to index 1, which this call removes, so it must not be used from
    // here on.
    stats.SetCount(1);
    EXPECT_EQ(stats.Count(), 1);
}

// A frame whose row and column through (16, 16) alternate by Amplitude
// around Level.
std::unique_ptr<TAImage> StripedFrame(float level, float amplitude)
{
    auto image = std::make_unique<TAImage>();
    image->SetSizeRaw(33, 33, false);
    image->Main->Fill(level);
    // Index 16 is even, so both writes to the crossing pixel agree on level + amplitude, and the
    // ends of both lines are high as well.
    for (int32_t i = 0; i < 33; ++i) {
        const float v = level + (i % 2 == 0 ? amplitude : -amplitude);
        image->Main->SetPixel(i, 16, v);
        image->Main->SetPixel(16, i, v);
    }
    return image;
}

TEST(ColumnSumAtTest, GrowsWithDetailNotWithBrightness)
{
    auto flat = StripedFrame(100.0f, 0.0f);
    EXPECT_DOUBLE_EQ(ColumnSumAt(*flat, 16, 16), 0.0);
    auto soft = StripedFrame(100.0f, 2.0f);
    auto sharp = StripedFrame(100.0f, 8.0f);
    // Level and amplitude are both four times those of the sharp frame, so the relative detail is
    // the same.
    auto brighter = StripedFrame(400.0f, 32.0f);
    EXPECT_GT(ColumnSumAt(*sharp, 16, 16), ColumnSumAt(*soft, 16, 16));
    // The ratio is not exactly 1 because the constant 0.001 in the divisor does not grow with the
    // brightness; the effect is about 1e-7.
    EXPECT_NEAR(ColumnSumAt(*brighter, 16, 16) / ColumnSumAt(*sharp, 16, 16), 1.0, 1e-6);
    // The second difference of +-8 is 32 at every sampled pixel.
    const double m = 100.0 + 16.0 / 66.0;
    // Each line has 17 high and 16 low pixels, an excess of 8, so the 66 samples of row and column
    // average 100 + 16/66. The expected value is about 101.9.
    EXPECT_NEAR(ColumnSumAt(*sharp, 16, 16), 32.0 * 32.0 * 1000.0 / (m * m + 0.001), 1e-6);
    // Outside positions are clamped.
    EXPECT_DOUBLE_EQ(ColumnSumAt(*flat, -5, 99), 0.0);
}

// Frames are told apart by their Background, so frames within one test need different backgrounds.
// A background that was not registered makes at() throw.
struct FakeStars
{
    // Figures per frame (by Level of its background) handed out for any limit.
    std::map<float, TAImage::TStarStatistics> byFrame;
    // One pair per call, frame background and star limit, in call order. A limit of -1 stands for
    // all stars.
    std::vector<std::pair<float, int32_t>> calls;

    TStarStatisticsProvider Provider()
    {
        return [this](const TAImage& frame, int32_t limit) {
            calls.emplace_back(frame.Background, limit);
            return byFrame.at(frame.Background);
        };
    }
};

std::unique_ptr<TAImage> FrameWithBackground(float background)
{
    auto image = std::make_unique<TAImage>();
    image->SetSizeRaw(8, 8, false);
    image->Main->Fill(background);
    // Filling the pixels does not set this field; it is the key the fake looks up and the figure
    // the background test uses.
    image->Background = background;
    return image;
}

TEST(TFrameQualityTest, WeightsAgainstTheFirstFrame)
{
    FakeStars stars;
    // The figures are star width, PSNR and roundness, with the star count last. The second frame
    // has 9 stars, below the limit of 10 it is measured with.
    stars.byFrame[1.0f] = {3.0, 30.0, 0.9, 0.0, 20};
    stars.byFrame[2.0f] = {6.0, 50.0, 0.6, 0.0, 9};
    TFrameQualitySettings settings;
    settings.Report = true;
    settings.WeightPsnr = true;
    settings.WeightPsnrPercent = 100.0;
    settings.WeightFwhm = true;
    settings.WeightFwhmPercent = 30.0;
    settings.WeightRoundness = true;
    settings.WeightRoundnessPercent = 48.0;
    // The provider points into stars, which is declared first and so outlives quality.
    TFrameQuality quality(settings, stars.Provider());

    auto first = FrameWithBackground(1.0f);
    TPreprocStat row1;
    // This call must come first, as it sets the references. The factor 2.0 enters the row's weight
    // but not CombineWeight.
    quality.MeasureFrame(*first, true, 2.0, &row1);
    EXPECT_EQ(quality.ReferenceStars, 20);
    EXPECT_DOUBLE_EQ(quality.ReferenceFwhm, 3.0);
    EXPECT_DOUBLE_EQ(quality.ReferencePsnr, 30.0);
    // The first frame gets only the roundness weight.
    const double round1 = QualityWeightRoundness(0.9, 48.0);
    EXPECT_DOUBLE_EQ(quality.CombineWeight, round1);
    EXPECT_FLOAT_EQ(row1.Weight, static_cast<float>(2.0 * round1));

    auto later = FrameWithBackground(2.0f);
    TPreprocStat row2;
    quality.MeasureFrame(*later, false, 1.5, &row2);
    // The PSNR is 20 above the reference at 100 percent, which contributes the factor e.
    const double expected = kE * QualityWeightFWHM(6.0, 3.0, 30.0) * QualityWeightRoundness(0.6, 48.0);
    EXPECT_NEAR(quality.CombineWeight, expected, 1e-12);
    EXPECT_FLOAT_EQ(row2.Weight, static_cast<float>(1.5 * expected));
    EXPECT_FALSE(quality.Rejected);
    // The first frame all stars, the later one half the reference count.
    const std::vector<std::pair<float, int32_t>> calls{{1.0f, -1}, {2.0f, 10}};
    EXPECT_EQ(stars.calls, calls);
}

TEST(TFrameQualityTest, RejectionTests)
{
    struct Case
    {
        const char* name;
        TAImage::TStarStatistics figures;
        float background;
        bool rejected;
    };
    // The four rejected cases each break a single limit. Width, PSNR and roundness equal to their
    // limits are kept, whereas a background equal to its limit of 500 is rejected and 499 is kept.
    const Case cases[] = {
        {"good", {3.0, 40.0, 0.9, 0.0, 12}, 100.0f, false},
        {"wide stars", {7.0, 40.0, 0.9, 0.0, 12}, 100.0f, true},
        {"elongated", {3.0, 40.0, 0.5, 0.0, 12}, 100.0f, true},
        {"faint", {3.0, 10.0, 0.9, 0.0, 12}, 100.0f, true},
        {"bright sky", {3.0, 40.0, 0.9, 0.0, 12}, 500.0f, true},
        {"at the limits", {6.5, 20.0, 0.7, 0.0, 12}, 499.0f, false},
    };
    TFrameQualitySettings settings;
    settings.Report = true;
    settings.StarStatistics = true;
    settings.RejectFwhm = true;
    settings.RejectFwhmLimit = 6.5;
    settings.RejectRoundness = true;
    settings.RejectRoundnessLimit = 0.7;
    settings.RejectPsnr = true;
    settings.RejectPsnrLimit = 20.0;
    settings.RejectBackground = true;
    settings.RejectBackgroundLimit = 500.0;
    for (const Case& c : cases) {
        // References and logged calls build up, so every case starts with a new fake and a new
        // TFrameQuality.
        FakeStars stars;
        // The first frame is as bad as can be and is still kept.
        stars.byFrame[1000.0f] = {50.0, 1.0, 0.1, 0.0, 24};
        stars.byFrame[c.background] = c.figures;
        TFrameQuality quality(settings, stars.Provider());
        // The background of 1000 alone would reject a later frame, and so would its three star
        // figures.
        auto first = FrameWithBackground(1000.0f);
        TPreprocStat row1;
        quality.MeasureFrame(*first, true, 1.0, &row1);
        EXPECT_FALSE(quality.Rejected) << c.name;
        EXPECT_FALSE(row1.RejectedMark) << c.name;
        EXPECT_FLOAT_EQ(row1.Fwhm, 50.0f) << c.name;

        auto frame = FrameWithBackground(c.background);
        TPreprocStat row;
        quality.MeasureFrame(*frame, false, 1.0, &row);
        EXPECT_EQ(quality.Rejected, c.rejected) << c.name;
        EXPECT_EQ(row.RejectedMark, c.rejected) << c.name;
        EXPECT_FLOAT_EQ(row.Fwhm, static_cast<float>(c.figures.FWHM)) << c.name;
        EXPECT_FLOAT_EQ(row.Psnr, static_cast<float>(c.figures.PSNR)) << c.name;
        // First frame: all stars for the references, then half of them for
        // its row; the later frame is measured once.
        const std::vector<std::pair<float, int32_t>> calls{{1000.0f, -1}, {1000.0f, 12}, {c.background, 12}};
        // The limit of 12 is half of the first frame's 24 stars.
        EXPECT_EQ(stars.calls, calls) << c.name;
    }
}

TEST(TFrameQualityTest, PlanetKeepsTheSharpestShare)
{
    TFrameQualitySettings settings;
    settings.RejectPlanet = true;
    settings.RejectPlanetLimit = 30.0;
    // No star provider is given: with the planet test alone no star figures are needed.
    TFrameQuality quality(settings);
    struct Step
    {
        float amplitude;
        int32_t rank;
        bool rejected;
    };
    // Ranks among the frames so far: 50; 75; 17; 88; 30 (at or below 70 is
    // rejected, never the first).
    const Step steps[] = {
        {4.0f, 50, false}, {6.0f, 75, false}, {1.0f, 17, true}, {9.0f, 88, false}, {3.0f, 30, true}};
    bool first = true;
    // Sharpness grows with the amplitude, so the amplitudes decide the ranks. The last one, 3, is
    // second of 1, 3, 4, 6, 9: 1.5 / 5 = 30. A limit of 30 keeps ranks above 100 - 30 = 70.
    for (const Step& s : steps) {
        auto frame = StripedFrame(100.0f, s.amplitude);
        // MeasureFrame has to come before RankPlanet: it starts the rejection state anew, so the
        // fourth frame is kept although the third was rejected.
        quality.MeasureFrame(*frame, first, 1.0, nullptr);
        quality.RankPlanet(*frame, first, 16.0, 16.0);
        EXPECT_EQ(quality.PlanetRank, s.rank) << s.amplitude;
        EXPECT_EQ(quality.Rejected, s.rejected) << s.amplitude;
        first = false;
    }
}

TEST(TFrameQualityTest, PlanetNeverClearsAnEarlierRejection)
{
    TFrameQualitySettings settings;
    settings.RejectPlanet = true;
    settings.RejectPlanetLimit = 30.0;
    settings.RejectBackground = true;
    settings.RejectBackgroundLimit = 50.0;
    TFrameQuality quality(settings);
    auto first = StripedFrame(10.0f, 1.0f);
    first->Background = 10.0f;
    quality.MeasureFrame(*first, true, 1.0, nullptr);
    quality.RankPlanet(*first, true, 16.0, 16.0);
    // Detail relative to brightness is 50/100 against 1/10 in the first frame, so this one ranks
    // 75 and would pass the planet test. Its background of 100 is over the limit of 50, and that
    // rejection has to remain.
    auto sharp = StripedFrame(100.0f, 50.0f);
    sharp->Background = 100.0f;
    quality.MeasureFrame(*sharp, false, 1.0, nullptr);
    quality.RankPlanet(*sharp, false, 16.0, 16.0);
    EXPECT_EQ(quality.PlanetRank, 75);
    EXPECT_TRUE(quality.Rejected);
}

TEST(TFrameQualityTest, PlanetCentreFromTheLightCentroid)
{
    TFrameQualitySettings settings;
    settings.RejectPlanet = true;
    settings.RejectPlanetLimit = 50.0;
    TFrameQuality quality(settings);
    auto frame = StripedFrame(100.0f, 8.0f);
    // A position of 0, 0 is given instead of a known centre. The frame is symmetric about (16,
    // 16), so its light is centred there, and a first value ranks 50.
    quality.RankPlanet(*frame, true, 0.0, 0.0);
    EXPECT_EQ(quality.PlanetRank, 50);
    // Without the planet switch nothing is ranked.
    TFrameQuality off(TFrameQualitySettings{});
    off.RankPlanet(*frame, false, 0.0, 0.0);
    EXPECT_EQ(off.PlanetRank, 0);
    EXPECT_FALSE(off.Rejected);
}

} // namespace
} // namespace ov
