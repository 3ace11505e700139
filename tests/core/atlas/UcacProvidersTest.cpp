#include "CatalogFixtures.h"

#include "atlas/TUcac23Provider.h"
#include "atlas/TUcac4CompProvider.h"
#include "atlas/TUcac4Provider.h"
#include "atlas/TUcac5Provider.h"
#include "atlas/UcacZones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace ov {
namespace ucac_providers_test {

using namespace test::catalogs;

std::unique_ptr<TSkyProvider> MakeProvider(TUcacFormat format)
{
    switch (format) {
    case TUcacFormat::Ucac2:
    case TUcacFormat::Ucac3:
        return std::make_unique<TUcac23Provider>();
    case TUcacFormat::Ucac4:
        return std::make_unique<TUcac4Provider>();
    case TUcacFormat::Ucac5:
        return std::make_unique<TUcac5Provider>();
    }
    return nullptr;
}

std::unique_ptr<TSkyProvider> OpenProvider(TUcacFormat format, const std::string& folder,
                                           double epoch = 2000.0, int32_t band = 0)
{
    std::unique_ptr<TSkyProvider> provider = MakeProvider(format);
    EXPECT_TRUE(provider->Open());
    provider->Configure(CatalogOptionsFor(folder, epoch, band));
    provider->Prepare();
    return provider;
}

class UcacCatalog : public ::testing::TestWithParam<TUcacFormat>
{
protected:
    void SetUp() override { ResetUcac23IndexState(); }
    void TearDown() override { ResetUcac23IndexState(); }
};

// Every query over the real stars answers exactly the stars of the box, with
// the catalogue's names and magnitudes: the three Tycho fields (across RA 0,
// around the south pole, a dense Milky Way field) and a field beside each
// bright star, all over the sky.
TEST_P(UcacCatalog, QueriesAnswerTheStarsOfTheBox)
{
    const TUcacFormat format = GetParam();
    TTempFolder folder;
    const std::vector<TRealStar> stars = RealStars();
    const std::vector<TFixtureEntry> entries = WriteUcacCatalog(folder.Path(), format, stars);
    const auto provider = OpenProvider(format, folder.Path());
    const double unit = 1.5 / 3600000.0, slack = 2e-5;
    struct TField
    {
        double RA, Dec, Field;
    };
    std::vector<TField> fields = {{0.0, 20.0, 1.0},   {359.4, 20.3, 0.6}, {123.0, -89.6, 1.2},
                                  {305.0, 40.0, 1.0}, {305.3, 39.6, 0.2}, {0.05, 20.25, 0.3}};
    for (const TRealStar& s : LoadEphemStars())
        fields.push_back(
            {s.RA + 0.6 / std::cos(s.Dec * kDegToRad), std::clamp(s.Dec - 0.5, -90.0, 90.0), 1.0});
    for (const TField& f : fields) {
        const std::vector<TSkyItem> items = QueryItems(*provider, f.RA, f.Dec, f.Field);
        EXPECT_EQ(provider->StatusText, "");
        ExpectBoxMatches(items, stars, entries, f.RA, f.Dec, f.Field, unit, slack,
                         "field " + std::to_string(f.RA) + " " + std::to_string(f.Dec));
    }
    TSkyItem item;
    EXPECT_FALSE(provider->GetItem(-1, item, true));
    EXPECT_FALSE(provider->GetItem(99 << 24, item, true));
}

// The items of one query as the provider names them.
std::vector<std::string> NamesOf(const std::vector<TSkyItem>& items)
{
    std::vector<std::string> names;
    for (const TSkyItem& item : items)
        names.push_back(item.Name);
    std::sort(names.begin(), names.end());
    return names;
}

// Records of a zone file whose position lies outside the sky (RA beyond a
// turn or below 0, Dec past the pole) are dropped and counted: a query at
// the pole never hands them out.
TEST_P(UcacCatalog, RecordsOutsideTheSkyAreDroppedAndCounted)
{
    const TUcacFormat format = GetParam();
    TTempFolder folder;
    WriteUcacCatalog(folder.Path(), format, {{10.0, -89.9, 9.0}});
    // RA and Dec in the record's own fields: Dec as a south-pole distance in
    // UCAC3 and UCAC4, at +24 and +28 in UCAC5.
    const auto record = [format](int64_t raMas, int64_t decMas) {
        const TRealStar s{10.0, -89.9, 9.5};
        std::string r;
        switch (format) {
        case TUcacFormat::Ucac2:
            r = Ucac2Record(s);
            break;
        case TUcacFormat::Ucac3:
            r = Ucac3Record(s, 2);
            break;
        case TUcacFormat::Ucac4:
            r = Ucac4Record(s);
            break;
        case TUcacFormat::Ucac5:
            r = Ucac5Record(s, {7, 2000.0, {-1, -1, 0, 0, 0, 0}});
            break;
        }
        const bool spd = format == TUcacFormat::Ucac3 || format == TUcacFormat::Ucac4;
        const size_t at = format == TUcacFormat::Ucac5 ? 24 : 0;
        PutI32(r, at, raMas);
        PutI32(r, at + 4, decMas + (spd ? 324000000 : 0));
        return r;
    };
    const std::string zoneFile = folder / ZoneName(1);
    std::string bytes = platform::test::ReadBytes(zoneFile);
    bytes += record(ToMas(20.0), ToMas(-90.5));    // past the south pole
    bytes += record(ToMas(457.0), ToMas(-89.95));  // RA beyond a turn
    bytes += record(ToMas(-569.0), ToMas(-89.95)); // RA below 0
    bytes += record(ToMas(30.0), ToMas(-93.0));
    WriteBytes(zoneFile, bytes);
    const auto provider = OpenProvider(format, folder.Path());
    const std::vector<TSkyItem> items = QueryItems(*provider, 0.0, -89.6, 1.0);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_NEAR(items[0].Dec, -89.9, 1e-6);
    EXPECT_EQ(provider->DroppedRecords, 4);
}

TEST(UcacZones, SamplesClampAtThePolesAndReachTheBoxEdges)
{
    std::array<int32_t, kUcacMaxZoneSamples> zones{};
    ASSERT_EQ(UcacZonesForField(kUcac45ZoneGrid, 90.0, 1.0, zones), 15);
    EXPECT_EQ(zones[7], 900);
    EXPECT_EQ(zones[14], 900);
    EXPECT_EQ(zones[0], FixtureZone(90.0 - 1.4, 5, 900));
    ASSERT_EQ(UcacZonesForField(kUcac23ZoneGrid, -90.0, 1.0, zones), 7);
    EXPECT_EQ(zones[0], 1);
    EXPECT_EQ(zones[3], 1);
    EXPECT_EQ(zones[6], 3);
    // A small field's outer samples lie on the box edges.
    UcacZonesForField(kUcac23ZoneGrid, 20.25, 0.3, zones);
    EXPECT_EQ(zones[0], FixtureZone(19.95, 2, 360));
    EXPECT_EQ(zones[6], FixtureZone(20.55, 2, 360));
    EXPECT_EQ(UcacPlateKey("/cat/", 7, 2000.0), "/cat/z007_2000");
    EXPECT_EQ(UcacPlateKey("/cat/", 451, 2015.5), "/cat/z451_2015.5");
}

TEST(UcacZones, FailureTextsNameTheDiscOrHalf)
{
    ResetUcac23IndexState();
    TUcac23Provider provider;
    provider.Open();
    provider.Configure(CatalogOptionsFor("/nowhere"));
    const struct
    {
        int32_t Zone;
        const char* Text;
    } ucac2[] = {{1, "UCAC2 #1 /nowhere/"},   {106, "UCAC2 #1 /nowhere/"}, {107, "UCAC2 #2 /nowhere/"},
                 {182, "UCAC2 #2 /nowhere/"}, {183, "UCAC2 #3 /nowhere/"}, {288, "UCAC2 #3 /nowhere/"},
                 {289, "UCAC2 #4 /nowhere/"}, {360, "UCAC2 #4 /nowhere/"}};
    for (const auto& c : ucac2)
        EXPECT_EQ(provider.FailureText(c.Zone), c.Text);
    Ucac23IndexState().Mode = kUcacIndexUcac3;
    EXPECT_EQ(provider.FailureText(144), "UCAC3 #A /nowhere/");
    EXPECT_EQ(provider.FailureText(145), "UCAC3 #B /nowhere/");
    ResetUcac23IndexState();
}

// Without any index file no zone can be read: every zone fails with the
// UCAC2 text; a UCAC3 index in "UCAC3B" is found there.
TEST(Ucac23Provider, IndexFilesDecideTheCatalogue)
{
    ResetUcac23IndexState();
    TTempFolder folder;
    const std::vector<TRealStar> stars = {{10.0, 20.1, 9.5}};
    WriteUcacCatalog(folder.Path(), TUcacFormat::Ucac3, stars);
    std::filesystem::remove(folder / "u3index.unf");
    auto provider = OpenProvider(TUcacFormat::Ucac3, folder.Path());
    EXPECT_TRUE(QueryItems(*provider, 10.0, 20.1, 0.5).empty());
    EXPECT_EQ(provider->StatusText, "UCAC2 #3 " + folder.Path() + "/");
    EXPECT_EQ(Ucac23IndexState().Mode, kUcacIndexUnknown);
    std::filesystem::create_directory(folder / "Ucac3b");
    WriteBytes(folder / "Ucac3b/U3INDEX.UNF", "x");
    const std::vector<TSkyItem> items = QueryItems(*provider, 10.0, 20.1, 0.5);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Name, "UCAC3  00000001");
    EXPECT_FLOAT_EQ(items[0].Mag, 9.5f);
    EXPECT_EQ(Ucac23IndexState().Mode, kUcacIndexUcac3);
    EXPECT_EQ(provider->StatusText, "");
    // Closing forgets the catalogue, so the next provider detects it again.
    provider->Close();
    EXPECT_EQ(Ucac23IndexState().Mode, kUcacIndexUnknown);
    ResetUcac23IndexState();
}

// UCAC2 numbers its stars from 1: the first star of zone 1 is 1, the first
// of zone 2 one after the index's last entry for zone 1.
TEST(Ucac23Provider, Ucac2NumbersRunOnFromTheIndex)
{
    ResetUcac23IndexState();
    TTempFolder folder;
    const std::vector<TRealStar> stars = {{10.0, -89.8, 9.0}, {200.0, -89.7, 9.1}, {10.0, -89.3, 9.2}};
    WriteUcacCatalog(folder.Path(), TUcacFormat::Ucac2, stars);
    auto provider = OpenProvider(TUcacFormat::Ucac2, folder.Path());
    const std::vector<TSkyItem> items = QueryItems(*provider, 10.0, -89.5, 0.6);
    EXPECT_EQ(NamesOf(items),
              (std::vector<std::string>{"UCAC2  00000001", "UCAC2  00000002", "UCAC2  00000003"}));
    for (const TSkyItem& item : items) {
        EXPECT_EQ(item.Catalog, kSkySourceUcac23);
        EXPECT_EQ(item.Kind, kSkyKindStar);
        EXPECT_EQ(item.BV, 99.0f);
    }
    // A larger index entry moves zone 2's numbers along.
    std::string index(4 * 86400, '\0');
    for (size_t i = 0; i < 86400; ++i)
        PutI32(index, 4 * i, i < 240 ? 1000 : 2000);
    WriteBytes(folder / "u2index.da", index);
    ResetUcac23IndexState();
    provider = OpenProvider(TUcacFormat::Ucac2, folder.Path());
    EXPECT_EQ(NamesOf(QueryItems(*provider, 10.0, -89.5, 0.6)),
              (std::vector<std::string>{"UCAC2  00000001", "UCAC2  00000002", "UCAC2  00001001"}));
    // Short names while drawing.
    std::vector<TSkyItemRef> refs(10);
    ASSERT_EQ(provider->Query(10.0, -89.5, 0.6, -99, 99, refs, 9, 0, 10), 3);
    TSkyItem item;
    ASSERT_TRUE(provider->GetItem(refs[0].Index, item, false));
    EXPECT_EQ(item.Name, "UCAC");
    EXPECT_TRUE(provider->NamesWhileDrawing());
    ResetUcac23IndexState();
}

// A missing zone is reported while the others are still served; a zone file
// in the fallback folder and in another letter case is found.
TEST_P(UcacCatalog, MissingZonesAreReportedAndFallbackFoldersRead)
{
    const TUcacFormat format = GetParam();
    TTempFolder folder;
    const std::vector<TRealStar> stars = {{50.0, 30.05, 9.0}, {50.0, 30.75, 9.5}};
    WriteUcacCatalog(folder.Path(), format, stars);
    const int32_t zpd = ZonesPerDegree(format);
    const std::string present = ZoneName(FixtureZone(30.75, zpd, ZoneCount(format)));
    std::filesystem::rename(folder / present, folder / ("Z" + present.substr(1)));
    const std::string missing = ZoneName(FixtureZone(30.05, zpd, ZoneCount(format)));
    const std::string missingBytes = platform::test::ReadBytes(folder / missing);
    std::filesystem::remove(folder / missing);
    auto provider = OpenProvider(format, folder.Path());
    std::vector<TSkyItem> items = QueryItems(*provider, 50.0, 30.4, 0.5);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].Dec, 30.75, 1e-6);
    const char* prefix[] = {"UCAC2 #3 ", "UCAC3 #B ", "UCAC4 ", "UCAC5 "};
    EXPECT_EQ(provider->StatusText, prefix[static_cast<int>(format)] + folder.Path() + "/");
    // The zone turns up in the catalogue's second folder.
    const std::string fallback =
        std::vector<std::string>{"ucac3b", "UCAC3B", "U4B", "u5Z"}[static_cast<int>(format)];
    std::filesystem::create_directory(folder / fallback);
    WriteBytes(folder / (fallback + "/" + missing), missingBytes);
    items = QueryItems(*provider, 50.0, 30.4, 0.5);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(provider->StatusText, "");
}

// MaxCount and the ends of the array bound every write; a MaxCount of 0
// still loads the zones.
TEST_P(UcacCatalog, WritesStayWithinMaxCountAndTheArray)
{
    const TUcacFormat format = GetParam();
    TTempFolder folder;
    std::vector<TRealStar> stars;
    for (int32_t i = 0; i < 40; ++i)
        stars.push_back({100.0 + i * 0.01, 10.0 + i * 0.005, 8.0 + i * 0.1});
    WriteUcacCatalog(folder.Path(), format, stars);
    auto provider = OpenProvider(format, folder.Path());
    std::vector<TSkyItemRef> refs(50);
    EXPECT_EQ(provider->Query(100.2, 10.1, 0.5, -99, 99, refs, 49, 0, 0), 0);
    EXPECT_EQ(refs[0].Provider, nullptr);
    EXPECT_EQ(provider->Query(100.2, 10.1, 0.5, -99, 99, refs, 49, 0, 40), 40);
    EXPECT_EQ(provider->Query(100.2, 10.1, 0.5, -99, 99, refs, 49, 5, 17), 17);
    EXPECT_EQ(refs[21].Provider, provider.get());
    refs.assign(50, TSkyItemRef{});
    EXPECT_EQ(provider->Query(100.2, 10.1, 0.5, -99, 99, refs, 49, 45, 40), 5);
    EXPECT_EQ(refs[44].Provider, nullptr);
    EXPECT_EQ(provider->Query(100.2, 10.1, 0.5, -99, 99, refs, 29, 25, 40), 5);
    EXPECT_EQ(provider->Query(100.2, 10.1, 0.5, -99, 99, std::span(refs).first(10), 49, 0, 40), 10);
    EXPECT_EQ(provider->Query(100.2, 10.1, 0.5, -99, 99, refs, 49, 60, 40), 0);
    EXPECT_EQ(provider->Query(100.2, 10.1, 0.5, -99, 99, refs, 49, -1, 40), 0);
}

// Writes one UCAC4 zone file of explicit records.
void WriteUcac4Zone(const std::string& folder, int32_t zone, const std::vector<std::string>& records)
{
    std::string bytes;
    for (const std::string& r : records)
        bytes += r;
    WriteBytes(folder + "/" + ZoneName(zone), bytes);
}

// The magnitude and error of each band, the "none" markers, non-stars and
// the colour from APASS B and V.
TEST(Ucac4Provider, RecordsReadAsTheBandTableSays)
{
    TTempFolder folder;
    TUcac4Extra all;
    all.Model = 10100;
    all.Aperture = 10200;
    all.ApassB = 10300;
    all.ApassV = 10400;
    all.ApassG = 10500;
    all.ApassR = 10600;
    all.ApassI = 10700;
    all.Sigma = 21;
    WriteUcac4Zone(folder.Path(), 451, {Ucac4Record({10.0, 0.1, 0}, all)});
    const struct
    {
        int32_t Band;
        float Mag, Error;
    } bands[] = {{0, 10.1f, 0.21f}, {1, 10.2f, 0.21f}, {2, 10.4f, 0.12f},
                 {3, 10.3f, 0.11f}, {4, 10.5f, 0.13f}, {5, 10.6f, 0.14f},
                 {6, 10.7f, 0.15f}, {7, 10.1f, 0.21f}, {-1, 10.1f, 0.21f}};
    for (const auto& b : bands) {
        TUcac4Provider provider;
        provider.Open();
        provider.Configure(CatalogOptionsFor(folder.Path(), 2000.0, b.Band));
        const std::vector<TSkyItem> items = QueryItems(provider, 10.0, 0.1, 0.2);
        ASSERT_EQ(items.size(), 1u) << b.Band;
        EXPECT_FLOAT_EQ(items[0].Mag, b.Mag) << b.Band;
        EXPECT_FLOAT_EQ(items[0].AuxB, b.Error) << b.Band;
        EXPECT_EQ(items[0].Info1, b.Band);
        EXPECT_EQ(items[0].Name, "UCAC4 451-000001");
    }
}

TEST(Ucac4Provider, MarkersNonStarsAndColours)
{
    TTempFolder folder;
    const auto record = [](double ra, int32_t model, int32_t b, int32_t v, int32_t type = 0,
                           int32_t sigma = 5) {
        TUcac4Extra x;
        x.Model = model;
        x.ApassB = b;
        x.ApassV = v;
        x.ObjectType = type;
        x.Sigma = sigma;
        return Ucac4Record({ra, 0.1, 0}, x);
    };
    WriteUcac4Zone(folder.Path(), 451,
                   {record(10.00, 20000, 20000, 20000), record(10.01, 13500, 20000, 20000, 2),
                    record(10.02, 12500, 20000, 20000, 2), record(10.03, 11000, 15000, 13000, 0, 255),
                    record(10.04, 11000, 13000, 12355), record(10.05, 11000, 12000, 12800),
                    record(10.06, 11000, 12000, 20000)});
    TUcac4Provider provider;
    provider.Open();
    provider.Configure(CatalogOptionsFor(folder.Path()));
    // 30000 ("none") passes only a window reaching 30.
    std::vector<TSkyItem> items = QueryItems(provider, 10.03, 0.1, 0.2, -99.0, 29.99);
    EXPECT_EQ(NamesOf(items),
              (std::vector<std::string>{"UCAC4 451-000003", "UCAC4 451-000004", "UCAC4 451-000005",
                                        "UCAC4 451-000006", "UCAC4 451-000007"}));
    items = QueryItems(provider, 10.03, 0.1, 0.2, -99.0, 30.0);
    ASSERT_EQ(items.size(), 7u);
    std::sort(items.begin(), items.end(),
              [](const TSkyItem& a, const TSkyItem& b) { return a.Name < b.Name; });
    EXPECT_FLOAT_EQ(items[0].Mag, 30.0f);
    EXPECT_FLOAT_EQ(items[1].Mag, 30.0f);
    EXPECT_FLOAT_EQ(items[2].Mag, 12.5f);
    // B - V of +2.00 fills the colour's top (250) and reads as none; an
    // error of 255 reads as 0.
    EXPECT_EQ(items[3].BV, 99.0f);
    EXPECT_EQ(items[3].AuxB, 0.0f);
    // 0.645 rounds to 0.64 (halves to even); -0.80 is held at -0.50.
    EXPECT_FLOAT_EQ(items[4].BV, 0.64f);
    EXPECT_FLOAT_EQ(items[5].BV, -0.5f);
    EXPECT_EQ(items[6].BV, 99.0f);
    for (const TSkyItem& item : items) {
        EXPECT_EQ(item.Catalog, kSkySourceUcac4);
        EXPECT_EQ(item.Kind, kSkyKindStar);
        EXPECT_EQ(item.GetCatalogDesignation(), item.Name);
    }
    // Non-stars show when asked for (on a provider made afresh).
    TUcac4Provider all;
    all.Open();
    TCatalogOptions options = CatalogOptionsFor(folder.Path());
    options.ShowNonStars = true;
    all.Configure(options);
    items = QueryItems(all, 10.03, 0.1, 0.2, -99.0, 29.99);
    EXPECT_EQ(items.size(), 6u);
    // Drawing asks for the short name.
    EXPECT_FALSE(all.NamesWhileDrawing());
    std::vector<TSkyItemRef> refs(8);
    ASSERT_GT(all.Query(10.03, 0.1, 0.2, -99, 99, refs, 7, 0, 8), 0);
    TSkyItem item;
    ASSERT_TRUE(all.GetItem(refs[0].Index, item, false));
    EXPECT_EQ(item.Name, "UCAC4");
    EXPECT_EQ(item.GetCatalogDesignation(), "UCAC4");
}

// A query with MaxCount 0 answers nothing but loads its zones.
TEST(Ucac4Provider, AQueryWithoutRoomStillLoads)
{
    TTempFolder folder;
    WriteUcacCatalog(folder.Path(), TUcacFormat::Ucac4, {{10.0, 0.1, 9.0}});
    TUcac4Provider provider;
    provider.Open();
    provider.Configure(CatalogOptionsFor(folder.Path()));
    std::vector<TSkyItemRef> refs(4);
    EXPECT_EQ(provider.Query(10.0, 0.1, 0.5, -99, 99, refs, 3, 0, 0), 0);
    EXPECT_GT(provider.Cache.Plates.Count(), 0);
    EXPECT_EQ(provider.Cache.Plates.Capacity, 15);
    provider.Close();
    EXPECT_EQ(provider.Cache.Plates.Count(), 0);
}

// Each end of the magnitude window is cut at the unit of the format's
// window: 0.01 mag for UCAC2 and UCAC3, 0.001 for UCAC4.
TEST_P(UcacCatalog, MagnitudeWindowEndsAreTruncated)
{
    const TUcacFormat format = GetParam();
    TTempFolder folder;
    std::vector<TRealStar> stars;
    for (const double mag : {9.99, 9.999, 10.0, 10.001, 10.009, 10.01})
        stars.push_back({20.0 + stars.size() * 0.01, 5.0, mag});
    WriteUcacCatalog(folder.Path(), format, stars);
    auto provider = OpenProvider(format, folder.Path());
    const auto magsIn = [&](double bright, double faint) {
        std::vector<double> mags;
        for (const TSkyItem& item : QueryItems(*provider, 20.03, 5.0, 0.3, bright, faint))
            mags.push_back(std::round(item.Mag * 1000.0) / 1000.0);
        std::sort(mags.begin(), mags.end());
        return mags;
    };
    using M = std::vector<double>;
    switch (format) {
    case TUcacFormat::Ucac2: // centimag: 9.999 and 10.001 are stored as 10.00, 10.009 as 10.01
        EXPECT_EQ(magsIn(9.995, 10.009), (M{9.99, 10.0, 10.0, 10.0}));
        break;
    case TUcacFormat::Ucac3:
        EXPECT_EQ(magsIn(9.995, 10.0099), (M{9.99, 9.999, 10.0}));
        break;
    default:
        EXPECT_EQ(magsIn(9.9999, 10.0015), (M{9.999, 10.0, 10.001}));
        break;
    }
    // The provider's own window narrows the query's.
    provider->MinMag = 10.0;
    provider->MaxMag = 10.0;
    EXPECT_EQ(magsIn(-99.0, 99.0).size(), format == TUcacFormat::Ucac2 ? 3u : 1u);
}

TEST(Ucac5Provider, BandsNamesAndMeanEpochs)
{
    TTempFolder folder;
    TUcac5Extra a;
    a.GaiaId = 5937173300407375616;
    a.MeanEpoch = 2015.5;
    const int32_t mags[6] = {10100, 10200, 0, 10400, 10500, 10600};
    std::copy(std::begin(mags), std::end(mags), a.Mags);
    const TRealStar moving{30.0, 0.1, 0, 800.0, -600.0};
    WriteBytes(folder / "z451", Ucac5Record(moving, a));
    const struct
    {
        int32_t Band;
        float Mag;
    } bands[] = {{0, 10.2f}, {1, 10.1f}, {2, 30.0f}, {3, 10.4f},
                 {4, 10.5f}, {5, 10.6f}, {6, 10.2f}, {9, 10.2f}};
    for (const auto& b : bands) {
        TUcac5Provider provider;
        provider.Open();
        provider.Configure(CatalogOptionsFor(folder.Path(), 2000.0, b.Band));
        const std::vector<TSkyItem> items = QueryItems(provider, 30.0, 0.1, 0.2);
        ASSERT_EQ(items.size(), 1u) << b.Band;
        EXPECT_FLOAT_EQ(items[0].Mag, b.Mag) << b.Band;
        EXPECT_EQ(items[0].Info1, b.Band);
        EXPECT_EQ(items[0].Name, "UCAC5 5937173300407375616");
        EXPECT_EQ(items[0].Catalog, kSkySourceUcac5);
        EXPECT_EQ(items[0].AuxB, 0.0f);
        EXPECT_EQ(items[0].BV, 99.0f);
        // At 2000.0 the star stays where its mean epoch put it.
        EXPECT_EQ(items[0].RA, RAToMas(30.0) / 3600000.0);
        EXPECT_EQ(items[0].Dec, ToMas(0.1) / 3600000.0);
        EXPECT_EQ(items[0].GetCatalogDesignation(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, UcacCatalog,
                         ::testing::Values(TUcacFormat::Ucac2, TUcacFormat::Ucac3, TUcacFormat::Ucac4,
                                           TUcacFormat::Ucac5),
                         UcacFormatName);

} // namespace ucac_providers_test
} // namespace ov
