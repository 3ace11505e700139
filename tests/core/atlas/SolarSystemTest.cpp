// The cached solar system, its lookup by name and its provider.

#include "EphemerisFixtures.h"

#include "atlas/DeltaT.h"
#include "atlas/MoonTheory.h"
#include "atlas/PlanetaryTheory.h"
#include "atlas/TSolarSystem.h"
#include "atlas/TSolarSystemProvider.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ov {
namespace solar_system_test {

using namespace test;
using namespace test::ephemerides;

// Compares the body records bit for bit, so even a change in the last digit of a double counts.
// The size passed is that of the records only while Bodies holds them inline; with a vector it
// would be the size of the vector object.
bool SameBodies(const TSolarSystem& a, const TSolarSystem& b)
{
    return std::memcmp(a.Bodies.data(), b.Bodies.data(), sizeof a.Bodies) == 0 &&
           a.EarthDate == b.EarthDate &&
           std::tie(a.Earth.X, a.Earth.Y, a.Earth.Z) == std::tie(b.Earth.X, b.Earth.Y, b.Earth.Z) &&
           std::tie(a.Site.X, a.Site.Y, a.Site.Z) == std::tie(b.Site.X, b.Site.Y, b.Site.Z);
}

class SolarSystem : public TRealSeriesTest
{
protected:
    // The options are global and would carry over from one test to the next, so they are reset
    // both before and after each test.
    void SetUp() override
    {
        TRealSeriesTest::SetUp();
        ResetGlobalOptions();
        bodies_.ResetCache();
    }
    void TearDown() override
    {
        ResetGlobalOptions();
        TRealSeriesTest::TearDown();
    }

    // Returns the body numbers in the order the provider lists them. The results are read from
    // slot 1 on, not slot 0, which also checks that the provider respects a start offset. Ten
    // bodies fill slots 1 to 10 of the 12.
    std::vector<int32_t> Query(double magFaint)
    {
        std::vector<TSkyItemRef> refs(12);
        const int32_t n = provider_.Query(0.0, 0.0, 1.0, -30.0, magFaint, refs, 11, 1, 11);
        std::vector<int32_t> indices;
        for (int32_t i = 0; i < n; ++i)
            indices.push_back(refs[static_cast<size_t>(1 + i)].Index);
        return indices;
    }

    // Must stay declared before provider_, which is constructed from it and reads its cache. Tests
    // change the bodies here and see the effect through the provider.
    TSolarSystem bodies_;
    TSolarSystemProvider provider_{bodies_};
};

// The expected values come straight from the theory functions and are compared exactly, without a
// tolerance, so the cache must pass the same date and site to them.
TEST_F(SolarSystem, PositionsAreTheTheoriesAtTheDynamicalDate)
{
    GlobalOptions.Observatory.UseCoordinatesParallax = true;
    GlobalOptions.Observatory.Lon = 7.5;
    GlobalOptions.Observatory.Lat = 47.0;
    // The theories take dynamical time, so DeltaT, in days, is added first. The observer's place
    // turns with the Earth and is therefore taken at jd itself.
    const double jd = 2460310.75, tt = jd + DeltaT(jd);
    const TD3Vector site = ObserverPositionVector(7.5, 47.0, false, jd);
    bodies_.ComputeAll(jd);
    for (int32_t body = 0; body < 10; ++body) {
        // The Moon's theory needs only the date and the site, while the other bodies also need the
        // Earth's place around the Sun.
        const TBodyPosition want = body == kBodyMoon
                                       ? MoonTopocentricRaDec(tt, site)
                                       : PlanetRaDec(body, tt, EarthHeliocentricEcliptic(tt), site);
        double ra, dec, mag, distance;
        bodies_.GetCached(body, ra, dec, mag, distance);
        EXPECT_EQ(std::tie(ra, dec, mag, distance), std::tie(want.RA, want.Dec, want.Mag, want.Distance))
            << body;
        EXPECT_EQ(bodies_.Bodies[static_cast<size_t>(body)].Date, jd);
    }
    EXPECT_EQ(bodies_.EarthDate, jd);

    // A body cached for the date is not computed again, even for another
    // site; the site vector itself follows the options at every call.
    GlobalOptions.Observatory.UseCoordinatesParallax = false;
    double ra, dec, mag;
    bodies_.Position(0, jd, ra, dec, mag);
    EXPECT_EQ(ra, MoonTopocentricRaDec(tt, site).RA);
    EXPECT_EQ(bodies_.Site.X, 0.0);
    // ComputeAll, unlike Position, computes again for a date already cached. The Moon now matches
    // the position for a zero site vector, as parallax is off.
    bodies_.ComputeAll(jd);
    EXPECT_EQ(bodies_.Bodies[0].RA, MoonTopocentricRaDec(tt, {}).RA);
    // Body numbers run from 0 to 9, so 10 is the first one refused.
    ExpectRaises([&] { bodies_.Position(10, jd, ra, dec, mag); }, "PlanetRADEC index");
}

// PositionAt must give what Position gives for the same date without storing it. Position writes
// to the cache, so the comparison value comes from a separate TSolarSystem, new for each body.
TEST_F(SolarSystem, PositionAtLeavesTheCacheAsItWas)
{
    bodies_.ComputeAll(2460310.75);
    const TSolarSystem before = bodies_;
    TSkyItem itemBefore, itemAfter;
    // The provider's item is compared too, since it is built from the same cache.
    provider_.GetItem(5, itemBefore, true);
    for (int32_t body = 0; body < 10; ++body) {
        double ra, dec, mag;
        bodies_.PositionAt(body, 2460400.5, ra, dec, mag);
        TSolarSystem other;
        double ra2, dec2, mag2;
        other.Position(body, 2460400.5, ra2, dec2, mag2);
        EXPECT_EQ(std::tie(ra, dec, mag), std::tie(ra2, dec2, mag2)) << body;
        EXPECT_TRUE(SameBodies(bodies_, before)) << body;
    }
    provider_.GetItem(5, itemAfter, true);
    EXPECT_EQ(std::tie(itemBefore.RA, itemBefore.Dec, itemBefore.Mag),
              std::tie(itemAfter.RA, itemAfter.Dec, itemAfter.Mag));
}

// ComputeAll takes the Moon first, and its theory needs no series file. The exception comes after
// the Moon is stored, leaving the planets and the Earth without a date.
TEST_F(SolarSystem, WithoutTheSeriesOnlyTheMoonIsComputed)
{
    platform::test::TTempFolder empty;
    ResetPlanetSeries(empty.Path());
    EXPECT_FALSE(provider_.Open());
    ExpectRaises([this] { bodies_.ComputeAll(2460310.75); }, "Data file not initialized");
    EXPECT_EQ(bodies_.Bodies[0].Date, 2460310.75);
    EXPECT_EQ(bodies_.Bodies[1].Date, TSolarBodyPosition::kNoDate);
    EXPECT_EQ(bodies_.EarthDate, TSolarBodyPosition::kNoDate);
    // The attempt was made: a second opening does not read again.
    EXPECT_TRUE(provider_.Open());
}

TEST_F(SolarSystem, ProviderItemsAndTheFaintPluto)
{
    // Before any computation: the empty cache.
    TSkyItem item;
    for (int32_t body = 0; body < 10; ++body) {
        ASSERT_TRUE(provider_.GetItem(body, item, false));
        EXPECT_EQ(std::tie(item.RA, item.Dec), std::make_tuple(-1.0, -1.0)) << body;
        EXPECT_EQ(item.Mag, 99.0f);
        // The distance in millionths: an empty entry's 999 becomes 999000000.
        EXPECT_EQ(item.Info1, 999000000);
    }
    EXPECT_FALSE(provider_.GetItem(-1, item, true));
    EXPECT_FALSE(provider_.GetItem(10, item, true));

    ASSERT_TRUE(provider_.Open());
    bodies_.ComputeAll(2460310.75);
    ASSERT_TRUE(provider_.GetItem(0, item, true));
    EXPECT_EQ(item.Kind, kSkyKindSolarSystem);
    EXPECT_EQ(item.Name, "Moon");
    EXPECT_EQ(item.Info1, static_cast<int32_t>(std::nearbyint(bodies_.Bodies[0].Distance * 1e6)));
    // The phase in thousandths, so a full moon's 0.5 is stored as 500. The Sun's item holds 0
    // here.
    EXPECT_EQ(item.Info2, static_cast<int32_t>(std::nearbyint(1000.0 * bodies_.MoonPhase())));
    EXPECT_TRUE(item.Marked);
    EXPECT_EQ(item.BV, 99.0f);
    ASSERT_TRUE(provider_.GetItem(3, item, true));
    EXPECT_EQ(item.Name, "Sun");
    EXPECT_EQ(item.Info2, 0);
    ASSERT_TRUE(provider_.GetItem(9, item, true));
    EXPECT_FALSE(item.Marked);

    // Pluto of 14.4 shows from a limit of 16.4 on (a hair of slack in
    // doubles), and always once marked; the rest always, Pluto first.
    bodies_.Bodies[kBodyPluto].Mag = 14.4;
    // Pluto is listed when its magnitude is at least 2 brighter than the limit: 14.4 + 2 = 16.4
    // just passes, and 16.39 falls 0.01 short.
    EXPECT_EQ(Query(16.4), (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(Query(16.39), (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    provider_.SetItemFlag(9, true);
    // Clearing the mark of a body other than Pluto has no effect: item 4 is still marked below.
    provider_.SetItemFlag(4, false);
    EXPECT_EQ(Query(10.0).size(), 10u);
    provider_.GetItem(9, item, true);
    EXPECT_TRUE(item.Marked);
    provider_.GetItem(4, item, true);
    EXPECT_TRUE(item.Marked);
    // Opening clears Pluto's mark.
    provider_.Open();
    // Without its mark Pluto is held to the limit again, and 10.0 is far below the 16.4 it needs.
    EXPECT_EQ(Query(10.0).size(), 9u);
    EXPECT_TRUE(provider_.Close());
}

// The second argument decides whether the Sun may be found; without it "sun" gives -1, as an
// unknown name does. Case does not matter.
TEST(SolarSystemNames, FindPlanetByName)
{
    EXPECT_EQ(FindPlanetByName("sun", false), -1);
    EXPECT_EQ(FindPlanetByName("sun", true), 3);
    EXPECT_EQ(FindPlanetByName("Moon", false), 0);
    EXPECT_EQ(FindPlanetByName("NEPTUNE", false), 8);
    EXPECT_EQ(FindPlanetByName("Vulcan", true), -1);
    EXPECT_EQ(FindPlanetByName("", true), -1);
    // The names are global, so they are put back at the end. The checks between use EXPECT, which
    // goes on after a failure and so still reaches that line.
    const auto saved = SolarSystemNames;
    SolarSystemNames[0] = "Mond";
    // A translation that is another body's English name: the last wins.
    SolarSystemNames[9] = "Mars";
    // A translated name is accepted beside the English one, not in its place: both "mond" and
    // "Moon" find body 0.
    EXPECT_EQ(FindPlanetByName("mond", false), 0);
    EXPECT_EQ(FindPlanetByName("Moon", false), 0);
    EXPECT_EQ(FindPlanetByName("mars", false), 9);
    SolarSystemNames = saved;
}

TEST_F(SolarSystem, MoonPhaseOfTheCachedBodies)
{
    // 2024 January 11 new moon, 25 full moon.
    bodies_.ComputeAll(2460320.98);
    // The phase runs from 0 to 1 and wraps at new moon, so a date just before it gives a value
    // near 1. Taking the smaller of the phase and its complement handles both sides: 0.99 counts
    // as 0.01.
    EXPECT_LT(std::min(bodies_.MoonPhase(), 1.0 - bodies_.MoonPhase()), 0.02);
    bodies_.ComputeAll(2460335.2);
    EXPECT_NEAR(bodies_.MoonPhase(), 0.5, 0.02);
}

} // namespace solar_system_test
} // namespace ov
