#include "CatalogFixtures.h"
#include "atlas/TUsnoAProvider.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace ov::test::usno_a {

using catalogs::TRealStar;

constexpr const char* kUsnoAZoneNames[24] = {"0000", "0075", "0150", "0225", "0300", "0375", "0450", "0525",
                                             "0600", "0675", "0750", "0825", "0900", "0975", "1050", "1125",
                                             "1200", "1275", "1350", "1425", "1500", "1575", "1650", "1725"};

void PutBE32(std::string& r, size_t offset, int64_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        r[offset + static_cast<size_t>(i)] = static_cast<char>((u >> (24 - 8 * i)) & 0xFF);
}

// The ".acc" lines of a zone whose records have the RAs given (sorted):
// characters 9-18 the first record (from 1) of each 3.75-degree bin, 22-30 of
// the last line the records of the last bin.
std::string AccText(const std::vector<double>& ras)
{
    std::string text;
    size_t next = 0;
    for (int bin = 0; bin < 96; ++bin) {
        while (next < ras.size() && ras[next] < bin * 3.75)
            ++next;
        size_t end = next;
        while (end < ras.size() && ras[end] < (bin + 1) * 3.75)
            ++end;
        char line[64];
        std::snprintf(line, sizeof line, "%8.2f%10zu   %9zu\r\n", bin * 0.25, next + 1, end - next);
        text += line;
    }
    return text;
}

// The red magnitude the fixture gives a star in tenths, the blue one half a
// magnitude fainter; every third word negative (the sign is a flag).
int32_t RedTenths(const TRealStar& s)
{
    return std::max(0, static_cast<int32_t>(std::lround(s.Mag * 10.0)));
}

void WriteUsnoA(const std::string& folder, const std::vector<TRealStar>& stars)
{
    std::vector<std::vector<TRealStar>> zones(24);
    for (const TRealStar& s : stars)
        zones[static_cast<size_t>(std::min(23, static_cast<int>((s.Dec + 90.0) / 7.5)))].push_back(s);
    for (size_t z = 0; z < 24; ++z) {
        auto& list = zones[z];
        std::sort(list.begin(), list.end(),
                  [](const TRealStar& a, const TRealStar& b) { return a.RA < b.RA; });
        std::string bytes;
        std::vector<double> ras;
        for (size_t i = 0; i < list.size(); ++i) {
            std::string r(12, '\0');
            PutBE32(r, 0, std::llround(list[i].RA * 360000.0));
            PutBE32(r, 4, std::llround((list[i].Dec + 90.0) * 360000.0));
            const int64_t word = (RedTenths(list[i]) + 5) * 1000 + RedTenths(list[i]);
            PutBE32(r, 8, i % 3 == 0 ? -word : word);
            bytes += r;
            ras.push_back(list[i].RA);
        }
        const std::string name = folder + "/zone" + kUsnoAZoneNames[z];
        catalogs::WriteBytes(name + ".cat", bytes);
        catalogs::WriteBytes(name + ".acc", AccText(ras));
    }
}

TEST(UsnoA, QueriesMatchTheBoxInBothBands)
{
    catalogs::TTempFolder folder;
    std::vector<TRealStar> stars = catalogs::RealStars();
    // Magnitudes 0.0 and 0.1 (m <= 1) are never returned.
    stars.push_back({10.0, 20.0, 0.1, 0, 0});
    stars.push_back({10.01, 20.0, 0.0, 0, 0});
    WriteUsnoA(folder.Path(), stars);
    for (const int32_t band : {0, 1}) {
        // The blue magnitudes are all above 0.1.
        std::vector<TRealStar> listed;
        for (const TRealStar& s : stars)
            if (band == 1 || RedTenths(s) > 1) listed.push_back(s);
        TUsnoAProvider p;
        ASSERT_TRUE(p.Open());
        p.Configure(catalogs::CatalogOptionsFor(folder.Path(), 2000.0, band));
        for (const auto& [ra, dec, field] : {std::tuple{0.0, 20.0, 1.0},
                                             {359.4, 20.3, 0.6},
                                             {10.0, 20.0, 0.5},
                                             {123.0, -89.6, 1.2},
                                             {300.0, 40.0, 1.0}}) {
            const std::string what = "band " + std::to_string(band) + " field " + std::to_string(ra);
            const std::vector<TSkyItem> items = catalogs::QueryItems(p, ra, dec, field);
            EXPECT_EQ(p.StatusText, "") << what;
            catalogs::ExpectBoxMatches(items, listed, {}, ra, dec, field, 1.5e-6, 3e-6, what);
            for (const TSkyItem& item : items) {
                EXPECT_EQ(item.Name, "USNO");
                EXPECT_EQ(item.Catalog, kSkySourceUsnoA);
                EXPECT_EQ(item.Info1, band);
                EXPECT_GT(item.Mag, 0.15f);
            }
        }
        // The blue magnitude is the red one + 0.5 in this fixture.
        const std::vector<TSkyItem> vega = catalogs::QueryItems(p, 0.0, 20.0, 1.0, 9.0, 9.0);
        EXPECT_FALSE(vega.empty());
        for (const TSkyItem& item : vega)
            EXPECT_FLOAT_EQ(item.Mag, 9.0f);
        p.Close();
    }
}

TEST(UsnoA, MissingZoneOrIndexNamesItsDisc)
{
    catalogs::TTempFolder folder;
    WriteUsnoA(folder.Path(), catalogs::RealStars());
    // Zone 15 (+15 to +22.5 degrees) is on disc 8; an index promising more
    // records than the zone file holds is as good as missing.
    catalogs::WriteBytes(folder / "zone1050.acc", AccText({1.0, 2.0, 3.0}));
    catalogs::WriteBytes(folder / "zone1050.cat", std::string(24, '\0'));
    TUsnoAProvider p;
    ASSERT_TRUE(p.Open());
    p.Configure(catalogs::CatalogOptionsFor(folder.Path()));
    const std::vector<TSkyItem> items = catalogs::QueryItems(p, 200.0, 20.0, 1.0);
    EXPECT_EQ(p.StatusText, "USNO #8 " + p.CatalogDir);
    unlink((folder / "zone1125.cat").c_str());
    catalogs::QueryItems(p, 200.0, 28.0, 0.5);
    EXPECT_EQ(p.StatusText, "USNO #11 " + p.CatalogDir);
    p.Close();
}

// Chunks of a zone of N records spread evenly over the RA bins.
TUsnoAZoneIndex EvenIndex(int64_t n)
{
    TUsnoAZoneIndex index;
    for (size_t bin = 0; bin <= 96; ++bin)
        index.Entries[bin] = 1 + static_cast<int64_t>(n * static_cast<double>(bin) / 96.0);
    index.Entries[96] = n + 1;
    return index;
}

TEST(UsnoA, ChunksWrapAtZeroHoursBothWays)
{
    struct TCase
    {
        int32_t Chunk;
        int64_t Records;
        double RA;
        bool Adjust;
        int64_t First;
        int64_t Count;
        bool Wraps;
    };
    const TCase cases[] = {
        // Small chunks of 100 in a zone of 960.
        {100, 960, 180.0, false, 400, 100, false},
        {100, 960, 181.0, true, 500, 100, false}, // record 484: last fifth, the chunk after
        {100, 960, 176.0, true, 400, 100, false}, // record 469 (m 69): in the middle, its own
        {100, 960, 0.5, true, 900, 60, false},    // first fifth of the first chunk: the last chunk
        {100, 960, 359.9, true, 900, 60, true},   // the zone's last records also take the first
        {100, 960, 359.9, false, 900, 60, false},
        // A zone of 300,001 records: its last chunk holds one record.
        {300000, 300001, 0.1, true, 300000, 1, false},
        {300000, 300001, 359.99, true, 300000, 1, true},
        // N a multiple of the chunk: before the first is the chunk of N - 1.
        {300000, 600000, 0.1, true, 300000, 300000, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Records) + " " + std::to_string(c.RA));
        int64_t first = -1, count = -1;
        bool wraps = false;
        UsnoAZoneRecordRange(c.Chunk, EvenIndex(c.Records), c.RA, c.Adjust, first, count, wraps);
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(count, c.Count);
        EXPECT_EQ(wraps, c.Wraps);
    }
}

} // namespace ov::test::usno_a
