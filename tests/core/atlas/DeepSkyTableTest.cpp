#include "atlas/DeepSkyTable.h"

#include "SkyTablesFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ov::test::deep_sky_table {

using sky_tables::LedaRecord;
using sky_tables::TSkyTablesTest;

class TDeepSkyTableTest : public TSkyTablesTest
{
};

TEST_F(TDeepSkyTableTest, ShippedTableMatchesOpenNGC)
{
    CopyShippedTable("orvetic6.dat");
    ASSERT_TRUE(LoadDeepSkyTable());
    // The OpenNGC rows of kstars-data 3.6.2: RA, Dec (degrees), the
    // magnitude's integer part, kind; the outline as the OpenNGC reader makes
    // it from the axes (arcminutes) and its position angle.
    struct TRow
    {
        int32_t Record;
        double RA, Dec;
        int32_t Mag, Kind, Major, Minor, PA;
    };
    const TRow rows[] = {
        // 177.83' x 69.66': size codes 207 and 129, 0.24 c^2 x 0.6 = 6170 and
        // 2396, a galaxy above 5000 taken x 0.9 and x 0.7.
        {223, 10.684791666666664, 41.26905555555555, 4, 0, 5553, 1677, 35},
        // 16.22' x 9.59': codes 62 and 48.
        {204, 10.091999999999999, 41.68530555555555, 8, 0, 554, 332, 170},
        // 120' x 30' and 90' x 30' nebulae: codes 170 and 85, 147 and 85,
        // x 0.8; drawn round, their axes summing to 4002 or more: 2000.
        {6999, 314.82141666666666, 44.528777777777776, 4, 4, 2000, 2000, 90},
        {kNGCMaxNumber + 433, 85.25366666666666, -2.453777777777778, 11, 4, 2000, 2000, 90},
    };
    for (const TRow& row : rows) {
        double ra = 0, dec = 0, mag = 0;
        int32_t kind = -1, major = 0, minor = 0, pa = 0;
        ASSERT_TRUE(GetDeepSkyObject(row.Record, ra, dec, mag, kind)) << row.Record;
        EXPECT_NEAR(ra, row.RA, 1e-6) << row.Record;
        EXPECT_NEAR(dec, row.Dec, 1e-6) << row.Record;
        EXPECT_EQ(mag, row.Mag) << row.Record;
        EXPECT_EQ(kind, row.Kind) << row.Record;
        ASSERT_TRUE(DeepSkyShape(row.Record, major, minor, pa));
        EXPECT_EQ(major, row.Major) << row.Record;
        EXPECT_EQ(minor, row.Minor) << row.Record;
        EXPECT_NEAR(pa, row.PA, 1) << row.Record; // kept in steps of 2 degrees
    }
    // Numbers without an object are unused records.
    int32_t used = 0;
    for (int32_t i = 0; i < kDeepSkyRecordCount; ++i) {
        double ra, dec, mag;
        int32_t kind;
        used += GetDeepSkyObject(i, ra, dec, mag, kind);
    }
    EXPECT_GT(used, 13000);
    EXPECT_LT(used, kDeepSkyRecordCount);
}

TEST_F(TDeepSkyTableTest, MissingOrShortTableStaysEmpty)
{
    EXPECT_FALSE(LoadDeepSkyTable());
    double ra, dec, mag;
    int32_t kind;
    EXPECT_FALSE(GetDeepSkyObject(223, ra, dec, mag, kind));

    ResetDeepSkyTable();
    std::vector<TDeepSkyRecord> records(100, TDeepSkyRecord{1000000, 2000000, 10, 10, 0, 5, 0x35});
    WriteProgramFile("orvetic6.dat", records);
    EXPECT_FALSE(LoadDeepSkyTable());
    EXPECT_FALSE(GetDeepSkyObject(0, ra, dec, mag, kind))
        << "a table that could not be filled has no objects";
}

// A table longer than the build wrote is refused whole; objects placed
// outside the sky in a table of the right size are no objects.
TEST_F(TDeepSkyTableTest, TablesOfAnotherSizeOrObjectsOutsideTheSky)
{
    std::vector<TDeepSkyRecord> records(kDeepSkyRecordCount + 1,
                                        TDeepSkyRecord{1000000, 2000000, 10, 10, 0, 5, 0x35});
    WriteProgramFile("orvetic6.dat", records);
    EXPECT_FALSE(LoadDeepSkyTable());

    records.resize(kDeepSkyRecordCount);
    records[1] = {1000000, 96000000, 10, 10, 0, 5, 0x35};  // Dec 96 degrees
    records[2] = {361000000, 2000000, 10, 10, 0, 5, 0x35}; // RA 361 degrees
    records[3] = {-5000000, 2000000, 10, 10, 0, 5, 0x35};  // RA below 0
    ResetDeepSkyTable();
    WriteProgramFile("orvetic6.dat", records);
    ASSERT_TRUE(LoadDeepSkyTable());
    double ra, dec, mag;
    int32_t kind;
    EXPECT_TRUE(GetDeepSkyObject(0, ra, dec, mag, kind));
    for (const int32_t index : {1, 2, 3})
        EXPECT_FALSE(GetDeepSkyObject(index, ra, dec, mag, kind)) << index;
    EXPECT_EQ(DeepSkyTableDroppedRecords(), 3);
}

// The PGC table: one cut inside a record is refused; galaxies outside the
// sky are left out and counted.
TEST_F(TDeepSkyTableTest, PgcTablesCutShortOrOutsideTheSky)
{
    std::vector<TPackedLeda> galaxies{LedaRecord(1, 50.0, 10.0, 10), LedaRecord(2, 50.0, 96.0, 10),
                                      LedaRecord(3, 500.0, 10.0, 10)};
    const std::string bytes(reinterpret_cast<const char*>(galaxies.data()),
                            galaxies.size() * sizeof(TPackedLeda));
    WriteProgramFile("Catalog/pgc-leda-comp.dat", bytes.substr(0, bytes.size() - 4));
    double ra = 0, dec = 0;
    EXPECT_EQ(FindPGC(1, ra, dec), -1);

    ResetLedaCatalog();
    WriteProgramFile("Catalog/pgc-leda-comp.dat", galaxies);
    EXPECT_EQ(FindPGC(1, ra, dec), 0);
    EXPECT_EQ(FindPGC(2, ra, dec), -1);
    EXPECT_EQ(FindPGC(3, ra, dec), -1);
    EXPECT_EQ(LedaCatalog().DroppedRecords, 2);
}

TEST_F(TDeepSkyTableTest, RecordsPositionsMarksAndRange)
{
    std::vector<TDeepSkyRecord> records(kDeepSkyRecordCount, TDeepSkyRecord{});
    records[0] = {1816000, 27708083, 104, 71, 0, 56, 0x0D};
    records[1] = {2000000, -3000000, 0, 0, 0, 0, 0x50};
    WriteProgramFile("ORVETIC6.DAT", records);
    ASSERT_TRUE(LoadDeepSkyTable());
    EXPECT_TRUE(LoadDeepSkyTable());

    double ra, dec, mag;
    int32_t kind, rac, decc, filterMag, major, minor, pa;
    ASSERT_TRUE(GetDeepSkyObject(0, ra, dec, mag, kind));
    EXPECT_DOUBLE_EQ(ra, 1.816);
    EXPECT_DOUBLE_EQ(dec, 27.708083);
    EXPECT_EQ(mag, 13);
    EXPECT_EQ(kind, 0);
    ASSERT_TRUE(DeepSkyShape(0, major, minor, pa));
    EXPECT_EQ(major, 104);
    EXPECT_EQ(minor, 71);
    EXPECT_EQ(pa, 112);
    ASSERT_TRUE(GetDeepSkyObject(1, ra, dec, mag, kind));
    EXPECT_EQ(mag, 99) << "unknown";
    EXPECT_EQ(kind, 5) << "stored as it is";

    ASSERT_TRUE(DeepSkyPosition(1, rac, decc, filterMag));
    EXPECT_EQ(filterMag, 16);
    ASSERT_TRUE(DeepSkyPosition(0, rac, decc, filterMag));
    EXPECT_EQ(filterMag, 13);
    EXPECT_FALSE(IsDeepSkyMarked(0));
    SetDeepSkyMark(0, true);
    EXPECT_TRUE(IsDeepSkyMarked(0));
    ASSERT_TRUE(DeepSkyPosition(0, rac, decc, filterMag));
    EXPECT_EQ(filterMag, 1);
    SetDeepSkyMark(0, false);
    EXPECT_FALSE(IsDeepSkyMarked(0));

    EXPECT_TRUE(DeepSkyPosition(kDeepSkyRecordCount - 1, rac, decc, filterMag));
    EXPECT_FALSE(DeepSkyPosition(kDeepSkyRecordCount, rac, decc, filterMag));
    EXPECT_FALSE(DeepSkyPosition(-1, rac, decc, filterMag));
    EXPECT_FALSE(GetDeepSkyObject(kDeepSkyRecordCount, ra, dec, mag, kind));
    EXPECT_FALSE(DeepSkyShape(-1, major, minor, pa));
    SetDeepSkyMark(kDeepSkyRecordCount, true);
    EXPECT_FALSE(IsDeepSkyMarked(kDeepSkyRecordCount));
}

// siril's Messier list names each object's NGC or IC number; M40 and M45
// have none.
TEST(MessierIndex, AgreesWithSiril)
{
    std::ifstream in("/usr/share/siril/catalogue/messier.txt");
    if (!in) GTEST_SKIP() << "siril-common is not installed";
    std::string line;
    int32_t compared = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ';');)
            fields.push_back(f);
        if (fields.size() < 6 || fields[0].size() < 2 || fields[0][0] != 'M' || fields[0] == "Code") continue;
        const int32_t m = std::stoi(fields[0].substr(1));
        ASSERT_GE(m, 1);
        ASSERT_LE(m, kMessierCount);
        const int32_t entry = MessierIndex[static_cast<size_t>(m - 1)];
        // The NGC or IC number among the last fields (siril's lines do not
        // all have the same number of fields).
        std::string alias;
        for (size_t k = 6; k < fields.size() && alias.empty(); ++k)
            if (fields[k].starts_with("NGC") || fields[k].starts_with("IC"))
                alias = fields[k].substr(0, fields[k].find('/'));
        ++compared;
        if (m == 24) {
            EXPECT_EQ(alias, "IC4715");
            EXPECT_EQ(entry, 6603) << "the star cloud by its cluster NGC 6603";
        } else if (alias.empty()) {
            EXPECT_EQ(entry, m == 40 ? kMessierNoNumber : kMessierPleiades) << m;
        } else if (alias.starts_with("NGC")) {
            EXPECT_EQ(entry, std::stoi(alias.substr(3))) << m;
        } else {
            ASSERT_TRUE(alias.starts_with("IC")) << alias;
            EXPECT_EQ(entry, kNGCMaxNumber + std::stoi(alias.substr(2))) << m;
        }
    }
    EXPECT_EQ(compared, kMessierCount);
}

} // namespace ov::test::deep_sky_table
