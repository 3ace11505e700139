/*
 * Checks the plate solve star file from its 32-bit words up to the stars a sky query returns. The
 * functions for limits, zones and RA ranges are tested by themselves; after them come the index
 * checks made on loading, the one-time failure of Load, and whole queries. Word lists come from
 * PlateSolveFileWords or from a separate Python writer and go into a TPlateSolveFile. A
 * TPlateSolveQueryNew is then built on that file, and its results are compared with the fixture's
 * stars filtered by plain arithmetic.
 */
#include "astrometry/PlateSolveFile.h"
#include "core/platform/TempFolder.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;

TEST(PlateSolveLimits, LimitMagnitudeFollowsTheFieldArea)
{
    // Four times the area (2 by 2 degrees against 1 by 1) costs 2.0 magnitudes, one for each
    // doubling. At that slope 0.01 square degrees would give about 19.9 and 10,000 about 0.0, so
    // the 19.0 and 8.0 below are the ends of the allowed range.
    EXPECT_DOUBLE_EQ(PlateSolveLimitMagnitude(1.0, 1.0), 13.3);
    EXPECT_DOUBLE_EQ(PlateSolveLimitMagnitude(2.0, 2.0), 11.3);
    EXPECT_DOUBLE_EQ(PlateSolveLimitMagnitude(0.1, 0.1), 19.0);
    EXPECT_DOUBLE_EQ(PlateSolveLimitMagnitude(100.0, 100.0), 8.0);
}

TEST(PlateSolveLimits, DecZonesFieldFactorAndRaRanges)
{
    // Zones are the floor of the declination, so -0.5 belongs to -1 and not to 0. The pole at +90
    // has no zone above it and is put into 89.
    EXPECT_EQ(PlateSolveDecZone(10.5), 10);
    EXPECT_EQ(PlateSolveDecZone(-0.5), -1);
    EXPECT_EQ(PlateSolveDecZone(90.0), 89);
    EXPECT_EQ(PlateSolveDecZone(-90.0), -90);
    EXPECT_EQ(PlateSolveZoneNumber(359.999, 89.9), kPlateSolveZones - 1);
    // An RA below 0 must still give an index inside the zone table; here it is the very first
    // zone.
    EXPECT_EQ(PlateSolveZoneNumber(-5.0, -90.0), 0);

    EXPECT_DOUBLE_EQ(PlateSolveFieldFactor(30.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(PlateSolveFieldFactor(120.0, 1.0), 2.0);
    EXPECT_DOUBLE_EQ(PlateSolveFieldFactor(90.0, 0.25), 3.0);

    std::array<TRARange, 2> r;
    // The half width is 0.5 degrees, so the range 359.4 to 360.4 is cut at RA 0 into 359.4 to 360
    // and 0 to 0.4.
    ASSERT_EQ(PlateSolveRaRanges(359.9, 1.0, 1.0, false, r), 2);
    EXPECT_NEAR(r[0].From, 359.4, 1e-9);
    EXPECT_DOUBLE_EQ(r[0].To, 360.0);
    EXPECT_DOUBLE_EQ(r[1].From, 0.0);
    EXPECT_NEAR(r[1].To, 0.4, 1e-9);
    // Here the range runs below 0, and the piece starting at 0 comes first, followed by the one
    // from 359.7 up.
    ASSERT_EQ(PlateSolveRaRanges(0.2, 1.0, 1.0, false, r), 2);
    EXPECT_DOUBLE_EQ(r[0].From, 0.0);
    EXPECT_NEAR(r[1].From, 359.7, 1e-9);
    // The third argument widens the range: half a degree divided by 0.5 is 1 degree on either side
    // of 50.
    ASSERT_EQ(PlateSolveRaRanges(50.0, 1.0, 0.5, false, r), 1);
    EXPECT_DOUBLE_EQ(r[0].From, 49.0);
    EXPECT_DOUBLE_EQ(r[0].To, 51.0);
    // With the flag set, the width no longer counts and the range runs up to 360.
    ASSERT_EQ(PlateSolveRaRanges(50.0, 1.0, 0.5, true, r), 1);
    EXPECT_DOUBLE_EQ(r[0].To, 360.0);
}

// The words of an empty sky from the program's writer.
std::vector<uint32_t> EmptySky()
{
    return PlateSolveFileWords({});
}

// Gives the message LoadWords throws for these words, or an empty string when they load. It also
// checks that a refused list leaves the file unloaded, so each caller tests that rule too.
std::string BuildError(std::vector<uint32_t> words)
{
    TPlateSolveFile file;
    try {
        file.LoadWords(std::move(words));
    } catch (const EOrvetica& e) {
        EXPECT_FALSE(file.IsLoaded());
        return e.what();
    }
    return {};
}

// Each case breaks a valid empty sky in one place, so that a single check can be held responsible
// for the message. A word's kind is in its top 7 bits, hence the shifts by 25.
TEST(PlateSolveFile, RefusesBrokenIndexes)
{
    std::vector<uint32_t> words = EmptySky();
    EXPECT_EQ(BuildError(words), "");

    std::vector<uint32_t> lastIsRunningRA = words;
    lastIsRunningRA.back() = kPlateSolveRACode << 25;
    EXPECT_EQ(BuildError(lastIsRunningRA), "Plate solve end of file");

    std::vector<uint32_t> oneZoneMore = words;
    // Inserted before the last word, so the list still finishes with its end word and the surplus
    // zone is what gets refused.
    oneZoneMore.insert(oneZoneMore.end() - 1, kPlateSolveZoneCode << 25);
    EXPECT_EQ(BuildError(oneZoneMore), "Plate solve index too high");

    std::vector<uint32_t> oneZoneLess = words;
    oneZoneLess.erase(std::find(oneZoneLess.begin(), oneZoneLess.end(), kPlateSolveZoneCode << 25));
    EXPECT_EQ(BuildError(oneZoneLess), "Plate solve index count");

    // A list with no words fails on the zone count, not on the end of file check, which would need
    // a last word.
    EXPECT_EQ(BuildError({}), "Plate solve index count");

    // The inner catch looks at the message and throws again, so that EXPECT_THROW can still check
    // the type.
    TPlateSolveFile unloaded;
    EXPECT_THROW(
        try { unloaded.ZoneStart(10.0, 10.0); } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Plate solve catalog index error");
            throw;
        },
        EOrvetica);
}

// Writes each word with its lowest byte first, whatever the byte order of the machine: 0x01020304
// becomes 04 03 02 01. Opening without append replaces the old content, so an earlier file of that
// name leaves no tail behind.
void WriteBytes(const std::string& name, const std::vector<uint32_t>& words)
{
    std::ofstream out(name, std::ios::binary);
    for (const uint32_t w : words)
        for (int b = 0; b < 4; ++b)
            out.put(static_cast<char>(w >> (8 * b) & 0xFF));
}

TEST(PlateSolveFile, LoadsOnceAndNeverRetriesAFailure)
{
    TTempFolder folder;
    TPlateSolveFile missing;
    // A missing file is no error for the caller: Load returns quietly and leaves Unavailable set.
    EXPECT_NO_THROW(missing.Load(folder.Path()));
    EXPECT_TRUE(missing.Unavailable);
    // The file that appears later is not read: a failed load is final.
    WriteBytes(folder / "PlateSolve9.DAT", EmptySky());
    missing.Load(folder.Path());
    EXPECT_FALSE(missing.IsLoaded());

    // Found whatever the case of its name, with a partial last word ignored.
    {
        std::ofstream(folder / "PlateSolve9.DAT", std::ios::binary | std::ios::app).write("\x01\x02", 2);
    }
    // A new object is needed, since the failed load of the first one is final.
    TPlateSolveFile found;
    found.Load(folder.Path());
    EXPECT_TRUE(found.IsLoaded());
    // The two bytes appended above do not make a whole word and must not raise the count.
    EXPECT_EQ(found.Count, static_cast<int32_t>(EmptySky().size()));

    std::vector<uint32_t> broken = EmptySky();
    // A last word of 0 no longer carries the end code, so the index is refused.
    broken.back() = 0;
    WriteBytes(folder / "PlateSolve9.DAT", broken);
    TPlateSolveFile corrupt;
    EXPECT_THROW(corrupt.Load(folder.Path()), EOrvetica);
    EXPECT_TRUE(corrupt.Unavailable);
    // The second Load must not read the same broken file and throw again; the exception comes once
    // and the object stays unloaded.
    EXPECT_NO_THROW(corrupt.Load(folder.Path()));
    EXPECT_FALSE(corrupt.IsLoaded());
}

// A star of the fixture: position and magnitude code.
struct TFixtureStar
{
    double RA;
    double Dec;
    // Tenths of a magnitude above 4.5: code 20 is magnitude 6.5, and code 120 is 16.5, too faint
    // for the 13.3 limit of a 1 by 1 degree field.
    int32_t Code;
};

// Stars on both sides of RA 0 in two adjacent bands, in both polar zones,
// after a gap within a zone that needs a running-RA word, and one fainter
// than the limits of the queries.
const std::vector<TFixtureStar>& FixtureStars()
{
    // Static, because StarsInBox hands out pointers into this vector.
    static const std::vector<TFixtureStar> stars{
        {359.9, 10.5, 20}, {0.1, 10.5, 21},   {359.7, 11.5, 22},  {0.2, 11.5, 23},    {359.95, 9.5, 24},
        {0.05, 10.6, 120}, {10.0, 89.5, 5},   {190.0, 89.8, 6},   {300.0, 89.95, 4},  {100.0, 88.5, 7},
        {45.0, -89.5, 8},  {200.0, -89.2, 9}, {100.01, 20.5, 30}, {100.4, 20.52, 31}, {100.2, 20.6, 29},
    };
    return stars;
}

// The fixture's stars in a box: within the Dec window, within RA -+ HalfRA
// (whole circle when HalfRA >= 180) and not fainter than the limit.
std::vector<const TFixtureStar*> StarsInBox(double ra, double dec, double halfRA, double halfDec,
                                            double magLimit)
{
    std::vector<const TFixtureStar*> inside;
    for (const TFixtureStar& s : FixtureStars()) {
        // The distance is taken the shorter way round the circle: 359.9 and 0.1 differ by 359.8,
        // which becomes 0.2. Without this, boxes across RA 0 would lose the stars on their far
        // side.
        double d = std::fabs(s.RA - ra);
        d = std::min(d, 360.0 - d);
        if (std::fabs(s.Dec - dec) <= halfDec && (halfRA >= 180.0 || d <= halfRA) &&
            s.Code * 0.1 + 4.5 <= magLimit)
            inside.push_back(&s);
    }
    return inside;
}

// RA, Dec and magnitude of every result, rounded far beyond the file's units.
std::multiset<std::tuple<long, long, long>> Results(const TPlateSolveQueryNew& q)
{
    // A multiset ignores the order of the results but counts repeats, so a star delivered twice,
    // say once for each RA range, makes the comparison fail.
    std::multiset<std::tuple<long, long, long>> out;
    for (int32_t i = 0; i < q.Len; ++i) {
        double ra, dec, mag;
        EXPECT_TRUE(q.GetStar(i, ra, dec, mag));
        out.insert({std::lround(ra * 1000), std::lround(dec * 1000), std::lround(mag * 10)});
    }
    return out;
}

// Builds the same keys as Results. Magnitudes are in tenths there, and (Code * 0.1 + 4.5) * 10 is
// Code + 45, so code 20 gives 65 on both sides.
std::multiset<std::tuple<long, long, long>> Expected(const std::vector<const TFixtureStar*>& stars)
{
    std::multiset<std::tuple<long, long, long>> out;
    for (const TFixtureStar* s : stars)
        out.insert({std::lround(s->RA * 1000), std::lround(s->Dec * 1000), std::lround(s->Code + 45)});
    return out;
}

struct TBoxCase
{
    const char* Name;
    double RA, Dec, Width, Height;
    // The box the stars must lie in (the query's own, enlarged near a pole).
    double HalfRA, HalfDec;
};

// At the poles a HalfRA of 180 switches the RA test off. With a HalfDec of 0.6 the northern box
// reaches down to 88.9, so the stars at 89.5, 89.8 and 89.95 belong to it and the one at 88.5 does
// not.
const TBoxCase kBoxes[] = {
    {"across RA 0 in band 10", 359.9, 10.5, 1.0, 0.8, 0.5, 0.4},
    {"across RA 0 in band 11", 0.1, 11.5, 1.0, 0.8, 0.5, 0.4},
    {"north pole", 0.0, 89.5, 1.0, 1.0, 180.0, 0.6},
    {"south pole", 0.0, -89.5, 1.0, 1.0, 180.0, 0.6},
    {"after a gap", 100.2, 20.55, 1.0, 0.5, 0.5, 0.25},
};

class PlateSolveFixture : public ::testing::TestWithParam<bool>
{
protected:
    // The fixture written by the independent writer, with band end marks
    // when the parameter says so; empty when Python is missing.
    std::string WriteByPeer(const TTempFolder& folder)
    {
#if defined(ORVETICA_TEST_PYTHON)
        std::ofstream list(folder / "stars.txt");
        list.precision(10);
        for (const TFixtureStar& s : FixtureStars())
            list << s.RA << ' ' << s.Dec << ' ' << s.Code << '\n';
        // Closed before the script starts, since buffered lines might otherwise not be in the file
        // yet when it is read.
        list.close();
        const std::string script = std::string(ORVETICA_TEST_DATA) + "/../peers/write_platesolve_file.py";
        const std::string output = folder / kPlateSolveFileName;
        const std::string command = std::string(ORVETICA_TEST_PYTHON) + " " + script + " " +
                                    (folder / "stars.txt") + " " + output +
                                    (GetParam() ? " --band-marks" : "");
        // Any nonzero result of the command gives an empty name, and the test then skips itself.
        if (std::system(command.c_str()) != 0) return {};
        return output;
#else
        (void)folder;
        return {};
#endif
    }
};

// Loads the same stars twice, once from the separate writer's file and once from the program's own
// words, and holds both to one expected set. A misreading shared by the program's writer and
// reader would therefore still show against the first file.
TEST_P(PlateSolveFixture, QueriesGiveExactlyTheStarsOfTheirBox)
{
    TTempFolder folder;
    if (WriteByPeer(folder).empty()) GTEST_SKIP() << "Python is not available";
    TPlateSolveFile file;
    file.Load(folder.Path());
    ASSERT_TRUE(file.IsLoaded());

    // The same stars through the program's writer.
    std::vector<TCatalogStar> catalogue;
    for (const TFixtureStar& s : FixtureStars())
        catalogue.push_back({s.RA, s.Dec, s.Code * 0.1 + 4.5});
    TPlateSolveFile own;
    own.LoadWords(PlateSolveFileWords(catalogue));

    auto peerQuery = std::make_unique<TPlateSolveQueryNew>(file);
    auto ownQuery = std::make_unique<TPlateSolveQueryNew>(own);
    for (const TBoxCase& c : kBoxes) {
        SCOPED_TRACE(c.Name);
        peerQuery->Query(1000, c.RA, c.Dec, c.Width, c.Height);
        const auto expected = Expected(
            StarsInBox(c.RA, c.Dec, c.HalfRA, c.HalfDec, PlateSolveLimitMagnitude(c.Width, c.Height)));
        // Two empty sets would compare equal, so a box without stars must fail here.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Results(*peerQuery), expected);
        ownQuery->Query(1000, c.RA, c.Dec, c.Width, c.Height);
        EXPECT_EQ(Results(*ownQuery), expected);
        // Brightest first.
        for (int32_t i = 1; i < peerQuery->Len; ++i)
            EXPECT_LE(peerQuery->Stars[i - 1].Packed >> 24, peerQuery->Stars[i].Packed >> 24);
    }
}

INSTANTIATE_TEST_SUITE_P(BandEndMarks, PlateSolveFixture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithBandEndMarks" : "WithoutBandEndMarks";
                         });

// Counts the kinds of words in a small sky, then reads it back to see how magnitudes outside the
// code range are stored.
TEST(PlateSolveFile, WriterUsesRunningRAWordsAndEndsEveryBand)
{
    const std::vector<TCatalogStar> stars{
        {100.01, 20.5, 9.0}, {100.4, 20.52, 9.0}, {100.2, 20.6, 3.0}, {5.0, -3.5, 20.0}};
    const std::vector<uint32_t> words = PlateSolveFileWords(stars);
    const auto count = [&](uint32_t code) {
        return std::count_if(words.begin(), words.end(), [code](uint32_t w) { return w >> 25 == code; });
    };
    EXPECT_EQ(count(kPlateSolveZoneCode), kPlateSolveZones);
    // One end word for each one-degree band from -90 to 89, including the bands without stars.
    EXPECT_EQ(count(kPlateSolveEndCode), 180);
    EXPECT_EQ(count(kPlateSolveRACode), 2);
    EXPECT_EQ(words.back() >> 25, kPlateSolveEndCode);

    // Bright and faint ends of the magnitude codes.
    TPlateSolveFile file;
    file.LoadWords(words);
    auto q = std::make_unique<TPlateSolveQueryNew>(file);
    q->Query(100, 100.2, 20.55, 1.0, 0.5);
    ASSERT_EQ(q->Len, 3);
    double ra, dec, mag;
    ASSERT_TRUE(q->GetStar(0, ra, dec, mag));
    // The star of magnitude 3.0 is brighter than code 0 can express and comes back as 4.5. As the
    // brightest it is also at index 0.
    EXPECT_DOUBLE_EQ(mag, 4.5);
    EXPECT_NEAR(ra, 100.2, 1e-4);
    EXPECT_NEAR(dec, 20.6, 1e-4);
    // Valid indexes run from 0 to Len - 1; others return false.
    EXPECT_FALSE(q->GetStar(3, ra, dec, mag));
    EXPECT_FALSE(q->GetStar(-1, ra, dec, mag));
    // The tiny field matters: its limit is 19.0, while a 1 by 1 degree field would stop at 13.3
    // and hide this faint star.
    q->Query(100, 5.0, -3.5, 0.1, 0.1);
    ASSERT_EQ(q->Len, 1);
    q->GetStar(0, ra, dec, mag);
    // Star codes end at 124, so magnitude 20.0 is stored as 124 * 0.1 + 4.5 = 16.9.
    EXPECT_NEAR(mag, 16.9, 1e-9);
}

// The 15 bits of a star's declination hold up to 32,767 units, more than
// the 32,000 of its one-degree band: a word beyond its band (past the pole
// in the last one) is no star of the file and never comes out of a query.
TEST(PlateSolveFile, StarWordsBeyondTheirBandAreNotStars)
{
    // One unit is 1/32,000 degree. In band 89 the offset 0x7FFF lies at about 90.024, 32001 is a
    // single unit too far, and 32500 in band 20 lies at about 21.016.
    const struct
    {
        double Dec;
        uint32_t Offset;
    } cases[] = {{89.95, 0x7FFF}, {89.95, 32001}, {20.5, 32500}};
    for (const auto& c : cases) {
        const std::vector<TCatalogStar> stars{{100.0, c.Dec, 9.0}};
        std::vector<uint32_t> words = PlateSolveFileWords(stars);
        // Codes below 125 mark star words, and with one star in the catalogue the first match is
        // the word to change. Its declination offset occupies bits 10 to 24, which are replaced
        // while the magnitude code and the low 10 bits stay.
        const auto star =
            std::find_if(words.begin(), words.end(), [](uint32_t w) { return (w >> 25) < 125; });
        ASSERT_NE(star, words.end());
        *star = (*star & ~(0x7FFFu << 10)) | c.Offset << 10;
        TPlateSolveFile file;
        file.LoadWords(words);
        auto q = std::make_unique<TPlateSolveQueryNew>(file);
        // Three degrees of height around the band's middle reach well past its top edge, so the
        // window itself cannot be what removes the star.
        q->Query(100, 100.0, std::floor(c.Dec) + 0.5, 2.0, 3.0);
        EXPECT_EQ(q->Len, 0) << c.Dec << " " << c.Offset;
    }
    // The band's top edge itself is a star's place.
    const std::vector<TCatalogStar> stars{{100.0, 20.5, 9.0}};
    std::vector<uint32_t> words = PlateSolveFileWords(stars);
    const auto star = std::find_if(words.begin(), words.end(), [](uint32_t w) { return (w >> 25) < 125; });
    ASSERT_NE(star, words.end());
    *star = (*star & ~(0x7FFFu << 10)) | 32000u << 10;
    TPlateSolveFile file;
    file.LoadWords(words);
    auto q = std::make_unique<TPlateSolveQueryNew>(file);
    q->Query(100, 100.0, 20.5, 2.0, 3.0);
    ASSERT_EQ(q->Len, 1);
    double ra, dec, mag;
    ASSERT_TRUE(q->GetStar(0, ra, dec, mag));
    // 20 + 32000 / 32000 is exactly 21.0.
    EXPECT_NEAR(dec, 21.0, 1e-9);
}

TEST(PlateSolveFile, QueryCutsToTheCountAndHoldsAtMost20001Stars)
{
    // A grid of 500 by 50 stars within 0.45 by 0.045 degrees, more than a query can hold.
    // Magnitudes cycle through 120 steps, so bright and faint stars are mixed over the whole grid.
    std::vector<TCatalogStar> stars;
    for (int32_t i = 0; i < 25000; ++i)
        stars.push_back({50.0 + (i % 500) * 0.0009, 30.05 + (i / 500) * 0.0009, 4.5 + (i % 120) * 0.1});
    TPlateSolveFile file;
    file.LoadWords(PlateSolveFileWords(stars));
    auto q = std::make_unique<TPlateSolveQueryNew>(file);
    q->Query(1000000, 50.2, 30.05, 0.6, 0.1);
    EXPECT_EQ(q->Len, kPlateSolveMaxStars);
    // Of the 25,000 stars 209 have code 0, and the 10 kept must all be among them: the cut keeps
    // the brightest, not the first ones found.
    q->Query(10, 50.2, 30.05, 0.6, 0.1);
    ASSERT_EQ(q->Len, 10);
    for (int32_t i = 0; i < q->Len; ++i)
        EXPECT_EQ(q->Stars[i].Packed >> 24, 0u);
}

// A query on an unloaded file ends with a length of 0, unlike ZoneStart, which throws in that
// state.
TEST(PlateSolveFile, UnloadedFileGivesNoStars)
{
    TPlateSolveFile file;
    auto q = std::make_unique<TPlateSolveQueryNew>(file);
    q->Query(100, 10.0, 10.0, 1.0, 1.0);
    EXPECT_EQ(q->Len, 0);
}

} // namespace
} // namespace ov
