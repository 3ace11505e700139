/*
 * Checks the lookups of stars by designation, Hipparcos number, variable-star name and Henry
 * Draper number. Most tests put a table into the program's folder, either the shipped one or one
 * built from a few records, and then ask for stars by text or number. The lookups go through
 * catalogs shared by the whole process, so a test that changes a file after a lookup first calls
 * the matching Reset function. Refused tables, dropped records and names that do not parse are
 * checked as closely as the stars that are found.
 */
#include "atlas/Constellations.h"
#include "atlas/StarDesignations.h"
#include "atlas/TGCVSCatalog.h"
#include "atlas/THDStarCatalog.h"
#include "atlas/THipCatalog.h"
#include "atlas/TableFiles.h"

#include "SkyTablesFixture.h"

#include <gtest/gtest.h>

namespace ov::test::star_tables {

using namespace sky_tables;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class TStarTablesTest : public TSkyTablesTest
{
};

TEST_F(TStarTablesTest, ShippedDesignations)
{
    // The table has to be in place before the first lookup, which is what reads it.
    CopyShippedTable("orveticA.dat");
    double ra = 0, dec = 0, mag = 0;
    // 61 Cygni A: 21h 06.9m, +38 45'.
    ASSERT_TRUE(FindStarByConstellationDesignation("61 Cyg", ra, dec, mag));
    // Right ascension comes back in degrees: 21h 06.9m is 21.115 hours, times 15 is 316.7.
    EXPECT_NEAR(ra, 316.7, 0.1);
    EXPECT_NEAR(dec, 38.75, 0.1);
    // Algol.
    ASSERT_TRUE(FindStarByConstellationDesignation("Beta Per", ra, dec, mag));
    EXPECT_NEAR(ra, 47.04, 0.05);
    EXPECT_NEAR(dec, 40.96, 0.05);
    EXPECT_NEAR(mag, 2.1, 0.1);
    EXPECT_TRUE(FindStarByConstellationDesignation("beta PER", ra, dec, mag));
    ASSERT_TRUE(FindStarByConstellationDesignation("Alpha Cen", ra, dec, mag));
    EXPECT_NEAR(dec, -60.8, 0.1);
    ASSERT_TRUE(FindStarByConstellationDesignation("Sigma Sco", ra, dec, mag));
    EXPECT_NEAR(ra, 245.3, 0.1);
    // The superscript is part of the designation: the star found as "Alpha Cen" does not answer to
    // "Alpha1 Cen".
    EXPECT_FALSE(FindStarByConstellationDesignation("Alpha1 Cen", ra, dec, mag));
    EXPECT_FALSE(FindStarByConstellationDesignation("Alpha Xyz", ra, dec, mag));
    EXPECT_FALSE(FindStarByConstellationDesignation("Alpha", ra, dec, mag));
    EXPECT_FALSE(FindStarByConstellationDesignation("0 Cyg", ra, dec, mag));
    // Codes from 200 up stand for Greek letters in the same field (200 is Alpha), so a typed 210
    // must not be matched as if it were a number.
    EXPECT_FALSE(FindStarByConstellationDesignation("210 Cyg", ra, dec, mag)) << "no Flamsteed number";

    // The brightest first: Sirius.
    EXPECT_EQ(StarDesignationAt(0), " - Alpha CMA - Sirius");
    // The first flag prefers the star's own name; the second chooses between the Greek character
    // and its spelled-out name.
    const TStarDesignation* sirius = StarDesignationRecord(0);
    ASSERT_NE(sirius, nullptr);
    EXPECT_EQ(StarDesignationText(*sirius, true, true), "Sirius");
    EXPECT_EQ(StarDesignationText(*sirius, false, true), "\u03B1");
    EXPECT_EQ(StarDesignationText(*sirius, false, false), "Alpha");
    // The count itself is one past the last index; it and a negative index give an empty text
    // instead of a read outside the table.
    EXPECT_EQ(StarDesignationAt(kStarDesignationCount), "");
    EXPECT_EQ(StarDesignationAt(-1), "");
}

TEST_F(TStarTablesTest, DesignationTexts)
{
    // Zeroed, so the name has length 0 and the text falls back to the designation even where names
    // are preferred.
    TStarDesignation r{};
    r.Designation = 61;
    EXPECT_EQ(StarDesignationText(r, true, true), "61");
    r.Designation = 200;
    r.Superscript = 1;
    EXPECT_EQ(StarDesignationText(r, false, false), "Alpha1");
    EXPECT_EQ(StarDesignationText(r, false, true), "\u03B11");
    // A superscript of 8 is not printed; the letter stands alone.
    r.Superscript = 8;
    EXPECT_EQ(StarDesignationText(r, false, false), "Alpha");
    // The letters follow Unicode order from 200 = U+03B1: 217 is 17 further on, U+03C2, the final
    // sigma. Omega, U+03C9, would be 224, so 225 below has no letter.
    r.Designation = 217;
    EXPECT_EQ(StarDesignationText(r, false, true), "\u03C2");
    r.Designation = 225;
    EXPECT_EQ(StarDesignationText(r, false, true), "");
    // The name is a length byte followed by its characters, with no terminating zero. It wins over
    // the designation, which is still the letterless 225.
    r.Name[0] = 4;
    std::memcpy(r.Name + 1, "Vega", 4);
    EXPECT_EQ(StarDesignationText(r, true, true), "Vega");
}

TEST_F(TStarTablesTest, DesignationsMissingOrShort)
{
    EXPECT_EQ(StarDesignationAt(0), "") << "no load tried yet";
    double ra, dec, mag;
    EXPECT_FALSE(FindStarByConstellationDesignation("61 Cyg", ra, dec, mag));
    EXPECT_FALSE(StarDesignationsAvailable());

    // The lookup above already tried to load with no file there; the reset makes the next one try
    // again.
    ResetStarDesignations();
    // Ten records are too few for this table. The file is refused as a whole: even record 0, which
    // it does hold, reads as null.
    std::vector<TStarDesignation> few(10, TStarDesignation{});
    few[0].Constellation = 31;
    few[0].Designation = 61;
    WriteProgramFile("orveticA.dat", few);
    EXPECT_FALSE(FindStarByConstellationDesignation("61 Cyg", ra, dec, mag));
    EXPECT_FALSE(StarDesignationsAvailable());
    EXPECT_EQ(StarDesignationRecord(0), nullptr);
}

TEST_F(TStarTablesTest, Hipparcos)
{
    WriteProgramFile("Catalog/hipparcos.dat",
                     std::vector<TCompHipStar>{HipStar(32349, 101.287, -16.716, -1.44, 1),
                                               HipStar(91262, 279.234, 38.784, 0.03, 100),
                                               HipStar(131071, 10.0, 10.0, 9.0, 0)});
    double ra = 0, dec = 0, mag = 0;
    ASSERT_TRUE(HipCatalog().FindStar(91262, ra, dec, mag));
    EXPECT_NEAR(ra, 279.234, 1e-4);
    EXPECT_NEAR(dec, 38.784, 1e-4);
    EXPECT_NEAR(mag, 0.03, 1e-9);
    EXPECT_EQ(HipCatalog().Count(), 3);
    // 131071 is 2^17 - 1, the largest number that fits in 17 bits; the number asked for next lies
    // beyond it.
    EXPECT_TRUE(HipCatalog().FindStar(131071, ra, dec, mag));
    EXPECT_FALSE(HipCatalog().FindStar(133334, ra, dec, mag));
    // Zero and a number below the smallest in the table are plain misses, not errors.
    EXPECT_FALSE(HipCatalog().FindStar(0, ra, dec, mag));
    EXPECT_FALSE(HipCatalog().FindStar(1, ra, dec, mag));

    // Drops the stars held in memory. Without it the lookup could still answer from the table
    // loaded before the file was removed.
    ResetHipCatalog();
    std::filesystem::remove(folder_.Path() + "/Catalog/hipparcos.dat");
    EXPECT_FALSE(HipCatalog().Load());
    EXPECT_FALSE(HipCatalog().FindStar(91262, ra, dec, mag));
}

// A Hipparcos table that is no whole number of records is refused; stars
// outside the sky are left out and counted.
TEST_F(TStarTablesTest, HipparcosTablesCutShortOrOutsideTheSky)
{
    std::vector<TCompHipStar> stars{HipStar(32349, 101.287, -16.716, -1.44, 1),
                                    HipStar(91262, 279.234, 38.784, 0.03, 100)};
    // The records are taken as raw bytes so that the file can end in the middle of one.
    std::string bytes(reinterpret_cast<const char*>(stars.data()), stars.size() * sizeof(TCompHipStar));
    WriteProgramFile("Catalog/hipparcos.dat", bytes.substr(0, bytes.size() - 5));
    EXPECT_FALSE(HipCatalog().Load());

    // Dec 96 and RA 372 degrees: the fields hold them, the sky does not.
    stars.push_back(HipStar(100, 10.0, 96.0, 5.0, 1));
    stars.push_back(HipStar(101, 372.0, 10.0, 5.0, 1));
    ResetHipCatalog();
    WriteProgramFile("Catalog/hipparcos.dat", stars);
    ASSERT_TRUE(HipCatalog().Load());
    // Four records less the two outside the sky. Unlike a wrong file size, a bad record costs only
    // itself, and the good stars stay findable.
    EXPECT_EQ(HipCatalog().Count(), 2);
    EXPECT_EQ(HipCatalog().DroppedRecords, 2);
    double ra = 0, dec = 0, mag = 0;
    EXPECT_TRUE(HipCatalog().FindStar(91262, ra, dec, mag));
    EXPECT_FALSE(HipCatalog().FindStar(100, ra, dec, mag));
    EXPECT_FALSE(HipCatalog().FindStar(101, ra, dec, mag));
}

// Needs no table, hence no fixture. Letters count from A = 1, and a second letter is worth 32
// times its place: RR is 18 + 32 * 18 = 594, AZ is 1 + 32 * 26 = 833. V with a number is 32768
// plus that number, while a lone V is the letter code 22. Lower case, V0 and five digits are
// refused.
TEST(GCVSDesignations, ParseAndText)
{
    struct TCase
    {
        const char* Text;
        bool Valid;
        int32_t Code;
    };
    const TCase cases[] = {{"R", true, 18},
                           {"RR", true, 18 + 32 * 18},
                           {"V1500", true, 32768 + 1500},
                           {"V335", true, 32768 + 335},
                           {"V", true, 22},
                           {"AZ", true, 1 + 32 * 26},
                           {"rr", false, 0},
                           {"Rr", false, 0},
                           {"V0", false, 0},
                           {"V12a", false, 0},
                           {"R2", false, 0},
                           {"V12345", false, 0},
                           {"", false, 0},
                           {"a", false, 0}};
    for (const TCase& c : cases) {
        int32_t code = -1;
        EXPECT_EQ(ParseGCVSDesignation(c.Text, code), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(code, c.Code) << c.Text;
        }
    }
    TGCVSItem item{};
    item.Code = 32768 + 335;
    // The number is padded to four digits, so the text differs from the "V335" that the parser
    // reads.
    EXPECT_EQ(GCVSDesignationText(item), "V0335");
    item.Code = 32768 + 1500;
    EXPECT_EQ(GCVSDesignationText(item), "V1500");
    item.Code = 594;
    EXPECT_EQ(GCVSDesignationText(item), "RR");
    item.Code = 18;
    EXPECT_EQ(GCVSDesignationText(item), "R");
    // Code 0 holds no letter and gives an empty text.
    item.Code = 0;
    EXPECT_EQ(GCVSDesignationText(item), "");
}

TEST_F(TStarTablesTest, VariableStars)
{
    const int32_t lyr = ConstellationIndex("LYR"), cyg = ConstellationIndex("CYG");
    // RR stands in both constellations, Cygnus first, so a search that ignored the constellation
    // would return index 1 for "RR Lyr" instead of 2.
    WriteProgramFile("orveticB.dat",
                     std::vector<TGCVSItem>{VariableStar(18, lyr, 283.83, 36.9, 4.2),
                                            VariableStar(594, cyg, 300.0, 40.0, 8.0),
                                            VariableStar(594, lyr, 291.366, 42.784, 7.1),
                                            VariableStar(32768 + 1500, cyg, 319.45, 48.15, 1.7)});
    double ra = 0, dec = 0, mag = 0;
    // Starts at a value no record has, so the checks show that the lookup wrote it.
    int32_t index = 99;
    ASSERT_TRUE(FindVariableStarByName("RR Lyr", ra, dec, mag, index));
    EXPECT_EQ(index, 2);
    EXPECT_NEAR(ra, 291.366, 1e-3);
    EXPECT_NEAR(dec, 42.784, 1e-3);
    EXPECT_NEAR(mag, 7.1, 1e-9);
    ASSERT_TRUE(FindVariableStarByName("V1500 Cyg", ra, dec, mag, index));
    EXPECT_EQ(index, 3);
    ASSERT_TRUE(FindVariableStarByName("R LYR", ra, dec, mag, index));
    EXPECT_EQ(index, 0);
    // The constellation may be in any case, as "R LYR" shows, but the star's letters must be
    // capitals. The miss also replaces the index left by the last hit with -1.
    EXPECT_FALSE(FindVariableStarByName("rr Lyr", ra, dec, mag, index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(FindVariableStarByName("RR Xyz", ra, dec, mag, index));
    EXPECT_FALSE(FindVariableStarByName("S Lyr", ra, dec, mag, index));
}

TEST_F(TStarTablesTest, VariableStarsWithoutTheirFile)
{
    double ra, dec, mag;
    int32_t index = 5;
    EXPECT_FALSE(FindVariableStarByName("RR Lyr", ra, dec, mag, index));
    // The index is set to -1 even when there is no table to search.
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(GCVSCatalog().Load());
}

// A record's place is its HD number: the first is HD 1. The second word is (Dec + 90) * 3600, so
// {0, 324000} means RA 0 and Dec 0 and marks a number without a star, while {0, 0} is Dec -90, a
// real position.
TEST_F(TStarTablesTest, HenryDraperNumbers)
{
    // HD 1 and 2 are stars, HD 3 is a number without one, HD 4 is the
    // last record (a star at the south pole).
    WriteProgramFile(
        "Catalog/hdraper.dat",
        HDTableBytes({HDStar(0.0836, 67.84, 7.4), HDStar(0.0836, -49.07, 7.8), {0, 324000}, {0, 0}}));
    double ra = 0, dec = 0, mag = 0;
    ASSERT_TRUE(FindHDStar("HD 1", ra, dec, mag));
    // The table is built from hours, the lookup gives degrees. A step of 0.1 second of time is 1.5
    // arc seconds, about 0.0004 degrees, which the tolerance covers.
    EXPECT_NEAR(ra, 0.0836 * 15.0, 5e-4) << "kept to 0.1 second of time";
    EXPECT_NEAR(dec, 67.84, 1e-3);
    EXPECT_NEAR(mag, 7.4, 1e-9);
    EXPECT_TRUE(FindHDStar("hd2", ra, dec, mag));
    EXPECT_FALSE(FindHDStar("HD 3", ra, dec, mag));
    ASSERT_TRUE(FindHDStar("Hd 4", ra, dec, mag)) << "the last record is reachable";
    EXPECT_EQ(dec, -90.0);
    // Only four records were written, so 5 is past the end; 0 would be before the first.
    EXPECT_FALSE(FindHDStar("HD 5", ra, dec, mag));
    EXPECT_FALSE(FindHDStar("HD 0", ra, dec, mag));
    EXPECT_FALSE(FindHDStar("HD", ra, dec, mag));
    EXPECT_FALSE(FindHDStar("HD x", ra, dec, mag));
    EXPECT_FALSE(FindHDStar("HIP 1", ra, dec, mag));
}

// Magnitudes from -1.5 to +12 read back to the table's step of 0.1.
TEST_F(TStarTablesTest, HenryDraperMagnitudesOfBrightAndFaintStars)
{
    const double magnitudes[] = {-1.5, -1.46, -0.72, 0.0, 0.03, 5.55, 12.0};
    std::vector<THDCompStar> records;
    for (const double m : magnitudes)
        records.push_back(HDStar(6.75, -16.7, m));
    WriteProgramFile("Catalog/hdraper.dat", HDTableBytes(records));
    for (size_t i = 0; i < records.size(); ++i) {
        double ra = 0, dec = 0, mag = 99;
        ASSERT_TRUE(FindHDStar("HD " + std::to_string(i + 1), ra, dec, mag));
        // Half a step is the most that rounding can cost. 5.55 lies midway between two steps and
        // uses all of it, so the extra 1e-9 absorbs floating-point error.
        EXPECT_NEAR(mag, magnitudes[i], 0.05 + 1e-9) << magnitudes[i];
    }
}

// A table whose header or size is not what its writer made gives no stars;
// a record outside the sky reads as a number without a star.
TEST_F(TStarTablesTest, HenryDraperTablesNotOfTheWritersShape)
{
    const std::vector<THDCompStar> stars = {HDStar(0.0836, 67.84, 7.4), HDStar(0.0836, -49.07, 7.8)};
    const std::string good = HDTableBytes(stars);
    std::string otherMark = good;
    otherMark[0] = 'X';
    std::string otherVersion = good;
    otherVersion[4] = 1;
    // Changed first byte, changed fifth byte, four bytes short, four bytes long, the first 12
    // bytes gone, and only the first 8 kept. In several of these the record of HD 1 is intact, so
    // a miss shows that the whole file was refused.
    const std::string refused[] = {
        otherMark,     otherVersion,    good.substr(0, good.size() - 4),
        good + "0000", good.substr(12), good.substr(0, 8),
    };
    for (const std::string& bytes : refused) {
        ResetHDStarCatalog();
        WriteProgramFile("Catalog/hdraper.dat", bytes);
        double ra = 0, dec = 0, mag = 0;
        EXPECT_FALSE(FindHDStar("HD 1", ra, dec, mag)) << bytes.size();
    }

    // HD 48915 where a damaged table would put it: Dec 1,192,956 degrees.
    std::vector<THDCompStar> damaged(48915, THDCompStar{0, 324000});
    damaged[0] = HDStar(0.0836, 67.84, 7.4);
    // (1192956 + 90) * 3600 is 4294965600, just under 2^32, so the field can hold this impossible
    // declination.
    damaged[48914] = {HDStar(6.75, 0.0, -1.5).Word0, static_cast<uint32_t>((1192956.0 + 90.0) * 3600.0)};
    // RA is counted in tenths of a second, 36000 to the hour, so this is exactly 24 hours, one
    // step past the last valid value. The magnitude sits in the top byte, clear of the 864000
    // below it.
    damaged[1] = {static_cast<uint32_t>(24 * 36000) | 20u << 24, 324000};
    ResetHDStarCatalog();
    WriteProgramFile("Catalog/hdraper.dat", HDTableBytes(damaged));
    double ra = 0, dec = 0, mag = 0;
    EXPECT_TRUE(FindHDStar("HD 1", ra, dec, mag));
    EXPECT_FALSE(FindHDStar("HD 48915", ra, dec, mag));
    EXPECT_FALSE(FindHDStar("HD 2", ra, dec, mag));
    // A catalog of its own reads the same file so that its counter can be checked. The 48912
    // filler records are not counted as dropped.
    THDStarCatalog catalog;
    catalog.Load(CatalogDataFile("hdraper.dat"));
    EXPECT_EQ(catalog.DroppedRecords, 2);
}

TEST_F(TStarTablesTest, ShippedHenryDraperStars)
{
    // The shipped table is used here to check real stars, as the built ones above cannot.
    CopyShippedTable("Catalog/hdraper.dat");
    double ra = 0, dec = 0, mag = 0;
    ASSERT_TRUE(FindHDStar("hd 48915", ra, dec, mag)); // Sirius
    EXPECT_NEAR(ra, 101.287, 0.01);
    EXPECT_NEAR(dec, -16.716, 0.01);
    EXPECT_NEAR(mag, -1.46, 0.1) << "the brightest stars keep their magnitudes";
    ASSERT_TRUE(FindHDStar("HD 172167", ra, dec, mag)); // Vega
    EXPECT_NEAR(dec, 38.78, 0.01);
    EXPECT_TRUE(FindHDStar("HD 1", ra, dec, mag)) << "measured by Hipparcos";
    EXPECT_FALSE(FindHDStar("HD 2", ra, dec, mag)) << "not measured by Hipparcos";
}

} // namespace ov::test::star_tables
