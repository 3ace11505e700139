#include "base/stars/TStarFinder.h"

#include "SyntheticStars.h"
#include "base/ParallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ov {
namespace {

using test::TSkySpec;
using test::TTrueStar;

TSkySpec NoisyFinderSky(uint32_t seed = 7)
{
    return test::NoisySky(500.0, 10.0, seed);
}

std::vector<TStarFinderCandidate> Find(const TAImage& image, int32_t n, int32_t k, int32_t threads = 1)
{
    TStarFinder finder;
    finder.RunWithThreads(image, n, k, threads);
    return {finder.Candidates().begin(), finder.Candidates().end()};
}

bool Reported(const std::vector<TStarFinderCandidate>& found, double x, double y, double tolerance = 1.0)
{
    for (const TStarFinderCandidate& c : found)
        if (std::fabs(c.Column - x) <= tolerance && std::fabs(c.Row - y) <= tolerance) return true;
    return false;
}

TEST(TStarFinder, CellsAcrossASide)
{
    struct Case
    {
        int32_t side;
        int32_t cells;
    };
    const Case cases[] = {{0, 0}, {12, 0}, {13, 1}, {71, 1}, {72, 1}, {130, 2}, {133, 3}, {6000, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(TStarFinder::CellCount(c.side), c.cells) << c.side;
}

TEST(TStarFinder, WorkersGrowWithTheHeight)
{
    EXPECT_EQ(TStarFinder::WorkerCount(100), std::min(ThreadCount(), 2));
    EXPECT_EQ(TStarFinder::WorkerCount(30000), std::min(ThreadCount(), 17));
}

TEST(TStarFinder, ImagesBelowOneWindowHoldNoCandidate)
{
    for (const int32_t w : {71, 72}) {
        TAImage image;
        test::MakeField(image, w, 100, {{35.0, 50.0, 50000.0, 1.5}}, NoisyFinderSky());
        EXPECT_EQ(Find(image, 10, 11).size(), w < 72 ? 0u : 1u) << w;
    }
}

TEST(TStarFinder, EdgeWindowsReachTheLastColumns)
{
    // 130 wide: two cells, the second window moved to 58; 133: three, the
    // last moved to 61. Either way a star three columns from the right edge
    // lies inside an edge window's reach (up to position 69).
    for (const int32_t w : {130, 133}) {
        TAImage image;
        test::MakeField(image, w, 100, {{w - 3.0, 50.0, 20000.0, 1.0}, {1.0, 50.0, 20000.0, 1.0}},
                        NoisyFinderSky());
        const auto found = Find(image, 10, 11);
        EXPECT_TRUE(Reported(found, w - 3.0, 50.0)) << w;
        // Column 1 is never a peak position (below 2 in every window).
        EXPECT_FALSE(Reported(found, 1.0, 50.0, 0.0)) << w;
    }
}

TEST(TStarFinder, APeakOnAWindowsFirstPixelHidesNoOtherStar)
{
    // One window: the brightest value sits on its first pixel (0, 0), where
    // no candidate can lie; the stars further in are found all the same.
    const std::vector<TTrueStar> stars = {
        {20.0, 30.0, 20000.0, 1.4}, {50.0, 15.0, 15000.0, 1.4}, {40.0, 55.0, 10000.0, 1.4}};
    TAImage image;
    test::MakeField(image, 72, 72, stars, NoisyFinderSky());
    image.Main->SetPixel(0, 0, 60000.0f);
    const auto found = Find(image, 100, 11);
    for (const TTrueStar& s : stars)
        EXPECT_TRUE(Reported(found, s.X, s.Y)) << s.X << " " << s.Y;
    EXPECT_EQ(found.size(), stars.size());
}

TEST(TStarFinder, FindsTheStarsOfAFieldBestFirst)
{
    const auto stars = test::GridStars(400, 300, 50, 30000.0, 1.6, 3);
    TAImage image;
    test::MakeField(image, 400, 300, stars, NoisyFinderSky());
    const auto found = Find(image, 100, 11);
    for (const TTrueStar& s : stars)
        EXPECT_TRUE(Reported(found, s.X, s.Y)) << s.X << " " << s.Y;
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_GE(found[i - 1].Score, found[i].Score);
    // At the family's threshold factor the noise gives next to nothing.
    EXPECT_LE(found.size(), stars.size() + 2);
}

TEST(TStarFinder, ASinglePixelSpikeIsNoCandidate)
{
    TAImage image;
    test::MakeField(image, 100, 100, {}, NoisyFinderSky());
    image.Main->SetPixel(40, 40, 60000.0f);
    image.Main->SetPixel(60, 60, 0.0f);
    EXPECT_FALSE(Reported(Find(image, 10, 11), 40.0, 40.0, 0.0));
    // A spike on a star is the star's peak, though.
    test::AddStar(*image.Main, {40.0, 40.0, 20000.0, 1.5});
    EXPECT_TRUE(Reported(Find(image, 10, 11), 40.0, 40.0, 0.0));
}

TEST(TStarFinder, TwoCloseStarsAreReportedOnceWithTheHigherScore)
{
    TAImage image;
    test::MakeField(image, 100, 100, {}, NoisyFinderSky());
    // Flat-topped single peaks, 2 columns and 3 rows apart, so that both are
    // candidates of their own before the merge.
    for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i) {
            image.Main->SetPixel(40 + i, 40 + j, 3000.0f - 500.0f * (i != 0 || j != 0));
            image.Main->SetPixel(42 + i, 43 + j, 5000.0f - 500.0f * (i != 0 || j != 0));
        }
    const auto found = Find(image, 10, 11);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(Reported(found, 42.0, 43.0, 0.0));
    EXPECT_FALSE(Reported(found, 40.0, 40.0, 0.0));
}

TEST(TStarFinder, PerCellLimitKeepsTheHighestPeaks)
{
    // One window (72 x 72) and n = 0: the limit is 2.
    std::vector<TTrueStar> stars;
    const double flux[] = {8000, 40000, 12000, 30000, 16000};
    for (int32_t i = 0; i < 5; ++i)
        stars.push_back({12.0 + 12.0 * i, 12.0 + 10.0 * i, flux[i], 1.3});
    TAImage image;
    test::MakeField(image, 72, 72, stars, NoisyFinderSky());
    const auto found = Find(image, 0, 11);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(Reported(found, stars[1].X, stars[1].Y));
    EXPECT_TRUE(Reported(found, stars[3].X, stars[3].Y));
}

TEST(TStarFinder, NormalisedFloatImagesAreScaledUp)
{
    TSkySpec skySpec;
    skySpec.Sky = 0.1;
    skySpec.Round = false;
    std::vector<TTrueStar> star = {{50.0, 50.0, 2.0, 1.5}};
    TAImage image;
    test::MakeField(image, 100, 100, star, skySpec);
    // A little noise of its own, far below one unit.
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.002f);
    for (int32_t i = 0; i < image.Main->Count; ++i)
        image.Main->Data[i] += noise(rng);
    image.UpdateMinMax();
    ASSERT_TRUE(TStarFinder::UsesFloatMode(image));
    EXPECT_TRUE(Reported(Find(image, 10, 11), 50.0, 50.0));

    // Whole values read as they are.
    image.FloatData = false;
    EXPECT_FALSE(TStarFinder::UsesFloatMode(image));
    EXPECT_TRUE(Find(image, 10, 11).empty());
    // A float image reaching 50 is no normalised one.
    image.FloatData = true;
    image.Main->SetPixel(5, 5, 50.0f);
    image.UpdateMinMax();
    EXPECT_FALSE(TStarFinder::UsesFloatMode(image));
}

TEST(TStarFinder, ColourImagesAreSearchedInTheirGreyValue)
{
    TAImage image;
    test::MakeField(image, 100, 100, {}, NoisyFinderSky());
    ASSERT_TRUE(image.SetColor(true));
    // A star in the red plane only, bright enough at 0.3 of its value.
    test::AddStar(*image.Red, {30.0, 60.0, 60000.0, 1.5});
    EXPECT_TRUE(Reported(Find(image, 10, 11), 30.0, 60.0));
}

TEST(TStarFinder, ResultDoesNotDependOnTheThreadCount)
{
    // 12000 rows allow 8 workers.
    const auto stars = test::RandomStars(600, 150, 12000, 4.0, 2000.0, 80000.0, 1.0, 2.5, 11);
    TAImage image;
    test::MakeField(image, 150, 12000, stars, NoisyFinderSky(12));
    const auto one = Find(image, 300, 11, 1);
    const auto eight = Find(image, 300, 11, 8);
    ASSERT_GT(one.size(), 200u);
    ASSERT_EQ(one.size(), eight.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].Column, eight[i].Column) << i;
        EXPECT_EQ(one[i].Row, eight[i].Row) << i;
        EXPECT_EQ(one[i].Score, eight[i].Score) << i;
    }
}

TEST(TStarFinder, UnusableFloatPixelsAreSkipped)
{
    TSkySpec skySpec = NoisyFinderSky();
    skySpec.Round = false;
    TAImage image;
    test::MakeField(image, 200, 200, {{100.0, 100.0, 40000.0, 1.5}, {150.0, 50.0, 40000.0, 1.5}}, skySpec);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Set after UpdateMinMax, which would have cleared them.
    const float bad[] = {nan, inf, -inf, 1e10f, -1e10f, 3e38f};
    for (int32_t i = 0; i < 600; ++i)
        image.Main->Data[(i * 7919) % image.Main->Count] = bad[i % 6];
    // A star with a NaN and an infinity in its core.
    image.Main->SetPixel(151, 50, nan);
    image.Main->SetPixel(149, 50, inf);
    image.Maximum = 3e38f;
    const auto found = Find(image, 10, 11);
    EXPECT_TRUE(Reported(found, 100.0, 100.0));
    for (const TStarFinderCandidate& c : found)
        EXPECT_TRUE(std::isfinite(c.Score));
}

} // namespace
} // namespace ov
