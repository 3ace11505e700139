#include "CatalogFixtures.h"
#include "atlas/CompressedCells.h"
#include "atlas/TGrappa3Provider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::test::grappa3 {

using catalogs::TRealStar;

// A 52-byte record: source id, RA and south-pole distance in mas at 8 and 15,
// motions in µas/yr at 26 and 32, G, BP, RP in 0.0001 mag (low 18 bits, the
// bits above them set to show they are ignored) at 40, 44, 48.
std::string Grappa3Record(const TRealStar& s, int64_t id, int64_t bp, int64_t rp)
{
    std::string r(52, '\0');
    catalogs::PutLE(r, 0, static_cast<uint64_t>(id), 8);
    catalogs::PutI32(r, 8, std::llround(s.RA * 3600000.0));
    catalogs::PutI32(r, 15, std::llround((s.Dec + 90.0) * 3600000.0));
    catalogs::PutI32(r, 26, std::llround(s.PmRA * 1000.0));
    catalogs::PutI32(r, 32, std::llround(s.PmDec * 1000.0));
    r[39] = 7;
    catalogs::PutI32(r, 40, std::llround(s.Mag * 10000.0) | 0x7C0000);
    catalogs::PutI32(r, 44, bp | 0x40000);
    catalogs::PutI32(r, 48, rp);
    return r;
}

// The cell file of a star, as the catalogue names it.
std::string CellFileOf(const TRealStar& s)
{
    const int32_t ra = static_cast<int32_t>(s.RA);
    const int32_t dec = static_cast<int32_t>(std::min(s.Dec + 90.0, 179.99));
    if (dec >= 175) return "N85-90";
    if (dec <= 4) return "S85-90";
    return std::to_string(dec) + "/" + std::to_string(ra) + "-" + std::to_string(dec);
}

// Writes Stars into their cell files; BP = G + 0.5, RP = G - 0.3, none for
// every fifth star.
void WriteGrappa3(const std::string& folder, const std::vector<TRealStar>& stars)
{
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < stars.size(); ++i) {
        const bool colour = i % 5 != 0;
        const int64_t g = std::llround(stars[i].Mag * 10000.0);
        files[CellFileOf(stars[i])] += Grappa3Record(stars[i], 1000000 + static_cast<int64_t>(i),
                                                     colour ? g + 5000 : 0, colour ? g - 3000 : 0);
    }
    for (const auto& [name, bytes] : files) {
        const size_t slash = name.find('/');
        if (slash != std::string::npos) mkdir((folder + "/" + name.substr(0, slash)).c_str(), 0755);
        catalogs::WriteBytes(folder + "/" + name, bytes);
    }
}

TEST(Grappa3, QueriesMatchTheBoxAndTheStarsMove)
{
    catalogs::TTempFolder folder;
    const std::vector<TRealStar> stars = catalogs::RealStars();
    WriteGrappa3(folder.Path(), stars);
    TGrappa3Provider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor(folder.Path(), 2016.0));
    for (const auto& [ra, dec, field] : {std::tuple{0.0, 20.0, 1.0},
                                         {359.4, 20.3, 0.6},
                                         {123.0, -89.6, 1.2},
                                         {300.0, 40.0, 1.5},
                                         {40.0, 86.5, 2.0}}) {
        const std::string what = "field " + std::to_string(ra) + " " + std::to_string(dec);
        const std::vector<TSkyItem> items = catalogs::QueryItems(p, ra, dec, field);
        EXPECT_EQ(p.StatusText.find("GAIA3 Grappa - "), p.StatusText.empty() ? std::string::npos : 0u)
            << what;
        catalogs::ExpectBoxMatches(items, stars, {}, ra, dec, field, 1e-6, 2e-6, what);
        for (const TSkyItem& item : items) {
            EXPECT_EQ(item.Catalog, kSkySourceGrappa3);
            EXPECT_TRUE(item.Name.starts_with("GAIA EDR3 10"));
            if (item.BV != 99.0f) {
                EXPECT_FLOAT_EQ(item.BV, static_cast<float>(BVFromBpRp(0.8)));
            }
        }
    }
    // Ten years on: each star moved by its own motion.
    TGrappa3Provider later;
    ASSERT_TRUE(later.Open());
    later.Configure(catalogs::CatalogOptionsFor(folder.Path(), 2026.0));
    std::vector<TRealStar> moved = stars;
    for (TRealStar& s : moved) {
        s.Dec += s.PmDec * 10.0 / 3600000.0;
        s.RA += s.PmRA * 10.0 / 3600000.0 / std::cos(s.Dec * catalogs::kDegToRad);
    }
    const std::vector<TSkyItem> items = catalogs::QueryItems(later, 0.0, 20.0, 1.0);
    for (const TSkyItem& item : items) {
        const auto near = std::find_if(moved.begin(), moved.end(), [&](const TRealStar& s) {
            return std::fabs(s.RA - item.RA) < 2e-6 && std::fabs(s.Dec - item.Dec) < 2e-6;
        });
        EXPECT_NE(near, moved.end()) << item.RA << " " << item.Dec;
    }
    EXPECT_FALSE(items.empty());
}

TEST(Grappa3, PolarRowsMissingBandsAndTheCellLimits)
{
    // A field at +85.5 reads "N85-90" once per row; one at -86 "S85-90".
    for (const auto& [dec, file] : {std::pair{85.5, "N85-90"}, std::pair{-86.0, "S85-90"}}) {
        const auto cells = TGrappa3Provider::CellsForField(10.0, dec, 0.5);
        const auto polar = std::count_if(cells.begin(), cells.end(),
                                         [&](const TGrappa3Cell& c) { return Grappa3CellFile(c) == file; });
        EXPECT_GE(polar, 1);
        EXPECT_LE(polar, 5);
    }
    EXPECT_EQ(Grappa3CellFile(Grappa3CellOf(123.5, 5.5)), "95/123-95");
    EXPECT_EQ(Grappa3CellFile(Grappa3CellOf(-0.5, 0.0)), "90/359-90");
    EXPECT_EQ(Grappa3CellFile(Grappa3CellOf(720.25, -84.9)), "5/0-5");
    EXPECT_LE(TGrappa3Provider::CellsForField(0.0, 80.0, 30.0).size(), 5u * 53u);

    catalogs::TTempFolder folder;
    mkdir((folder / "110").c_str(), 0755);
    const TRealStar star{10.5, 20.5, 12.0, 0.0, 0.0};
    catalogs::WriteBytes(folder / "110/10-110", Grappa3Record(star, 42, 0, 0));
    TGrappa3Provider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor(folder.Path(), 2016.0, 1));
    // Band RP is missing (31999): returned only when the window reaches 31.999.
    EXPECT_TRUE(catalogs::QueryItems(p, 10.5, 20.5, 0.2, -99.0, 31.998).empty());
    const std::vector<TSkyItem> items = catalogs::QueryItems(p, 10.5, 20.5, 0.2, -99.0, 31.999);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].BV, 99.0f);
    EXPECT_EQ(items[0].Name, "GAIA EDR3 42");
    EXPECT_EQ(p.StatusText, "");
    // The cell beside it is missing: its path is named, the star still found.
    EXPECT_EQ(catalogs::QueryItems(p, 10.7, 20.5, 0.3, -99.0, 31.999).size(), 1u);
    EXPECT_EQ(p.StatusText, "GAIA3 Grappa - " + p.CatalogDir + "110/11-110");
}

// Every 18-bit magnitude gives its tenth rounded halves to even, as the
// floating-point product would; the bits above are ignored, a tenth of 0
// is none.
TEST(Grappa3, MagnitudesRoundEveryValueLikeTheProduct)
{
    std::string r(52, '\0');
    for (int64_t v = 0; v < (1 << 18); ++v) {
        catalogs::PutI32(r, 40, v | 0x40000);
        catalogs::PutI32(r, 44, v);
        const TPackedGrappa3Star s = PackGrappa3Star(reinterpret_cast<const uint8_t*>(r.data()));
        const auto tenth = static_cast<int32_t>(std::nearbyint(static_cast<double>(v) * 0.1));
        const int32_t expected = tenth == 0 ? 31999 : tenth;
        ASSERT_EQ(s.G, expected) << v;
        ASSERT_EQ(s.BP, expected) << v;
    }
}

TEST(Grappa3, LargeCellsAreReadUpToTheLimitAndTheCacheIsTrimmed)
{
    catalogs::TTempFolder folder;
    mkdir((folder / "110").c_str(), 0755);
    // A sparse file of 1,400,001 records of zeros; its last record a star.
    const std::string path = folder / "110/10-110";
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string last = Grappa3Record({10.5, 20.5, 12.0, 0, 0}, 7, 0, 0);
        ASSERT_EQ(pwrite(fd, last.data(), last.size(), int64_t{1400000} * 52), 52);
        close(fd);
    }
    TGrappa3Plate plate;
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(plate.Load(path, buffer));
    EXPECT_EQ(plate.Count(), 1400000);

    TGrappa3Provider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor(folder.Path(), 2016.0));
    p.TrimRecords = 1000000;
    // A wide field touches many cells: the big one and many missing ones.
    catalogs::QueryItems(p, 10.5, 20.5, 0.2);
    EXPECT_EQ(p.Cache.Plates.Count(), 1);
    for (int32_t i = 0; i < 13; ++i) {
        auto small = std::make_unique<TGrappa3Plate>();
        small->Records.resize(10);
        p.Cache.Plates.Add("small" + std::to_string(i), std::move(small));
    }
    p.TrimCache();
    // The big plate, least recently used, goes; 13 small ones stay.
    EXPECT_EQ(p.Cache.Plates.Count(), 13);
    EXPECT_EQ(p.Cache.Plates.KeyAt(12), "SMALL0");
}

} // namespace ov::test::grappa3
