#include "CatalogFixtures.h"

#include "atlas/TGaiaCompProvider.h"
#include "atlas/TUcac4CompProvider.h"
#include "atlas/TUcac4Provider.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

namespace ov {
namespace compressed_cells_test {

using namespace test::catalogs;

template <class TProvider> void OpenOn(TProvider& provider, const std::string& folder)
{
    EXPECT_TRUE(provider.Open());
    provider.Configure(CatalogOptionsFor(folder));
    provider.Prepare();
}

struct TCellField
{
    double RA, Dec, Field;
};

// Fields of the real stars, and the fields beside each bright star.
std::vector<TCellField> OracleFields()
{
    std::vector<TCellField> fields = {{0.0, 20.0, 1.0},   {359.4, 20.3, 1.6}, {123.0, -89.6, 1.2},
                                      {305.0, 40.0, 1.0}, {305.0, 40.0, 2.5}, {11.0, 75.0, 3.0}};
    for (const TRealStar& s : LoadEphemStars())
        fields.push_back(
            {s.RA + 1.1 / std::cos(s.Dec * kDegToRad), std::clamp(s.Dec - 0.9, -90.0, 90.0), 2.0});
    return fields;
}

// The real stars, and one where the box of a field near the pole reaches a
// cell beyond the centre's RA steps (the field at RA 11, +75, 3 degrees).
std::vector<TRealStar> CellStars()
{
    std::vector<TRealStar> stars = RealStars();
    stars.push_back({24.5, 75.0, 9.0});
    return stars;
}

// Every oracle field over the cell stars written as Prefix cells: each query
// answers exactly the stars of its box, named Name, magnitudes held to
// 1 / MagUnit.
template <class TProvider>
void ExpectCellQueriesMatch(const std::string& prefix, bool gaia, const std::string& name, double magUnit,
                            int32_t catalog)
{
    TTempFolder folder;
    const std::vector<TRealStar> stars = CellStars();
    WriteCells(folder.Path(), prefix, stars, gaia);
    TProvider provider;
    OpenOn(provider, folder.Path());
    std::vector<TFixtureEntry> entries;
    for (size_t i = 0; i < stars.size(); ++i)
        entries.push_back({i, name, std::llround(stars[i].Mag * magUnit) / magUnit});
    const double unit = 1.0 / 86400.0;
    // Cells without stars have no file here: a real catalogue has them all,
    // so the status text says nothing about the search.
    for (const TCellField& f : OracleFields()) {
        const std::vector<TSkyItem> items = QueryItems(provider, f.RA, f.Dec, f.Field);
        ExpectBoxMatches(items, stars, entries, f.RA, f.Dec, f.Field, unit, 2.0 * unit + 1e-5,
                         name + " at " + std::to_string(f.RA) + " " + std::to_string(f.Dec));
        for (const TSkyItem& item : items)
            EXPECT_EQ(item.Catalog, catalog);
    }
}

TEST(CompressedCells, Ucac4QueriesAnswerTheStarsOfTheBox)
{
    ExpectCellQueriesMatch<TUcac4CompProvider>("z", false, "UCAC4 [compressed]", 10.0,
                                               kSkySourceUcac4Compressed);
}

TEST(CompressedCells, GaiaQueriesAnswerTheStarsOfTheBox)
{
    ExpectCellQueriesMatch<TGaiaCompProvider>("g", true, "GAIA_DR2", 1000.0, kSkySourceGaiaCompressed);
}

TEST(CompressedCells, CellOfFoldsRAAndHoldsDecAtThePoles)
{
    const struct
    {
        double RA, Dec;
        int32_t RAIndex, DecIndex;
    } cases[] = {{0.0, 0.0, 0, 30},    {360.0, 0.0, 0, 30},   {359.999, -90.0, 29, 0}, {-12.5, 89.99, 28, 59},
                 {725.0, 90.0, 0, 59}, {11.999, -95.0, 0, 0}, {12.0, 95.0, 1, 59},     {-720.0, -87.0, 0, 1}};
    for (const auto& c : cases) {
        const TCellIndex cell = CompressedCellOf(c.RA, c.Dec);
        EXPECT_EQ(cell.RA, c.RAIndex) << c.RA;
        EXPECT_EQ(cell.Dec, c.DecIndex) << c.Dec;
        EXPECT_EQ(GaiaCompCellOf(c.RA, c.Dec), cell);
    }
    EXPECT_EQ(CompressedCellName("z", {29, 7}), "z07_29.cmp");
    EXPECT_EQ(CompressedCellName("ga", {0, 59}), "ga59_00.cmp");
}

// Near the pole the rows ask more RA steps, 31 of 12 degrees above 86 (every
// cell of the row); a field wider than 12 / cos Dec steps by whole cells.
TEST(CompressedCells, CellsForFieldSampling)
{
    std::array<TCellIndex, kMaxCellsForField> cells;
    ASSERT_EQ(TCompressedCellProvider::CellsForField(100.0, 87.0, 1.0, cells), 9 + 31 + 31);
    std::set<int32_t> top;
    for (int32_t i = 9 + 31; i < 71; ++i) {
        EXPECT_EQ(cells[static_cast<size_t>(i)].Dec, 59);
        top.insert(cells[static_cast<size_t>(i)].RA);
    }
    EXPECT_EQ(top.size(), 30u);
    // Steps of 12 degrees, then the box edges 20 / cos 20 away.
    ASSERT_EQ(TCompressedCellProvider::CellsForField(6.0, 0.0, 20.0, cells), 15);
    EXPECT_EQ(cells[0], CompressedCellOf(6.0 - 12.0, -20.0));
    EXPECT_EQ(cells[2], CompressedCellOf(18.0, -20.0));
    EXPECT_EQ(cells[3], CompressedCellOf(6.0 - 21.3, -20.0));
    EXPECT_EQ(cells[4], CompressedCellOf(6.0 + 21.3, -20.0));
    EXPECT_EQ(cells[6], CompressedCellOf(6.0, 0.0));
    // The box at +75 reaches 14.4 degrees of RA, beyond the 11.6-degree
    // steps of cos 75: its edges are sampled.
    ASSERT_EQ(TCompressedCellProvider::CellsForField(11.0, 75.0, 3.0, cells), 15);
    EXPECT_EQ(cells[4], CompressedCellOf(11.0 + 14.4, 72.0));
    // Near the pole where the box takes every RA, the rows step round the
    // whole circle: at most 99 cells.
    EXPECT_LE(TCompressedCellProvider::CellsForField(0.0, 88.0, 3.0, cells), kMaxCellsForField);
    EXPECT_LE(TCompressedCellProvider::CellsForField(0.0, -80.0, 3.0, cells), kMaxCellsForField);
}

// Brightest first: the first star inside the Dec limits that is fainter
// than the window ends its cell; one outside the limits does not.
TEST(CompressedCells, GaiaScanStopsAtTheFirstFainterStarInside)
{
    TTempFolder folder;
    const std::string bytes =
        PackedGaiaRecord({30.0, 10.0, 0}, 8000, 0) + PackedGaiaRecord({30.0, 11.5, 0}, 13000, 0) +
        PackedGaiaRecord({30.1, 10.1, 0}, 9000, 2248) + PackedGaiaRecord({30.2, 10.2, 0}, 13000, 0) +
        PackedGaiaRecord({30.3, 10.3, 0}, 9500, 0);
    WriteBytes(folder / "g33_02.cmp", bytes);
    WriteBytes(folder / "g00_00.cmp", "");
    TGaiaCompProvider provider;
    OpenOn(provider, folder.Path());
    ASSERT_EQ(provider.Layout, "g");
    std::vector<TSkyItem> items = QueryItems(provider, 30.1, 10.1, 0.5, -99.0, 12.0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0].Mag, 8.0f);
    EXPECT_EQ(items[0].BV, 99.0f);
    EXPECT_FLOAT_EQ(items[1].Mag, 9.0f);
    // Colour code 2248: BP - RP = 1.0.
    EXPECT_NEAR(items[1].BV, BVFromBpRp(1.0), 1e-6);
    EXPECT_EQ(items[1].Catalog, kSkySourceGaiaCompressed);
    EXPECT_EQ(items[1].Name, "GAIA_DR2");
    // A window wide enough lets all four inside stars through.
    EXPECT_EQ(QueryItems(provider, 30.1, 10.1, 0.5, -99.0, 13.0).size(), 4u);
}

// The offset fields reach a little past their cell: records of the last
// column past RA 360 and of the top row past the pole are dropped and
// counted, in both kinds of cell.
TEST(CompressedCells, RecordsOutsideTheSkyAreDroppedAndCounted)
{
    const std::vector<TRealStar> stars = {{359.9, 88.0, 9.0}, {360.1, 88.0, 9.5}, {350.0, 90.02, 10.0}};
    for (const bool gaia : {false, true}) {
        TTempFolder folder;
        const std::string prefix = gaia ? "g" : "z";
        for (int32_t row = 58; row <= 59; ++row)
            for (int32_t column = 0; column < 30; ++column)
                WriteBytes(folder / CellName(prefix, row, column), "");
        std::string bytes;
        for (const TRealStar& s : stars)
            bytes += gaia ? PackedGaiaRecord(s, std::llround(s.Mag * 1000.0), 0) : CompactUcac4Record(s);
        WriteBytes(folder / CellName(prefix, 59, 29), bytes);
        std::unique_ptr<TSkyProvider> provider;
        if (gaia)
            provider = std::make_unique<TGaiaCompProvider>();
        else
            provider = std::make_unique<TUcac4CompProvider>();
        OpenOn(*provider, folder.Path());
        for (const auto& [ra, dec] :
             {std::pair{359.95, 88.0}, std::pair{0.05, 88.0}, std::pair{10.0, 89.8}}) {
            const std::vector<TSkyItem> items = QueryItems(*provider, ra, dec, 0.4);
            for (const TSkyItem& item : items) {
                EXPECT_LT(item.RA, 360.0) << gaia << " " << ra << " " << dec;
                EXPECT_LE(item.Dec, 90.0) << gaia << " " << ra << " " << dec;
            }
        }
        const std::vector<TSkyItem> items = QueryItems(*provider, 359.95, 88.0, 0.4);
        ASSERT_EQ(items.size(), 1u) << gaia;
        EXPECT_NEAR(items[0].RA, 359.9, 1e-4);
        EXPECT_EQ(provider->DroppedRecords, 2) << gaia;
    }
}

// In the second layout stored magnitudes above 0 read 1.2 mag fainter; 0
// stays 0.
TEST(CompressedCells, GaiaSecondLayoutAddsOnePointTwo)
{
    TTempFolder folder;
    WriteBytes(folder / "GA33_02.CMP",
               PackedGaiaRecord({30.0, 10.0, 0}, 0, 0) + PackedGaiaRecord({30.1, 10.1, 0}, 5000, 0));
    TGaiaCompProvider provider;
    OpenOn(provider, folder.Path());
    ASSERT_EQ(provider.Layout, "ga");
    std::vector<TSkyItem> items = QueryItems(provider, 30.1, 10.1, 0.5);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0].Mag, 0.0f);
    EXPECT_FLOAT_EQ(items[1].Mag, 6.2f);
    EXPECT_EQ(items[1].Name, "GAIA DR2");
    EXPECT_EQ(QueryItems(provider, 30.1, 10.1, 0.5, -99.0, 6.1).size(), 1u);
    EXPECT_EQ(QueryItems(provider, 30.1, 10.1, 0.5, 0.001, 6.2).size(), 1u);
}

// The first layout only when a "g" probe cell exists and no "ga" one.
TEST(CompressedCells, GaiaLayoutProbes)
{
    const struct
    {
        std::vector<std::string> Files;
        const char* Layout;
    } cases[] = {{{}, "ga"},
                 {{"g00_00.cmp"}, "g"},
                 {{"G59_29.CMP"}, "g"},
                 {{"g30_00.cmp", "ga19_29.cmp"}, "ga"},
                 {{"g19_29.cmp", "g10_10.cmp"}, "g"},
                 {{"g10_10.cmp"}, "ga"}};
    for (const auto& c : cases) {
        TTempFolder folder;
        for (const std::string& f : c.Files)
            WriteBytes(folder / f, "");
        TGaiaCompProvider provider;
        OpenOn(provider, folder.Path());
        EXPECT_EQ(provider.Layout, c.Layout) << (c.Files.empty() ? "" : c.Files[0]);
    }
}

TEST(CompressedCells, BVFromBpRpFitAndClamps)
{
    EXPECT_DOUBLE_EQ(BVFromBpRp(-3.0), -1.0);
    EXPECT_DOUBLE_EQ(BVFromBpRp(3.0), 1.8);
    EXPECT_NEAR(BVFromBpRp(-0.5), -0.2055, 1e-12);
    EXPECT_NEAR(BVFromBpRp(0.0), (0.02441 - 0.01842) * 0.85, 1e-12);
    EXPECT_NEAR(BVFromBpRp(1.0), 0.7998245, 1e-9);
    EXPECT_NEAR(BVFromBpRp(2.5), 1.8, 0.5);
}

// A missing cell is reported and the others served; the "Compressed" folder
// and partial records; the choice between the two UCAC4 providers.
TEST(CompressedCells, Ucac4CellsInTheirFoldersAndTheProviderChoice)
{
    TTempFolder folder;
    std::filesystem::create_directory(folder / "COMPRESSED");
    // Two whole records and one byte of a third.
    WriteBytes(folder / "COMPRESSED/z33_02.cmp",
               CompactUcac4Record({30.0, 10.0, 12.3}) + CompactUcac4Record({30.1, 10.1, 25.5}) + "x");
    TUcac4CompProvider provider;
    OpenOn(provider, folder.Path());
    std::vector<TSkyItem> items = QueryItems(provider, 30.05, 10.05, 0.5, -99.0, 30.0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0].Mag, 12.3f);
    EXPECT_FLOAT_EQ(items[1].Mag, 25.5f);
    EXPECT_NEAR(items[1].RA, 30.1, 1.0 / 86400.0);
    EXPECT_NEAR(items[1].Dec, 10.1, 1.0 / 86400.0);
    EXPECT_EQ(items[0].Name, "UCAC4 [compressed]");
    EXPECT_EQ(items[0].GetCatalogDesignation(), "");
    EXPECT_EQ(provider.StatusText, "");
    // The window's ends are cut to 0.1 mag.
    EXPECT_EQ(QueryItems(provider, 30.05, 10.05, 0.5, 12.39, 25.59).size(), 2u);
    EXPECT_EQ(QueryItems(provider, 30.05, 10.05, 0.5, 12.4, 25.5).size(), 1u);
    // Among cells that do not exist.
    items = QueryItems(provider, 35.9, 10.05, 6.0, -99.0, 30.0);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(provider.StatusText, "UCAC4 Compressed " + folder.Path() + "/");
    TGaiaCompProvider gaia;
    OpenOn(gaia, folder.Path());
    QueryItems(gaia, 30.0, 10.0, 0.5);
    EXPECT_EQ(gaia.StatusText, "GAIA2 compressed " + folder.Path() + "/");
    TSkyItem item;
    EXPECT_FALSE(provider.GetItem(2, item, true));

    EXPECT_NE(dynamic_cast<TUcac4Provider*>(CreateUcac4Provider(folder.Path()).get()), nullptr);
    WriteBytes(folder / "COMPRESSED/Z00_00.CMP", "");
    EXPECT_NE(dynamic_cast<TUcac4CompProvider*>(CreateUcac4Provider(folder.Path()).get()), nullptr);
    EXPECT_NE(dynamic_cast<TUcac4CompProvider*>(CreateUcac4Provider(folder.Path() + "/").get()), nullptr);
    EXPECT_NE(dynamic_cast<TUcac4Provider*>(CreateUcac4Provider("").get()), nullptr);
}

// A cell as dense as the catalogue's, scanned many records at a time: the
// stars of the box (and of the magnitude window) exactly, and a query cut
// by MaxCount or LastIndex writes the first references of the whole answer
// in the same order and nothing beyond them.
TEST(CompressedCells, DenseCellAnswersInFileOrderUpToTheLimit)
{
    TTempFolder folder;
    std::mt19937 rng(30);
    std::uniform_real_distribution<double> ra(180.0, 192.0), dec(0.0, 3.0), mag(8.0, 20.0);
    // Eight and one at a time, as the scan takes them, meet in it.
    std::vector<TRealStar> stars(3006);
    for (TRealStar& s : stars)
        s = {ra(rng), dec(rng), std::round(mag(rng) * 10.0) / 10.0};
    WriteCells(folder.Path(), "z", stars, false);
    TUcac4CompProvider provider;
    OpenOn(provider, folder.Path());
    const double unit = 1.0 / 86400.0;
    const TCellField fields[] = {{186.0, 1.5, 1.0}, {186.0, 1.5, 0.3}, {180.4, 0.2, 0.5}, {191.0, 2.9, 2.0}};
    for (const TCellField& f : fields) {
        const std::string what = std::to_string(f.RA) + " " + std::to_string(f.Dec);
        ExpectBoxMatches(QueryItems(provider, f.RA, f.Dec, f.Field), stars, {}, f.RA, f.Dec, f.Field, unit,
                         2.0 * unit + 1e-5, what);
        std::vector<TRealStar> bright;
        for (const TRealStar& s : stars)
            if (s.Mag <= 14.0) bright.push_back(s);
        ExpectBoxMatches(QueryItems(provider, f.RA, f.Dec, f.Field, -99.0, 14.0), bright, {}, f.RA, f.Dec,
                         f.Field, unit, 2.0 * unit + 1e-5, what + " to 14");
    }

    std::vector<TSkyItemRef> all(4000);
    const int32_t n = provider.Query(186.0, 1.5, 1.0, -99.0, 99.0, all, 3999, 0, 4000);
    ASSERT_GT(n, 100);
    for (int32_t i = 1; i < n; ++i)
        ASSERT_LT(all[static_cast<size_t>(i - 1)].Index, all[static_cast<size_t>(i)].Index);
    for (const int32_t k : {0, 1, 3, 4, 5, 9, n - 1, n}) {
        for (const bool byLastIndex : {false, true}) {
            SCOPED_TRACE(std::to_string(k) + (byLastIndex ? " by LastIndex" : " by MaxCount"));
            std::vector<TSkyItemRef> refs(static_cast<size_t>(n) + 10);
            for (TSkyItemRef& r : refs)
                r.Index = -7;
            const int32_t got = byLastIndex
                                    ? provider.Query(186.0, 1.5, 1.0, -99.0, 99.0, refs, 2 + k - 1, 2, n + 5)
                                    : provider.Query(186.0, 1.5, 1.0, -99.0, 99.0, refs, n + 9, 2, k);
            ASSERT_EQ(got, k);
            for (size_t i = 0; i < refs.size(); ++i) {
                const bool written = i >= 2 && i < static_cast<size_t>(2 + k);
                EXPECT_EQ(refs[i].Index, written ? all[i - 2].Index : -7) << i;
            }
        }
    }
    // With the vector switch off (no AVX2 scan), one at a time: the same.
    const bool permitted = platform::GetPermitSSE();
    platform::SetPermitSSE(false);
    std::vector<TSkyItemRef> quads(4000);
    const int32_t m = provider.Query(186.0, 1.5, 1.0, -99.0, 99.0, quads, 3999, 0, 4000);
    platform::SetPermitSSE(permitted);
    ASSERT_EQ(m, n);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(quads[static_cast<size_t>(i)].Index, all[static_cast<size_t>(i)].Index) << i;
}

// The cells' records read one by one in file order, as the query read them
// before its strips of RA: the item numbers of those inside the query's box
// and magnitude window, plate by plate in cache order.
std::vector<int32_t> FileOrderAnswer(const TUcac4CompProvider& provider, double ra, double dec, double field,
                                     double magFaint)
{
    const TPlateQueryBox box = MakePlateQueryBox(provider, ra, dec, field, -99.0, magFaint, 1.0, 10.0);
    std::vector<int32_t> answer;
    for (int32_t p = 0; p < provider.Cache.Plates.Count(); ++p) {
        const auto* plate = static_cast<const TUcac4CompPlate*>(provider.Cache.Plates.GetItem(p));
        if (!plate->InUse) continue;
        const TRAWindow window = box.RAWindow(kCellUnitsPerDegree, plate->RA0);
        const TUnitRange decRange(RoundClamped((dec - plate->Dec0 - field) * kCellUnitsPerDegree),
                                  RoundClamped((dec - plate->Dec0 + field) * kCellUnitsPerDegree));
        for (int32_t i = 0; i < plate->Count(); ++i) {
            const TCompactUcac4Item& r = plate->Records[static_cast<size_t>(i)];
            if (window.Contains(r.RAOffset()) && decRange.Contains(r.DecOffset()) &&
                box.MagRange().Contains(r.Magnitude()))
                answer.push_back((p << kPlateIndexShift) + i);
        }
    }
    return answer;
}

// Dense cells on both sides of RA 0: every query, across RA 0 or not, from a
// sliver to more than a whole cell, with and without the vector scan,
// answers the records of its box in file order, the same item numbers as
// reading each cell's records one by one.
TEST(CompressedCells, StripsOfRAAnswerAsTheRecordsInFileOrder)
{
    TTempFolder folder;
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> ra(-12.0, 12.0), dec(0.0, 6.0), mag(8.0, 20.0);
    std::vector<TRealStar> stars(8000);
    for (TRealStar& s : stars) {
        const double r = ra(rng);
        s = {r < 0.0 ? r + 360.0 : r, dec(rng), std::round(mag(rng) * 10.0) / 10.0};
    }
    // Stars on the cells' edges and on strip edges.
    for (const double r : {0.0, 11.999999, 348.0, 359.999999, 0.09481481, 0.09482639, 3.5})
        stars.push_back({r, 1.5, 10.0});
    WriteCells(folder.Path(), "z", stars, false);
    TUcac4CompProvider provider;
    OpenOn(provider, folder.Path());
    const struct
    {
        double RA, Dec, Field, MagFaint;
    } cases[] = {{0.0, 1.5, 1.0, 99.0},      {359.6, 2.9, 0.7, 99.0}, {0.3, 0.2, 0.05, 99.0},
                 {6.0, 3.0, 3.0, 99.0},      {354.0, 1.0, 8.0, 14.0}, {11.95, 4.4, 0.2, 99.0},
                 {0.0948, 1.5, 0.001, 99.0}, {3.5, 1.5, 0.0, 99.0}};
    const bool permitted = platform::GetPermitSSE();
    for (const bool vectors : {true, false}) {
        platform::SetPermitSSE(vectors && permitted);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.RA) + " " + std::to_string(c.Dec) + " " + std::to_string(c.Field) +
                         (vectors ? "" : " without vectors"));
            std::vector<TSkyItemRef> refs(20000);
            const int32_t n = provider.Query(c.RA, c.Dec, c.Field, -99.0, c.MagFaint, refs, 19999, 0, 20000);
            std::vector<int32_t> got;
            for (int32_t i = 0; i < n; ++i)
                got.push_back(refs[static_cast<size_t>(i)].Index);
            const std::vector<int32_t> expected = FileOrderAnswer(provider, c.RA, c.Dec, c.Field, c.MagFaint);
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(got, expected);
        }
    }
    platform::SetPermitSSE(permitted);
}

// The references a query over the cached cells must write: every record
// inside the box and the magnitude window [MagBright, MagFaint], read one by
// one, plate by plate in cache order and in file order within each.
std::vector<TSkyItemRef> PlainReading(TUcac4CompProvider& provider, double ra, double dec, double field,
                                      double magBright, double magFaint)
{
    const TPlateQueryBox box = MakePlateQueryBox(provider, ra, dec, field, magBright, magFaint, 1.0, 10.0);
    std::vector<TSkyItemRef> answer;
    for (int32_t p = 0; p < provider.Cache.Plates.Count(); ++p) {
        const auto* plate = static_cast<const TUcac4CompPlate*>(provider.Cache.Plates.GetItem(p));
        if (!plate->InUse) continue;
        const TRAWindow window = box.RAWindow(kCellUnitsPerDegree, plate->RA0);
        const int64_t decLo = RoundClamped((dec - plate->Dec0 - field) * kCellUnitsPerDegree);
        const int64_t decHi = RoundClamped((dec - plate->Dec0 + field) * kCellUnitsPerDegree);
        for (int32_t i = 0; i < plate->Count(); ++i) {
            const TCompactUcac4Item& r = plate->Records[static_cast<size_t>(i)];
            const int64_t decOffset = r.DecOffset(), mag = r.Magnitude();
            if (window.Contains(r.RAOffset()) && decOffset >= decLo && decOffset <= decHi &&
                mag >= box.MagLo && mag <= box.MagHi) {
                TSkyItemRef ref;
                ref.Index = (p << kPlateIndexShift) + i;
                ref.Provider = &provider;
                answer.push_back(ref);
            }
        }
    }
    return answer;
}

// Dense cells across RA 0, beside both poles and on the edges of the tiles
// the cells are grouped by, an empty cell: each query, from a point to more
// than a cell, with magnitude limits on the records' own values, with and
// without the vector scans, writes exactly the references of a plain
// reading of the cells (every field of each, from the start asked for, and
// nothing outside them), also when MaxCount cuts it.
TEST(CompressedCells, TiledQueriesWriteThePlainReadingsReferences)
{
    TTempFolder folder;
    std::mt19937 rng(32);
    std::uniform_real_distribution<double> ra(-12.0, 12.0), dec(0.0, 6.0), anyRA(0.0, 360.0), cap(87.0, 90.0);
    std::uniform_int_distribution<int32_t> tenths(80, 200);
    const auto mag = [&] { return tenths(rng) / 10.0; };
    std::vector<TRealStar> stars;
    for (int32_t i = 0; i < 12000; ++i) {
        const double r = ra(rng);
        stars.push_back({r < 0.0 ? r + 360.0 : r, dec(rng), mag()});
    }
    for (int32_t i = 0; i < 6000; ++i) {
        stars.push_back({anyRA(rng), cap(rng), mag()});
        stars.push_back({anyRA(rng), -cap(rng), mag()});
    }
    // On the edges of the tiles (8192 units of RA, 4096 of Dec) and of the
    // cells, at the poles, and magnitudes the limits below fall on.
    const double raTile = 8192.0 / 86400.0, decTile = 4096.0 / 86400.0;
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t j = 0; j < 4; ++j)
            stars.push_back({k * raTile, 3.0 + j * decTile, 12.3 + 0.1 * j});
    for (const double r : {0.0, 11.999999, 348.0, 359.999999})
        stars.push_back({r, 1.5, 14.0});
    stars.push_back({10.0, 90.0, 9.0});
    stars.push_back({200.0, -90.0, 9.0});
    WriteCells(folder.Path(), "z", stars, false);
    WriteBytes(folder.Path() + "/z30_10.cmp", "");
    TUcac4CompProvider provider;
    OpenOn(provider, folder.Path());
    const struct
    {
        double RA, Dec, Field, MagBright, MagFaint;
        bool Empty;
    } cases[] = {{0.0, 1.5, 1.0, -99.0, 99.0, false},    {359.7, 3.0, 0.4, -99.0, 99.0, false},
                 {0.09, 3.0, 0.02, -99.0, 99.0, false},  {6.0, 3.0, 3.0, -99.0, 99.0, false},
                 {354.0, 1.0, 8.0, -99.0, 14.0, false},  {0.1, 3.07, 0.1, 12.3, 12.5, false},
                 {0.0, 1.5, 0.5, 14.0, 14.0, false},     {raTile, 3.0 + decTile, 0.0001, -99.0, 99.0, false},
                 {123.0, 89.5, 1.0, -99.0, 99.0, false}, {300.0, -89.4, 0.6, 10.0, 15.0, false},
                 {45.0, 88.0, 2.5, -99.0, 99.0, false},  {10.0, 90.0, 0.3, -99.0, 99.0, false},
                 {126.0, 1.5, 1.0, -99.0, 99.0, true},   {0.0, 1.5, 1.0, -99.0, 5.0, true}};
    const bool permitted = platform::GetPermitSSE();
    for (const bool vectors : {true, false}) {
        platform::SetPermitSSE(vectors && permitted);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.RA) + " " + std::to_string(c.Dec) + " " + std::to_string(c.Field) +
                         " " + std::to_string(c.MagBright) + ".." + std::to_string(c.MagFaint) +
                         (vectors ? "" : " without vectors"));
            for (const bool cut : {false, true}) {
                TSkyItemRef untouched;
                untouched.X = 1;
                untouched.Y = 2;
                untouched.Index = -7;
                std::vector<TSkyItemRef> refs(40000, untouched);
                const int32_t maxCount = cut ? 25 : 39990;
                const int32_t n =
                    provider.Query(c.RA, c.Dec, c.Field, c.MagBright, c.MagFaint, refs, 39995, 3, maxCount);
                std::vector<TSkyItemRef> expected =
                    PlainReading(provider, c.RA, c.Dec, c.Field, c.MagBright, c.MagFaint);
                EXPECT_EQ(expected.empty(), c.Empty);
                if (expected.size() > static_cast<size_t>(maxCount))
                    expected.resize(static_cast<size_t>(maxCount));
                ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
                for (size_t i = 0; i < refs.size(); ++i) {
                    const bool written = i >= 3 && i < 3 + expected.size();
                    const TSkyItemRef& want = written ? expected[i - 3] : untouched;
                    ASSERT_EQ(refs[i].X, want.X) << i;
                    ASSERT_EQ(refs[i].Y, want.Y) << i;
                    ASSERT_EQ(refs[i].Index, want.Index) << i;
                    ASSERT_EQ(refs[i].Provider, want.Provider) << i;
                }
            }
        }
    }
    platform::SetPermitSSE(permitted);
}

// Up to 99 cells a query fit the cache of 100 without evicting each other.
TEST(CompressedCells, AWholeRowOfCellsStaysCached)
{
    TTempFolder folder;
    std::vector<TRealStar> stars;
    for (int32_t i = 0; i < 30; ++i)
        stars.push_back({i * 12.0 + 6.0, 88.0, 10.0});
    WriteCells(folder.Path(), "z", stars, false);
    TUcac4CompProvider provider;
    OpenOn(provider, folder.Path());
    EXPECT_EQ(QueryItems(provider, 0.0, 89.0, 1.0).size(), 30u);
    EXPECT_EQ(provider.Cache.Plates.Capacity, 100);
    EXPECT_LE(provider.Cache.Plates.Count(), 100);
}

} // namespace compressed_cells_test
} // namespace ov
