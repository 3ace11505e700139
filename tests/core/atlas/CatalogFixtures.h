#pragma once

// Star catalogues on disk written by the tests: real stars (the bright stars
// of python3-ephem and Tycho-2 stars of three fields) put into each format
// byte by byte from the published record layouts, never through the
// program's own decoders, and a brute-force box over the same list as the
// oracle of every query.

#include "astrometry/TSkyProvider.h"
#include "base/options/TCatalogOptions.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ov::test::catalogs {

using platform::test::TTempFolder;

// A star of the oracle list: J2000 degrees, magnitude, and its proper
// motion in mas/yr, the RA one on the sky (as Hipparcos gives it).
struct TRealStar
{
    double RA = 0.0;
    double Dec = 0.0;
    double Mag = 0.0;
    double PmRA = 0.0;
    double PmDec = 0.0;
};

inline constexpr double kDegToRad = std::numbers::pi / 180.0;

inline std::string CatalogDataFile(const std::string& name)
{
    return std::string(ORVETICA_TEST_DATA) + "/catalogs/" + name;
}

// "Name,f|S|B3,RA hours|pmRA,Dec|pmDec,mag" lines.
inline std::vector<TRealStar> LoadEphemStars()
{
    std::vector<TRealStar> stars;
    std::ifstream in(CatalogDataFile("ephem_stars.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');)
            fields.push_back(f);
        if (fields.size() != 5) continue;
        TRealStar s;
        if (std::sscanf(fields[2].c_str(), "%lf|%lf", &s.RA, &s.PmRA) != 2) continue;
        if (std::sscanf(fields[3].c_str(), "%lf|%lf", &s.Dec, &s.PmDec) != 2) continue;
        s.RA *= 15.0;
        s.Mag = std::stod(fields[4]);
        stars.push_back(s);
    }
    return stars;
}

inline std::vector<TRealStar> LoadTychoStars()
{
    std::vector<TRealStar> stars;
    std::ifstream in(CatalogDataFile("tycho2_fields.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        TRealStar s;
        std::stringstream(line) >> s.RA >> s.Dec >> s.Mag;
        stars.push_back(s);
    }
    return stars;
}

// Both lists; stars brighter than 0 are left out, since the formats hold
// magnitudes that are compared as unsigned numbers (such a star reads as
// extremely faint), and the duplicate entries of the ephem list once.
inline std::vector<TRealStar> RealStars()
{
    std::vector<TRealStar> all = LoadEphemStars();
    const std::vector<TRealStar> tycho = LoadTychoStars();
    all.insert(all.end(), tycho.begin(), tycho.end());
    std::vector<TRealStar> kept;
    for (const TRealStar& s : all) {
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const TRealStar& k) {
            return std::fabs(k.RA - s.RA) < 1e-7 && std::fabs(k.Dec - s.Dec) < 1e-7;
        });
        if (s.Mag >= 0.0 && !duplicate) kept.push_back(s);
    }
    return kept;
}

// Little-endian fields at byte offsets of a record.
inline void PutLE(std::string& record, size_t offset, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        record[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void PutI16(std::string& r, size_t offset, int64_t v)
{
    PutLE(r, offset, static_cast<uint64_t>(v), 2);
}
inline void PutI32(std::string& r, size_t offset, int64_t v)
{
    PutLE(r, offset, static_cast<uint64_t>(v), 4);
}

inline int64_t ToMas(double degrees)
{
    return std::llround(degrees * 3600000.0);
}
inline int64_t RAToMas(double ra)
{
    const int64_t mas = ToMas(ra) % 1296000000;
    return mas < 0 ? mas + 1296000000 : mas;
}
// A proper motion in the formats' 0.1 mas/yr.
inline int64_t PmUnits(double masPerYear)
{
    return std::llround(masPerYear * 10.0);
}

// The zone a UCAC file puts a star in: ZonesPerDegree 2 (UCAC2/3) or 5.
inline int32_t FixtureZone(double dec, int32_t zonesPerDegree, int32_t zones)
{
    return std::clamp(static_cast<int32_t>(std::floor((dec + 90.0) * zonesPerDegree)) + 1, 1, zones);
}

inline std::string ZoneName(int32_t zone)
{
    char name[16];
    std::snprintf(name, sizeof name, "z%03d", zone);
    return name;
}

// What the fixture wrote for a star: its place in the list, the name and
// magnitude the catalogue gives it.
struct TFixtureEntry
{
    size_t Star = 0;
    std::string Name;
    double Mag = 0.0;
};

// The formats' record writers. Each takes a star, its zone and its position
// in the zone (from 0) and answers the record's bytes.
enum class TUcacFormat
{
    Ucac2,
    Ucac3,
    Ucac4,
    Ucac5
};

inline std::string UcacFormatName(const ::testing::TestParamInfo<TUcacFormat>& info)
{
    const char* const names[] = {"Ucac2", "Ucac3", "Ucac4", "Ucac5"};
    return names[static_cast<int>(info.param)];
}

inline int32_t ZonesPerDegree(TUcacFormat f)
{
    return f == TUcacFormat::Ucac2 || f == TUcacFormat::Ucac3 ? 2 : 5;
}
inline int32_t ZoneCount(TUcacFormat f)
{
    return ZonesPerDegree(f) == 2 ? 360 : 900;
}

// UCAC2: 44 bytes; RA, Dec in mas, magnitude in centimag, proper motions in
// 0.1 mas/yr with the RA one as the rate of the coordinate.
inline std::string Ucac2Record(const TRealStar& s)
{
    std::string r(44, '\0');
    PutI32(r, 0, RAToMas(s.RA));
    PutI32(r, 4, ToMas(s.Dec));
    PutI16(r, 8, std::llround(s.Mag * 100.0));
    PutI32(r, 20, PmUnits(s.PmRA / std::cos(s.Dec * kDegToRad)));
    PutI32(r, 24, PmUnits(s.PmDec));
    return r;
}

// UCAC3: 84 bytes; Dec as south-pole distance, millimag, motions on the sky,
// the running number within the zone at +80.
inline std::string Ucac3Record(const TRealStar& s, int32_t number)
{
    std::string r(84, '\0');
    PutI32(r, 0, RAToMas(s.RA));
    PutI32(r, 4, ToMas(s.Dec) + 324000000);
    PutI16(r, 8, std::llround(s.Mag * 1000.0));
    PutI32(r, 28, PmUnits(s.PmRA));
    PutI32(r, 32, PmUnits(s.PmDec));
    PutI32(r, 80, number);
    return r;
}

// The UCAC4 fields a test may set beyond position and motion.
struct TUcac4Extra
{
    int32_t Model = -1; // -1: the star's magnitude
    int32_t Aperture = 20000;
    int32_t ApassB = 20000, ApassV = 20000, ApassG = 20000, ApassR = 20000, ApassI = 20000;
    int32_t Sigma = 5;
    int32_t ApassErrors[5] = {11, 12, 13, 14, 15}; // B, V, g, r, i
    int32_t ObjectType = 0;
};

// UCAC4: 78 bytes; south-pole distance, model and aperture magnitudes,
// their error, object type, motions on the sky (int16), APASS B V g r i
// from +46 with their errors from +56.
inline std::string Ucac4Record(const TRealStar& s, const TUcac4Extra& x = {})
{
    std::string r(78, '\0');
    PutI32(r, 0, RAToMas(s.RA));
    PutI32(r, 4, ToMas(s.Dec) + 324000000);
    PutI16(r, 8, x.Model >= 0 ? x.Model : std::llround(s.Mag * 1000.0));
    PutI16(r, 10, x.Aperture);
    r[12] = static_cast<char>(x.Sigma);
    r[13] = static_cast<char>(x.ObjectType);
    PutI16(r, 24, PmUnits(s.PmRA));
    PutI16(r, 26, PmUnits(s.PmDec));
    const int32_t apass[5] = {x.ApassB, x.ApassV, x.ApassG, x.ApassR, x.ApassI};
    for (size_t i = 0; i < 5; ++i) {
        PutI16(r, 46 + 2 * i, apass[i]);
        r[56 + i] = static_cast<char>(x.ApassErrors[i]);
    }
    return r;
}

// UCAC5: 52 bytes; Gaia source id, mean epoch in 0.001 yr after 1997 at +22,
// RA and Dec at +24/+28, motions on the sky at +32/+34, magnitudes G, model,
// R, J, H, K from +40.
struct TUcac5Extra
{
    int64_t GaiaId = 0;
    double MeanEpoch = 2000.0;
    int32_t Mags[6] = {-1, -1, 0, 0, 0, 0}; // G, model, R, J, H, K; -1: the star's magnitude
};

inline std::string Ucac5Record(const TRealStar& s, const TUcac5Extra& x)
{
    std::string r(52, '\0');
    PutLE(r, 0, static_cast<uint64_t>(x.GaiaId), 8);
    PutI16(r, 22, std::llround((x.MeanEpoch - 1997.0) * 1000.0));
    PutI32(r, 24, RAToMas(s.RA));
    PutI32(r, 28, ToMas(s.Dec));
    PutI16(r, 32, PmUnits(s.PmRA));
    PutI16(r, 34, PmUnits(s.PmDec));
    for (size_t i = 0; i < 6; ++i)
        PutI16(r, 40 + 2 * i, x.Mags[i] >= 0 ? x.Mags[i] : std::llround(s.Mag * 1000.0));
    return r;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes Stars into the zone files of Format in Folder (created), in RA
// order within each zone, with the index file the catalogue has ("u2index.da"
// with the running number at the end of each of the 240 RA bins per zone,
// "u3index.unf"). Answers the entries, with the names the catalogue gives.
inline std::vector<TFixtureEntry> WriteUcacCatalog(const std::string& folder, TUcacFormat format,
                                                   const std::vector<TRealStar>& stars)
{
    const int32_t zones = ZoneCount(format);
    std::map<int32_t, std::vector<size_t>> byZone;
    for (size_t i = 0; i < stars.size(); ++i)
        byZone[FixtureZone(stars[i].Dec, ZonesPerDegree(format), zones)].push_back(i);
    std::vector<TFixtureEntry> entries;
    std::vector<int32_t> index(86400, 0);
    int64_t running = 0;
    for (int32_t zone = 1; zone <= zones; ++zone) {
        std::vector<size_t>& members = byZone[zone];
        std::sort(members.begin(), members.end(),
                  [&](size_t a, size_t b) { return RAToMas(stars[a].RA) < RAToMas(stars[b].RA); });
        std::string bytes;
        for (size_t k = 0; k < members.size(); ++k) {
            const TRealStar& s = stars[members[k]];
            char name[40];
            switch (format) {
            case TUcacFormat::Ucac2:
                bytes += Ucac2Record(s);
                std::snprintf(name, sizeof name, "UCAC2  %08lld", static_cast<long long>(running + 1 + k));
                entries.push_back({members[k], name, std::llround(s.Mag * 100.0) / 100.0});
                break;
            case TUcacFormat::Ucac3:
                bytes += Ucac3Record(s, static_cast<int32_t>(k + 1));
                std::snprintf(name, sizeof name, "UCAC3  %08d", static_cast<int32_t>(k + 1));
                entries.push_back({members[k], name, std::llround(s.Mag * 1000.0) / 1000.0});
                break;
            case TUcacFormat::Ucac4:
                bytes += Ucac4Record(s);
                std::snprintf(name, sizeof name, "UCAC4 %03d-%06d", zone, static_cast<int32_t>(k + 1));
                entries.push_back({members[k], name, std::llround(s.Mag * 1000.0) / 1000.0});
                break;
            case TUcacFormat::Ucac5: {
                const int64_t id = 4000000000000000000 + zone * 1000000 + static_cast<int64_t>(k);
                bytes += Ucac5Record(s, {id, 2000.0, {-1, -1, 0, 0, 0, 0}});
                entries.push_back(
                    {members[k], "UCAC5 " + std::to_string(id), std::llround(s.Mag * 1000.0) / 1000.0});
                break;
            }
            }
            // The RA bin of UCAC2's index: 240 bins of 1.5 degrees per zone.
            if (format == TUcacFormat::Ucac2) {
                const int32_t bin = std::min(static_cast<int32_t>(RAToMas(s.RA) / 5400000), 239);
                ++index[static_cast<size_t>((zone - 1) * 240 + bin)];
            }
        }
        running += static_cast<int64_t>(members.size());
        // A catalogue has every zone file, empty ones too.
        WriteBytes(folder + "/" + ZoneName(zone), bytes);
    }
    if (format == TUcacFormat::Ucac2) {
        std::string bytes(4 * 86400, '\0');
        int64_t sum = 0;
        for (size_t i = 0; i < index.size(); ++i) {
            sum += index[i];
            PutI32(bytes, 4 * i, sum);
        }
        WriteBytes(folder + "/u2index.da", bytes);
    }
    if (format == TUcacFormat::Ucac3) WriteBytes(folder + "/u3index.unf", std::string(16, '\0'));
    return entries;
}

// The compressed cells: 12 x 3 degrees, offsets in 1/86,400 degree from the
// cell's corner, files named prefix + Dec index + "_" + RA index + ".cmp".
inline void CellOf(double ra, double dec, int32_t& raIndex, int32_t& decIndex)
{
    raIndex = std::min(static_cast<int32_t>(std::floor(ra / 12.0)), 29);
    decIndex = std::min(static_cast<int32_t>(std::floor((dec + 90.0) / 3.0)), 59);
}

inline std::string CellName(const std::string& prefix, int32_t decIndex, int32_t raIndex)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d_%02d.cmp", prefix.c_str(), decIndex, raIndex);
    return name;
}

inline void CellOffsets(const TRealStar& s, int64_t& raOffset, int64_t& decOffset)
{
    int32_t ri = 0, di = 0;
    CellOf(s.RA, s.Dec, ri, di);
    raOffset = std::llround((s.RA - ri * 12.0) * 86400.0);
    decOffset = std::llround((s.Dec - (di * 3.0 - 90.0)) * 86400.0);
}

// UCAC4 cells: three 16-bit words per star, the magnitude in 0.1 mag.
inline std::string CompactUcac4Record(const TRealStar& s)
{
    int64_t ra = 0, dec = 0;
    CellOffsets(s, ra, dec);
    const int64_t mag = std::llround(s.Mag * 10.0);
    std::string r(6, '\0');
    PutI16(r, 0, ra & 0xFFFF);
    PutI16(r, 2, dec & 0xFFFF);
    PutI16(r, 4, mag | (dec >> 16) << 8 | (ra >> 16) << 10);
    return r;
}

// Gaia cells: one 64-bit word per star: Dec offset, magnitude (millimag,
// already less the layout's 1,200 for "ga"), RA offset, colour code.
inline std::string PackedGaiaRecord(const TRealStar& s, int64_t storedMag, int64_t colorCode)
{
    int64_t ra = 0, dec = 0;
    CellOffsets(s, ra, dec);
    const uint64_t word = static_cast<uint64_t>(dec) | static_cast<uint64_t>(storedMag) << 18 |
                          static_cast<uint64_t>(ra) << 32 | static_cast<uint64_t>(colorCode) << 52;
    std::string r(8, '\0');
    PutLE(r, 0, word, 8);
    return r;
}

// Writes Stars into cells Prefix..., Gaia cells ordered by magnitude.
inline void WriteCells(const std::string& folder, const std::string& prefix,
                       const std::vector<TRealStar>& stars, bool gaia)
{
    std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> cells;
    for (size_t i = 0; i < stars.size(); ++i) {
        int32_t ri = 0, di = 0;
        CellOf(stars[i].RA, stars[i].Dec, ri, di);
        cells[{di, ri}].push_back(i);
    }
    for (auto& [cell, members] : cells) {
        if (gaia)
            std::stable_sort(members.begin(), members.end(),
                             [&](size_t a, size_t b) { return stars[a].Mag < stars[b].Mag; });
        std::string bytes;
        for (const size_t i : members)
            bytes += gaia ? PackedGaiaRecord(stars[i], std::llround(stars[i].Mag * 1000.0), 0)
                          : CompactUcac4Record(stars[i]);
        WriteBytes(folder + "/" + CellName(prefix, cell.first, cell.second), bytes);
    }
}

// The catalogue options a test configures its provider with.
inline TCatalogOptions CatalogOptionsFor(const std::string& folder, double epoch = 2000.0, int32_t band = 0)
{
    TCatalogOptions options;
    options.FileDir = folder;
    options.MinMag = -99.0;
    options.MaxMag = 99.0;
    options.ProperMotionEpoch = epoch;
    options.BandCode = band;
    return options;
}

// Runs a query into an array of the atlas's size and fetches every item.
inline std::vector<TSkyItem> QueryItems(TSkyProvider& provider, double ra, double dec, double field,
                                        double magBright = -99.0, double magFaint = 99.0, bool full = true)
{
    std::vector<TSkyItemRef> refs(70000);
    const int32_t n = provider.Query(ra, dec, field, magBright, magFaint, refs, 69999, 0, 70000);
    std::vector<TSkyItem> items(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(refs[static_cast<size_t>(i)].Provider, &provider);
        EXPECT_EQ(refs[static_cast<size_t>(i)].X, -9999);
        EXPECT_TRUE(
            provider.GetItem(refs[static_cast<size_t>(i)].Index, items[static_cast<size_t>(i)], full));
    }
    return items;
}

// The box of a star-catalogue query in double precision: |dDec| <= Field
// and |dRA| x cos(min(|Dec| + Field, 90)) <= Field. Distance returns how far
// inside (positive) or outside the star lies, in degrees of the tighter test.
inline double BoxMargin(const TRealStar& s, double ra, double dec, double field)
{
    double dRA = std::fabs(ra - s.RA);
    if (dRA > 180.0) dRA = 360.0 - dRA;
    const double k = std::cos(std::min(std::fabs(dec) + field, 90.0) * kDegToRad);
    return std::min(field - std::fabs(s.Dec - dec), field - dRA * k);
}

// Checks that a query's items are exactly the stars of the box: each item
// within Unit degrees of one star (its name and magnitude as the fixture
// wrote them when Entries name them), every star inside the box by more
// than Slack found once, none outside by more than Slack.
inline void ExpectBoxMatches(const std::vector<TSkyItem>& items, const std::vector<TRealStar>& stars,
                             const std::vector<TFixtureEntry>& entries, double ra, double dec, double field,
                             double unit, double slack, const std::string& what)
{
    std::map<size_t, const TFixtureEntry*> entryOf;
    for (const TFixtureEntry& e : entries)
        entryOf[e.Star] = &e;
    std::set<size_t> found;
    for (const TSkyItem& item : items) {
        size_t best = stars.size();
        double bestDistance = 1e9;
        for (size_t i = 0; i < stars.size(); ++i) {
            double dRA = std::fabs(item.RA - stars[i].RA);
            if (dRA > 180.0) dRA = 360.0 - dRA;
            const double d =
                std::max(dRA * std::cos(stars[i].Dec * kDegToRad), std::fabs(item.Dec - stars[i].Dec));
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        ASSERT_LT(best, stars.size());
        EXPECT_LE(bestDistance, unit)
            << what << ": an item at " << item.RA << " " << item.Dec << " matches no star";
        EXPECT_TRUE(found.insert(best).second) << what << ": star " << best << " came twice";
        const auto e = entryOf.find(best);
        if (e != entryOf.end()) {
            EXPECT_EQ(item.Name, e->second->Name) << what;
            EXPECT_NEAR(item.Mag, e->second->Mag, 1e-4) << what;
        }
        EXPECT_GE(BoxMargin(stars[best], ra, dec, field), -slack)
            << what << ": star " << best << " is outside";
    }
    for (size_t i = 0; i < stars.size(); ++i) {
        if (BoxMargin(stars[i], ra, dec, field) > slack) {
            EXPECT_TRUE(found.count(i))
                << what << ": star " << i << " at " << stars[i].RA << " " << stars[i].Dec << " is missing";
        }
    }
}

} // namespace ov::test::catalogs
