/*
 * Checks the readers of the GSC star catalogue by packing known stars into files of both layouts
 * and reading them back. The helpers at the top turn a list of stars into zone files (old layout)
 * or into region files with a region index (new layout), and queries are compared with that list.
 * The new layout needs orvetic9.dat in the program folder before Open; the star files may follow,
 * up to the first query. Other tests cover faulty files, the decoding of single records, the
 * making of the index and the atlas that uses it.
 */
#include "AtlasPassSupport.h"
#include "CatalogFixtures.h"
#include "EphemerisFixtures.h"
#include "SkyTablesFixture.h"
#include "atlas/GSCRegionIndex.h"
#include "atlas/PlanetSeries.h"
#include "atlas/TGSCProviders.h"
#include "base/ImageProgressHook.h"
#include "base/options/TOVOptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace ov::test::gsc {

using catalogs::TRealStar;

// Both layouts store angles as whole units of 0.00001 degree; rounding, not cutting, keeps the
// error to half a unit. 9.9 becomes 990000.
int64_t Units5(double degrees)
{
    return std::llround(degrees * 100000.0);
}

// Old layout: w0 RA and passband, w1 Dec + 90 with class and flag, w2
// magnitude, position error and magnitude error.
std::string OldRecord(const TRealStar& s, int64_t cls)
{
    std::string r(12, '\0');
    // The RA takes 26 bits, enough for 671 degrees, so a test can also write an RA beyond 360.
    catalogs::PutI32(r, 0, Units5(s.RA) | (int64_t{6} << 26));
    // Adding 90 keeps the Dec positive: -16.716 is stored as 7328400. It takes the 25 bits below
    // the class.
    catalogs::PutI32(r, 4, Units5(s.Dec + 90.0) | (cls << 25) | (int64_t{1} << 28));
    // Eleven bits hold the magnitude in hundredths, so it must lie between 0 and 20.47; a larger
    // one would run into the position error.
    catalogs::PutI32(r, 8, std::llround(s.Mag * 100.0) | (int64_t{12} << 11) | (int64_t{7} << 20));
    return r;
}

// Collects the records per zone file before writing, since the stars of one zone may be spread
// over the list. Stars 3, 10, 17 and so on get class 3, which marks a non-star;
// BothLayoutsMatchTheBox leaves out the same ones, so the two rules must stay alike.
void WriteOldGSC(const std::string& folder, const std::vector<TRealStar>& stars)
{
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < stars.size(); ++i)
        files[OldGSCZoneFileName(stars[i].RA, stars[i].Dec)] += OldRecord(stars[i], i % 7 == 3 ? 3 : 0);
    for (const auto& [name, bytes] : files)
        catalogs::WriteBytes(folder + "/" + name, bytes);
}

// New layout: 12 bytes packed as the region files hold them.
std::string NewRecord(int64_t star, int64_t ra, int64_t dec, int64_t mag, int64_t cls)
{
    std::string r(12, '\0');
    // The provider turns these into AuxA 2.4, AuxB 0.09 and, for passband code 2, Info2 6, which
    // BothLayoutsMatchTheBox expects.
    const int64_t pe = 24, me = 9, band = 2;
    // Star number, 14 bits over two bytes: 9999 = 78 * 128 + 15 gives 78 here and 15 in the upper
    // seven bits of the next byte, whose last bit is the top bit of the RA.
    r[0] = static_cast<char>((star >> 7) & 0x7F);
    r[1] = static_cast<char>(((star & 0x7F) << 1) | ((ra >> 21) & 1));
    r[2] = static_cast<char>((ra >> 13) & 0xFF);
    r[3] = static_cast<char>((ra >> 5) & 0xFF);
    // RA has 22 bits and Dec 19, which limits the offsets from the region's corner to 41.9 and 5.2
    // degrees; neither can be negative.
    r[4] = static_cast<char>(((ra & 31) << 3) | ((dec >> 16) & 7));
    r[5] = static_cast<char>((dec >> 8) & 0xFF);
    r[6] = static_cast<char>(dec & 0xFF);
    r[7] = static_cast<char>(pe >> 1);
    r[8] = static_cast<char>(((pe & 1) << 7) | me);
    // Magnitude in hundredths, 11 bits: 900 = 112 * 8 + 4 gives 112 here and 4 in the top three
    // bits of the next byte.
    r[9] = static_cast<char>(mag >> 3);
    r[10] = static_cast<char>(((mag & 7) << 5) | (band << 1));
    r[11] = static_cast<char>(cls << 4);
    return r;
}

// A region file: a 200-byte text header (offset, two numbers, the count, RA
// origin, one number, Dec origin, one number), then the records, filled up
// to 100 with non-stars.
std::string RegionFile(double raOrigin, double decOrigin, std::string records, int32_t headerCount = -1)
{
    // 1,200 bytes are 100 records. The fillers sit on the region's corner with class 3, so they
    // add no stars to a query.
    while (records.size() < 1200)
        records += NewRecord(9999, 0, 0, 1500, 3);
    char header[201];
    // The padding overshoots and the buffer cuts it: 32 characters of text and 170 blanks are 202,
    // of which snprintf keeps 200 and the final zero. The first number says where the records
    // begin, so it must equal this length. A negative headerCount stands for the true count.
    std::snprintf(header, sizeof header, "200 1 2 %d %.5f 5 %.5f 7%-170s",
                  headerCount < 0 ? static_cast<int>(records.size() / 12) : headerCount, raOrigin, decOrigin,
                  "");
    return std::string(header, 200) + records;
}

// Puts the stars into regions of 2 by 2 degrees numbered from 1 (folder
// N0000) and writes the region index with their centres.
void WriteNewGSC(const std::string& folder, const std::string& programFolder,
                 const std::vector<TRealStar>& stars)
{
    // The Dec needs floor, not a plain cast: -7.5 / 2 = -3.75 has to give box -4 with its corner
    // at -8. Cut to -3, the corner would be -6 and the star's offset negative, which a record
    // cannot hold.
    std::map<std::pair<int, int>, std::vector<size_t>> boxes;
    for (size_t i = 0; i < stars.size(); ++i)
        boxes[{static_cast<int>(stars[i].RA / 2.0), static_cast<int>(std::floor(stars[i].Dec / 2.0))}]
            .push_back(i);
    std::string index(kGSCRegionIndexBytes, '\0');
    int32_t region = 0;
    mkdir((folder + "/N0000").c_str(), 0755);
    for (const auto& [box, members] : boxes) {
        ++region;
        const double ra0 = box.first * 2.0, dec0 = box.second * 2.0;
        std::string records;
        // The star's place in the list becomes its number. All get class 0, so unlike the old
        // layout this one has no non-stars among them.
        for (const size_t i : members)
            records += NewRecord(static_cast<int64_t>(i), Units5(stars[i].RA - ra0),
                                 Units5(stars[i].Dec - dec0), std::llround(stars[i].Mag * 100.0), 0);
        char name[32];
        std::snprintf(name, sizeof name, "/N0000/%04d.GSC", region);
        catalogs::WriteBytes(folder + name, RegionFile(ra0, dec0, records));
        // Four bytes per region: the centre's RA in units of 0.015 degree and its Dec in units of
        // 0.01. A box at RA 100, Dec -18 has its centre at 101, -17 and is stored as 6733 and
        // -1700.
        catalogs::PutI16(index, static_cast<size_t>(region - 1) * 4, std::llround((ra0 + 1.0) / 0.015));
        catalogs::PutI16(index, static_cast<size_t>(region - 1) * 4 + 2, std::llround((dec0 + 1.0) / 0.01));
    }
    // Folder N0000 ends with region 593, so a higher number would have to go to another folder.
    ASSERT_LT(region, 594);
    // The rest of the index points far from every test field.
    for (int32_t r = region; r < kGSCRegions; ++r)
        catalogs::PutI16(index, static_cast<size_t>(r) * 4 + 2, -9000);
    // The index belongs in the program folder, not in the catalogue's. The value -9000 in the
    // unused entries is Dec -90.
    catalogs::WriteBytes(programFolder + "/orvetic9.dat", index);
}

// Keeps two temporary folders apart, one for the catalogue and one that takes the place of the
// program folder while a test runs.
class GSCProviders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = GlobalOptions.ProgramFolder;
        GlobalOptions.ProgramFolder = program.Path() + "/";
    }
    void TearDown() override { GlobalOptions.ProgramFolder = saved; }

    catalogs::TTempFolder folder;
    catalogs::TTempFolder program;
    std::string saved;
};

// Reads the same stars through both providers and expects each to return the stars of the box,
// apart from the non-stars of the old layout.
TEST_F(GSCProviders, BothLayoutsMatchTheBox)
{
    std::vector<TRealStar> stars = catalogs::RealStars();
    WriteOldGSC(folder.Path(), stars);
    WriteNewGSC(folder.Path(), program.Path(), stars);
    // The old layout's non-stars (every seventh from the fourth).
    std::vector<TRealStar> starsOnly;
    for (size_t i = 0; i < stars.size(); ++i)
        if (i % 7 != 3) starsOnly.push_back(stars[i]);

    TOldGSCProvider old;
    TNewGSCProvider fresh;
    ASSERT_TRUE(old.Open());
    ASSERT_TRUE(fresh.Open());
    old.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    fresh.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    // The first field lies across RA 0 and needs stars from both ends of the scale; the last two
    // lie south of the equator.
    for (const auto& [ra, dec, field] : {std::tuple{0.0, 20.0, 1.0},
                                         {359.4, 20.3, 0.6},
                                         {300.0, 40.0, 1.0},
                                         {101.3, -16.7, 1.0},
                                         {2.0, -7.5, 1.0}}) {
        const std::string what = "field " + std::to_string(ra) + " " + std::to_string(dec);
        const std::vector<TSkyItem> a = catalogs::QueryItems(old, ra, dec, field);
        // Positions were rounded to 0.00001 degree in the records, so they can only match within a
        // tolerance.
        catalogs::ExpectBoxMatches(a, starsOnly, {}, ra, dec, field, 1e-5, 2e-5, "old " + what);
        const std::vector<TSkyItem> b = catalogs::QueryItems(fresh, ra, dec, field);
        EXPECT_EQ(fresh.StatusText, "") << what;
        catalogs::ExpectBoxMatches(b, stars, {}, ra, dec, field, 1e-5, 2e-5, "new " + what);
        // Region numbers stay below 594 and are written with five digits, so each name starts with
        // two zeros.
        for (const TSkyItem& item : b) {
            EXPECT_TRUE(item.Name.starts_with("GSC 00")) << item.Name;
            EXPECT_FLOAT_EQ(item.AuxA, 2.4f);
            EXPECT_FLOAT_EQ(item.AuxB, 0.09f);
            EXPECT_EQ(item.Info2, 6);
        }
    }
    // With ShowNonStars the old layout hands out the non-stars too.
    old.ShowNonStars = true;
    catalogs::ExpectBoxMatches(catalogs::QueryItems(old, 300.0, 40.0, 1.0), stars, {}, 300.0, 40.0, 1.0, 1e-5,
                               2e-5, "non-stars");
}

// The region index built from the region files puts each centre within the
// region's box, marks the regions that are missing, and finds the same
// stars; an empty folder writes no index.
TEST_F(GSCProviders, RegionIndexFromTheRegionFiles)
{
    const std::vector<TRealStar> stars = catalogs::RealStars();
    WriteNewGSC(folder.Path(), program.Path(), stars);
    const auto readAll = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string indexPath = program / "orvetic9.dat";
    // Read before the builder writes to the same path, so that the two indexes can be compared.
    const std::string given = readAll(indexPath);
    ASSERT_EQ(given.size(), static_cast<size_t>(kGSCRegionIndexBytes));
    // Low byte first, then taken as signed: the bytes D8 DC make 56536, which is -9000 in 16 bits.
    // Going through uint8_t stops a byte above 127 from filling the upper bits with ones.
    const auto word = [](const std::string& bytes, size_t offset) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) |
                                    (static_cast<uint8_t>(bytes[offset + 1]) << 8));
    };
    // The entries at -9000 are the regions without a file; the builder has to count just as many
    // missing.
    int32_t absent = 0;
    for (size_t r = 0; r < static_cast<size_t>(kGSCRegions); ++r)
        absent += word(given, r * 4 + 2) == -9000;

    int32_t missing = -1;
    std::string error;
    ASSERT_TRUE(WriteGSCRegionIndex(folder.Path(), indexPath, missing, error)) << error;
    EXPECT_EQ(missing, absent);
    const std::string built = readAll(indexPath);
    ASSERT_EQ(built.size(), given.size());
    // The built centre may differ from the box's centre by half a box, 1 degree: 66 units of RA or
    // 100 of Dec.
    for (size_t r = 0; r < static_cast<size_t>(kGSCRegions); ++r) {
        // The fixture's centres are those of the 2-degree boxes.
        EXPECT_LE(std::abs(word(built, r * 4) - word(given, r * 4)), 1.0 / 0.015) << r + 1;
        EXPECT_LE(std::abs(word(built, r * 4 + 2) - word(given, r * 4 + 2)), 1.0 / 0.01) << r + 1;
    }
    TNewGSCProvider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    for (const auto& [ra, dec] : {std::pair{0.0, 20.0}, {359.4, 20.3}, {101.3, -16.7}}) {
        catalogs::ExpectBoxMatches(catalogs::QueryItems(p, ra, dec, 1.0), stars, {}, ra, dec, 1.0, 1e-5, 2e-5,
                                   "built index");
        EXPECT_EQ(p.StatusText, "");
    }

    // Without a region file the builder fails, names the folder and creates nothing.
    catalogs::TTempFolder empty;
    const std::string none = empty / "orvetic9.dat";
    EXPECT_FALSE(WriteGSCRegionIndex(empty.Path(), none, missing, error));
    EXPECT_EQ(error, "No GSC region file in " + empty.Path());
    EXPECT_NE(access(none.c_str(), F_OK), 0);
}

TEST_F(GSCProviders, OldLayoutNamesAndTheBrightestStar)
{
    // Near the equator these numbers fit steps of 5 degrees of RA: 10 / 5 = 2, and -1 counts as
    // 359, which gives 71. Near the pole there are fewer files: RA 359.9 is already in file 1.
    EXPECT_EQ(OldGSCZoneFileName(10.0, -7.5), "S0730_02.cat");
    EXPECT_EQ(OldGSCZoneFileName(359.9, 88.0), "N8230_01.cat");
    EXPECT_EQ(OldGSCZoneFileName(10.0, 88.0), "N8230_00.cat");
    EXPECT_EQ(OldGSCZoneFileName(-1.0, 0.0), "N0000_71.cat");
    EXPECT_EQ(OldGSCZoneFileName(100.0, 80.0), "N7500_03.cat");

    // The magnitude field has no sign, so the record holds 0; the provider has to supply the -1.46
    // itself.
    const TRealStar sirius{101.28696, -16.716, 0.0, 0, 0};
    catalogs::WriteBytes(folder / "S1500_20.cat", OldRecord(sirius, 0));
    TOldGSCProvider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    const std::vector<TSkyItem> items = catalogs::QueryItems(p, 101.3, -16.7, 0.1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].Mag, -1.46f);
    EXPECT_EQ(items[0].Info3, 1);
    // Every cell the field samples is that one file.
    EXPECT_EQ(p.StatusText, "");
}

TEST_F(GSCProviders, RegionFilesAndTheirFaults)
{
    // Region folders by the first bound above the number.
    EXPECT_EQ(GSCRegionFile(593), "N0000/0593.GSC");
    // 593 and 594 lie on the two sides of a folder bound; past region 9537 there is no folder, and
    // the name is empty.
    EXPECT_EQ(GSCRegionFile(594), "N0730/0594.GSC");
    EXPECT_EQ(GSCRegionFile(9537), "S8230/9537.GSC");
    EXPECT_EQ(GSCRegionFolder(9538), "");

    // Only region 1 lies near the test field, at RA 10, Dec 20. Its entry is at offset 0, so the
    // loop begins with the second one; the values stored for it are 667 and 2000.
    std::string index(kGSCRegionIndexBytes, '\0');
    for (int32_t r = 1; r < kGSCRegions; ++r)
        catalogs::PutI16(index, static_cast<size_t>(r) * 4 + 2, -9000);
    catalogs::PutI16(index, 0, std::llround(10.0 / 0.015));
    catalogs::PutI16(index, 2, std::llround(20.0 / 0.01));
    catalogs::WriteBytes(program / "orvetic9.dat", index);
    // In lower case, unlike the names GSCRegionFile returns: the provider has to find the file all
    // the same.
    mkdir((folder / "n0000").c_str(), 0755);
    const std::string path = folder / "n0000/0001.gsc";

    TNewGSCProvider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    // Star 5 measured twice in a row counts once; again after star 6, twice.
    const std::string records = NewRecord(5, 1000, 1000, 900, 0) + NewRecord(5, 1001, 1001, 900, 0) +
                                NewRecord(6, 2000, 2000, 950, 0) + NewRecord(5, 1002, 1002, 900, 0);
    // Written after Open and Configure, which works because the region file is read only when a
    // query needs it.
    catalogs::WriteBytes(path, RegionFile(9.9, 19.9, records));
    std::vector<TSkyItem> items = catalogs::QueryItems(p, 10.0, 20.0, 0.5);
    // Stars 5, 6 and 5 again; the 96 fillers are not handed out.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Name, "GSC 00001/00005");
    EXPECT_EQ(items[2].Name, "GSC 00001/00005");
    // The region's corner plus the offset: 9.9 + 2000 * 0.00001 = 9.92.
    EXPECT_NEAR(items[1].RA, 9.92, 1e-9);

    struct TCase
    {
        std::string Bytes;
        const char* What;
    };
    // Each of these makes the provider refuse the region. The first header gives 99 records
    // although 100 follow; the third puts the records at 99999 in a file of little more than 200
    // bytes.
    const TCase faults[] = {
        {RegionFile(9.9, 19.9, records, 99), "count 99"},
        {RegionFile(9.9, 19.9, records).substr(0, 150), "a short header"},
        {"99999 1 2 100 9.9 5 19.9 7" + std::string(200, ' '), "an offset past the end"},
    };
    for (const TCase& f : faults) {
        // A new provider for each fault, so that neither a loaded region nor an old message
        // carries over.
        TNewGSCProvider q;
        ASSERT_TRUE(q.Open());
        q.Configure(catalogs::CatalogOptionsFor(folder.Path()));
        catalogs::WriteBytes(path, f.Bytes);
        EXPECT_TRUE(catalogs::QueryItems(q, 10.0, 20.0, 0.5).empty()) << f.What;
        EXPECT_EQ(q.StatusText, "GSC " + q.CatalogDir) << f.What;
    }
    // A count above the records the file holds reads those it holds.
    catalogs::WriteBytes(path, RegionFile(9.9, 19.9, records, 20000));
    TNewGSCProvider r;
    ASSERT_TRUE(r.Open());
    r.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    EXPECT_EQ(catalogs::QueryItems(r, 10.0, 20.0, 0.5).size(), 3u);

    // The new layout cannot be opened without its index, even with a region file present.
    unlink((program / "orvetic9.dat").c_str());
    TNewGSCProvider none;
    EXPECT_FALSE(none.Open());
}

// Records whose position lies outside the sky are dropped and counted in
// both layouts; a region whose corner is no place in the sky is refused.
TEST_F(GSCProviders, RecordsOutsideTheSkyAreDroppedAndCounted)
{
    // Old layout: RA up to 620 degrees and Dec past the pole fit the fields.
    catalogs::WriteBytes(folder / "N8230_00.cat", OldRecord({10.0, 89.5, 9.0, 0, 0}, 0) +
                                                      OldRecord({620.0, 89.5, 9.0, 0, 0}, 0) +
                                                      OldRecord({20.0, 90.3, 9.0, 0, 0}, 0));
    // So near the pole the field takes in all hours of RA, so the second polar file exists too,
    // without records.
    catalogs::WriteBytes(folder / "N8230_01.cat", "");
    TOldGSCProvider old;
    ASSERT_TRUE(old.Open());
    old.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    std::vector<TSkyItem> items = catalogs::QueryItems(old, 10.0, 89.8, 1.0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].Dec, 89.5, 1e-9);
    // These are RA 620 and Dec 90.3. Both fit their bit fields, so only a check of the range can
    // catch them.
    EXPECT_EQ(old.DroppedRecords, 2);

    // New layout: one region near the pole.
    std::string index(kGSCRegionIndexBytes, '\0');
    for (int32_t r = 1; r < kGSCRegions; ++r)
        catalogs::PutI16(index, static_cast<size_t>(r) * 4 + 2, -9000);
    catalogs::PutI16(index, 0, std::llround(10.0 / 0.015));
    catalogs::PutI16(index, 2, std::llround(89.0 / 0.01));
    catalogs::WriteBytes(program / "orvetic9.dat", index);
    mkdir((folder / "N0000").c_str(), 0755);
    const std::string path = folder / "N0000/0001.GSC";
    const std::string records = NewRecord(1, Units5(1.0), Units5(0.5), 900, 0) + // Dec 89.0
                                NewRecord(2, Units5(1.5), Units5(1.8), 900, 0) + // Dec 90.3
                                NewRecord(3, Units5(41.0), Units5(0.6), 900, 0); // 41 degrees east
    catalogs::WriteBytes(path, RegionFile(9.0, 88.5, records));
    TNewGSCProvider fresh;
    ASSERT_TRUE(fresh.Open());
    fresh.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    items = catalogs::QueryItems(fresh, 10.0, 89.5, 1.0);
    // Star 3 stays: its RA is 9 + 41 = 50, and at Dec 89.1 it is still inside the field, since the
    // meridians meet at the pole.
    ASSERT_EQ(items.size(), 2u);
    for (const TSkyItem& item : items)
        EXPECT_LE(item.Dec, 90.0);
    EXPECT_EQ(fresh.DroppedRecords, 1);

    // With the corner at RA 330, star 3 comes to 330 + 41 = 371. It is dropped, not wrapped round
    // to 11.
    catalogs::WriteBytes(path, RegionFile(330.0, 88.5, records));
    TNewGSCProvider east;
    ASSERT_TRUE(east.Open());
    east.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    catalogs::QueryItems(east, 10.0, 89.5, 1.0);
    EXPECT_EQ(east.DroppedRecords, 2) << "RA 371 and Dec 90.3";

    // The region's corner beyond the pole or a turn: the region is refused.
    for (const auto& [ra0, dec0] : {std::pair{9.0, 91.0}, std::pair{400.0, 88.5}, std::pair{-1.0, 88.5}}) {
        // A wrong corner would shift all the records, so the whole region is refused and the
        // status text tells it, while a single bad record is dropped and counted.
        catalogs::WriteBytes(path, RegionFile(ra0, dec0, records));
        TNewGSCProvider q;
        ASSERT_TRUE(q.Open());
        q.Configure(catalogs::CatalogOptionsFor(folder.Path()));
        EXPECT_TRUE(catalogs::QueryItems(q, 10.0, 89.5, 1.0).empty()) << ra0 << " " << dec0;
        EXPECT_EQ(q.StatusText, "GSC " + q.CatalogDir) << ra0 << " " << dec0;
    }
}

// Every field of a region record against the record read as 96 bits, most
// significant first: a spare bit, the star number (14), RA (22), Dec (19),
// the position error (9, kept up to 255), the magnitude error (7), the
// magnitude (11), the passband code (4), two spare bits, the class (3).
TEST(GSCRecords, DecodeEveryFieldOfRandomRecords)
{
    // The expected passband for each four-bit code: code 2 gives 6, and codes 10 to 15 all give
    // 99.
    const uint8_t bands[16] = {0, 1, 6, 8, 10, 11, 12, 13, 14, 18, 99, 99, 99, 99, 99, 99};
    std::mt19937 rng(12);
    for (int i = 0; i < 20000; ++i) {
        uint8_t b[12];
        // Record 0 is all zeros and record 1 all ones, the two ends of each field's range.
        for (uint8_t& x : b)
            x = static_cast<uint8_t>(i < 2 ? (i == 0 ? 0x00 : 0xFF) : rng());
        // Builds the number one bit at a time, the highest first: bits(15, 22) starts with the
        // last bit of byte 1 and ends with bit 36, in byte 4.
        const auto bits = [&](int from, int count) {
            int64_t v = 0;
            for (int k = from; k < from + count; ++k)
                v = v * 2 + ((b[k / 8] >> (7 - k % 8)) & 1);
            return v;
        };
        const TGSCRecord r = DecodeGSCRecord(b);
        SCOPED_TRACE(i);
        EXPECT_EQ(r.StarNumber, bits(1, 14));
        EXPECT_EQ(r.RAOffset, bits(15, 22));
        EXPECT_EQ(r.DecOffset, bits(37, 19));
        // Nine bits reach 511, but values above 255 are kept as 255.
        EXPECT_EQ(r.PosError, std::min<int64_t>(bits(56, 9), 255));
        EXPECT_EQ(r.MagError, bits(65, 7));
        EXPECT_EQ(r.Magnitude, bits(72, 11));
        EXPECT_EQ(r.PassBand, bands[bits(83, 4)]);
        EXPECT_EQ(r.Class, bits(89, 3));
        if (::testing::Test::HasFailure()) break;
    }
}

// A region of random records loads each record as the single decoder reads
// it, whether the count is even or odd and whatever the bits.
TEST(GSCRecords, ARegionLoadsEveryRecordAsDecodedAlone)
{
    platform::test::TTempFolder folder;
    std::mt19937 rng(5);
    // At least 100 records each, so that RegionFile adds no fillers and the count stays the one
    // tested.
    for (const int32_t count : {100, 101, 2001}) {
        std::string records(static_cast<size_t>(count) * 12, '\0');
        for (char& c : records)
            c = static_cast<char>(rng());
        // The first records hold all zeros and all ones.
        std::fill_n(records.begin() + 12, 12, static_cast<char>(0xFF));
        std::fill_n(records.begin(), 12, '\0');
        const std::string path = folder.Write("0001.GSC", RegionFile(10.0, 20.0, records));
        TNewGSCPlate plate;
        std::vector<uint8_t> buffer;
        ASSERT_TRUE(plate.Load(path, 1, buffer));
        ASSERT_EQ(plate.Count(), count);
        for (int32_t i = 0; i < count; ++i) {
            // Decodes from the bytes in memory, which lack the file's header, so record i begins
            // at 12 * i.
            const TGSCRecord alone =
                DecodeGSCRecord(reinterpret_cast<const uint8_t*>(records.data()) + 12 * i);
            const TGSCRecord& loaded = plate.Records[static_cast<size_t>(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(loaded.StarNumber, alone.StarNumber);
            EXPECT_EQ(loaded.RAOffset, alone.RAOffset);
            EXPECT_EQ(loaded.DecOffset, alone.DecOffset);
            EXPECT_EQ(loaded.PosError, alone.PosError);
            EXPECT_EQ(loaded.MagError, alone.MagError);
            EXPECT_EQ(loaded.Magnitude, alone.Magnitude);
            EXPECT_EQ(loaded.PassBand, alone.PassBand);
            EXPECT_EQ(loaded.Class, alone.Class);
            if (::testing::Test::HasFailure()) break;
        }
    }
}

// A zone file alone means the old layout. A region file wins over it when both are there, and a
// folder that does not exist gives the new layout.
TEST_F(GSCProviders, CreateChoosesTheLayout)
{
    catalogs::WriteBytes(folder / "N0000_00.cat", "");
    EXPECT_NE(dynamic_cast<TOldGSCProvider*>(CreateGSCProvider(folder.Path()).get()), nullptr);
    mkdir((folder / "N0000").c_str(), 0755);
    catalogs::WriteBytes(folder / "N0000/0001.GSC", "");
    EXPECT_NE(dynamic_cast<TNewGSCProvider*>(CreateGSCProvider(folder.Path()).get()), nullptr);
    EXPECT_NE(dynamic_cast<TNewGSCProvider*>(CreateGSCProvider(folder.Path() + "/nothing").get()), nullptr);
}

// The program makes the region index once, in its own folder, from a copy
// of the GSC in the compressed layout, telling its progress; without region
// files, or when the user stops it, no index is written.
TEST_F(GSCProviders, TheProgramMakesTheRegionIndexOnce)
{
    const std::string index = program / "orvetic9.dat";
    std::string error;
    // The catalogue folder is still empty, so there is nothing to build an index from.
    EXPECT_FALSE(EnsureGSCRegionIndex(folder.Path(), error));
    EXPECT_EQ(error, "GSC orvetic9.dat in " + GlobalOptions.ProgramFolder);
    EXPECT_NE(access(index.c_str(), F_OK), 0);

    const std::vector<TRealStar> stars = catalogs::RealStars();
    WriteNewGSC(folder.Path(), program.Path(), stars);
    // WriteNewGSC also writes an index; it has to go, or nothing would be left to make.
    ASSERT_EQ(std::remove(index.c_str()), 0);
    {
        // Returning false from the hook asks for a stop, here at position 100. The block limits
        // the hook's life to this one call.
        TScopedImageProgressHook stop(
            [](int32_t, int32_t position, int32_t, int32_t) { return position < 100; });
        EXPECT_FALSE(EnsureGSCRegionIndex(folder.Path(), error));
        EXPECT_NE(access(index.c_str(), F_OK), 0) << "stopped: nothing written";
    }
    std::vector<std::pair<int32_t, int32_t>> progress;
    {
        TScopedImageProgressHook hook([&](int32_t total, int32_t position, int32_t, int32_t) {
            progress.emplace_back(total, position);
            return true;
        });
        ASSERT_TRUE(EnsureGSCRegionIndex(folder.Path(), error)) << error;
    }
    ASSERT_FALSE(progress.empty());
    // Progress runs over all region numbers, those without a file included, from 0 to the full
    // count.
    EXPECT_EQ(progress.front(), std::pair(kGSCRegions, 0));
    EXPECT_EQ(progress.back(), std::pair(kGSCRegions, kGSCRegions));
    struct stat st
    {
    };
    ASSERT_EQ(stat(index.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kGSCRegionIndexBytes);

    // The index now exists, so a second call must succeed without a single progress call.
    progress.clear();
    {
        TScopedImageProgressHook hook([&](int32_t total, int32_t position, int32_t, int32_t) {
            progress.emplace_back(total, position);
            return true;
        });
        EXPECT_TRUE(EnsureGSCRegionIndex(folder.Path(), error));
    }
    EXPECT_TRUE(progress.empty()) << "made once";

    TNewGSCProvider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    catalogs::ExpectBoxMatches(catalogs::QueryItems(p, 101.3, -16.7, 1.0), stars, {}, 101.3, -16.7, 1.0, 1e-5,
                               2e-5, "made index");
}

// The atlas with the compressed GSC as its first catalogue: opening it makes
// the missing index, and a folder without the GSC is told in the message.
class GSCIndexInTheAtlas : public atlas_pass::TAtlasPassTest
{
protected:
    // Sets the options in the constructor, so they stand before SetUp and before a test calls
    // Engine.Create.
    GSCIndexInTheAtlas()
    {
        GlobalOptions.ProgramFolder = program.Path() + "/";
        GlobalOptions.Catalog1 = catalogs::CatalogOptionsFor(folder.Path());
        GlobalOptions.Catalog1.FormatID = 1;
        GlobalOptions.Catalog1.SwitchFOV = 3.0;
        GlobalOptions.Catalog2.FormatID = 0;
        Options().Cat1Active = true;
        // The other layers' tables, so that only the GSC can be missing.
        sky_tables::ForgetSkyTables();
        std::filesystem::create_directories(program / "Catalog");
        for (const char* table : {"orveticB.dat", "Catalog/hipparcos.dat"})
            std::filesystem::copy_file(sky_tables::ShippedTablesFolder() + table, program / table);
        ResetPlanetSeries(ephemerides::SeriesFolder());
    }
    // This body runs before the members are destroyed, so the tables are forgotten while the
    // temporary folders still exist.
    ~GSCIndexInTheAtlas() override
    {
        ResetPlanetSeries();
        sky_tables::ForgetSkyTables();
    }

    catalogs::TTempFolder folder;
    catalogs::TTempFolder program;
};

TEST_F(GSCIndexInTheAtlas, OpeningTheAtlasMakesTheIndex)
{
    const std::vector<TRealStar> stars = catalogs::RealStars();
    WriteNewGSC(folder.Path(), program.Path(), stars);
    const std::string index = program / "orvetic9.dat";
    // Leaves the region files without their index, which Create then has to make.
    ASSERT_EQ(std::remove(index.c_str()), 0);
    Engine.Create();
    EXPECT_EQ(access(index.c_str(), F_OK), 0);
    EXPECT_EQ(Engine.OpenFailureText.find("GSC"), std::string::npos) << Engine.OpenFailureText;
    Engine.Chart->SetSize(800, 400);
    Engine.ChartBitmap->SetSize(800, 400);
    // The field of 2.9 is just below the SwitchFOV of 3.0 set for this catalogue.
    Engine.CentreOn(0.0, 20.0, 2.9);
    // Other layers may have stars in the field too, so only those whose provider is the first
    // catalogue count.
    int32_t gsc = 0;
    for (int32_t i = 0; i < Engine.StarCount; ++i)
        gsc += Engine.StarRefs[static_cast<size_t>(i)].Provider ==
               Engine.Providers[TAtlasEngine::kSlotCatalog1].get();
    EXPECT_GT(gsc, 0);
}

// Neither region files nor an index exist here, so Create cannot make one and has to say so.
TEST_F(GSCIndexInTheAtlas, AFolderWithoutTheGSCIsTold)
{
    Engine.Create();
    EXPECT_NE(Engine.OpenFailureText.find("orvetic9.dat in " + GlobalOptions.ProgramFolder),
              std::string::npos)
        << Engine.OpenFailureText;
}

} // namespace ov::test::gsc
