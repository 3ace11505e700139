// The Moon against ERFA's lunar theory, its phase magnitude, the lunation
// phase and the precession of ecliptic coordinates.

#include "EphemerisFixtures.h"

#include "atlas/DeltaT.h"
#include "atlas/MoonTheory.h"
#include "base/options/TOVOptions.h"

#include <gtest/gtest.h>

#if defined(ORVETICA_TEST_ERFA)
#include <erfa.h>
#endif

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ov {
namespace moon_theory_test {

using namespace test;
using namespace test::ephemerides;

#if defined(ORVETICA_TEST_ERFA)
TEST(MoonTheory, AgainstErfaWeekly1900To2100)
{
    double worst = 0.0, squares = 0.0;
    int n = 0;
    for (double tt = 2415020.5; tt <= 2488069.5; tt += 7.0, ++n) {
        double pv[2][3];
        eraMoon98(2400000.5, tt - 2400000.5, pv);
        const TBodyPosition p = MoonTopocentricRaDec(tt, {});
        const double ra = std::atan2(pv[0][1], pv[0][0]) / kRad;
        const double dec = std::atan2(pv[0][2], std::hypot(pv[0][0], pv[0][1])) / kRad;
        const double d = ArcsecBetween(p.RA, p.Dec, ra, dec);
        worst = std::max(worst, d);
        squares += d * d;
        EXPECT_NEAR(p.Distance, std::hypot(pv[0][0], pv[0][1], pv[0][2]), 2e-7) << tt;
    }
    const double rms = std::sqrt(squares / n);
    EXPECT_LT(worst, 10.0);
    EXPECT_LT(rms, 3.0);
    RecordProperty("worst", std::to_string(worst));
    RecordProperty("rms", std::to_string(rms));
}
#endif

TEST(MoonTheory, MeeusExample47a)
{
    // 1992 April 12, 0h TD: lambda 133.162655, beta -3.229126, 368409.7 km
    // with all 60 rows; the 8 rows left out sum to at most 0.0023 degree in
    // longitude, 0.0012 in latitude and 9.9 km.
    double lambda, beta, km;
    MoonPosition(2448724.5, lambda, beta, km);
    EXPECT_NEAR(lambda / kRad, 133.162655, 0.0023);
    EXPECT_NEAR(beta / kRad, -3.229126, 0.0012);
    EXPECT_NEAR(km, 368409.7, 9.9);
}

TEST(MoonTheory, PrecessionIsNoneAtJ2000AndFiftyArcsecondsAYear)
{
    double lambda = 1.234, beta = -0.321;
    PrecessEclipticToJ2000(2451545.0, lambda, beta);
    EXPECT_NEAR(std::remainder(lambda - 1.234, 2.0 * kPi), 0.0, 1e-14);
    EXPECT_NEAR(beta, -0.321, 1e-14);
    // A point on the ecliptic of 2050 lies about 2515" further back in
    // longitude in the frame of J2000.
    lambda = 1.0;
    beta = 0.0;
    PrecessEclipticToJ2000(2451545.0 + 50 * 365.25, lambda, beta);
    EXPECT_NEAR((1.0 - std::remainder(lambda, 2.0 * kPi)) / kRad * 3600.0, 2515.0, 10.0);
    EXPECT_LT(std::fabs(beta) / kRad * 3600.0, 50.0);
}

TEST(MoonTheory, PhaseMagnitudeAndLunationPhase)
{
    EXPECT_EQ(MoonPhaseMagnitude(2451550.09765), -4);
    EXPECT_EQ(MoonPhaseMagnitude(2451550.09765 + 29.530588853 / 2.0), -13);
    EXPECT_NEAR(MeanLunationPhase(2451550.09765 - 29.530588853 * 3.25), 0.75, 1e-9);
    const struct
    {
        double MoonRA;
        double Want;
    } cases[] = {{90.0, 0.25}, {-90.0, 0.75}, {180.0, 0.5}, {1.0, 1.0 / 360.0}, {-1.0, 1.0 - 1.0 / 360.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(LunationPhase(0.3, 0.0, 0.3 + c.MoonRA * kRad, 0.0), c.Want, 1e-6) << c.MoonRA;
    EXPECT_EQ(AngularSeparation(0.1, 2.0, -0.4, 0.7), AngularDistanceRad(0.1, 2.0, -0.4, 0.7));
}

TEST(MoonTheory, TheSiteShiftsTheMoonByUpToADegree)
{
    const double tt = 2460310.5;
    const TBodyPosition geo = MoonTopocentricRaDec(tt, {});
    EXPECT_GE(geo.RA, 0.0);
    EXPECT_LT(geo.RA, 360.0);
    EXPECT_EQ(geo.Mag, MoonPhaseMagnitude(tt));
    double largest = 0.0;
    for (double lon = 0.0; lon < 360.0; lon += 15.0) {
        const TBodyPosition topo = MoonTopocentricRaDec(tt, ObserverPositionVector(lon, 45.0, false, tt));
        largest = std::max(largest, ArcsecBetween(geo.RA, geo.Dec, topo.RA, topo.Dec) / 3600.0);
    }
    EXPECT_GT(largest, 0.5);
    EXPECT_LT(largest, 1.05);

    // For the observatory of the options; geocentric while the site
    // correction is off.
    ResetGlobalOptions();
    double ra, dec;
    MoonRaDecForObserver(tt, 0.0, ra, dec);
    EXPECT_EQ(ra, geo.RA);
    EXPECT_EQ(dec, geo.Dec);
    GlobalOptions.Observatory.UseCoordinatesParallax = true;
    MoonRaDecForObserver(tt, 0.0, ra, dec);
    EXPECT_GT(ArcsecBetween(ra, dec, geo.RA, geo.Dec), 600.0);
    ResetGlobalOptions();
}

// The shift a site gives the Moon against the Swiss Ephemeris' (swetest
// -topo, astrometric J2000 places) at three sites 1950-2100: the site vector
// must be turned from the equator of the date into that of J2000 before it
// is taken from the Moon's J2000 vector, or the shift is off by tens of
// arc seconds away from 2000. The shifts are compared, not the places, so
// that the lunar series' own error and the two models of Delta T stay out.
TEST(MoonTheory, TheSitesShiftAgreesWithSwetestTopo)
{
    const std::vector<std::vector<double>> rows = ReadNumberRows("moon-topo-swetest.txt");
    ASSERT_GE(rows.size(), 100u);
    double worstShift = 0.0;
    for (const std::vector<double>& r : rows) {
        ASSERT_EQ(r.size(), 7u);
        const double ut = r[0], tt = ut + DeltaT(ut);
        const TBodyPosition geo = MoonTopocentricRaDec(tt, {});
        const TBodyPosition topo = MoonTopocentricRaDec(tt, ObserverPositionVector(r[1], r[2], false, ut));
        // Shifts in arc seconds, along RA on the sky and along Dec.
        const auto shift = [](double ra0, double dec0, double ra1, double dec1) {
            return std::pair{std::remainder(ra1 - ra0, 360.0) * std::cos(dec0 * kRad) * 3600.0,
                             (dec1 - dec0) * 3600.0};
        };
        const auto [ours, oursDec] = shift(geo.RA, geo.Dec, topo.RA, topo.Dec);
        const auto [theirs, theirsDec] = shift(r[3], r[4], r[5], r[6]);
        const double error = std::hypot(ours - theirs, oursDec - theirsDec);
        EXPECT_LT(error, 2.0) << "UT " << r[0] << " at " << r[1] << ", " << r[2];
        worstShift = std::max(worstShift, error);
    }
    RecordProperty("worst_shift_arcsec", std::to_string(worstShift));
}

} // namespace moon_theory_test
} // namespace ov
