// The find dialog's resolver over tables and orbit files the test writes (and
// the atlas's shipped star and deep-sky tables): the order of the lookups,
// what each sets, and the result texts.

#include "EphemerisFixtures.h"
#include "OrbitFileLines.h"
#include "SkyTablesFixture.h"

#include "astrometry/MpcDesignation.h"
#include "astrometry/TSkyProvider.h"
#include "atlas/Constellations.h"
#include "atlas/FindObject.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TSolarSystem.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

namespace ov::test::find_object {

using namespace sky_tables;
using namespace orbit_lines;

// 2025 May 5, 0h UT.
const double kDate = JulianDate(2025, 5, 5.0);

// Gives each test the shipped star and deep-sky tables, a Hipparcos file and a variable star table
// of one entry each, and orbit files with one asteroid and one comet. The indexes the tests expect
// follow from these: variable star 0, minor planet 0 for Ceres and 1 for the comet.
class TFindObjectTest : public TSkyTablesTest
{
protected:
    void SetUp() override
    {
        TSkyTablesTest::SetUp();
        ResetPlanetSeries(ephemerides::SeriesFolder());
        ASSERT_TRUE(LoadPlanetSeries());
        // Empties the cached bodies; SolarSystemBodiesAtTheDate later checks that a lookup has not
        // filled them.
        GlobalSolarSystem.ResetCache();
        GlobalOptions.Atlas.OrveticaNGC = true;
        CopyShippedTable("orveticA.dat");
        CopyShippedTable("orvetic6.dat");
        CopyShippedTable("Catalog/hdraper.dat");
        WriteProgramFile("Catalog/hipparcos.dat",
                         std::vector<TCompHipStar>{HipStar(32349, 101.287, -16.716, -1.44, 1)});
        WriteProgramFile("orveticB.dat", std::vector<TGCVSItem>{VariableStar(594, ConstellationIndex("LYR"),
                                                                             291.366, 42.784, 7.1)});
        orbits_.Write("MPCORB.DAT", MpcOrbLine("00001", " 3.34", " 0.15", "(1)", "Ceres") + "\n");
        orbits_.Write("CometEls.txt",
                      CometLine("    CK20F030", " 9.0", " 4.0", "C/2020 F3 (NEOWISE)") + "\n");
        ASSERT_TRUE(planets_.LoadFromFolder(orbits_.Path()));
        // Both accessors return references to values that outlive the test, and
        // RememberMinorPlanet changes them, so TearDown puts the old values back.
        savedDesignation_ = LastFoundMinorPlanet();
        savedIndex_ = LastMinorPlanetIndex();
    }
    void TearDown() override
    {
        LastFoundMinorPlanet() = savedDesignation_;
        LastMinorPlanetIndex() = savedIndex_;
        GlobalSolarSystem.ResetCache();
        ResetPlanetSeries(ephemerides::SeriesFolder());
        TSkyTablesTest::TearDown();
    }

    TFindResult Find(const char* text, double jd = kDate) { return FindObject(text, jd, planets_); }

    platform::test::TTempFolder orbits_;
    TMinorPlanets planets_;
    std::string savedDesignation_;
    int32_t savedIndex_ = -1;
};

// Runs one text after another and also checks the fields that belong to other lookups: they must
// keep their defaults, such as -1 for the indexes.
TEST_F(TFindObjectTest, EachLookupInItsTurn)
{
    struct TCase
    {
        const char* Text;
        bool Found;
        const char* Kind;
        double RA, Dec, Tolerance; // Tolerance < 0: position not compared
    };
    // The typed coordinates work out as (12 + 34/60 + 56/3600) * 15 = 188.7333 degrees of RA and,
    // from the same digits without the factor, 12.5822 degrees of Dec. A Dec of +95 is refused.
    const TCase cases[] = {
        {"hip 32349", true, "Star", 101.287, -16.716, 1e-4},
        {"  HIP32349 ", true, "Star", 101.287, -16.716, 1e-4},
        // Hipparcos numbers that are none fall through, and nothing else
        // takes them.
        {"hip 0", false, "Coordinates", 0, 0, 0},
        {"HIP abc", false, "Coordinates", 0, 0, 0},
        {"hip 1", false, "Coordinates", 0, 0, 0},
        {"sirius", true, "Star", 101.287, -16.716, 0.02},
        {"ori", true, "Constellation", 0, 0, -1},
        {"alpha Cen", true, "Star", 219.9, -60.83, 0.05},
        {"61 cyg", true, "Star", 316.7, 38.75, 0.1},
        {"hd 172167", true, "Star", 279.23, 38.78, 0.02},
        {"rr lyr", true, "Variable star", 291.366, 42.784, 1e-3},
        {"12 34 56 +12 34 56", true, "Coordinates", 188.73333333, 12.58222222, 1e-6},
        {"12 34 56 +95 00 00", false, "Coordinates", 0, 0, 0},
        {"05 35 17 -05 23 28", true, "Coordinates", 83.820833, -5.391111, 1e-5},
        {"xyzzy", false, "Coordinates", 0, 0, 0},
        {"", false, "", 0, 0, 0},
        {"   ", false, "", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        const TFindResult r = Find(c.Text);
        EXPECT_EQ(r.Found, c.Found) << c.Text;
        // A text that no lookup takes ends with the Kind Coordinates and Found false; a blank text
        // has an empty Kind.
        EXPECT_EQ(r.Kind, c.Kind) << c.Text;
        // The texts not found have the tolerance 0, so their position must be exactly 0, 0.
        if (c.Tolerance >= 0) {
            EXPECT_NEAR(r.RA, c.RA, c.Tolerance) << c.Text;
            EXPECT_NEAR(r.Dec, c.Dec, c.Tolerance) << c.Text;
        }
        EXPECT_EQ(r.CoordinatesTyped, c.Found && std::string(c.Kind) == "Coordinates") << c.Text;
        EXPECT_EQ(r.MinorPlanetIndex, -1) << c.Text;
        EXPECT_EQ(r.DeepSkyIndex, -1) << c.Text;
        EXPECT_FALSE(r.PlutoFound) << c.Text;
        EXPECT_FALSE(r.SolarSystemFound) << c.Text;
    }
    EXPECT_EQ(Find("rr lyr").VariableStarIndex, 0);
    EXPECT_EQ(Find("sirius").VariableStarIndex, -1);
    double ra = 0, dec = 0;
    ASSERT_TRUE(ConstellationLabelPosition("ORI", ra, dec));
    // Compared without a tolerance, because the result is the label position itself; upper or
    // lower case in the name does not matter.
    EXPECT_EQ(Find("Ori").RA, ra);
}

// Checks the Moon against the solar system's own calculation and the Sun and Pluto against known
// rough positions, so an error inside that calculation would show as well.
TEST_F(TFindObjectTest, SolarSystemBodiesAtTheDate)
{
    const TFindResult moon = Find("luna");
    ASSERT_TRUE(moon.Found);
    EXPECT_EQ(moon.Kind, "Moon");
    EXPECT_FALSE(moon.PlutoFound);
    double ra = 0, dec = 0, mag = 0;
    GlobalSolarSystem.PositionAt(kBodyMoon, kDate, ra, dec, mag);
    // Exact equality holds only if the lookup calculates for the same date in the same way.
    EXPECT_EQ(moon.RA, ra);
    EXPECT_EQ(moon.Dec, dec);
    // The Moon moves about 13 degrees a day.
    EXPECT_GT(std::fabs(Find("MOON", kDate + 1.0).RA - moon.RA), 5.0);

    const TFindResult pluto = Find("Pluto");
    ASSERT_TRUE(pluto.Found);
    EXPECT_TRUE(pluto.PlutoFound);
    EXPECT_EQ(pluto.Kind, "Planet");
    // Pluto in May 2025: about 20h 22m, -23 deg.
    EXPECT_NEAR(pluto.RA, 305.5, 1.5);
    EXPECT_NEAR(pluto.Dec, -23.0, 1.0);

    // In degrees the Sun's place is (2 + 47.7/60) * 15 = 41.9 and 16 + 9/60 = 16.15.
    const TFindResult sun = Find("sun");
    ASSERT_TRUE(sun.Found);
    EXPECT_EQ(sun.Kind, "Sun");
    // 5 May 2025, 0h UT: the Sun at 2h 47.7m, +16 09'.
    EXPECT_NEAR(sun.RA, 41.9, 0.3);
    EXPECT_NEAR(sun.Dec, 16.15, 0.2);
    EXPECT_EQ(Find("Mars").Kind, "Planet");
    for (const TFindResult& body : {moon, pluto, sun})
        EXPECT_TRUE(body.SolarSystemFound) << body.Kind;
    // SetUp cleared the cache, so a date here would mean that a lookup had written to it.
    EXPECT_EQ(GlobalSolarSystem.Bodies[kBodyMoon].Date, TSolarBodyPosition::kNoDate)
        << "the atlas's cached bodies stay as they were";
}

TEST_F(TFindObjectTest, AsteroidsAndComets)
{
    const double dateBefore = planets_.Date;
    const TFindResult ceres = Find("Ceres");
    ASSERT_TRUE(ceres.Found);
    EXPECT_EQ(ceres.MinorPlanetIndex, 0);
    double ra = 0, dec = 0, mag = 0;
    ASSERT_TRUE(planets_.PositionAt(0, kDate, ra, dec, mag));
    EXPECT_EQ(ceres.RA, ra);
    EXPECT_EQ(ceres.Dec, dec);
    EXPECT_EQ(ceres.Kind, "Asteroid,  m = " + vcl::FormatFloat("0.0", mag));
    EXPECT_EQ(ceres.LongName, planets_.GetFullName(0));
    EXPECT_EQ(ceres.MinorPlanetDesignation, planets_.GetDesignation(0));
    EXPECT_FALSE(ceres.CoordinatesTyped);
    EXPECT_EQ(planets_.Date, dateBefore) << "the table's own date is kept";
    EXPECT_NE(Find("ceres", kDate + 30.0).RA, ceres.RA);

    // With or without a prefix, by name or by designation, in upper or lower case: each spelling
    // leads to the same comet.
    for (const char* text :
         {"C NEOWISE", "comet neowise", "NEOWISE", "C/2020 F3", "C 2020 F3", "COMET 2020 F3"}) {
        const TFindResult comet = Find(text);
        ASSERT_TRUE(comet.Found) << text;
        EXPECT_EQ(comet.MinorPlanetIndex, 1) << text;
        EXPECT_TRUE(comet.Kind.starts_with("Comet,  m = ")) << text;
        EXPECT_EQ(comet.LongName, "C/2020 F3 NEOWISE") << text;
    }
    EXPECT_EQ(Find("C CERES").MinorPlanetIndex, 0) << "the prefix does not restrict the lookup to comets";

    // Starts from -1 to show that remembering a star changes nothing, while a minor planet sets
    // both the index and the designation.
    LastMinorPlanetIndex() = -1;
    RememberMinorPlanet(Find("sirius"));
    EXPECT_EQ(LastMinorPlanetIndex(), -1);
    RememberMinorPlanet(Find("C NEOWISE"));
    EXPECT_EQ(LastMinorPlanetIndex(), 1);
    EXPECT_EQ(LastFoundMinorPlanet(), planets_.GetDesignation(1));
}

TEST_F(TFindObjectTest, DeepSkyOnlyForItsLetters)
{
    const TFindResult m42 = Find("m 42");
    ASSERT_TRUE(m42.Found);
    // M 42 is NGC 1976: 5h 35.3m, -5 23'.
    EXPECT_NEAR(m42.RA, 83.82, 0.05);
    EXPECT_NEAR(m42.Dec, -5.39, 0.05);
    // The index is the NGC number less one: 1976 - 1 = 1975.
    EXPECT_EQ(m42.DeepSkyIndex, 1975);
    EXPECT_EQ(m42.Kind, SkyItemKindNames[kSkyKindDiffuseNebula]);
    EXPECT_FALSE(m42.CoordinatesTyped);
    EXPECT_EQ(Find("ngc 1976").DeepSkyIndex, 1975);
    EXPECT_EQ(Find("N 1976").DeepSkyIndex, 1975);
    EXPECT_EQ(Find("m 42").Kind, Find("M42").Kind);
    // Not a deep-sky letter: the same number as "M" is not looked up.
    EXPECT_FALSE(Find("B 42").Found);
    // A number past the end of the table has to count as not found and must not be used as an
    // index.
    EXPECT_FALSE(Find("NGC 99999").Found);
}

// Texts 0 to 2 give the RA as hours, minutes and seconds, as decimal hours and as degrees; 3 to 5
// give the Dec, first as degrees, minutes and seconds, then in decimal degrees.
TEST_F(TFindObjectTest, ResultTexts)
{
    const auto found = FindResultTexts(Find("12 34 56 +12 34 56"));
    EXPECT_EQ(found[0], "12 34 56.000");
    EXPECT_EQ(found[1], "12.58222");
    EXPECT_EQ(found[2], "188.73333\u00B0");
    EXPECT_EQ(found[3], "+12 34 56.00");
    EXPECT_EQ(found[4], "+12.58222");
    EXPECT_EQ(found[5], "+12.58222");
    // The minus must survive although the degrees are zero: -(0 + 30/60) = -0.5. One hour of RA is
    // 15 degrees.
    const auto south = FindResultTexts(Find("01 00 00 -00 30 00"));
    EXPECT_EQ(south[1], "01.00000");
    EXPECT_EQ(south[2], "15.00000\u00B0");
    EXPECT_EQ(south[3], "-00 30 00.00");
    EXPECT_EQ(south[4], "-00.50000");
    // Without a result each text is a dash, so it cannot be taken for a position of zero.
    for (const std::string& text : FindResultTexts(Find("xyzzy")))
        EXPECT_EQ(text, "-");
}

} // namespace ov::test::find_object
