// Positions of minor bodies against PyEphem from the same elements, the
// parallel computation of the whole table, the date kept by PositionAt, the
// apparent motion, the comet's tail, and the minor-planet provider.

#include "EphemerisFixtures.h"

#include "atlas/DeltaT.h"
#include "atlas/PlanetaryTheory.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TMinorPlanetsProvider.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace ov {
namespace minor_planet_ephemerides_test {

using namespace test;
using namespace test::ephemerides;

// Orbital elements in plain units: a Julian date, distances in AU and angles in degrees. For a
// comet Epoch is the moment of perihelion and Axis the perihelion distance, since MakeItem puts
// both kinds into the same fields.
struct TOrbit
{
    char Kind = 'e'; // elliptic (an asteroid), parabolic or hyperbolic (comets)
    double Epoch = 0.0, Axis = 0.0, E = 0.0, Inc = 0.0, Node = 0.0, Peri = 0.0, M = 0.0;
};

TMPItem MakeItem(const TOrbit& o, const char* designation = "K24X00A")
{
    TMPItem item;
    item.Epoch = o.Epoch;
    // Rounded, not cut: a decimal such as 2.7660512 has no exact binary form, and its product may
    // fall just below the whole number.
    item.Axis = std::nearbyint(o.Axis * 1e7);
    item.Eccentricity = static_cast<int32_t>(std::nearbyint(o.E * 1e7));
    item.SinI = static_cast<float>(std::sin(o.Inc * kRad));
    item.CosI = static_cast<float>(std::cos(o.Inc * kRad));
    item.Node = static_cast<int32_t>(std::nearbyint(o.Node * 1e5));
    item.Perihelion = static_cast<int32_t>(std::nearbyint(o.Peri * 1e5));
    // The mark in place of a mean anomaly is what makes the entry a comet. Both 'p' and 'h' get
    // it, so their M is dropped and the eccentricity alone tells the two apart.
    item.MeanAnomaly = o.Kind == 'e' ? static_cast<int32_t>(std::nearbyint(o.M * 1e5)) : TMPItem::kCometMark;
    // Magnitude 15.00 in hundredths plus a bias of 16384 fills the low half, 17884 in all; the
    // slope 0.15 in hundredths fills the high half. The bias leaves room for negative magnitudes.
    item.MagParams = 1500u + 16384u + (15u << 16);
    // The field is padded with blanks and has no closing zero, so it is blanked before the text
    // goes in. The copy stops at eight characters, the width of the field.
    std::memset(item.Designation.data(), ' ', 8);
    std::memcpy(item.Designation.data(), designation, std::min<size_t>(std::strlen(designation), 8));
    item.Name.fill(' ');
    return item;
}

// The object's date fields for a dynamical date, geocentric: the tests
// compare theories at TT, not two models of Delta T.
void SetDynamicalDate(TMinorPlanets& planets, double tt)
{
    // Written past SetDate, so these fields must be kept in step by hand: the Earth and its
    // distance from the Sun belong to the same moment as DynamicalDate. Equal Date and
    // DynamicalDate mean a Delta T of zero.
    planets.Date = tt;
    planets.DynamicalDate = tt;
    planets.Earth = EarthHeliocentricEcliptic(tt);
    planets.EarthSunDistance = std::hypot(planets.Earth.X, planets.Earth.Y, planets.Earth.Z);
    // A zero site offset puts the observer at the Earth's centre, so no parallax enters the
    // comparison.
    planets.Site = {};
}

// Holds one table that the tests fill by hand. The options are global, so they are reset on both
// sides of a test; otherwise the parallax switched on in one test would shift the positions in the
// next.
class MinorPlanetEphemerides : public TRealSeriesTest
{
protected:
    void SetUp() override
    {
        TRealSeriesTest::SetUp();
        ResetGlobalOptions();
    }
    void TearDown() override
    {
        ResetGlobalOptions();
        TRealSeriesTest::TearDown();
    }

    // Entries and Count are separate fields, and Count is the bound ComputeEntry checks an index
    // against. Adding to the vector alone would leave the new entry out of reach.
    void Add(const TMPItem& item)
    {
        planets_.Entries.push_back(item);
        planets_.Count = static_cast<int32_t>(planets_.Entries.size());
    }

    TMinorPlanets planets_;
};

// The data file alternates an "orbit" line with rows of date, RA, Dec and distance for that orbit.
// The elements read last therefore stay in force until the next "orbit" line.
TEST_F(MinorPlanetEphemerides, AgainstPyEphemFromTheSameElements)
{
    std::ifstream in(EphemerisDataFile("minor-bodies-pyephem.txt"));
    std::string line;
    TOrbit orbit;
    std::string name;
    int rows = 0;
    double worst = 0.0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the word.
        if (line.rfind("orbit ", 0) == 0) {
            std::string word;
            fields >> word >> orbit.Kind >> name >> orbit.Epoch >> orbit.Axis >> orbit.E >> orbit.Inc >>
                orbit.Node >> orbit.Peri >> orbit.M;
            // The table is emptied first so that the current orbit is entry 0, the index the rows
            // below ask for.
            planets_.Entries.clear();
            Add(MakeItem(orbit));
            continue;
        }
        double tt, ra, dec, distance;
        fields >> tt >> ra >> dec >> distance;
        SetDynamicalDate(planets_, tt);
        TMPPosition p;
        ASSERT_TRUE(planets_.ComputeEntry(0, false, p));
        // Stored places are whole millionths of a degree: 266400000 stands for 266.4. One step is
        // 0.0036 arc seconds, far below the limit of one.
        const double d = ArcsecBetween(p.RA * 1e-6, p.Dec * 1e-6, ra, dec);
        EXPECT_LT(d, 1.0) << name << " at " << tt;
        // ComputeEntry leaves the distance of the entry it has just computed in LastDistance, so
        // it must be read before another call. The tolerance is relative: at 2 AU it is 0.00001
        // AU.
        EXPECT_NEAR(planets_.LastDistance, distance, 5e-6 * distance) << name << " at " << tt;
        worst = std::max(worst, d);
        ++rows;
    }
    // A data file that is missing or cut short would run the loop too few times and pass without
    // this count.
    EXPECT_EQ(rows, 200);
    RecordProperty("arcsec", std::to_string(worst));
}

// Five comets that differ only in eccentricity, on both sides of 1, show where the computation
// changes from ellipse to parabola to hyperbola.
TEST_F(MinorPlanetEphemerides, EccentricitiesNearTheParabola)
{
    const TOrbit comet{'p', 2460400.5, 0.8, 0.0, 30.0, 100.0, 200.0, 0.0};
    const double eccentricities[] = {0.9999, 0.99995, 1.0, 1.00005, 1.0001};
    for (const double e : eccentricities) {
        TOrbit o = comet;
        o.E = e;
        Add(MakeItem(o));
    }
    // The epoch of these comets is their perihelion, so this is 200 days after it, when a
    // different eccentricity has had time to show in the whole millionths of a degree compared
    // below.
    SetDynamicalDate(planets_, 2460400.5 + 200.0);
    TMPPosition p[5];
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(planets_.ComputeEntry(i, false, p[i]));
    // 0.99995 is computed as the ellipse of 0.9999, 1.00005 as the parabola,
    // 1.0001 as a hyperbola of its own.
    EXPECT_EQ(std::tie(p[0].RA, p[0].Dec, p[0].Mag), std::tie(p[1].RA, p[1].Dec, p[1].Mag));
    EXPECT_EQ(std::tie(p[2].RA, p[2].Dec, p[2].Mag), std::tie(p[3].RA, p[3].Dec, p[3].Mag));
    EXPECT_NE(std::tie(p[3].RA, p[3].Dec), std::tie(p[4].RA, p[4].Dec));
    EXPECT_NE(std::tie(p[1].RA, p[1].Dec), std::tie(p[2].RA, p[2].Dec));
    // All of them within a few arc minutes of each other this near perihelion.
    for (int32_t i = 1; i < 5; ++i)
        EXPECT_LT(ArcsecBetween(p[0].RA * 1e-6, p[0].Dec * 1e-6, p[i].RA * 1e-6, p[i].Dec * 1e-6), 600.0);
}

TEST_F(MinorPlanetEphemerides, CalculateAllOnOneAndEightThreadsIsComputeEntry)
{
    // The seed is fixed, so a failure comes back with the same table on the next run.
    std::mt19937 random(65);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double cometE[] = {0.5, 0.99995, 1.0, 1.00005, 1.0001, 1.3};
    // 4321 is 8 times 540 plus 1, so eight equal shares would leave the last entry out.
    for (int i = 0; i < 4321; ++i) {
        TOrbit o;
        if (i % 10 == 9) {
            // Entries 9, 19, 29 and so on are comets and walk through the six eccentricities in
            // turn: entry 9 takes 0.5, entry 19 takes 0.99995, and entry 69 starts again at 0.5.
            o = {i % 20 == 9 ? 'h' : 'p', 2460000.0 + 2000.0 * u(random), 0.2 + 3.0 * u(random),
                 cometE[static_cast<size_t>(i / 10) % 6]};
        } else {
            // The product of two random numbers leans towards small values, so near-circular
            // orbits are common while the eccentricity stays below 0.95.
            o = {'e', 2460000.5, 0.8 + 5.0 * u(random), 0.95 * u(random) * u(random)};
            o.M = 360.0 * u(random);
        }
        o.Inc = 180.0 * u(random);
        o.Node = 360.0 * u(random);
        o.Peri = 360.0 * u(random);
        Add(MakeItem(o));
    }
    // One orbit without a size: NaN becomes 0, never undefined.
    planets_.Entries[17].Axis = 0.0;
    planets_.SetDate(2460500.25);
    // A value no orbit is expected to give, set to show that CalculateAll leaves LastDistance
    // alone, whatever the number of threads. ComputeEntry does write it.
    planets_.LastDistance = 12.5;

    planets_.CalculateAll(1);
    const std::vector<TMPItem> one = planets_.Entries;
    // The results of the first run are wiped, or a second run that skipped entries would still
    // compare equal.
    for (TMPItem& item : planets_.Entries)
        item.RA = item.Dec = item.Mag = 0;
    planets_.CalculateAll(8);
    // Byte for byte, which is stricter than a tolerance: how the table is shared out among threads
    // must not change even the last digit.
    EXPECT_EQ(std::memcmp(one.data(), planets_.Entries.data(), one.size() * sizeof(TMPItem)), 0);
    EXPECT_EQ(planets_.LastDistance, 12.5);
    for (int32_t i = 0; i < planets_.Count; ++i) {
        TMPPosition p;
        ASSERT_TRUE(planets_.ComputeEntry(i, false, p));
        const TMPItem& item = planets_.Entries[static_cast<size_t>(i)];
        ASSERT_EQ(std::tie(item.RA, item.Dec), std::tie(p.RA, p.Dec)) << i;
        ASSERT_EQ(item.Mag, p.Mag) << i;
    }
    // Entry 17 is the orbit with a zero axis. Its neighbour is checked too, so that the failed
    // value is seen to stay within its own entry.
    EXPECT_EQ(planets_.Entries[17].RA, 0);
    EXPECT_GT(planets_.Entries[18].RA, 0);
    TMPPosition none;
    // An index outside the table is refused here, not moved to the nearer end as GetEntry does.
    EXPECT_FALSE(planets_.ComputeEntry(-1, false, none));
    EXPECT_FALSE(planets_.ComputeEntry(planets_.Count, false, none));
}

TEST_F(MinorPlanetEphemerides, PositionAtRestoresTheObject)
{
    Add(MakeItem({'e', 2460600.5, 2.7660512, 0.079184, 10.5876, 80.25414, 73.28579, 145.84905}));
    // With parallax on, the site offset is not zero, which gives PositionAt something to restore;
    // with it off, the check on Site would pass even if nothing were put back.
    GlobalOptions.Observatory.UseCoordinatesParallax = true;
    planets_.SetDate(2460500.25);
    EXPECT_NE(planets_.Site.X, 0.0);
    const TMinorPlanets before = planets_;
    double ra, dec, mag;
    ASSERT_TRUE(planets_.PositionAt(0, 2460700.75, ra, dec, mag));
    EXPECT_EQ(planets_.Date, before.Date);
    EXPECT_EQ(planets_.DynamicalDate, before.DynamicalDate);
    EXPECT_EQ(std::tie(planets_.Earth.X, planets_.Earth.Y, planets_.Earth.Z),
              std::tie(before.Earth.X, before.Earth.Y, before.Earth.Z));
    EXPECT_EQ(std::tie(planets_.Site.X, planets_.Site.Y, planets_.Site.Z),
              std::tie(before.Site.X, before.Site.Y, before.Site.Z));
    EXPECT_EQ(planets_.EarthSunDistance, before.EarthSunDistance);

    // A second object is moved to the wanted date in the ordinary way. The results are compared
    // exactly, so PositionAt must take the same path and the same scaling, down to tenths of a
    // magnitude.
    TMinorPlanets other = before;
    other.SetDate(2460700.75);
    TMPPosition p;
    other.ComputeEntry(0, false, p);
    EXPECT_EQ(ra, p.RA * 1e-6);
    EXPECT_EQ(dec, p.Dec * 1e-6);
    EXPECT_EQ(mag, p.Mag * 0.1);
    // LastDistance is the one field here that is not put back: it stays the distance at the date
    // asked for.
    EXPECT_EQ(planets_.LastDistance, other.LastDistance);
    EXPECT_FALSE(planets_.PositionAt(1, 2460700.75, ra, dec, mag));

    double rate, angle;
    ASSERT_TRUE(planets_.MotionAt(0, 2460700.75, 60.0, rate, angle));
    EXPECT_GT(rate, 0.01);
    EXPECT_LT(rate, 1.0);
    EXPECT_EQ(planets_.Date, before.Date);
    EXPECT_FALSE(planets_.MotionAt(3, 2460700.75, 60.0, rate, angle));

    // Without the planetary series a new date is refused whole.
    {
        platform::test::TTempFolder empty;
        ResetPlanetSeries(empty.Path());
        // SetDate has to fail before it writes anything. A new Date beside the old Earth would
        // give wrong places without a word.
        ExpectRaises([this] { planets_.SetDate(2460900.5); }, "Data file not initialized");
        EXPECT_EQ(planets_.Date, before.Date);
        EXPECT_EQ(planets_.Earth.X, before.Earth.X);
        // The series must be back before SetDateToday below, which sets a date again.
        ResetPlanetSeries(SeriesFolder());
    }

    // Today's date is geocentric whatever the options say.
    planets_.SetDateToday();
    // The parallax option is still on from the start of this test, so a zero site shows that it is
    // ignored here.
    EXPECT_EQ(std::tie(planets_.Site.X, planets_.Site.Y, planets_.Site.Z), std::make_tuple(0.0, 0.0, 0.0));
    EXPECT_EQ(planets_.DynamicalDate, planets_.Date + DeltaT(planets_.Date));
}

TEST(ApparentMotionOnTheSky, RatesAndPositionAngles)
{
    // Rates are in arc seconds per minute and angles run from north through east. In the third
    // case RA grows by 6 / cos 60 = 12 arc seconds, which is 6 on the sky, and over 2 minutes that
    // is 3.0. The last case crosses RA 0: 0.0002 degrees is 0.72 arc seconds, not a step back of
    // nearly a whole turn.
    const struct
    {
        double Ra1, Dec1, Ra2, Dec2, Minutes, Rate, Angle;
    } cases[] = {
        {10.0, 20.0, 10.0, 20.0 + 3.0 * kArcsec, 3.0, 1.0, 0.0},
        {10.0, 20.0, 10.0, 20.0 - 6.0 * kArcsec, 3.0, 2.0, 180.0},
        {10.0, 60.0, 10.0 + 6.0 * kArcsec / std::cos(60.0 * kRad), 60.0, 2.0, 3.0, 90.0},
        {10.0, 0.0, 10.0 - 4.0 * kArcsec, 0.0, 4.0, 1.0, 270.0},
        {359.9999, 0.0, 0.0001, 0.0, 1.0, 0.72, 90.0},
    };
    for (const auto& c : cases) {
        double rate, angle;
        ApparentMotion(c.Ra1, c.Dec1, c.Ra2, c.Dec2, c.Minutes, rate, angle);
        EXPECT_NEAR(rate, c.Rate, 1e-6) << c.Ra1 << " " << c.Dec1;
        // Off the equator a parallel curves away from the tangent plane's axis.
        EXPECT_NEAR(angle, c.Angle, 2e-3) << c.Ra1 << " " << c.Dec1;
    }
}

TEST_F(MinorPlanetEphemerides, TheTailPointsAwayFromTheSun)
{
    Add(MakeItem({'p', 2460400.5, 0.6, 1.0, 60.0, 120.0, 30.0, 0.0}, "CK24A010"));
    Add(MakeItem({'e', 2460600.5, 2.7660512, 0.079184, 10.5876, 80.25414, 73.28579, 145.84905}));
    // Twenty days before perihelion, then ten and eighty days after it, so the tail is tested both
    // behind and ahead of the comet's motion.
    for (const double tt : {2460380.5, 2460410.5, 2460480.5}) {
        SetDynamicalDate(planets_, tt);
        TMPPosition p;
        planets_.ComputeEntry(0, false, p);
        const double ra = p.RA * 1e-6 * kRad, dec = p.Dec * 1e-6 * kRad;
        double sunRA, sunDec;
        SunRaDec(tt, sunRA, sunDec);
        // The direction to the Sun on the sky, as its parts towards east and north. The tail runs
        // the opposite way, which is -north upwards and +east towards the west; those are the two
        // arguments of atan2. Their common length cancels out.
        const double east = std::cos(sunDec) * std::sin(sunRA - ra);
        const double north =
            std::cos(dec) * std::sin(sunDec) - std::sin(dec) * std::cos(sunDec) * std::cos(sunRA - ra);
        // Measured from west through north, as the chart draws it.
        const double want = std::atan2(-north, east);
        // The remainder folds the difference into half a turn either way, so angles just above -pi
        // and just below pi count as close. The limit of 0.01 radians is about 0.6 degrees.
        EXPECT_NEAR(std::remainder(planets_.TailPositionAngle(0) - want, 2.0 * kPi), 0.0, 0.01) << tt;
        EXPECT_EQ(planets_.TailPositionAngle(1), 0.0);
    }
}

class MinorPlanetsProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        GlobalOptions.Atlas.MinorPlanetExtraMag = 0.0;
        // Asteroids and comets around RA 0, Dec 10: positions and magnitudes
        // as CalculateAll stores them.
        const struct
        {
            const char* Designation;
            const char* Name;
            bool Comet;
            double RA, Dec, Mag;
        } entries[] = {
            {"0433", "Eros", false, 0.5, 10.2, 11.0},      {"A0345", "Somewhere", false, 359.5, 9.8, 15.9},
            {"CK20F030", "NEOWISE", true, 0.9, 10.0, 7.5}, {"K04A12B", "", false, 0.2, 10.1, 17.5},
            {"0001", "Ceres", false, 10.0, 10.0, 8.0},     {"1P", "Halley", true, 0.0, 12.5, 9.0},
        };
        for (const auto& e : entries) {
            // The elements serve to tell a comet from an asteroid and to give the comet a tail.
            // The place and magnitude are written over by hand below.
            TMPItem item =
                MakeItem({e.Comet ? 'p' : 'e', 2460400.5, 1.5, 1.0, 10.0, 20.0, 30.0, 40.0}, e.Designation);
            std::memcpy(item.Name.data(), e.Name, std::strlen(e.Name));
            item.RA = static_cast<int32_t>(std::nearbyint(e.RA * 1e6));
            item.Dec = static_cast<int32_t>(std::nearbyint(e.Dec * 1e6));
            item.Mag = static_cast<int16_t>(std::nearbyint(e.Mag * 10.0));
            planets_.Entries.push_back(item);
        }
        planets_.Count = static_cast<int32_t>(planets_.Entries.size());
        // The series come before SetDate, which raises an error without them. SetDate does not
        // recompute the entries, so the places set by hand survive it.
        ResetPlanetSeries(SeriesFolder());
        planets_.SetDate(2460400.5);
    }
    void TearDown() override { ResetGlobalOptions(); }

    std::vector<int32_t> Query(double ra, double dec, double field, double magFaint)
    {
        // The found items are written from refs[2] on, and the return value is how many there are,
        // not the index of the last.
        std::vector<TSkyItemRef> refs(20);
        const int32_t n = provider_.Query(ra, dec, field, -30.0, magFaint, refs, 19, 2, 10);
        std::vector<int32_t> indices;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(refs[static_cast<size_t>(2 + i)].Provider, &provider_);
            EXPECT_EQ(refs[static_cast<size_t>(2 + i)].X, TSkyItemRef::kNotProjected);
            indices.push_back(refs[static_cast<size_t>(2 + i)].Index);
        }
        return indices;
    }

    // The provider works on this very table, as the marks set through it show, so the table must
    // be declared first: it is then built before the provider and destroyed after it.
    TMinorPlanets planets_;
    TMinorPlanetsProvider provider_{planets_};
};

TEST_F(MinorPlanetsProvider, QueriesByPlaceMagnitudeMarkAndKind)
{
    EXPECT_TRUE(provider_.Open());
    // Entry 1 lies at RA 359.5, across the zero of right ascension. Entry 3 is too faint at 17.5,
    // entry 4 is ten degrees away, and entry 5 is 2.5 degrees north.
    EXPECT_EQ(Query(0.0, 10.0, 1.0, 16.0), (std::vector<int32_t>{0, 1, 2}));
    // A marked entry fainter than the limit is still listed.
    provider_.SetItemFlag(3, true);
    EXPECT_EQ(Query(0.0, 10.0, 1.0, 16.0), (std::vector<int32_t>{0, 1, 2, 3}));
    provider_.SetItemFlag(3, false);
    // Minor planets reach the extra magnitudes fainter.
    GlobalOptions.Atlas.MinorPlanetExtraMag = 2.0;
    // The limit becomes 15.5 + 2.0 = 17.5, which is exactly the magnitude of entry 3, so the limit
    // itself is included.
    EXPECT_EQ(Query(0.0, 10.0, 1.0, 15.5), (std::vector<int32_t>{0, 1, 2, 3}));
    // Without asteroids only the comets.
    GlobalOptions.Atlas.ShowAsteroids = false;
    EXPECT_EQ(Query(0.0, 10.0, 3.0, 15.5), (std::vector<int32_t>{2, 5}));
    // The index clamps onto the table; an empty table takes no mark.
    provider_.SetItemFlag(99, true);
    EXPECT_EQ(planets_.Entries[5].Flags, 1);
    TMinorPlanets empty;
    TMinorPlanetsProvider none(empty);
    none.SetItemFlag(0, true);
    EXPECT_EQ(none.Query(0.0, 10.0, 3.0, -30.0, 20.0, std::span<TSkyItemRef>(), 0, 0, 10), 0);
    EXPECT_TRUE(provider_.Close());
}

TEST_F(MinorPlanetsProvider, ItemsNamedByTheOptions)
{
    TSkyItem item;
    ASSERT_TRUE(provider_.GetItem(1, item, true));
    EXPECT_DOUBLE_EQ(item.RA, 359.5);
    EXPECT_DOUBLE_EQ(item.Dec, 9.8);
    EXPECT_FLOAT_EQ(item.Mag, 15.9f);
    EXPECT_EQ(item.Kind, kSkyKindAsteroid);
    EXPECT_EQ(item.Catalog, kSkySourceNone);
    EXPECT_EQ(item.BV, 99.0f);
    EXPECT_EQ(item.Info1, 1);
    EXPECT_FALSE(item.Marked);
    EXPECT_EQ(item.Name, "Somewhere");

    GlobalOptions.Atlas.MinorPlanetName = TMinorPlanetName::mpnCode;
    provider_.GetItem(1, item, false);
    // The letter counts ten thousands from A = 10, so A0345 is 10 times 10000 plus 345.
    EXPECT_EQ(item.Name, "100345");
    GlobalOptions.Atlas.MinorPlanetName = TMinorPlanetName::mpnCodeName;
    provider_.GetItem(2, item, false);
    EXPECT_EQ(item.Name, "C/2020 F3 NEOWISE");
    EXPECT_EQ(item.Kind, kSkyKindComet);
    // The tail angle is handed on in whole degrees, while TailPositionAngle answers in radians.
    EXPECT_EQ(item.Info3, static_cast<int32_t>(std::nearbyint(planets_.TailPositionAngle(2) / kRad)));
    GlobalOptions.Atlas.MPCPackedFormat = true;
    provider_.GetItem(2, item, false);
    EXPECT_EQ(item.Name, "CK20F030 NEOWISE");
    provider_.GetItem(1, item, false);
    EXPECT_EQ(item.Name, "A0345 Somewhere");
    EXPECT_EQ(item.Info3, 0);

    provider_.SetItemFlag(4, true);
    provider_.GetItem(4, item, true);
    EXPECT_TRUE(item.Marked);
    // Reading an item outside the table fails, unlike SetItemFlag, which moves the index to the
    // nearer end.
    EXPECT_FALSE(provider_.GetItem(-1, item, true));
    EXPECT_FALSE(provider_.GetItem(6, item, true));
}

} // namespace minor_planet_ephemerides_test
} // namespace ov
