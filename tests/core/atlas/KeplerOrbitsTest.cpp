// Kepler's equation by table and by iteration against a long-double solver,
// the three kinds of orbit, the reduction to the Earth and the magnitudes.

#include "atlas/KeplerOrbits.h"
#include "core/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov {
namespace kepler_orbits_test {

using namespace test;

// E of E - e sin E = M by Newton's method in long double, from a start that
// always converges.
long double ReferenceKepler(long double m, long double e)
{
    long double E = e < 0.8L ? m : kPi;
    for (int i = 0; i < 100; ++i) {
        const long double d = (E - e * std::sin(E) - m) / (1.0L - e * std::cos(E));
        E -= d;
        if (std::fabs(d) < 1e-18L) break;
    }
    return E;
}

double KeplerResidual(double E, double m, double e)
{
    return std::fabs(E - e * std::sin(E) - m);
}

TEST(KeplerEquation, TableSolutionAgainstLongDouble)
{
    double worst = 0.0;
    for (double e = 0.0; e < 0.6; e += 0.0137)
        for (double m = -7.0; m < 14.0; m += 0.0731) {
            const double E = KeplerFromTable(m, e);
            worst = std::max(worst, static_cast<double>(std::fabs(E - ReferenceKepler(m, e))));
        }
    EXPECT_LT(worst, 1e-7);
    EXPECT_NEAR(KeplerFromTable(0.5, 0.5999), static_cast<double>(ReferenceKepler(0.5, 0.5999)), 1e-7);
}

TEST(KeplerEquation, FoldedMeanAnomaliesGiveTheSameOffset)
{
    // M outside [0, 2 pi) folds onto the table: E - M is the same.
    for (const double m : {0.3, 2.9, 5.5})
        for (const double k : {-3.0, -1.0, 1.0, 7.0}) {
            const double shifted = m + 2.0 * kPi * k;
            EXPECT_NEAR(KeplerFromTable(shifted, 0.4) - shifted, KeplerFromTable(m, 0.4) - m, 1e-9)
                << m << " " << k;
        }
}

TEST(KeplerEquation, IterationHoldsUpToTheParabola)
{
    for (const double e : {0.6, 0.9, 0.9999})
        for (const double m : {-20.0, -3.0, -1e-4, 0.0, 1e-6, 0.01, 1.0, 3.14, 6.0, 40.0}) {
            const double E = KeplerIterative(m, e);
            EXPECT_LT(KeplerResidual(E, m, e), 1e-9) << e << " " << m;
        }
    // The true anomaly takes the table below 0.6, the iteration above.
    EXPECT_NEAR(TrueAnomalyElliptic(1.0, 0.5999), TrueAnomalyElliptic(1.0, 0.6), 5e-4);
}

TEST(Orbits, EllipseAtEpochAndParabolaAtPerihelion)
{
    // A circle in the ecliptic: longitude = node + peri + M, r = a.
    const THelioPosition c = EllipticOrbitPosition(0.0, 0.3, 2.0, 0.0, 0.0, 1.0, 0.2, 0.1);
    EXPECT_NEAR(c.Lambda, 0.6, 1e-12);
    EXPECT_NEAR(c.SinBeta, 0.0, 1e-15);
    EXPECT_NEAR(c.R, 2.0, 1e-12);
    // One period later the same place: a^1.5 / k days.
    const double period = 2.0 * kPi * 2.0 * std::sqrt(2.0) / kGaussK;
    const THelioPosition later = EllipticOrbitPosition(period, 0.3, 2.0, 0.2, 0.3, 0.95, 0.2, 0.1);
    const THelioPosition now = EllipticOrbitPosition(0.0, 0.3, 2.0, 0.2, 0.3, 0.95, 0.2, 0.1);
    EXPECT_NEAR(std::remainder(later.Lambda - now.Lambda, 2.0 * kPi), 0.0, 1e-9);
    EXPECT_NEAR(later.R, now.R, 1e-9);

    const THelioPosition p = ParabolicOrbitPosition(0.0, 0.7, 1.0, std::sin(0.5), std::cos(0.5), 1.0, 0.4);
    EXPECT_NEAR(p.R, 0.7, 1e-15);
    EXPECT_NEAR(std::remainder(p.Lambda - (1.0 + std::atan2(std::sin(0.4) * std::cos(0.5), std::cos(0.4))),
                               2.0 * kPi),
                0.0, 1e-12);
    // Symmetric about perihelion; Barker's equation holds.
    const THelioPosition before = ParabolicOrbitPosition(-40.0, 0.7, 1.0, 0.0, 1.0, 0.0, 0.0);
    const THelioPosition after = ParabolicOrbitPosition(40.0, 0.7, 1.0, 0.0, 1.0, 0.0, 0.0);
    EXPECT_NEAR(before.R, after.R, 1e-12);
    EXPECT_NEAR(before.Lambda, -after.Lambda, 1e-12);
    const double s = std::tan(after.Lambda / 2.0);
    // To the ten digits of the constant 3 k / sqrt(2).
    EXPECT_NEAR((s + s * s * s / 3.0) * std::sqrt(2.0 * 0.7 * 0.7 * 0.7) / kGaussK, 40.0, 40.0 * 1e-9);
}

TEST(Orbits, HyperbolaBeforePerihelionAndFarOut)
{
    double nu, r;
    SolveHyperbolicAnomaly(-30.0, 1.1, 1.5, nu, r);
    EXPECT_LT(nu, 0.0);
    double nu2, r2;
    SolveHyperbolicAnomaly(30.0, 1.1, 1.5, nu2, r2);
    EXPECT_NEAR(nu, -nu2, 1e-12);
    EXPECT_NEAR(r, r2, 1e-12);
    SolveHyperbolicAnomaly(0.0, 1.1, 1.5, nu, r);
    EXPECT_EQ(nu, 0.0);
    EXPECT_NEAR(r, 1.1, 1e-12);

    // An interstellar comet (e 1.2, q 0.26) years after perihelion: the
    // anomaly keeps growing where a bisection capped below H 3.14 would
    // freeze, and e sinh H - H = Mh holds.
    const double q = 0.26, e = 1.2, a = q / (1.0 - e);
    double lastR = 0.0;
    for (const double years : {1.0, 2.4, 3.0, 10.0, 50.0}) {
        const double dt = years * 365.25;
        SolveHyperbolicAnomaly(dt, q, e, nu, r);
        const double H = std::acosh((1.0 - r / a) / e);
        const double mh = dt * kGaussK / ((-a) * std::sqrt(-a));
        EXPECT_NEAR(e * std::sinh(H) - H, mh, 1e-9 * mh) << years;
        EXPECT_GT(r, lastR);
        lastR = r;
    }
    EXPECT_GT(lastR, 30.0);
}

TEST(Orbits, HyperbolaAgreesWithTheBisectionWhereItConverges)
{
    const double q = 0.9, e = 1.05, a = q / (1.0 - e);
    for (const double dt : {1.0, 20.0, 100.0, 300.0}) {
        const double mh = std::fabs(dt * kGaussK / ((-a) * std::sqrt(-a)));
        double H = 1.5692255304681018, step = 0.7846127652340509;
        for (int i = 0; i < 48; ++i) {
            H += mh > e * (std::exp(H) - std::exp(-H)) / 2.0 - H ? step : -step;
            step /= 2.0;
        }
        ASSERT_LT(H, 3.1) << dt;
        double nu, r;
        SolveHyperbolicAnomaly(dt, q, e, nu, r);
        EXPECT_NEAR(r, a * (1.0 - e * std::cosh(H)), 1e-12 * r) << dt;
    }
}

TEST(Orbits, GeocentricPlaceOfAPointOnTheEquinox)
{
    // A body 2 AU out in the direction of the vernal equinox, the Earth at
    // the Sun: RA 0, Dec 0, distance 2; a site 1e-5 AU north moves it south.
    double ra, dec, delta;
    HeliocentricToGeocentric({0.0, 0.0, 2.0}, {}, {}, ra, dec, delta);
    EXPECT_EQ(ra, 0.0);
    EXPECT_EQ(dec, 0.0);
    EXPECT_EQ(delta, 2.0);
    // 90 degrees of ecliptic longitude is RA 90, Dec = the obliquity.
    HeliocentricToGeocentric({kPi / 2.0, 0.0, 1.0}, {}, {}, ra, dec, delta);
    EXPECT_NEAR(ra, kPi / 2.0, 1e-12);
    EXPECT_NEAR(dec / kRad, 23.4392911, 1e-7);
    HeliocentricToGeocentric({0.0, 0.0, 2.0}, {}, {0.0, 0.0, 1e-5}, ra, dec, delta);
    EXPECT_NEAR(dec, -5e-6, 1e-12);
    HeliocentricToGeocentric({kPi, 0.0, 1.0}, {-1.0, 0.0, 0.0}, {}, ra, dec, delta);
    EXPECT_NEAR(delta, 0.0, 1e-12);
    double r, d, geocentric;
    HeliocentricToGeocentric({1.0, 0.5, 3.0}, {0.3, -0.2, 0.1}, {}, r, d, geocentric);
    EXPECT_NEAR(GeocentricDistance({1.0, 0.5, 3.0}, {0.3, -0.2, 0.1}), geocentric, 1e-14);
}

TEST(Magnitudes, PhaseTableEndsAndTheFastLogarithm)
{
    double phi1, phi2;
    PhaseFunctionsHG(1.0, phi1, phi2);
    EXPECT_NEAR(phi1, 1.0, 1e-6);
    EXPECT_NEAR(phi2, 1.0, 1e-6);
    PhaseFunctionsHG(-0.9, phi1, phi2);
    double clamped1, clamped2;
    PhaseFunctionsHG(-0.5, clamped1, clamped2);
    EXPECT_EQ(phi1, clamped1);
    EXPECT_EQ(phi2, clamped2);

    EXPECT_NEAR(FastLog10(1.0f), 0.014, 0.001);
    EXPECT_NEAR(FastLog10(10.0f), 0.992, 0.001);
    // The exponent and six mantissa bits: a bias of 3/64 octave and the
    // chord of log2(1 + m) keep it within 0.017.
    for (float x = 0.01f; x < 1e4f; x *= 1.37f)
        EXPECT_NEAR(FastLog10(x), std::log10(x), 0.017) << x;

    // At opposition (cos alpha = 1, the last entry) H + 5 log10(r Delta),
    // to the fast logarithm's 0.02.
    EXPECT_NEAR(BodyMagnitude(10.0f, 0.15f, 1.0, 2.0, 1.0, false), 10.0 * (10.0 + 5.0 * std::log10(2.0)),
                1.0);
    // Past 120 degrees of phase (the first entry) only r Delta counts: 0.3 x
    // 0.8 (cos alpha -0.5625) and 0.4 x 0.6 (cos alpha -1) are as bright;
    // at cos alpha -0.45 the phase still dims the body.
    EXPECT_EQ(BodyMagnitude(10.0f, 0.15f, 1.0, 0.3, 0.8, false),
              BodyMagnitude(10.0f, 0.15f, 1.0, 0.4, 0.6, false));
    const double r = (std::sqrt(1.264) - std::sqrt(0.304)) / 2.0, delta = 0.24 / r;
    ASSERT_NEAR((r * r + delta * delta - 1.0) / (2.0 * r * delta), -0.45, 1e-9);
    EXPECT_LT(BodyMagnitude(10.0f, 0.15f, 1.0, r, delta, false),
              BodyMagnitude(10.0f, 0.15f, 1.0, 0.3, 0.8, false));
    // A comet ignores the phase: g + 5 log10 Delta + 2.5 k log10 r.
    EXPECT_EQ(BodyMagnitude(5.0f, 4.0f, 1.0, 2.0, 1.0, true), 80);
    EXPECT_EQ(BodyMagnitude(5.0f, 4.0f, 1.0, 2.0, 1.0, true), BodyMagnitude(5.0f, 4.0f, 3.0, 2.0, 1.0, true));
}

} // namespace kepler_orbits_test
} // namespace ov
