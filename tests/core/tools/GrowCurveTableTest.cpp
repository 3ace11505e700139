/*
 * Checks how a table of stellar growth curves becomes text blocks and two charts. One test feeds a
 * handmade table and compares each output line byte for byte; another measures synthetic star
 * fields, where pixel values are not known in advance, and checks the structure of the result.
 * Both go through GrowCurveView, and SeriesWithPoints tells filled chart series from empty ones.
 * The colours are checked apart from any table.
 */
#include "tools/GrowCurveTable.h"

#include "astrometry/StarStatistics.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/stars/TStarList.h"
#include "core/astrometry/SyntheticStars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace ov::test::grow_curve_table_test {

// Curves of Stars stars of a seeded field, apertures up to Largest.
std::unique_ptr<TBWImage> FieldCurves(int32_t stars, int32_t largest)
{
    // Stars stand six to a row, 40 pixels apart, and each has a third value 3000 above the one
    // before. Twelve stars fill rows y = 30 and y = 70; a thirteenth would fall at y = 110,
    // outside the 110 pixel high image.
    std::vector<TTrueStar> truth;
    for (int32_t i = 0; i < stars; ++i)
        truth.push_back({30.0 + 40 * (i % 6), 30.0 + 40 * (i / 6), 20000.0 + 3000 * i, 1.5});
    TAImage image;
    TSkySpec sky;
    sky.Sky = 200.0;
    sky.Round = false;
    MakeField(image, 260, 110, truth, sky);
    TStarList list;
    for (const TTrueStar& t : truth)
        list.AddPixelStar(int32_t(t.X), int32_t(t.Y), 6, 1, 8, kStarNotGiven);
    return StarGrowthCurves(image, list, largest, 3, 8, 0.0, 1.0);
}

// Counts the series that hold points, since a chart may also carry empty ones; each comparison
// adds 0 or 1.
int32_t SeriesWithPoints(const vcl::TChartData& chart)
{
    int32_t n = 0;
    for (int32_t i = 0; i < chart.SeriesCount(); ++i)
        n += chart.Series(i).Count() > 0;
    return n;
}

} // namespace ov::test::grow_curve_table_test

using namespace ov::test::grow_curve_table_test;

TEST(GrowCurveTable, TextBlocksAreByteExact)
{
    // Two stars and the mean row, apertures 3..5.
    TBWImage table;
    // A row holds three values per aperture at columns 3 * j + k, so apertures up to 5 need 3 * 6
    // = 18 columns. Columns 0 to 8, for apertures 0 to 2, are not filled here.
    table.SetSize(18, 3);
    // The third row is the mean of the first two, for example (1500.4 + 700) / 2 = 1100.2.
    const float rows[3][3][3] = {
        {{1500.4f, 9.0f, 12.345f}, {1800.6f, 8.802f, 14.0f}, {1900.5f, 8.741f, 13.5f}},
        {{700.0f, 9.0f, 6.0f}, {750.0f, 8.925f, 6.25f}, {760.0f, 8.91f, 6.1f}},
        {{1100.2f, 9.0f, 9.1725f}, {1275.3f, 8.8635f, 10.125f}, {1330.25f, 8.8255f, 9.8f}},
    };
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 3; j <= 5; ++j)
            for (int32_t k = 0; k < 3; ++k)
                table.SetPixel(3 * j + k, i, rows[i][j - 3][k]);
    const TGrowCurveView view = GrowCurveView(table, false);
    // Trailing blanks count. The ADU value 1900.5 prints as 1900, half to even, while the S/N
    // value 10.125 goes up to 10.13. As floats 8.8635 and 8.8255 lie just below the half and print
    // as 8.863 and 8.825.
    const std::vector<std::string> want = {
        "Star 1",
        "Aperture           ADU       MAG     S/N",
        " 3         1500      9.000   12.35 ",
        " 4         1801      8.802   14.00 ",
        " 5         1900      8.741   13.50 ",
        "",
        "Star 2",
        "Aperture           ADU       MAG     S/N",
        " 3         700       9.000   6.00  ",
        " 4         750       8.925   6.25  ",
        " 5         760       8.910   6.10  ",
        "",
        "Average",
        "Aperture           ADU       MAG     S/N",
        " 3         1100      9.000   9.17  ",
        " 4         1275      8.863   10.13 ",
        " 5         1330      8.825   9.80  ",
    };
    EXPECT_EQ(view.Lines, want);
    // The mean row gets a text block but no curve, so three rows give two filled series.
    ASSERT_EQ(SeriesWithPoints(view.Magnitude), 2);
    EXPECT_EQ(view.Magnitude.Series(1).Count(), 3);
    EXPECT_FLOAT_EQ(view.Magnitude.Series(1).YValue(2), 8.91f);
    EXPECT_FLOAT_EQ(view.SignalToNoise.Series(0).YValue(1), 14.0f);
    // Smaller magnitudes are brighter, so the inverted axis lets a growing curve rise.
    EXPECT_TRUE(view.Magnitude.LeftAxis.Inverted);
    EXPECT_FALSE(view.SignalToNoise.LeftAxis.Inverted);
    EXPECT_EQ(view.Magnitude.Series(1).ValueColor(0), 0xA02000u);
}

TEST(GrowCurveTable, BlocksAndSeriesFollowTheStarCount)
{
    struct Case
    {
        int32_t stars, blocks, series;
    };
    // A single star has no average block, two stars add one, and twelve stars give 13 blocks but
    // fill just ten series.
    for (const Case c : {Case{1, 1, 1}, Case{2, 3, 2}, Case{12, 13, 10}}) {
        const auto curves = FieldCurves(c.stars, 5);
        const TGrowCurveView view = GrowCurveView(*curves, false);
        int32_t headers = 0;
        for (const std::string& line : view.Lines)
            headers += line.find("ADU       MAG     S/N") != std::string::npos;
        EXPECT_EQ(headers, c.blocks) << c.stars;
        // A block has a title, a heading and three aperture lines, with a blank line between
        // blocks: 3 blocks give 3 * 6 - 1 = 17 lines.
        EXPECT_EQ(static_cast<int32_t>(view.Lines.size()), c.blocks * 6 - 1) << c.stars;
        EXPECT_EQ(SeriesWithPoints(view.Magnitude), c.series) << c.stars;
        EXPECT_EQ(SeriesWithPoints(view.SignalToNoise), c.series) << c.stars;
        // The magnitude at aperture 3 is the reference.
        EXPECT_EQ(view.Lines[2].substr(0, 1 + 10 + 10 + 5),
                  " 3         " + view.Lines[2].substr(11, 10) + "9.000");
    }
}

TEST(GrowCurveTable, DarkSkinLightensTheColours)
{
    EXPECT_EQ(GrowCurveColour(0, false), 0x706070u);
    // The dark skin adds 0x70 to each channel: 0x70 becomes 0xE0 and 0x60 becomes 0xD0.
    EXPECT_EQ(GrowCurveColour(0, true), 0xE0D0E0u);
    EXPECT_EQ(GrowCurveColour(18, true), 0xFFFFD0u); // $F0B060 + $707070 saturates
    EXPECT_EQ(GrowCurveColour(11, false), 0xA02000u);
}
