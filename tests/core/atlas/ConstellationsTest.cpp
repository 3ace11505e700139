/*
 * Checks the constellation, Greek letter and bright star tables through the functions that read
 * them. Constellations are numbered 1 to 88 in the lookups, and that number ties abbreviations,
 * label points and figure lines together. Figure lines are read by index, while boundaries are
 * read by a walk whose cursor the caller owns and must start at 0. Star lookups by name hand back
 * degrees and a magnitude, which the lookup by position takes in turn.
 */
#include "atlas/Constellations.h"
#include "atlas/BrightStarNames.h"
#include "atlas/ConstellationTables.h"
#include "atlas/GreekLetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace ov::test::constellations {

constexpr double kRad = std::numbers::pi / 180.0;

TEST(Constellations, AbbreviationsAndIndexes)
{
    EXPECT_EQ(ConstellationIndex("ori"), 60);
    EXPECT_EQ(ConstellationIndex("ORI"), 60);
    EXPECT_EQ(ConstellationIndex("Cyg"), 31);
    EXPECT_EQ(ConstellationIndex("XYZ"), -1);
    EXPECT_EQ(ConstellationIndex("ORIO"), -1);
    EXPECT_EQ(ConstellationAbbreviation(0), "???");
    EXPECT_EQ(ConstellationAbbreviation(89), "???");
    EXPECT_EQ(ConstellationAbbreviation(1), "AND");
    EXPECT_EQ(ConstellationAbbreviation(88), "VUL");
    // The round trip over the whole range also shows that no two numbers share an abbreviation.
    for (int32_t n = 1; n <= kConstellationCount; ++n)
        EXPECT_EQ(ConstellationIndex(ConstellationAbbreviation(n)), n);

    EXPECT_EQ(ConstellationOfDesignation("Alpha Ori"), 60);
    EXPECT_EQ(ConstellationOfDesignation("61 Cyg"), 31);
    // A designation needs something before the abbreviation, so a bare "ORI" is refused although
    // ConstellationIndex accepts it.
    EXPECT_EQ(ConstellationOfDesignation("ORI"), -1);
    EXPECT_EQ(ConstellationOfDesignation("Alpha O1i"), -1);
    EXPECT_EQ(ConstellationOfDesignation("Alpha Xyz"), -1);
}

TEST(Constellations, LabelPointsLieInsideTheirConstellation)
{
    double ra = 0, dec = 0;
    // Unlike ConstellationIndex, this lookup does not fold case: "ori" fails and "ORI" succeeds.
    EXPECT_FALSE(ConstellationLabelPosition("ori", ra, dec));
    ASSERT_TRUE(ConstellationLabelPosition("ORI", ra, dec));
    // Orion's label near its middle, between Betelgeuse and Rigel.
    EXPECT_NEAR(ra, 83.0, 8.0);
    EXPECT_NEAR(dec, 3.0, 10.0);
    double raRad = 0, decRad = 0;
    // The same point by number, but in radians, hence the factor kRad in the comparison.
    ASSERT_TRUE(ConstellationLabelPoint(60, raRad, decRad));
    EXPECT_NEAR(raRad, ra * kRad, 1e-6);
    EXPECT_NEAR(decRad, dec * kRad, 1e-6);
    EXPECT_FALSE(ConstellationLabelPoint(0, raRad, decRad));
    EXPECT_FALSE(ConstellationLabelPoint(89, raRad, decRad));
    ASSERT_TRUE(ConstellationLabelPosition("UMI", ra, dec));
    EXPECT_GT(dec, 70.0);
    ASSERT_TRUE(ConstellationLabelPosition("OCT", ra, dec));
    EXPECT_LT(dec, -75.0);
}

TEST(Constellations, FiguresCoverEveryConstellationAndJoinItsStars)
{
    std::set<int32_t> seen;
    double ra1, dec1, ra2, dec2;
    int32_t con = 0, last = 0;
    for (int32_t i = 0; i < ConstellationLineCount(); ++i) {
        ASSERT_TRUE(ConstellationLineSegment(i, ra1, dec1, ra2, dec2, con));
        // Constellation numbers may repeat from row to row but never fall, so the rows of one
        // figure stand together.
        ASSERT_GE(con, last) << "rows grouped by constellation";
        last = con;
        seen.insert(con);
        // A line across RA 0 must not have its ends stored a full turn apart. Ends at 359 and 1
        // degrees would differ by 358 and fail; 359 and 361 pass.
        ASSERT_LT(std::fabs(ra2 - ra1), std::numbers::pi);
    }
    EXPECT_EQ(seen.size(), 88u);
    EXPECT_FALSE(ConstellationLineSegment(-1, ra1, dec1, ra2, dec2, con));
    EXPECT_FALSE(ConstellationLineSegment(ConstellationLineCount(), ra1, dec1, ra2, dec2, con));

    // Betelgeuse (88.79 deg, +7.41) ends a line of Orion's figure.
    bool betelgeuse = false;
    for (int32_t i = 0; i < ConstellationLineCount(); ++i) {
        ConstellationLineSegment(i, ra1, dec1, ra2, dec2, con);
        for (const auto& [ra, dec] : {std::pair{ra1, dec1}, std::pair{ra2, dec2}})
            if (con == 60 && std::fabs(ra / kRad - 88.79) < 0.05 && std::fabs(dec / kRad - 7.41) < 0.05)
                betelgeuse = true;
    }
    EXPECT_TRUE(betelgeuse);
}

TEST(Constellations, BoundaryWalkYieldsTheTablesPolylines)
{
    // A start value other than 0 shows that the reset really writes the cursor.
    int32_t cursor = -5;
    ResetBoundaryCursor(cursor);
    EXPECT_EQ(cursor, 0);
    TBoundaryPoints ra{}, dec{};
    int32_t polylines = 0, points = 0;
    // Each call moves the cursor past one polyline and returns its point count; 0 ends the walk.
    while (const int32_t n = ConstellationBoundaryPolyline(cursor, ra, dec)) {
        ASSERT_GE(n, 2);
        for (int32_t k = 0; k < n; ++k) {
            ASSERT_GE(ra[static_cast<size_t>(k)], 0.0);
            ASSERT_LT(ra[static_cast<size_t>(k)], 2.0 * std::numbers::pi);
            ASSERT_LE(std::fabs(dec[static_cast<size_t>(k)]), std::numbers::pi / 2.0 + 1e-9);
        }
        ++polylines;
        points += n;
    }
    EXPECT_EQ(polylines, ConstellationBoundaryPolylineCount);
    EXPECT_EQ(cursor, static_cast<int32_t>(ConstellationBoundaryWords.size()));
    // A polyline takes one word of its own plus two per point, so one with 3 points fills 7 words.
    // The sum proves that the walk skipped nothing.
    EXPECT_EQ(static_cast<size_t>(polylines + 2 * points), ConstellationBoundaryWords.size());
    EXPECT_EQ(ConstellationBoundaryPolyline(cursor, ra, dec), 0);
}

TEST(Constellations, BoundaryPointsUseTheTablesScales)
{
    int32_t cursor = 0;
    TBoundaryPoints ra{}, dec{};
    ASSERT_GT(ConstellationBoundaryPolyline(cursor, ra, dec), 0);
    // Word 0 comes before the first point, so its RA is word 1 and its declination word 2. The
    // declination factor equals kRad / 10000: a word of 10000 is 1 degree. The RA factor equals 15
    // * kRad / 100000.
    EXPECT_DOUBLE_EQ(ra[0], ConstellationBoundaryWords[1] * 2.6179938779914943e-6);
    EXPECT_DOUBLE_EQ(dec[0], ConstellationBoundaryWords[2] * 1.7453292519943296e-6);
}

TEST(Constellations, GreekLetters)
{
    EXPECT_EQ(GreekLetterName(0), "Alpha");
    // Sigma has two slots because the indexes follow the Unicode order from U+03B1, where final
    // sigma (17) precedes the ordinary one (18). The search by name returns the first.
    EXPECT_EQ(GreekLetterName(17), "Sigma");
    EXPECT_EQ(GreekLetterName(18), "Sigma");
    EXPECT_EQ(GreekLetterName(24), "Omega");
    EXPECT_EQ(GreekLetterName(25), "");
    EXPECT_EQ(GreekLetterName(-1), "");
    EXPECT_EQ(GreekLetterIndex("sigma"), 17);
    EXPECT_EQ(GreekLetterIndex("BETA"), 1);
    EXPECT_EQ(GreekLetterIndex("Beta1"), -1);
    EXPECT_EQ(GreekLetterSymbol(0), "\u03B1");
    EXPECT_EQ(GreekLetterSymbol(17), "\u03C2");
    EXPECT_EQ(GreekLetterSymbol(24), "\u03C9");
}

TEST(BrightStarNames, TableRows)
{
    ASSERT_EQ(BrightStarNameRows.size(), 258u);
    double ra = 0, dec = 0, mag = 0;
    ASSERT_TRUE(FindBrightStarByName("achernar", ra, dec, mag));
    EXPECT_FLOAT_EQ(static_cast<float>(mag), 0.46f);
    // RA comes back in degrees, so dividing by 15 gives hours. The casts compare at single
    // precision.
    EXPECT_FLOAT_EQ(static_cast<float>(ra / 15.0), 1.62858f);
    EXPECT_FLOAT_EQ(static_cast<float>(dec), -57.23667f);
    ASSERT_TRUE(FindBrightStarByName("Arcturus", ra, dec, mag));
    EXPECT_FLOAT_EQ(static_cast<float>(mag), -0.04f);
    EXPECT_FLOAT_EQ(static_cast<float>(dec), 19.18220f);
}

TEST(BrightStarNames, FindByName)
{
    double ra = 0, dec = 0, mag = 0;
    ASSERT_TRUE(FindBrightStarByName("Sirius", ra, dec, mag));
    EXPECT_NEAR(ra, 101.287, 0.01);
    EXPECT_NEAR(dec, -16.716, 0.01);
    EXPECT_NEAR(mag, -1.46, 0.01);
    ASSERT_TRUE(FindBrightStarByName("al rischa", ra, dec, mag));
    EXPECT_NEAR(ra, 30.51, 0.05);
    EXPECT_FALSE(FindBrightStarByName("61 Cyg", ra, dec, mag));
    // Only the whole name matches: neither a shortened name nor one with an addition is found.
    EXPECT_FALSE(FindBrightStarByName("siri", ra, dec, mag));
    EXPECT_FALSE(FindBrightStarByName("sirius b", ra, dec, mag));
    EXPECT_FALSE(FindBrightStarByName("", ra, dec, mag));
}

TEST(BrightStarNames, NameAtAPosition)
{
    double ra = 0, dec = 0, mag = 0;
    ASSERT_TRUE(FindBrightStarByName("vega", ra, dec, mag));
    // 10" off still matches and 20" off does not. The third argument must fit as well: 5.0 fails
    // even at the exact position.
    EXPECT_EQ(BrightStarNameAt(ra, dec + 10.0 / 3600.0, 0.0), "vega");
    EXPECT_EQ(BrightStarNameAt(ra, dec + 20.0 / 3600.0, 0.0), "");
    EXPECT_EQ(BrightStarNameAt(ra, dec, 5.0), "");
    // RA offsets count on the sky: 10" of arc at Vega's declination.
    EXPECT_EQ(BrightStarNameAt(ra + 10.0 / 3600.0 / std::cos(dec * kRad), dec, 0.0), "vega");
}

} // namespace ov::test::constellations
