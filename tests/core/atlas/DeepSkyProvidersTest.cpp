/*
 * Checks what the sky providers list for a field and what they report for a single object, using
 * small made-up catalogues and a few shipped tables. A test puts its tables in place, asks for a
 * field through Items, which reduces the answer to a set of item numbers, and then reads single
 * items back with GetItem. The deep-sky provider serves several catalogues through one number
 * space: 0 up for the program's own NGC/IC table, 20000 for Sharpless, 30000 for PK, 50000 for
 * OpenNGC, 100000 for UGC and 1000000 for PGC, each plus a zero-based position. Options, catalogue
 * bitmaps and loaded tables live outside the provider, so a test that swaps a table already read
 * calls the matching Reset function first.
 */
#include "atlas/TBrightStarProvider.h"
#include "atlas/TDeepProvider.h"
#include "atlas/TStarNamesProvider.h"
#include "atlas/TVariableStarsProvider.h"

#include "SkyTablesFixture.h"
#include "atlas/Constellations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace ov::test::deep_sky_providers {

using namespace sky_tables;

// The items of one query, by number.
std::set<int32_t> Items(TSkyProvider& provider, double ra, double dec, double field, double magFaint,
                        int32_t maxCount = 1000)
{
    // Results are asked for from slot 5 up to slot 1999, which leaves room for 1995 references,
    // more than the default maxCount of 1000. Starting above 0 shows that Query honours the first
    // index it is given.
    std::vector<TSkyItemRef> refs(2000);
    const int32_t n = provider.Query(ra, dec, field, -99.0, magFaint, refs, 1999, 5, maxCount);
    std::set<int32_t> items;
    for (int32_t i = 0; i < n; ++i) {
        const TSkyItemRef& r = refs[static_cast<size_t>(5 + i)];
        // A reference names its provider, because an item number has a meaning only within that
        // provider, and its X still holds the not-projected mark since Query works on the sky and
        // not on the chart.
        EXPECT_EQ(r.Provider, &provider);
        EXPECT_EQ(r.X, TSkyItemRef::kNotProjected);
        items.insert(r.Index);
    }
    // The set swallows repeats, so a size below n means that one object was returned twice, for
    // instance by two overlapping search bands.
    EXPECT_EQ(items.size(), static_cast<size_t>(n)) << "each item once";
    return items;
}

class TDeepProviderTest : public TSkyTablesTest
{
protected:
    // The base fixture runs first, then the options and bitmaps are filled, and Open comes last so
    // that it finds them in place. Tests that need Sharpless objects or the OrveticaNGC table
    // switch them on themselves.
    void SetUp() override
    {
        TSkyTablesTest::SetUp();
        GlobalOptions.Atlas.ShowCatPGC = true;
        GlobalOptions.Atlas.ShowCatPK = true;
        GlobalOptions.Atlas.ShowCatSharpless = false;
        // The block has its full length because an item number is a position in it: record 0 is
        // UGC 1 and item 100000. Records left at zero have no magnitude, like UGC 2 below, which
        // the first test expects to be left out even at limit 20.
        std::vector<TUgcRecord> ugc(kUgcCount, TUgcRecord{});
        ugc[0] = UgcRecord(10.0, 20.0, 150, 20, 5, 90);
        ugc[1] = UgcRecord(10.2, 20.1, 0, 20, 5, 90); // no magnitude
        ugc[2] = UgcRecord(10.3, 20.2, 120, 20, 5, 90);
        ugc[2].Word1 |= 1u << 18;                          // hidden
        ugc[5397] = UgcRecord(10.1, 19.9, 120, 20, 5, 90); // UGC 5398
        ugc[kUgcCount - 1] = UgcRecord(359.99, -2.0, 140, 10, 15, 0);
        CatalogBitmaps().BMPCatU2 = PayloadBitmap(ugc);
        std::vector<TNebulaRecord> pk(kPKCount, TNebulaRecord{});
        pk[0] = NebulaRecord(8010021, 263.0, -27.0);
        pk[1] = NebulaRecord(3599012, 263.1, -27.1);
        pk[2] = NebulaRecord(3599013, 263.2, -27.2);
        pk[2].Hidden = 1;
        CatalogBitmaps().BMPCatP1 = PayloadBitmap(pk);
        ASSERT_TRUE(provider_.Open());
    }

    TDeepProvider provider_;
};

TEST_F(TDeepProviderTest, WithoutOpenNGCStillListsUgc)
{
    // Five records are filled, but one is expected: UGC 2 has no magnitude, UGC 3 is hidden, UGC
    // 5398 is left out although it lies in the field at magnitude 12, and the last record is far
    // away.
    EXPECT_EQ(Items(provider_, 10.0, 20.0, 1.0, 20.0), (std::set<int32_t>{100000}));
    EXPECT_EQ(provider_.StatusText, "");
    TSkyItem item;
    ASSERT_TRUE(provider_.GetItem(100000, item, true));
    EXPECT_EQ(item.Name, "UGC 1");
    EXPECT_NEAR(item.RA, 10.0, 1e-3);
    EXPECT_NEAR(item.Dec, 20.0, 1e-3);
    EXPECT_FLOAT_EQ(item.Mag, 15.0f);
    EXPECT_EQ(item.Kind, 0);
    // The axes come back scaled in integer arithmetic. A stored size of 20 gives 416 >> 5 = 13 for
    // the major axis, and the minor axis is made from that result with the ratio code 5: (6 * 13 +
    // 7) >> 4 = 85 >> 4 = 5.
    EXPECT_EQ(item.Info1, (20 * 20 + 16) >> 5);
    EXPECT_EQ(item.Info2, (6 * 13 + 7) >> 4);
    EXPECT_EQ(item.Info3, 90);
    EXPECT_EQ(item.Catalog, 0);
    EXPECT_EQ(item.BV, 99.0f);
    EXPECT_FALSE(item.Marked);
}

TEST_F(TDeepProviderTest, MarkedFaintUgcIsListed)
{
    EXPECT_TRUE(Items(provider_, 10.0, 20.0, 1.0, 14.9).empty());
    provider_.SetItemFlag(100000, true);
    // UGC 1 has magnitude 15.0, just beyond the limit of 14.9, so its mark alone brings it into
    // the list.
    EXPECT_EQ(Items(provider_, 10.0, 20.0, 1.0, 14.9), (std::set<int32_t>{100000}));
    TSkyItem item;
    ASSERT_TRUE(provider_.GetItem(100000, item, true));
    EXPECT_TRUE(item.Marked);
    provider_.SetItemFlag(100000, false);
    EXPECT_TRUE(Items(provider_, 10.0, 20.0, 1.0, 14.9).empty());
    // One past the last UGC record is refused and does not run on into another catalogue's
    // numbers.
    EXPECT_FALSE(provider_.GetItem(100000 + kUgcCount, item, true));
}

TEST_F(TDeepProviderTest, PlanetaryNebulaeFromMagnitude11)
{
    // These nebulae report magnitude 99, unknown, yet the query treats them as magnitude 11:
    // absent at 10.9, present at 11.0. The third record stays out at both limits because it is
    // hidden.
    EXPECT_TRUE(Items(provider_, 263.0, -27.0, 1.0, 10.9).empty());
    provider_.SetItemFlag(30001, true);
    EXPECT_EQ(Items(provider_, 263.0, -27.0, 1.0, 10.9), (std::set<int32_t>{30001}));
    EXPECT_EQ(Items(provider_, 263.0, -27.0, 1.0, 11.0), (std::set<int32_t>{30000, 30001}));
    TSkyItem item;
    ASSERT_TRUE(provider_.GetItem(30000, item, true));
    EXPECT_EQ(item.Name, "PK 001+02.1");
    EXPECT_EQ(item.Kind, 2);
    EXPECT_EQ(item.Info1, 50);
    EXPECT_EQ(item.Info3, 0);
    EXPECT_EQ(item.Mag, 99.0f);
    ASSERT_TRUE(provider_.GetItem(30001, item, true));
    EXPECT_TRUE(item.Marked);
    EXPECT_FALSE(provider_.GetItem(40000, item, true)) << "PN G objects are never handed out";
    GlobalOptions.Atlas.ShowCatPK = false;
    // Item 30001 is still marked here, so switching a catalogue off outweighs the mark.
    EXPECT_TRUE(Items(provider_, 263.0, -27.0, 1.0, 11.0).empty());
}

TEST_F(TDeepProviderTest, HighlightedSharplessWhateverItsClass)
{
    GlobalOptions.Atlas.ShowCatSharpless = true;
    // Sharpless 155 at 344.2, +62.6; every class is 0.
    EXPECT_TRUE(Items(provider_, 344.2, 62.6, 0.5, -1.0).empty());
    // Item 20154 is 20000 plus 154, the zero-based position of Sharpless 155.
    provider_.SetItemFlag(20154, true);
    EXPECT_EQ(Items(provider_, 344.2, 62.6, 0.5, -1.0), (std::set<int32_t>{20154}));
    TSkyItem item;
    ASSERT_TRUE(provider_.GetItem(20154, item, true));
    EXPECT_EQ(item.Name, "Sharpless 155");
    EXPECT_TRUE(item.Marked);
    EXPECT_EQ(item.Kind, 4);
    EXPECT_EQ(item.Info3, 90);
    EXPECT_TRUE(Items(provider_, 344.2, 62.6, 0.5, 10.0).contains(20154));
    provider_.SetItemFlag(20154, false);
    EXPECT_TRUE(Items(provider_, 344.2, 62.6, 0.5, -1.0).empty());
}

TEST_F(TDeepProviderTest, ProgramsTableNamesAndMessier)
{
    CopyShippedTable("orvetic6.dat");
    // SetUp has already opened the provider without this file, so the table is reset before Open
    // is called again.
    ResetDeepSkyTable();
    GlobalOptions.Atlas.OrveticaNGC = true;
    ASSERT_TRUE(provider_.Open());
    TSkyItem item;
    // Positions are one below the catalogue number, so NGC 7000 is record 6999. IC objects follow
    // the NGC block: IC 4725 sits at kNGCMaxNumber + 4724.
    ASSERT_TRUE(provider_.GetItem(6999, item, true));
    EXPECT_EQ(item.Name, "NGC 7000");
    EXPECT_EQ(item.Kind, 4);
    EXPECT_EQ(item.Info3, 90);
    ASSERT_TRUE(provider_.GetItem(223, item, true));
    EXPECT_EQ(item.Name, "NGC 224 = M 31");
    EXPECT_EQ(item.Mag, 4.0f);
    ASSERT_TRUE(provider_.GetItem(204, item, true));
    EXPECT_EQ(item.Name, "NGC 205 = M 110");
    ASSERT_TRUE(provider_.GetItem(kNGCMaxNumber + 4724, item, true));
    EXPECT_EQ(item.Name, "IC 4725 = M 25");
    ASSERT_TRUE(provider_.GetItem(0, item, true));
    EXPECT_EQ(item.Name, "NGC 1") << "M45's marker is no NGC number";

    // M31 and M32 lie about 0.2 degree north and south of this centre, inside the field of 0.45.
    // M110 is at declination 41.685, about 0.61 degree north, and falls outside.
    const std::set<int32_t> m31Field = Items(provider_, 10.68, 41.07, 0.45, 10.0);
    EXPECT_TRUE(m31Field.contains(223));
    EXPECT_TRUE(m31Field.contains(220)) << "M32";
    EXPECT_FALSE(m31Field.contains(204)) << "M110 lies 0.6 degree north";
    provider_.SetItemFlag(223, true);
    ASSERT_TRUE(provider_.GetItem(223, item, true));
    EXPECT_TRUE(item.Marked);
}

TEST_F(TDeepProviderTest, OpenNGCItems)
{
    // The 1001 IC rows come first and take positions 0 to 1000, so NGC 224 becomes item 50000 +
    // 1001. They also make the table long enough to be accepted. The file is written after SetUp
    // opened the provider and no second Open follows, so the query has to pick it up.
    WriteProgramFile(
        "Catalog/OpenNGC/NGC.csv",
        kOpenNGCHeader + OpenNGCICRows(1001) +
            OpenNGCLine("NGC0224", "G", "00:42:44.35", "+41:16:08.6", "177.83", "69.66", "35", "4.36") +
            OpenNGCLine("NGC0221", "G", "00:42:41.83", "+40:51:55.0", "8.66", "6.46", "170", "9.03") +
            OpenNGCLine("NGC0224 NED01", "Dup", "00:42:44.35", "+41:16:08.6") +
            OpenNGCLine("NGC0650", "PN", "01:42:19.69", "+51:34:31.2", "2.70", "1.80", "40", "12.20") +
            OpenNGCLine("NGC1976", "Cl+N", "05:35:16.48", "-05:23:22.8", "90.00", "60.00", "", "4.00") +
            OpenNGCLine("NGC2632", "OCl", "08:40:24.00", "+19:40:00.0", "70.00", "", "", "3.70") +
            OpenNGCLine("NGC9999", "XX", "08:40:24.00", "+19:40:00.0"));
    // M31 lies 0.27 degree north of this centre and is still found with a field of 0.5, so the
    // field is measured outward from the centre and is not a full width.
    const std::set<int32_t> field = Items(provider_, 10.68, 41.0, 0.5, 10.0);
    EXPECT_EQ(field, (std::set<int32_t>{50000 + 1001, 50000 + 1002})) << "the duplicate row is left out";
    EXPECT_EQ(provider_.StatusText, "NGC.csv: 1 malformed lines skipped, the first: NGC kind ? XX");

    TSkyItem item;
    ASSERT_TRUE(provider_.GetItem(50000 + 1001, item, true));
    EXPECT_EQ(item.Name, "NGC 224 = M 31");
    EXPECT_EQ(item.Kind, 0);
    // The table gives 4.36; the item keeps the integer part.
    EXPECT_EQ(item.Mag, 4.0f);
    // Size code 207: 0.24 x 207^2 x 0.6 = 6170 above 5000, then x 0.9.
    EXPECT_EQ(item.Info1, std::lrint(0.9 * std::lrint(0.24 * 207 * 207 * 0.6)));
    EXPECT_EQ(item.Info3, 35);
    ASSERT_TRUE(provider_.GetItem(50000 + 1002, item, true));
    EXPECT_EQ(item.Name, "NGC 221 = M 32");
    // Size code 46 gives 0.24 x 2116 x 0.6 = 304.7, rounded to 305. That is below 5000, so the
    // extra factor 0.9 used for M31 does not apply.
    EXPECT_EQ(item.Info1, std::lrint(0.24 * 46 * 46 * 0.6));
    // The duplicate row before this one is not listed but keeps its position, 1003, so NGC 650 is
    // at 1004 and not at 1003.
    ASSERT_TRUE(provider_.GetItem(50000 + 1004, item, true));
    EXPECT_EQ(item.Name, "NGC 650 = M 76");
    EXPECT_EQ(item.Kind, 2);
    EXPECT_EQ(item.Info1, item.Info2) << "planetary nebulae drawn round";
    EXPECT_EQ(item.Info3, 40) << "but keep their angle";
    ASSERT_TRUE(provider_.GetItem(50000 + 1005, item, true));
    EXPECT_EQ(item.Name, "NGC 1976 = M 42");
    EXPECT_EQ(item.Info1, 2000) << "a sum of 4002 or more";
    // The row has no position angle, and 90 stands in for it.
    EXPECT_EQ(item.Info3, 90);
    ASSERT_TRUE(provider_.GetItem(50000 + 1006, item, true));
    EXPECT_EQ(item.Name, "NGC 2632 = M 44");
    // A cluster takes the factor 0.9 where a galaxy takes 0.6: 0.24 x 16900 x 0.9 = 3650. It is
    // not cut to 2000 as the nebula above is.
    EXPECT_EQ(item.Info1, std::lrint(0.24 * 130 * 130 * 0.9));
    ASSERT_TRUE(provider_.GetItem(50000, item, true));
    EXPECT_EQ(item.Name, "IC 1");
    // The row with the unknown kind XX was skipped as malformed, so it takes no position and the
    // table ends at 1006.
    EXPECT_FALSE(provider_.GetItem(50000 + 1007, item, true));

    provider_.SetItemFlag(50000 + 1001, true);
    ASSERT_TRUE(provider_.GetItem(50000 + 1001, item, true));
    EXPECT_TRUE(item.Marked);
    EXPECT_TRUE(Items(provider_, 10.68, 41.0, 0.5, -10.0).contains(50000 + 1001))
        << "marked: whatever its magnitude";
}

TEST_F(TDeepProviderTest, AnOpenNGCTableTooShortForTheCatalogueIsTold)
{
    WriteProgramFile("Catalog/OpenNGC/NGC.csv",
                     kOpenNGCHeader + OpenNGCLine("NGC0224", "G", "00:42:44.35", "+41:16:08.6", "177.83",
                                                  "69.66", "35", "4.36"));
    const std::set<int32_t> field = Items(provider_, 10.68, 41.0, 0.5, 10.0);
    // A table refused for its length contributes no items at all, not even its one well-formed
    // row.
    EXPECT_TRUE(std::none_of(field.begin(), field.end(), [](int32_t i) { return i >= 50000; }));
    EXPECT_EQ(provider_.StatusText, "NGC.csv: 1 records, too few for the catalogue");
}

TEST_F(TDeepProviderTest, PGCWalkStopsAtTheFirstTooFaintGalaxyOfTheBand)
{
    // Brightest first: magnitude codes 10, 20 (too faint at 13), then a
    // bright one after it that the walk never reaches.
    WriteProgramFile("Catalog/pgc-leda-comp.dat",
                     std::vector<TPackedLeda>{LedaRecord(1, 50.0, 10.0, 10), LedaRecord(2, 120.0, 10.1, 5),
                                              LedaRecord(3, 50.1, 10.1, 20), LedaRecord(4, 50.2, 10.2, 10),
                                              LedaRecord(213321, 50.3, 10.3, 30)});
    // Record 1 is bright enough but lies at RA 120, outside the field. Record 2 ends the walk,
    // which leaves record 3 unlisted although it is as bright as record 0.
    EXPECT_EQ(Items(provider_, 50.0, 10.0, 1.0, 13.0), (std::set<int32_t>{1000000}));
    // The marked galaxy beyond the stop is listed too.
    provider_.SetItemFlag(1000004, true);
    EXPECT_EQ(Items(provider_, 50.0, 10.0, 1.0, 13.0), (std::set<int32_t>{1000000, 1000004}));
    EXPECT_EQ(Items(provider_, 50.0, 10.0, 1.0, 20.0),
              (std::set<int32_t>{1000000, 1000002, 1000003, 1000004}));
    TSkyItem item;
    ASSERT_TRUE(provider_.GetItem(1000004, item, true));
    // The name comes from the number stored in the record, not from the position: record 4 is PGC
    // 213321.
    EXPECT_EQ(item.Name, "PGC 213321");
    EXPECT_EQ(item.Info3, 65);
    EXPECT_FLOAT_EQ(item.Mag, 16.0f);
    EXPECT_TRUE(item.Marked);
    EXPECT_EQ(item.Info1, (100 + 16) >> 5);
    provider_.SetItemFlag(1000004, false);
    EXPECT_EQ(Items(provider_, 50.0, 10.0, 1.0, 13.0), (std::set<int32_t>{1000000}));
    GlobalOptions.Atlas.ShowCatPGC = false;
    EXPECT_TRUE(Items(provider_, 50.0, 10.0, 1.0, 20.0).empty());
}

TEST_F(TDeepProviderTest, FieldsAcrossRAZeroAndNearThePoles)
{
    // The test's PK block holds three nebulae and zeros.
    GlobalOptions.Atlas.ShowCatPK = false;
    // UGC 12921 at RA 359.99.
    EXPECT_TRUE(Items(provider_, 0.01, -2.0, 0.1, 20.0).contains(100000 + kUgcCount - 1));
    // The same record must be found from either side of the RA seam and with a centre given beyond
    // 360. The centre at 0.2 is 0.21 degree away, more than the field of 0.1.
    EXPECT_TRUE(Items(provider_, 359.99, -2.0, 0.1, 20.0).contains(100000 + kUgcCount - 1));
    EXPECT_TRUE(Items(provider_, 360.01, -2.0, 0.1, 20.0).contains(100000 + kUgcCount - 1));
    EXPECT_FALSE(Items(provider_, 0.2, -2.0, 0.1, 20.0).contains(100000 + kUgcCount - 1));

    std::vector<TUgcRecord> ugc(kUgcCount, TUgcRecord{});
    ugc[0] = UgcRecord(10.0, 89.9, 100, 5, 5, 0);
    ugc[1] = UgcRecord(190.0, 89.95, 100, 5, 5, 0);
    ugc[2] = UgcRecord(100.0, -89.9, 100, 5, 5, 0);
    // The queries above have already used the UGC block from SetUp, so the lists are reset before
    // another block takes its place.
    ResetDeepSkyLists();
    CatalogBitmaps().BMPCatU2 = PayloadBitmap(ugc);
    // Close to the pole RA differences mean little: the first galaxy is 90 degrees away in RA but
    // only about 0.14 degree on the sky, and the second about 0.11.
    EXPECT_EQ(Items(provider_, 100.0, 89.9, 0.2, 20.0), (std::set<int32_t>{100000, 100001}));
    // This centre and the galaxy face each other across the south pole, each 0.1 degree from it,
    // so they are 0.2 degree apart, right at the edge of the field.
    EXPECT_EQ(Items(provider_, 280.0, -89.9, 0.2, 20.0), (std::set<int32_t>{100002}));
}

TEST_F(TDeepProviderTest, MaxCount)
{
    GlobalOptions.Atlas.OrveticaNGC = true;
    CopyShippedTable("orvetic6.dat");
    ResetDeepSkyTable();
    ASSERT_TRUE(provider_.Open());
    // Virgo: hundreds of galaxies.
    EXPECT_GT(Items(provider_, 187.0, 12.5, 3.0, 16.0).size(), 100u);
    EXPECT_EQ(Items(provider_, 187.0, 12.5, 3.0, 16.0, 17).size(), 17u);
    std::vector<TSkyItemRef> refs(10);
    // Slots 6 to 9 are free, four in number, and that limit wins over the maxCount of 100.
    EXPECT_EQ(provider_.Query(187.0, 12.5, 3.0, -99, 16.0, refs, 9, 6, 100), 4) << "never beyond LastIndex";
}

TEST_F(TSkyTablesTest, BrightStarWalkStopsAtTheFirstTooFaintStarOfTheBand)
{
    WriteProgramFile("Catalog/hipparcos.dat",
                     std::vector<TCompHipStar>{
                         HipStar(32349, 101.287, -16.716, -1.44, 1), HipStar(10, 100.5, -16.5, 2.0, 150),
                         HipStar(11, 200.0, -16.5, 3.0, 0), HipStar(12, 101.0, -16.0, 5.0, 511),
                         HipStar(13, 101.5, -16.2, 4.0, 0), HipStar(14, 250.0, 40.0, 6.0, 0)});
    TBrightStarProvider provider;
    ASSERT_TRUE(provider.Open());
    // The provider's own MaxMag applies together with the limit passed to Query. It is set high
    // here so that the limit of the query decides, and lowered to 1.0 further on so that only the
    // star at -1.44 remains.
    provider.MaxMag = 20.0;
    // HIP 11 lies outside in RA but inside the band: it does not stop the
    // walk; HIP 12 is too faint and does, so HIP 13 is never reached.
    EXPECT_EQ(Items(provider, 101.0, -16.5, 1.0, 4.5), (std::set<int32_t>{0, 1}));
    // With the fainter limit nothing stops the walk. Record 2 is still left out for its RA and
    // record 5 for its declination.
    EXPECT_EQ(Items(provider, 101.0, -16.5, 1.0, 9.0), (std::set<int32_t>{0, 1, 3, 4}));
    provider.MaxMag = 1.0;
    EXPECT_EQ(Items(provider, 101.0, -16.5, 1.0, 9.0), (std::set<int32_t>{0}));

    TSkyItem item;
    ASSERT_TRUE(provider.GetItem(0, item, true));
    EXPECT_EQ(item.Name, "HIP 32349");
    // The record was written with 101.287 and -16.716; the finer values expected here do not come
    // from it.
    EXPECT_DOUBLE_EQ(item.RA, 101.28708) << "a fixed position";
    EXPECT_DOUBLE_EQ(item.Dec, -16.71611);
    EXPECT_FLOAT_EQ(item.Mag, -1.44f);
    EXPECT_FLOAT_EQ(item.BV, -0.99f);
    EXPECT_EQ(item.Kind, 5);
    EXPECT_EQ(item.Catalog, 10);
    ASSERT_TRUE(provider.GetItem(1, item, true));
    // The colour code counts hundredths from -1: 150 gives 150 / 100 - 1 = 0.5, and the code 1 of
    // the first star gives -0.99.
    EXPECT_FLOAT_EQ(item.BV, 0.5f);
    ASSERT_TRUE(provider.GetItem(3, item, true));
    EXPECT_EQ(item.BV, 99.0f) << "colour code above 510";
    EXPECT_FALSE(provider.GetItem(6, item, true));
    EXPECT_FALSE(provider.GetItem(-1, item, true));
}

TEST_F(TSkyTablesTest, StarNamesProvider)
{
    TStarNamesProvider provider;
    // Open succeeds without a table too; the provider then simply lists nothing.
    EXPECT_TRUE(provider.Open());
    EXPECT_TRUE(Items(provider, 0.0, -90.0, 1.0, 20.0).empty()) << "no table: nothing at the pole";
    // The first Open and query ran without the file, so the designations are reset before it is
    // opened again.
    ResetStarDesignations();
    CopyShippedTable("orveticA.dat");
    ASSERT_TRUE(provider.Open());
    // Orion's belt and sword at magnitude 3.
    const std::set<int32_t> orion = Items(provider, 83.8, -1.5, 1.5, 3.0);
    std::set<std::string> names;
    for (const int32_t i : orion) {
        TSkyItem item;
        ASSERT_TRUE(provider.GetItem(i, item, true));
        EXPECT_EQ(item.Kind, 10);
        EXPECT_LE(item.Mag, 3.0f);
        names.insert(item.Name);
    }
    // Names are the bare Greek letters, without the constellation.
    EXPECT_TRUE(names.contains("\u03B5")) << "Alnilam";
    EXPECT_TRUE(names.contains("\u03B6")) << "Alnitak";
    EXPECT_TRUE(names.contains("\u03B4")) << "Mintaka";
    TSkyItem item;
    EXPECT_FALSE(provider.GetItem(kStarDesignationCount, item, true));
}

TEST_F(TSkyTablesTest, VariableStarsProvider)
{
    const int32_t lyr = ConstellationIndex("LYR");
    // The first number of each record encodes the designation: 594 is read back as RR, while 32768
    // + 335 is read back as the numbered form V0335.
    WriteProgramFile("orveticB.dat",
                     std::vector<TGCVSItem>{VariableStar(594, lyr, 291.366, 42.784, 7.1),
                                            VariableStar(32768 + 335, lyr, 291.5, 42.9, 12.5)});
    TVariableStarsProvider provider;
    ASSERT_TRUE(provider.Open());
    EXPECT_EQ(Items(provider, 291.4, 42.8, 0.5, 10.0), (std::set<int32_t>{0}));
    provider.SetItemFlag(1, true);
    // The second star has magnitude 12.5, beyond the limit of 10, and is listed because it is
    // marked.
    EXPECT_EQ(Items(provider, 291.4, 42.8, 0.5, 10.0), (std::set<int32_t>{0, 1}));
    TSkyItem item;
    ASSERT_TRUE(provider.GetItem(0, item, true));
    EXPECT_EQ(item.Name, "RR LYR");
    EXPECT_EQ(item.Kind, 11);
    EXPECT_FLOAT_EQ(item.Mag, 7.1f);
    EXPECT_FALSE(item.Marked);
    ASSERT_TRUE(provider.GetItem(1, item, true));
    EXPECT_EQ(item.Name, "V0335 LYR");
    EXPECT_TRUE(item.Marked);
    EXPECT_FALSE(provider.GetItem(2, item, true));
}

} // namespace ov::test::deep_sky_providers
