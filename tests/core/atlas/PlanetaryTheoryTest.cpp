// The Sun, the planets and Pluto against published DE405 and USNO tables,
// ERFA and PyEphem; Delta T by era; the sidereal time and the site vector.

#include "EphemerisFixtures.h"

#include "atlas/DeltaT.h"
#include "atlas/PlanetaryTheory.h"

#include <gtest/gtest.h>

#if defined(ORVETICA_TEST_ERFA)
#include <erfa.h>
#endif

#include <algorithm>
#include <cmath>

namespace ov {
namespace planetary_theory_test {

using namespace test;
using namespace test::ephemerides;

// The place of body Index at the dynamical date, geocentric.
TBodyPosition Geocentric(int32_t index, double tt)
{
    return PlanetRaDec(index, tt, EarthHeliocentricEcliptic(tt), {});
}

using PlanetaryTheory = TRealSeriesTest;

TEST_F(PlanetaryTheory, PublishedDE405AndUsnoTables)
{
    const struct
    {
        const char* File;
        int32_t Body;
        bool Horizons;
        double Tolerance;
    } tables[] = {{"jpl-mars.txt", 4, true, 0.5},
                  {"jpl-jupiter.txt", 5, true, 0.5},
                  {"jpl-saturn.txt", 6, true, 0.5},
                  {"jpl-uranus.txt", 7, true, 1.5},
                  {"jpl-neptune.txt", 8, true, 1.5},
                  {"usno-astrom-mercury.txt", 1, false, 0.5},
                  {"usno-astrom-neptune.txt", 8, false, 1.5}};
    for (const auto& table : tables) {
        const std::vector<TPublishedPlace> places =
            table.Horizons ? ReadHorizonsTable(table.File) : ReadUsnoTable(table.File);
        double worst = 0.0;
        for (const TPublishedPlace& place : places) {
            const TBodyPosition p = Geocentric(table.Body, place.JD + DeltaT(place.JD));
            worst = std::max(worst, ArcsecBetween(p.RA, p.Dec, place.RA, place.Dec));
        }
        EXPECT_LT(worst, table.Tolerance) << table.File;
        RecordProperty(table.File, std::to_string(worst));
    }
}

TEST_F(PlanetaryTheory, PlanetsAndPlutoAgainstPyEphemMonthly1900To2100)
{
    // PyEphem's own series is shortened: at Mars' closest oppositions (0.38
    // to 0.45 AU: 1988, 2003, 2035) it strays up to 2.1", where the full
    // series keeps within 0.25" of DE405 (0.1" at 1 AU, scaled). Pluto's
    // theory drifts from the modern ephemeris: 3.5" in 2000, 22" by 2099.
    const int32_t bodies[] = {1, 2, 4, 5, 6, 7, 8, 9};
    const double tolerance[] = {2, 2, 2.5, 2, 2, 2, 2, 25};
    double worst[8] = {};
    const auto rows = ReadNumberRows("planets-pyephem.txt");
    ASSERT_EQ(rows.size(), 2401u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 17u);
        const TD3Vector earth = EarthHeliocentricEcliptic(row[0]);
        for (size_t k = 0; k < 8; ++k) {
            const TBodyPosition p = PlanetRaDec(bodies[k], row[0], earth, {});
            worst[k] = std::max(worst[k], ArcsecBetween(p.RA, p.Dec, row[1 + 2 * k], row[2 + 2 * k]));
        }
    }
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_LT(worst[k], tolerance[k]) << "body " << bodies[k];
        RecordProperty("body" + std::to_string(bodies[k]), std::to_string(worst[k]));
    }
}

TEST(PlutoTheory, HeliocentricAgainstAllRowsOfPyMeeus)
{
    double worst = 0.0, worstR = 0.0;
    for (const auto& row : ReadNumberRows("pluto-pymeeus.txt")) {
        const TD3Vector p = PlutoPosition(row[0]);
        const double lon = std::atan2(p.Y, p.X) / kRad, lat = std::atan2(p.Z, std::hypot(p.X, p.Y)) / kRad;
        worst = std::max(worst, ArcsecBetween(lon, lat, row[1], row[2]));
        worstR = std::max(worstR, std::fabs(std::hypot(p.X, p.Y, p.Z) - row[3]));
    }
    EXPECT_LT(worst, 1.0);
    EXPECT_LT(worstR, 2e-4);
    RecordProperty("arcsec", std::to_string(worst));
}

#if defined(ORVETICA_TEST_ERFA)
TEST_F(PlanetaryTheory, SunAgainstErfaMonthly1900To2100)
{
    double worst = 0.0;
    for (double tt = 2415020.5; tt <= 2488069.5; tt += 30.4375) {
        double pvh[2][3], pvb[2][3];
        eraEpv00(2400000.5, tt - 2400000.5, pvh, pvb);
        double ra, dec;
        SunRaDec(tt, ra, dec);
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, 2.0 * kPi);
        const double era = std::atan2(-pvh[0][1], -pvh[0][0]);
        const double edec = std::atan2(-pvh[0][2], std::hypot(pvh[0][0], pvh[0][1]));
        worst = std::max(worst, ArcsecBetween(ra / kRad, dec / kRad, era / kRad, edec / kRad));
    }
    EXPECT_LT(worst, 0.1);
    RecordProperty("arcsec", std::to_string(worst));
}

TEST(SiteVector, AgainstErfaGeodeticToGeocentric)
{
    // Far from 2000, where the equator of the date and that of J2000 part
    // by a degree and more.
    for (const double jd : {2460000.3, 2415020.3, 2488069.9}) {
        // The precession from J2000 to the date (IAU 1976), used backwards.
        double toDate[3][3];
        eraPmat76(jd, 0.0, toDate);
        for (const double lat : {-89.0, -45.0, 0.0, 23.0, 51.5, 78.0}) {
            const double lon = 13.4;
            double xyz[3];
            ASSERT_EQ(eraGd2gc(1, lon * kRad, lat * kRad, 0.0, xyz), 0);
            // Earth-fixed to the equator of date by the mean sidereal time.
            const double theta = SiderealTimeDegObserver(jd) * kRad;
            double ofDate[3] = {xyz[0] * std::cos(theta) - xyz[1] * std::sin(theta),
                                xyz[0] * std::sin(theta) + xyz[1] * std::cos(theta), xyz[2]};
            double j2000[3];
            eraTrxp(toDate, ofDate, j2000);
            const TD3Vector v = ObserverPositionVector(lon, lat, false, jd);
            const double metres = 149597870700.0;
            EXPECT_NEAR(v.X * metres, j2000[0], 40.0) << lat << " " << jd;
            EXPECT_NEAR(v.Y * metres, j2000[1], 40.0) << lat << " " << jd;
            EXPECT_NEAR(v.Z * metres, j2000[2], 40.0) << lat << " " << jd;
        }
    }
}
#endif

TEST(SiteVector, GeocentricIsTheZeroVectorAndTheSiderealTimeIsTheBaseOne)
{
    const TD3Vector v = ObserverPositionVector(13.4, 51.5, true, 2460000.3);
    EXPECT_EQ(v.X, 0.0);
    EXPECT_EQ(v.Y, 0.0);
    EXPECT_EQ(v.Z, 0.0);
    for (const double jd : {2451545.0, 2415020.3, 2488069.9})
        EXPECT_EQ(SiderealTimeDegObserver(jd), SiderealTimeGMST(jd));
}

TEST_F(PlanetaryTheory, TheSunIsTheEarthsSeriesNegated)
{
    const double tt = 2460310.5;
    const TBodyPosition sun = Geocentric(3, tt);
    double ra, dec;
    SunRaDec(tt, ra, dec);
    EXPECT_LT(ArcsecBetween(sun.RA, sun.Dec, ra / kRad, dec / kRad), 1e-6);
    EXPECT_EQ(sun.Mag, -26.7);
    const TD3Vector e = EarthHeliocentricEcliptic(tt);
    EXPECT_NEAR(sun.Distance, std::hypot(e.X, e.Y, e.Z), 1e-12);
    // A site shifts the Sun by at most the solar parallax, 8.8".
    const TBodyPosition topo = PlanetRaDec(3, tt, e, ObserverPositionVector(0.0, 0.0, false, tt));
    const double shift = ArcsecBetween(sun.RA, sun.Dec, topo.RA, topo.Dec);
    EXPECT_GT(shift, 0.1);
    EXPECT_LT(shift, 9.0);
}

TEST_F(PlanetaryTheory, MagnitudesInTenthsAndTheRingsOfSaturn)
{
    for (int32_t body = 1; body <= 9; ++body) {
        const double m = Geocentric(body, 2460310.5).Mag;
        EXPECT_NEAR(m * 10.0, std::nearbyint(m * 10.0), 1e-9) << body;
    }
    EXPECT_NEAR(Geocentric(5, 2460310.5).Mag, -2.6, 0.3);
    EXPECT_NEAR(PeriodicCorrection(2455055.0), 0.4, 1e-12);
    EXPECT_NEAR(PeriodicCorrection(2455055.0 + 5379.61 / 2.0), -0.4 * std::exp(-0.25 / 10000.0), 1e-12);
    EXPECT_LT(std::fabs(PeriodicCorrection(2455055.0 + 5379.61 * 300.25)), 1e-3);
}

TEST(DeltaTByEra, TheErasMeetAndJ2000)
{
    EXPECT_NEAR(DeltaT(2451545.0) * 86400.0, 63.86, 1e-9);
    const double boundaries[] = {-500, 500,  1600, 1700, 1800, 1860, 1900,
                                 1920, 1941, 1961, 1986, 2005, 2050, 2150};
    for (const double year : boundaries) {
        const double jd = 2451545.0 + (year - 2000.0) * 365.25;
        const double before = DeltaT(jd - 1e-6) * 86400.0, after = DeltaT(jd) * 86400.0;
        EXPECT_NEAR(before, after, 0.5) << year;
    }
    // Beyond the tables: the parabola from 1820.
    for (const double year : {-1500.0, 2500.0}) {
        const double u = (year - 1820.0) / 100.0;
        EXPECT_NEAR(DeltaT(2451545.0 + (year - 2000.0) * 365.25) * 86400.0, -20.0 + 32.0 * u * u, 1e-6);
    }
}

} // namespace planetary_theory_test
} // namespace ov
