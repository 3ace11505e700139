/*
 * Checks the positional astronomy routines, first against values that follow from geometry or
 * known dates and then, when ORVETICA_TEST_ERFA is defined, against the ERFA library over date
 * ranges and seeded random positions. Units differ between calls: most take degrees, the Rad
 * functions and the results of SunPositionLow are in radians, and NormalizeRADec takes RA in
 * hours. The distance and position angle functions take both RAs before both declinations, unlike
 * ERFA, which takes one position after the other. Comparisons of angles that can wrap fold the
 * difference to the short way round.
 */
#include "base/geometry/PositionalAstronomy.h"
#include "core/support/TestNumbers.h"

#include "base/geometry/AngleUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#if defined(ORVETICA_TEST_ERFA)
#include <erfa.h>
#endif

namespace ov {
namespace {

using test::kPi;

// One milliarcsecond in degrees: 3600 arcseconds times 1000.
constexpr double kMas = 1.0 / 3600000.0;

TEST(PositionalAstronomy, PrecessionWithEqualEpochsOnlyWrapsRA)
{
    double ra = -10.0, dec = 33.0;
    PrecessCoords(2451545.0, 2451545.0, ra, dec);
    EXPECT_NEAR(ra, 350.0, 1e-12);
    EXPECT_NEAR(dec, 33.0, 1e-12);
    ra = 100.0;
    dec = -20.0;
    // Going to the date and back must restore the position within 1e-7 degrees, about 0.36 mas.
    PrecessFromJ2000(2460000.0, ra, dec);
    PrecessToJ2000(2460000.0, ra, dec);
    EXPECT_NEAR(ra, 100.0, 1e-7);
    EXPECT_NEAR(dec, -20.0, 1e-7);
}

TEST(PositionalAstronomy, SiderealTimeAndHourAngle)
{
    EXPECT_NEAR(SiderealTimeGMST(2451545.0), 280.46061837, 1e-9);
    const double jd = 2460123.3;
    const double gmst = SiderealTimeGMST(jd);
    EXPECT_GE(gmst, 0.0);
    EXPECT_LT(gmst, 360.0);
    // East longitude is positive and adds directly to Greenwich sidereal time.
    EXPECT_NEAR(SiderealTimeLocal(jd, 15.0), std::fmod(gmst + 15.0, 360.0), 1e-9);
    // On the meridian and twelve hours away.
    EXPECT_NEAR(HourAngleDeg(std::fmod(gmst + 15.0, 360.0), 15.0, jd), 0.0, 1e-9);
    // The absolute value is needed because +180 and -180 are the same hour angle.
    EXPECT_NEAR(std::fabs(HourAngleDeg(std::fmod(gmst + 195.0, 360.0), 15.0, jd)), 180.0, 1e-9);
    // Hour angle is local sidereal time minus RA, so an RA 30 degrees below it gives +30: the
    // object is past the meridian.
    EXPECT_NEAR(HourAngleDeg(std::fmod(gmst + 15.0 - 30.0 + 360.0, 360.0), 15.0, jd), 30.0, 1e-9);
}

TEST(PositionalAstronomy, HorizontalCoordinates)
{
    double az, alt;
    // The celestial pole stands due north at an altitude equal to the latitude, whatever its RA.
    EquToHor(123.0, 90.0, 10.0, 48.0, 2460000.5, az, alt);
    EXPECT_NEAR(alt, 48.0, 1e-9);
    // Rounding may put due north just below 360 instead of just above 0, so values in the upper
    // half are shifted down by 360 first.
    EXPECT_NEAR(std::fmod(az + 360.0, 360.0) < 180.0 ? az : az - 360.0, 0.0, 1e-6);

    // East of the meridian the azimuth lies between 0 and 180.
    const double jd = 2460000.5;
    const double lst = SiderealTimeLocal(jd, 10.0);
    // An RA 60 degrees above the local sidereal time means hour angle -60, four sidereal hours
    // before the meridian.
    EquToHor(std::fmod(lst + 60.0, 360.0), 10.0, 10.0, 48.0, jd, az, alt);
    EXPECT_GT(az, 0.0);
    EXPECT_LT(az, 180.0);

    // HorToEqu inverts it.
    double ra, dec;
    HorToEqu(az, alt, 10.0, 48.0, jd, ra, dec);
    EXPECT_NEAR(ra, std::fmod(lst + 60.0, 360.0), 1e-8);
    EXPECT_NEAR(dec, 10.0, 1e-8);

    double azr, altr;
    EquToHorRefracted(std::fmod(lst + 60.0, 360.0), 10.0, 10.0, 48.0, jd, azr, altr);
    // Refraction lifts the object vertically, so the azimuth must stay the same and only the
    // altitude changes.
    EXPECT_DOUBLE_EQ(azr, az);
    EXPECT_DOUBLE_EQ(altr, RefractAltitude(alt));
}

TEST(PositionalAstronomy, RefractionAndAirmass)
{
    EXPECT_DOUBLE_EQ(RefractAltitude(0.0), 0.6);
    EXPECT_DOUBLE_EQ(RefractAltitude(80.0), 80.0);
    EXPECT_DOUBLE_EQ(RefractAltitude(-80.0), -80.0);
    EXPECT_NEAR(RefractAltitude(10.0), 10.0 + 12.0 / 10020.0, 1e-12);
    EXPECT_NEAR(AirmassPickering(90.0), 1.0, 1e-3);
    // At 30 degrees the airmass is close to 1 / sin 30 = 2.
    EXPECT_NEAR(AirmassPickering(30.0), 2.0, 0.01);
    // An object below the horizon gets the airmass of one at 0.0001 degrees.
    EXPECT_DOUBLE_EQ(AirmassPickering(-5.0), AirmassPickering(0.0001));
    EXPECT_GT(AirmassPickering(0.0), 30.0);
}

TEST(PositionalAstronomy, TransitAndSetting)
{
    const double lon = 10.0, lat = 48.0, jd = 2460000.5;
    // Hour angle -30 at the start. The sky turns 360.98564736629 degrees per day, so the transit
    // comes after 30 / 360.9856 = 0.0831 days.
    const double ra = std::fmod(SiderealTimeLocal(jd, lon) + 30.0, 360.0);
    // The object culminates about two sidereal hours after JD.
    const double transit = FindTransitTime(ra, 20.0, lon, lat, jd);
    EXPECT_NEAR(HourAngleDeg(ra, lon, transit), 0.0, 0.05);
    EXPECT_NEAR(transit - jd, 30.0 / 360.98564736629, 0.001);

    // Rising in the east: nothing sets within the first step.
    const double east = std::fmod(SiderealTimeLocal(jd, lon) + 90.0, 360.0);
    // On the equator at hour angle -90 the object is just rising, and a quarter day later it
    // stands near the meridian. The result is then the end of that step, not a setting time.
    EXPECT_DOUBLE_EQ(FindSettingTime(east, 0.0, lon, lat, jd), jd + 0.25);

    // Setting in the west: the refracted altitude is about 0 at the result.
    const double west = std::fmod(SiderealTimeLocal(jd, lon) - 60.0 + 360.0, 360.0);
    // From hour angle 60 an object on the equator needs about 30 degrees more, some two hours, to
    // reach the horizon. The time returned still has it up to 0.05 degrees above.
    const double set = FindSettingTime(west, 0.0, lon, lat, jd);
    double az, alt;
    EquToHorRefracted(west, 0.0, lon, lat, set, az, alt);
    EXPECT_GT(set, jd);
    EXPECT_GE(alt, 0.0);
    EXPECT_LT(alt, 0.05);
    EXPECT_GT(az, 180.0);
}

TEST(PositionalAstronomy, VisibilityAndNormalising)
{
    // At latitude 45 the highest altitude is 90 - |45 - dec|: -5 for declination -50, but +1 for
    // -44.
    EXPECT_TRUE(NeverRises(-50.0, 45.0));
    EXPECT_FALSE(NeverRises(-44.0, 45.0));
    EXPECT_TRUE(NeverRises(50.0, -45.0));
    // At latitude 45 the lowest altitude is dec + 45 - 90, so declination 50 stays 5 degrees up.
    // The southern case mirrors this.
    EXPECT_TRUE(IsCircumpolar(50.0, 45.0));
    EXPECT_FALSE(IsCircumpolar(40.0, 45.0));
    EXPECT_TRUE(IsCircumpolar(-50.0, -45.0));

    // RA wraps by 24 hours, so 49.5 becomes 1.5. Declination is clamped at the pole instead of
    // being carried over it, and RA does not shift by 12 hours.
    double ra = -1.0, dec = 95.0;
    NormalizeRADec(ra, dec);
    EXPECT_DOUBLE_EQ(ra, 23.0);
    EXPECT_DOUBLE_EQ(dec, 90.0);
    ra = 49.5;
    dec = -91.0;
    NormalizeRADec(ra, dec);
    EXPECT_DOUBLE_EQ(ra, 1.5);
    EXPECT_DOUBLE_EQ(dec, -90.0);
}

TEST(PositionalAstronomy, DistancesAndPositionAngles)
{
    EXPECT_EQ(AngularDistanceRad(1.0, 1.0, 0.5, 0.5), 0.0);
    EXPECT_NEAR(AngularDistanceRad(0.0, kPi, 0.0, 0.0), kPi, 1e-12);
    EXPECT_NEAR(AngularDistanceDeg(10.0, 10.0, 20.0, 25.0), 5.0, 1e-12);
    // The RA difference goes across 0 and shrinks with cos(dec): 0.2 degrees becomes 0.1 at
    // declination 60.
    EXPECT_NEAR(FlatSkyDistanceDeg(359.9, 0.1, 60.0, 60.0), 0.2 * std::cos(60.0 * kRadPerDeg), 1e-9);
    EXPECT_NEAR(FlatSkyDistanceDeg(10.0, 10.0, 1.0, 4.0), 3.0, 1e-12);

    const double d = 1e-4;
    EXPECT_NEAR(PositionAngleNorthRad(1.0, 1.0, 0.2, 0.2 + d), 0.0, 1e-12);
    // Position angle runs from north through east, seen from the first point, so a larger RA at
    // equal declination gives a quarter turn.
    EXPECT_NEAR(PositionAngleNorthRad(1.0, 1.0 + d, 0.2, 0.2), kPi / 2, 1e-6);
    EXPECT_NEAR(std::fabs(PositionAngleNorthRad(1.0, 1.0, 0.2, 0.2 - d)), kPi, 1e-12);
    // Across RA 0 the short way round.
    EXPECT_NEAR(PositionAngleNorthRad(2 * kPi - d / 2, d / 2, 0.0, 0.0), kPi / 2, 1e-9);
}

TEST(PositionalAstronomy, ChartWindowsAndGridSteps)
{
    double lo, hi;
    // The window reaches one full field size to each side, 75 to 95 here, and is then cut off at
    // 89.5 short of the pole.
    DecWindowForField(10.0, 85.0, lo, hi);
    EXPECT_DOUBLE_EQ(hi, 89.5);
    EXPECT_DOUBLE_EQ(lo, 75.0);
    DecWindowForField(10.0, -88.0, lo, hi);
    EXPECT_DOUBLE_EQ(lo, -89.5);

    double start, width;
    RAWindowForField(2.0, 100.0, 1.0, start, width);
    EXPECT_NEAR(width, 6.0 / 1.0001, 1e-12);
    EXPECT_NEAR(start, 100.0 - width / 2, 1e-12);
    // With 0 as the third argument the width is capped at 359.999, just short of a full circle.
    RAWindowForField(2.0, 100.0, 0.0, start, width);
    EXPECT_DOUBLE_EQ(width, 359.999);

    // Steps are in degrees, and one second of time is 1/240 degree, so 0.0625 is 15 s.
    EXPECT_DOUBLE_EQ(RAGridStep(15.0 * 1.0001 / 65.0, 1.0), 0.0625);
    // Between 20 s and 30 s of time the nearer by ratio wins: 24 s is 1.2
    // times 20 s but 30 s is 1.25 times 24 s.
    EXPECT_DOUBLE_EQ(RAGridStep(24.0 * 1.0001 / 65.0, 1.0), 20.0 / 240.0);
    // 25 s is 1.25 times 20 s, but 30 s is only 1.2 times 25 s, so the choice flips to 30 s.
    EXPECT_DOUBLE_EQ(RAGridStep(25.0 * 1.0001 / 65.0, 1.0), 30.0 / 240.0);
    EXPECT_DOUBLE_EQ(DecGridStep(100.0), 15.0);
    EXPECT_DOUBLE_EQ(DecGridStep(600.0 / 905.0), 600.0 / 3600.0);

    // Ties go to the even multiple: 2.5 steps of 3 give 2, 1.5 steps of 5 give 2, and 2.5 steps of
    // 5 give 2 again.
    EXPECT_DOUBLE_EQ(RoundToMultiple(7.5, 3.0), 6.0);
    EXPECT_DOUBLE_EQ(RoundToMultiple(7.5, 5.0), 10.0);
    EXPECT_DOUBLE_EQ(RoundToMultiple(12.5, 5.0), 10.0);
    EXPECT_DOUBLE_EQ(RoundToMultiple(-7.4, 1.0), -7.0);
}

TEST(PositionalAstronomy, SegmentAgainstRectangle)
{
    // Both ends lie outside the rectangle, so testing the end points alone would miss this
    // crossing.
    EXPECT_TRUE(SegmentIntersectsRect(-5, 5, 15, 5, 0, 0, 10, 10));
    EXPECT_FALSE(SegmentIntersectsRect(-5, 5, -1, 5, 0, 0, 10, 10));
    EXPECT_FALSE(SegmentIntersectsRect(-5, 20, 15, 12, 0, 0, 10, 10));
    EXPECT_TRUE(SegmentIntersectsRect(5, -5, 5, 20, 0, 0, 10, 10));
    EXPECT_FALSE(SegmentIntersectsRect(5, 11, 5, 20, 0, 0, 10, 10));
    // A diagonal that passes the corner outside.
    EXPECT_FALSE(SegmentIntersectsRect(8, 14, 14, 8, 0, 0, 10, 10));
    // This line has x + y = 20 and meets the rectangle only at the corner (10, 10). Touching
    // counts as intersecting.
    EXPECT_TRUE(SegmentIntersectsRect(8, 12, 12, 8, 0, 0, 10, 10));
}

TEST(PositionalAstronomy, SunAtTheEquinoxAndSolstice)
{
    double ra, dec;
    // 2000-03-20 07:35 UT, March equinox.
    SunPositionLow(2451623.816, ra, dec);
    EXPECT_NEAR(dec * kDegPerRad, 0.0, 0.02);
    // At the equinox RA passes through 0, so a small error either way may show as a value just
    // under 360.
    EXPECT_TRUE(ra * kDegPerRad < 0.05 || ra * kDegPerRad > 359.95);
    // 2000-06-21 01:48 UT, June solstice.
    SunPositionLow(2451716.575, ra, dec);
    EXPECT_NEAR(dec * kDegPerRad, 23.439, 0.02);
    EXPECT_NEAR(ra * kDegPerRad, 90.0, 0.05);
}

#if defined(ORVETICA_TEST_ERFA)
TEST(PositionalAstronomyErfa, SiderealTimeMatchesGmst82)
{
    // The step is not a whole number of days, so the time of day changes along with the date.
    for (double jd = 2415020.5; jd <= 2488070.5; jd += 365.25 * 3.7 + 0.137) {
        const double ours = SiderealTimeGMST(jd);
        const double theirs = eraGmst82(jd, 0.0) * kDegPerRad;
        double diff = std::fabs(ours - theirs);
        if (diff > 180.0) diff = 360.0 - diff;
        EXPECT_LT(diff, 1e-6) << jd;
    }
}

// RA, Dec (degrees) precessed between two epochs by ERFA's IAU 1976 angles.
void ErfaPrecess(double jdFrom, double jdTo, double& ra, double& dec)
{
    double zeta, z, theta;
    eraPrec76(jdFrom, 0.0, jdTo, 0.0, &zeta, &z, &theta);
    double r[3][3];
    // Each ERFA rotation is applied on top of the matrix so far, so the calls must keep the order
    // zeta, theta, z.
    eraIr(r);
    eraRz(-zeta, r);
    eraRy(theta, r);
    eraRz(-z, r);
    double p[3], q[3];
    eraS2c(ra * kRadPerDeg, dec * kRadPerDeg, p);
    eraRxp(r, p, q);
    double a, d;
    eraC2s(q, &a, &d);
    // eraC2s gives a longitude from -pi to pi, and eraAnp brings it into 0 to 2 pi.
    ra = eraAnp(a) * kDegPerRad;
    dec = d * kDegPerRad;
}

TEST(PositionalAstronomyErfa, PrecessionMatchesPrec76)
{
    const struct
    {
        // The second pair starts at B1950, so precession from an epoch other than J2000 is covered
        // too.
        double from, to;
    } epochs[] = {{2451545.0, 2488070.0}, {2433282.423, 2469807.5}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> raDist(0.0, 360.0), decDist(-85.0, 85.0);
    for (const auto& e : epochs) {
        for (int32_t i = 0; i < 200; ++i) {
            double ra = raDist(rng), dec = decDist(rng);
            // Both routines overwrite their arguments, so each needs its own copy of the start
            // position.
            double era = ra, edec = dec;
            PrecessCoords(e.from, e.to, ra, dec);
            ErfaPrecess(e.from, e.to, era, edec);
            // Comparing the angle on the sky avoids RA differences that wrap at 360 or grow large
            // near the poles.
            EXPECT_LT(AngularDistanceDeg(ra, era, dec, edec), 1.0 * kMas) << ra << " " << dec;
        }
    }
}

TEST(PositionalAstronomyErfa, HorizontalMatchesHd2ae)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int32_t i = 0; i < 500; ++i) {
        const double ra = 360.0 * u(rng), dec = -89.0 + 178.0 * u(rng);
        const double lon = -180.0 + 360.0 * u(rng), lat = -89.0 + 178.0 * u(rng);
        const double jd = 2451545.0 + 20000.0 * u(rng);
        double az, alt;
        EquToHor(ra, dec, lon, lat, jd, az, alt);
        double eaz, eel;
        // ERFA wants the hour angle itself. It may lie outside one turn here, which does not
        // matter to its sines and cosines.
        const double ha = (SiderealTimeGMST(jd) + lon - ra) * kRadPerDeg;
        eraHd2ae(ha, dec * kRadPerDeg, lat * kRadPerDeg, &eaz, &eel);
        EXPECT_NEAR(alt, eel * kDegPerRad, 1e-9);
        double daz = std::fabs(az - eaz * kDegPerRad);
        if (daz > 180.0) daz = 360.0 - daz;
        // The azimuth is undefined at the zenith.
        if (alt < 89.99) {
            EXPECT_LT(daz, 1e-7) << i;
        }
    }
}

TEST(PositionalAstronomyErfa, DistancesAndPositionAnglesMatchSepsAndPas)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int32_t i = 0; i < 1000; ++i) {
        const double ra1 = 2 * kPi * u(rng), dec1 = (-kPi / 2) + kPi * u(rng);
        const double ra2 = 2 * kPi * u(rng), dec2 = (-kPi / 2) + kPi * u(rng);
        EXPECT_NEAR(AngularDistanceRad(ra1, ra2, dec1, dec2), eraSeps(ra1, dec1, ra2, dec2), 1e-9);
    }
    // The flat position angle holds for small separations away from the poles.
    for (int32_t i = 0; i < 1000; ++i) {
        const double ra1 = 2 * kPi * u(rng), dec1 = (-60.0 + 120.0 * u(rng)) * kRadPerDeg;
        // The added 1e-6 keeps the points apart, since coincident points have no position angle.
        const double sep = 0.01 * kRadPerDeg * u(rng) + 1e-6, dir = 2 * kPi * u(rng);
        const double dec2 = dec1 + sep * std::cos(dir);
        // Dividing by cos(dec1) turns the eastward offset on the sky into an RA difference.
        const double ra2 = ra1 + sep * std::sin(dir) / std::cos(dec1);
        double diff = std::fabs(PositionAngleNorthRad(ra1, ra2, dec1, dec2) - eraPas(ra1, dec1, ra2, dec2));
        if (diff > kPi) diff = 2 * kPi - diff;
        EXPECT_LT(diff, 1e-3) << i;
    }
}

TEST(PositionalAstronomyErfa, SunMatchesEpv00)
{
    for (double jd = 2433282.5; jd <= 2469807.5; jd += 97.3) {
        double pvh[2][3], pvb[2][3];
        eraEpv00(jd, 0.0, pvh, pvb);
        // pvh[0] is the position of the Earth seen from the Sun, so its negative points from the
        // Earth to the Sun.
        double sun[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
        double era, edec;
        eraC2s(sun, &era, &edec);
        double ra, dec;
        SunPositionLow(jd, ra, dec);
        EXPECT_LT(AngularDistanceRad(ra, eraAnp(era), dec, edec) * kDegPerRad, 0.02) << jd;
    }
}
#endif

} // namespace
} // namespace ov
