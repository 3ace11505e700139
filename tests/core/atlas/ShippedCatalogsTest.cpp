// The star and deep-sky tables the program ships: each lookup finds
// well-known objects where they stand, the bright-star layer fills the atlas
// at wide and narrow fields, and a layer whose table is missing says which
// file it looked for and where.

#include "AtlasPassSupport.h"
#include "EphemerisFixtures.h"
#include "SkyTablesFixture.h"

#include "atlas/DeepSkyLookup.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TDeepProvider.h"
#include "atlas/TableFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ov::test::shipped_catalogs {

using namespace sky_tables;

class TShippedCatalogsTest : public TSkyTablesTest
{
protected:
    void SetUp() override
    {
        TSkyTablesTest::SetUp();
        GlobalOptions.Atlas.OrveticaNGC = true;
        for (const char* table : {"orvetic6.dat", "orveticB.dat", "Catalog/hipparcos.dat",
                                  "Catalog/hdraper.dat", "Catalog/pgc-leda-comp.dat"})
            CopyShippedTable(table);
        CatalogBitmaps() = ShippedCatalogBitmaps();
    }
};

TEST_F(TShippedCatalogsTest, StarsByTheirCatalogueNames)
{
    double ra = 0, dec = 0, mag = 0;
    ASSERT_TRUE(HipCatalog().FindStar(32349, ra, dec, mag)); // Sirius
    EXPECT_NEAR(ra, 101.2872, 1e-3);
    EXPECT_NEAR(dec, -16.7161, 1e-3);
    EXPECT_NEAR(mag, -1.46, 0.03);
    ASSERT_TRUE(HipCatalog().FindStar(11767, ra, dec, mag)); // Polaris
    EXPECT_NEAR(dec, 89.264, 1e-3);
    EXPECT_FALSE(HipCatalog().FindStar(120417, ra, dec, mag)) << "beyond the last Hipparcos number";

    ASSERT_TRUE(FindHDStar("HD 48915", ra, dec, mag));
    EXPECT_NEAR(ra, 101.2872, 1e-3);
    EXPECT_NEAR(dec, -16.7161, 1e-3);

    int32_t index = -1;
    ASSERT_TRUE(FindVariableStarByName("RR Lyr", ra, dec, mag, index));
    EXPECT_NEAR(ra, 291.3662, 1e-3);
    EXPECT_NEAR(dec, 42.7844, 1e-3);
    EXPECT_NEAR(mag, 7.1, 0.15);
    ASSERT_TRUE(FindVariableStarByName("V645 Cen", ra, dec, mag, index)); // Proxima Centauri
    // Its catalogue position, not yet moved by its 3.8" a year.
    EXPECT_NEAR(ra, 217.44, 0.03);
    EXPECT_NEAR(dec, -62.68, 0.01);
    EXPECT_NEAR(mag, 10.4, 0.1);
}

TEST_F(TShippedCatalogsTest, DeepSkyDesignations)
{
    struct TCase
    {
        const char* Text;
        double RA, Dec, Tolerance;
        int32_t ItemBase;
    };
    const TCase cases[] = {
        {"UGC 12158", 340.544, 19.997, 2e-3, kDeepItemUgc},
        {"PGC 2557", 10.6847, 41.2687, 1e-3, kDeepItemPGC}, // M31
        {"ACO 2151", 241.31, 17.75, 0.03, kDeepItemAco},    // the Hercules cluster
        {"PK 083+12.1", 296.2006, 50.5251, 2e-3, kDeepItemPK},
        {"PN 083.5+12.7", 296.2006, 50.5251, 2e-3, kDeepItemPNG},
        {"SH2-155", 344.2, 62.62, 0.05, kDeepItemSharpless}, // the Cave nebula
        {"UGC 454", 10.6847, 41.2687, 2e-3, kDeepItemUgc},
    };
    for (const TCase& c : cases) {
        double ra = 0, dec = 0, mag = 0;
        int32_t item = -1, kind = -1;
        ASSERT_TRUE(FindDeepSkyObject(c.Text, ra, dec, mag, item, kind)) << c.Text;
        EXPECT_NEAR(ra, c.RA, c.Tolerance) << c.Text;
        EXPECT_NEAR(dec, c.Dec, c.Tolerance) << c.Text;
        EXPECT_GE(item, c.ItemBase) << c.Text;
    }
    double ra = 0, dec = 0, mag = 0;
    int32_t item = -1, kind = -1;
    EXPECT_FALSE(FindDeepSkyObject("PGC 3517795", ra, dec, mag, item, kind)) << "M57, no galaxy";
    EXPECT_TRUE(GetUGCObject(12921, ra, dec));
    EXPECT_FALSE(GetUGCObject(12922, ra, dec));
    EXPECT_TRUE(GetACOCluster(4076, ra, dec));
}

// One galaxy in several tables is listed once: Andromeda's galaxy and its
// two companions are NGC objects, not again UGC and PGC records drawn as
// small ellipses under the NGC outline with their labels over each other.
// The other galaxies of the field stay.
TEST_F(TShippedCatalogsTest, ADeepSkyQueryListsEachObjectOnce)
{
    GlobalOptions.Atlas.ShowCatPGC = true;
    TDeepProvider provider;
    provider.Open();
    std::vector<TSkyItemRef> refs(20000);
    const int32_t n = provider.Query(10.6847, 41.2687, 1.5, -99.0, 16.0, refs, 19999, 0, 19999);
    std::vector<std::string> names;
    int32_t pgc = 0;
    TSkyItem item;
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(provider.GetItem(refs[static_cast<size_t>(i)].Index, item, true));
        names.push_back(item.Name);
        pgc += item.Name.rfind("PGC ", 0) == 0;
    }
    const auto listed = [&](const std::string& name) { return std::count(names.begin(), names.end(), name); };
    EXPECT_EQ(listed("NGC 224 = M 31"), 1);
    EXPECT_EQ(listed("NGC 221 = M 32"), 1);
    EXPECT_EQ(listed("NGC 205 = M 110"), 1);
    for (const char* again : {"UGC 454", "PGC 2557", "UGC 452", "PGC 2555", "UGC 426", "PGC 2429"})
        EXPECT_EQ(listed(again), 0) << again;
    EXPECT_GT(pgc, 0);
}

// So is a planetary nebula that NGC lists and the PK catalogue too (shown
// from a faint limit of 11): one outline and one label, the shipped PK table
// holding it as a hidden record. A PK nebula with no NGC number stays.
TEST_F(TShippedCatalogsTest, APlanetaryNebulaOfNGCIsNotListedAgainFromPK)
{
    GlobalOptions.Atlas.ShowCatPK = true;
    TDeepProvider provider;
    provider.Open();
    struct TCase
    {
        double RA, Dec, Field;
        const char* NGC;
        const char* PK;
        const char* PKAlone;
    };
    const TCase cases[] = {
        {318.563, 46.289, 1.5, "NGC 7048", "PK 088-01.1", "PK 089-02.1"},
        {316.756, 42.237, 0.5, "NGC 7027", "PK 084-03.1", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.NGC);
        std::vector<TSkyItemRef> refs(20000);
        const int32_t n = provider.Query(c.RA, c.Dec, c.Field, -99.0, 12.0, refs, 19999, 0, 19999);
        std::vector<std::string> names;
        TSkyItem item;
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_TRUE(provider.GetItem(refs[static_cast<size_t>(i)].Index, item, true));
            names.push_back(item.Name);
        }
        const auto listed = [&](const std::string& name) {
            return std::count(names.begin(), names.end(), name);
        };
        EXPECT_EQ(listed(c.NGC), 1);
        EXPECT_EQ(listed(c.PK), 0);
        const int32_t pk = FindPKNebula(c.PK);
        ASSERT_GT(pk, 0);
        EXPECT_NE(PKRecords()[static_cast<size_t>(pk - 1)].Hidden, 0);
        if (c.PKAlone != nullptr) {
            EXPECT_EQ(listed(c.PKAlone), 1);
        }
    }
}

// The shipped NGC/IC table is made from the OpenNGC lines that kstars-data
// keeps (tests/data/catalogs/openngc_kstars.csv holds them, the columns the
// reader takes): every record is what the program's own OpenNGC reader makes
// of its object's line, so the chart draws an object alike whichever table
// the options choose. Where the table cannot hold what the reader gives, the
// difference is named below with its reason.
TEST_F(TShippedCatalogsTest, EveryRecordIsWhatTheOpenNGCReaderMakesOfItsLine)
{
    TDeepProvider provider;
    provider.Open();
    TNGCIC& ngc = NGCInstance();
    ASSERT_TRUE(ngc.LoadCsv(std::string(ORVETICA_TEST_DATA) + "/catalogs/openngc_kstars.csv"));
    // The reader looks Messier numbers up for NGC names only; the table
    // names M 25 at IC 4725 too.
    const std::string messierOfAnICObject = "IC 4725";
    std::vector<bool> withLine(kDeepSkyRecordCount, false);
    std::vector<std::string> differences;
    for (int32_t i = 0; i < ngc.Count; ++i) {
        const TNGCRecord& r = ngc.Records[static_cast<size_t>(i)];
        const bool ic = r.Name[0] == 'I';
        const int32_t number = std::atoi(r.Name.data() + (ic ? 2 : 3));
        const int32_t index = ic ? kNGCMaxNumber + number - 1 : number - 1;
        ASSERT_TRUE(number >= 1 && number <= (ic ? kICMaxNumber : kNGCMaxNumber)) << r.Name.data();
        withLine[static_cast<size_t>(index)] = true;
        TSkyItem line, table;
        ASSERT_TRUE(provider.GetItem(kDeepItemOpenNGC + i, line, true));
        ASSERT_TRUE(provider.GetItem(index, table, true)) << line.Name;
        int32_t raCode = 0, decCode = 0, filterMag = 0;
        ASSERT_TRUE(DeepSkyPosition(index, raCode, decCode, filterMag));
        std::string why;
        const auto differ = [&why](const char* field, double table, double reader) {
            char text[96];
            std::snprintf(text, sizeof text, " %s %.9g, the reader's %.9g", field, table, reader);
            why += text;
        };
        if (line.Name != table.Name && line.Name != messierOfAnICObject) why += " name " + table.Name;
        // Positions in 1e-6 degree.
        if (std::fabs(line.RA - table.RA) > 1e-6) differ("RA", table.RA, line.RA);
        if (std::fabs(line.Dec - table.Dec) > 1e-6) differ("Dec", table.Dec, line.Dec);
        if (line.Kind != table.Kind) differ("kind", table.Kind, line.Kind);
        // Four bits hold magnitudes 1 to 15: the reader's 16 and fainter
        // (no magnitude, V beyond 16, B of 16 and more) are "unknown" in the
        // table, shown as 99 and filtered as 16.
        const bool unknown = line.Mag >= 16.0f;
        if (unknown ? table.Mag != 99.0f || filterMag != 16 : table.Mag != line.Mag)
            differ("magnitude", table.Mag, line.Mag);
        if (line.Info1 != table.Info1) differ("major axis", table.Info1, line.Info1);
        if (line.Info2 != table.Info2) differ("minor axis", table.Info2, line.Info2);
        // Angles in steps of 2 degrees.
        if (std::abs(line.Info3 - table.Info3) > 1) differ("angle", table.Info3, line.Info3);
        if (!why.empty()) differences.push_back(line.Name + ":" + why);
    }
    EXPECT_GT(ngc.Count, 13000);
    for (int32_t index = 0; index < kDeepSkyRecordCount; ++index) {
        double ra = 0, dec = 0, mag = 0;
        int32_t kind = 0;
        if (!withLine[static_cast<size_t>(index)] && GetDeepSkyObject(index, ra, dec, mag, kind))
            differences.push_back("record " + std::to_string(index) + " has no line");
    }
    EXPECT_EQ(differences.size(), 0u);
    for (size_t i = 0; i < std::min<size_t>(differences.size(), 20); ++i)
        ADD_FAILURE() << differences[i];
}

// A duplicate entry of the catalogue (NGC 20 is NGC 6 again, NGC 34 is
// NGC 17) is found by its name but not drawn over the object it repeats.
TEST_F(TShippedCatalogsTest, ADuplicateEntryIsFoundButNotDrawn)
{
    TDeepProvider provider;
    provider.Open();
    const struct
    {
        const char* Object;
        const char* Duplicate;
    } cases[] = {{"NGC 6", "NGC 20"}, {"NGC 17", "NGC 34"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Duplicate);
        double ra = 0, dec = 0, mag = 0;
        int32_t item = -1, kind = -1;
        ASSERT_TRUE(FindDeepSkyObject(c.Duplicate, ra, dec, mag, item, kind));
        EXPECT_EQ(kind, kSkyKindDuplicate);
        std::vector<TSkyItemRef> refs(2000);
        const int32_t n = provider.Query(ra, dec, 0.2, -99.0, 16.0, refs, 1999, 0, 1999);
        std::vector<std::string> names;
        TSkyItem found;
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_TRUE(provider.GetItem(refs[static_cast<size_t>(i)].Index, found, true));
            names.push_back(found.Name);
        }
        EXPECT_EQ(std::count(names.begin(), names.end(), c.Object), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), c.Duplicate), 0);
    }
}

// The bright-star layer with the shipped table, the window's other layers
// off.
class TShippedStarsOnTheChart : public atlas_pass::TAtlasPassTest
{
protected:
    TShippedStarsOnTheChart()
    {
        ForgetSkyTables();
        GlobalOptions.ProgramFolder = program_.Path() + "/";
        GlobalOptions.Catalog1.FormatID = 0;
        GlobalOptions.Catalog2.FormatID = 0;
        ResetPlanetSeries(ephemerides::SeriesFolder());
    }
    ~TShippedStarsOnTheChart() override
    {
        ResetPlanetSeries();
        ForgetSkyTables();
    }

    // The tables of the bright-star and variable-star layers.
    void ShipStarTables() const
    {
        std::filesystem::create_directories(program_ / "Catalog");
        for (const char* table : {"orveticB.dat", "Catalog/hipparcos.dat"})
            std::filesystem::copy_file(ShippedTablesFolder() + table, program_ / table);
    }
    // The stars of the bright-star layer on an 800 x 400 chart of Field
    // degrees around Orion.
    int32_t BrightStarsDrawn(double field)
    {
        Engine.Create();
        Engine.Chart->SetSize(800, 400);
        Engine.ChartBitmap->SetSize(800, 400);
        Engine.CentreOn(83.8, -1.0, field);
        int32_t n = 0;
        for (int32_t i = 0; i < Engine.StarCount; ++i)
            n += Engine.StarRefs[static_cast<size_t>(i)].Provider ==
                 Engine.Providers[TAtlasEngine::kSlotBrightStars].get();
        return n;
    }

    platform::test::TTempFolder program_;
};

TEST_F(TShippedStarsOnTheChart, StarsAtWideAndNarrowFields)
{
    ShipStarTables();
    const struct
    {
        double Field;
        int32_t Floor;
    } cases[] = {{60.0, 300}, {5.0, 20}};
    for (const auto& c : cases) {
        EXPECT_GT(BrightStarsDrawn(c.Field), c.Floor) << c.Field;
        EXPECT_FALSE(Engine.MessageVisible) << Engine.MessageText;
    }
}

TEST_F(TShippedStarsOnTheChart, AMissingTableIsTold)
{
    EXPECT_EQ(BrightStarsDrawn(60.0), 0);
    EXPECT_TRUE(Engine.MessageVisible);
    EXPECT_EQ(Engine.MessageText, " Not found - hipparcos.dat in " + CatalogFolder() + " ");
}

} // namespace ov::test::shipped_catalogs
