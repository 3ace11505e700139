/*
 * Checks the guessing of colour filter layouts from a plane's size and pixels. For Bayer data,
 * GuessBayerPattern fills four scores, which the helper functions normalize, rank and turn into
 * text. For X-Trans data, FindXTransOffsets looks for the phase of the green squares and can take
 * its start from GlobalOptions and write the result there. As those options are shared, the
 * fixture resets them around each test.
 */
#include "base/image/ColorFilterPattern.h"

#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "core/base/image/ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace ov {
namespace {

using test::FillPlaneWith;
using test::PaintPlane;

// Without the reset, offsets stored by one test would become the start values of the next.
class ColorFilterPatternTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }
};

TEST_F(ColorFilterPatternTest, KnownSensorsAndTheirPhases)
{
    struct TCase
    {
        int32_t W, H, Pattern;
    };
    // Width and height must both match a known sensor: 3034 x 2024 gives pattern 0, one row more
    // gives -1.
    for (const TCase c :
         {TCase{6024, 4024, 3}, TCase{2176, 1448, 3}, TCase{5202, 3465, 1}, TCase{4128, 3104, 2},
          TCase{3034, 2024, 0}, TCase{3034, 2025, -1}, TCase{4200, 2800, -1}}) {
        TBWImage plane;
        plane.SetSize(c.W, c.H);
        EXPECT_EQ(SensorBayerPattern(plane), c.Pattern) << c.W << " x " << c.H;
    }
}

// An undecided plane (A = 0.5): the table or the width tips the scores.
TEST_F(ColorFilterPatternTest, GuessFromTableAndWidth)
{
    TBWImage known;
    known.SetSize(6024, 4024);
    FillPlaneWith(known, 500.0f);
    TPatternScores scores;
    GuessBayerPattern(scores, known);
    // A flat plane gives 0.25 each. The table entry raises index 3 to 0.28, and dividing by the
    // sum 1.03 gives 0.2427 three times and 0.2718 once, enough of a lead to count as clear.
    EXPECT_NEAR(scores[0], 0.25 / 1.03, 1e-6);
    EXPECT_NEAR(scores[1], 0.2427, 1e-4);
    EXPECT_NEAR(scores[2], 0.2427, 1e-4);
    EXPECT_NEAR(scores[3], 0.2718, 1e-4);
    EXPECT_TRUE(PatternIsClear(scores));
    EXPECT_EQ(BestPatternIndex(scores), 3);
    EXPECT_EQ(PatternPercentText(scores, 3), "27%");
    EXPECT_EQ(PatternPercentText(scores, 0), "24%");
    // Indexes outside 0 to 3 give a question mark.
    EXPECT_EQ(PatternPercentText(scores, 4), "?");
    EXPECT_EQ(PatternPercentText(scores, -1), "?");

    TBWImage wide;
    wide.SetSize(4200, 2800);
    FillPlaneWith(wide, 500.0f);
    GuessBayerPattern(scores, wide);
    // This size is not in the table, but the width lifts indexes 1 and 3 to 0.26. Divided by 1.02
    // that is 0.2549 against 0.2451. The two leaders tie, so the result is not clear and the lower
    // index is returned.
    EXPECT_NEAR(scores[0], 0.2451, 1e-4);
    EXPECT_NEAR(scores[1], 0.2549, 1e-4);
    EXPECT_NEAR(scores[2], 0.2451, 1e-4);
    EXPECT_NEAR(scores[3], 0.2549, 1e-4);
    EXPECT_FALSE(PatternIsClear(scores));
    EXPECT_EQ(BestPatternIndex(scores), 1);

    // Neither the table nor the width applies here, so the scores stay equal.
    TBWImage narrow;
    narrow.SetSize(400, 300);
    FillPlaneWith(narrow, 500.0f);
    GuessBayerPattern(scores, narrow);
    for (const float s : scores)
        EXPECT_FLOAT_EQ(s, 0.25f);
}

// Green brighter on the main diagonal of the cells points at indexes 2 and 3.
TEST_F(ColorFilterPatternTest, GuessFromData)
{
    TBWImage plane;
    plane.SetSize(300, 200);
    PaintPlane(plane, [](int32_t x, int32_t y) { return (x + y) % 2 == 0 ? 900 : 300; });
    TPatternScores scores;
    GuessBayerPattern(scores, plane);
    EXPECT_GT(scores[2], 0.45f);
    // This contrast separates the pairs 0, 1 and 2, 3 but not the two patterns within a pair, so
    // the best index is again the lower one.
    EXPECT_FLOAT_EQ(scores[2], scores[3]);
    EXPECT_LT(scores[0], 0.05f);
    EXPECT_EQ(BestPatternIndex(scores), 2);
    EXPECT_FLOAT_EQ(scores[0] + scores[1] + scores[2] + scores[3], 1.0f);
}

TEST_F(ColorFilterPatternTest, ScoreHelpers)
{
    // The sum is 8, so 3 becomes 0.375.
    TPatternScores scores{1.0f, 3.0f, 3.0f, 1.0f};
    NormalizeFour(scores);
    EXPECT_FLOAT_EQ(scores[1], 0.375f);
    EXPECT_EQ(BestPatternIndex(scores), 1);
    EXPECT_FALSE(PatternIsClear(scores));

    // A sum of zero leaves the scores as they are, where a division would give NaN.
    TPatternScores zero{0.0f, 0.0f, 0.0f, 0.0f};
    NormalizeFour(zero);
    EXPECT_EQ(zero, (TPatternScores{0.0f, 0.0f, 0.0f, 0.0f}));

    PatternScoresEqual(scores);
    EXPECT_EQ(scores, (TPatternScores{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(PatternPercentText(scores, 2), "25%");
}

TEST_F(ColorFilterPatternTest, CellMediansMapOntoGreyLevels)
{
    TBWImage plane;
    plane.SetSize(100, 40);
    PaintPlane(plane, [](int32_t x, int32_t y) { return 1000 * (x % 2) + 100 * (y % 4); });
    int32_t out[8];
    PlaneCellMedians(plane, out);
    // Levels 1000 dx + 100 dy mapped from -50 .. 1350 onto 0 .. 150, plus 60.
    const int32_t cells[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}};
    // The cells are two columns by four rows, listed row by row. Cell 0 has level 0: 50 / 1400 *
    // 150 = 5.36, rounded to 5, plus 60 is 65. Cell 7 has level 1300: 144.64 becomes 145 and then
    // 205.
    for (int32_t c = 0; c < 8; ++c) {
        const double level = 1000.0 * cells[c][0] + 100.0 * cells[c][1];
        EXPECT_EQ(out[c], static_cast<int32_t>(std::nearbyint((level + 50.0) / 1400.0 * 150.0)) + 60) << c;
    }
    EXPECT_EQ(out[0], 65);
    EXPECT_EQ(out[7], 205);

    TBWImage small;
    small.SetSize(8, 5);
    FillPlaneWith(small, 7.0f);
    // A plane of 8 x 5 is too small, and the output array must keep what the caller put there.
    int32_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    PlaneCellMedians(small, untouched);
    EXPECT_EQ(untouched[0], 1);
    EXPECT_EQ(untouched[7], 8);
}

// An X-Trans mosaic whose green squares start at column 1 and row 2 (mod 3):
// smooth green, noisy red and blue.
void PaintXTrans(TBWImage& plane, int32_t ox, int32_t oy)
{
    // The fixed seed makes the noise the same on each run.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> colour(0.0f, 4000.0f);
    PaintPlane(plane, [&](int32_t x, int32_t y) {
        // The added 3 keeps the remainder from being negative: x = 0 with ox = 1 gives -1, then 2.
        const int32_t cx = ((x - ox) % 3 + 3) % 3, cy = ((y - oy) % 3 + 3) % 3;
        // Five of the nine positions are green: a 2 x 2 square and the single pixel diagonally
        // beyond it.
        const bool green = (cx < 2 && cy < 2) || (cx == 2 && cy == 2);
        return green ? 2000.0f + 0.01f * x : colour(gen);
    });
}

TEST_F(ColorFilterPatternTest, XTransPhaseIsFound)
{
    TBWImage plane;
    plane.SetSize(120, 90);
    PaintXTrans(plane, 1, 2);
    // 9 is no valid phase, so the values checked below must have been written by the call.
    int32_t ox = 9, oy = 9;
    FindXTransOffsets(plane, ox, oy, false);
    EXPECT_EQ(ox, 1);
    EXPECT_EQ(oy, 2);
    EXPECT_EQ(GlobalOptions.Demosaic.TrOffX, 0);

    // With the options: they are the start and take the result.
    PaintXTrans(plane, 2, 0);
    // ox and oy still hold 1 and 2 from the first search; with the last argument true the options
    // replace them as the start.
    FindXTransOffsets(plane, ox, oy, true);
    EXPECT_EQ(ox, 2);
    EXPECT_EQ(oy, 0);
    EXPECT_EQ(GlobalOptions.Demosaic.TrOffX, 2);
    EXPECT_EQ(GlobalOptions.Demosaic.TrOffY, 0);
}

TEST_F(ColorFilterPatternTest, XTransStartValuesStay)
{
    GlobalOptions.Demosaic.TrOffX = 1;
    GlobalOptions.Demosaic.TrOffY = 2;
    // Too narrow to vote.
    TBWImage narrow;
    narrow.SetSize(11, 40);
    PaintXTrans(narrow, 0, 0);
    // The 5s must be replaced even without a vote: by the options when they are used, by -1 when
    // they are not.
    int32_t ox = 5, oy = 5;
    FindXTransOffsets(narrow, ox, oy, true);
    EXPECT_EQ(ox, 1);
    EXPECT_EQ(oy, 2);
    FindXTransOffsets(narrow, ox, oy, false);
    EXPECT_EQ(ox, -1);
    EXPECT_EQ(oy, -1);

    // Noise spreads the votes evenly: no offset gets near 1442 of them.
    TBWImage noisy;
    noisy.SetSize(60, 60);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> values(0.0f, 1000.0f);
    PaintPlane(noisy, [&](int32_t, int32_t) { return values(gen); });
    // The options still hold 1 and 2 because the earlier undecided searches did not change them.
    FindXTransOffsets(noisy, ox, oy, true);
    EXPECT_EQ(ox, 1);
    EXPECT_EQ(oy, 2);
}

} // namespace
} // namespace ov
