#include "base/geometry/StandardCoordinates.h"
#include "core/support/TestNumbers.h"

#include "base/geometry/TPlateConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ov {
namespace {

using test::kPi;
using test::kRad;

// The angle between two sky positions, radians.
double SeparationRad(double ra1, double dec1, double ra2, double dec2)
{
    const double c = std::sin(dec1) * std::sin(dec2) + std::cos(dec1) * std::cos(dec2) * std::cos(ra1 - ra2);
    const double s =
        std::hypot(std::cos(dec2) * std::sin(ra1 - ra2),
                   std::cos(dec1) * std::sin(dec2) - std::sin(dec1) * std::cos(dec2) * std::cos(ra1 - ra2));
    return std::atan2(s, c);
}

TEST(StandardCoordinates, TangentPointIsTheOrigin)
{
    double xi = 1.0, eta = 1.0;
    EquatorialToStandard(1.2, 0.4, 1.2, 0.4, xi, eta);
    EXPECT_EQ(xi, 0.0);
    EXPECT_EQ(eta, 0.0);
    double ra = 0.0, dec = 0.0;
    StandardToEquatorial(0.0, 0.0, 1.2, 0.4, ra, dec);
    EXPECT_DOUBLE_EQ(ra, 1.2);
    EXPECT_DOUBLE_EQ(dec, 0.4);
}

TEST(StandardCoordinates, GnomonicValuesOnTheEquator)
{
    // On the equator about (0, 0): xi = tan(RA), eta = tan(Dec) / cos(RA).
    double xi = 0.0, eta = 0.0;
    EquatorialToStandard(10.0 * kRad, 0.0, 0.0, 0.0, xi, eta);
    EXPECT_NEAR(xi, std::tan(10.0 * kRad), 1e-15);
    EXPECT_NEAR(eta, 0.0, 1e-15);
    EquatorialToStandard(0.0, 20.0 * kRad, 0.0, 0.0, xi, eta);
    EXPECT_NEAR(xi, 0.0, 1e-15);
    EXPECT_NEAR(eta, std::tan(20.0 * kRad), 1e-15);
    // East is +xi, north is +eta.
    EquatorialToStandard(5.0 * kRad, 5.0 * kRad, 0.0, 0.0, xi, eta);
    EXPECT_GT(xi, 0.0);
    EXPECT_GT(eta, 0.0);
}

TEST(StandardCoordinates, RoundTripsAcrossTheSky)
{
    struct Case
    {
        double ra0, dec0; // tangent point, degrees
    };
    const Case tangents[] = {
        {0.0, 0.0},     {123.4, 35.0},  {359.9, -12.0}, {0.05, 60.0},  // RA wrap both ways
        {200.0, 89.99}, {15.0, -89.99}, {270.0, 90.0},  {90.0, -90.0}, // near and at the poles
    };
    for (const Case& t : tangents) {
        const double ra0 = t.ra0 * kRad;
        const double dec0 = t.dec0 * kRad;
        for (int i = -3; i <= 3; ++i) {
            for (int j = -3; j <= 3; ++j) {
                const double xi = 0.01 * i + 0.0013;
                const double eta = 0.01 * j - 0.0007;
                double ra = 0.0, dec = 0.0;
                StandardToEquatorial(xi, eta, ra0, dec0, ra, dec);
                EXPECT_GE(ra, 0.0);
                EXPECT_LE(ra, 2.0 * kPi);
                double xi2 = 0.0, eta2 = 0.0;
                EquatorialToStandard(ra, dec, ra0, dec0, xi2, eta2);
                EXPECT_NEAR(xi2, xi, 1e-13) << t.ra0 << " " << t.dec0 << " " << i << " " << j;
                EXPECT_NEAR(eta2, eta, 1e-13) << t.ra0 << " " << t.dec0 << " " << i << " " << j;
                // The distance from the tangent point is atan of the radius.
                EXPECT_NEAR(SeparationRad(ra, dec, ra0, dec0), std::atan(std::hypot(xi, eta)), 1e-13);
            }
        }
    }
}

TEST(StandardCoordinates, RightAscensionWrapsIntoOneTurn)
{
    double ra = 0.0, dec = 0.0;
    // West of a tangent point at RA 0.5 deg: below 0 before the wrap.
    StandardToEquatorial(-0.02, 0.0, 0.5 * kRad, 0.0, ra, dec);
    EXPECT_NEAR(ra, 2.0 * kPi + 0.5 * kRad - std::atan(0.02), 1e-15);
    // East of a tangent point at RA 359.5 deg: above 2 pi before the wrap.
    StandardToEquatorial(0.02, 0.0, 359.5 * kRad, 0.0, ra, dec);
    EXPECT_NEAR(ra, -0.5 * kRad + std::atan(0.02), 1e-15);
    // A sky position across RA 0 from the tangent point projects on the near
    // side, not a turn away.
    double xi = 0.0, eta = 0.0;
    EquatorialToStandard(0.2 * kRad, 0.0, 359.9 * kRad, 0.0, xi, eta);
    EXPECT_NEAR(xi, std::tan(0.3 * kRad), 1e-15);
}

TEST(StandardCoordinates, QuarterTurnAwayGivesZeroAndBeyondProjectsThroughTheAntipode)
{
    double xi = 1.0, eta = 1.0;
    // Two declinations whose sines and cosines make g exactly 0 in doubles
    // (about 90 degrees apart on one meridian).
    EquatorialToStandard(0.3, -1.003614204738696, 0.3, 0.5671821220562006, xi, eta);
    EXPECT_EQ(xi, 0.0);
    EXPECT_EQ(eta, 0.0);
    // 100 degrees east along the equator lands where 80 degrees west would.
    EquatorialToStandard(100.0 * kRad, 0.0, 0.0, 0.0, xi, eta);
    EXPECT_NEAR(xi, std::tan(100.0 * kRad), 1e-14);
    EXPECT_LT(xi, 0.0);
}

TEST(TPlateConstants, PixelToSkyInDegrees)
{
    TPlateConstants plate;
    plate.RA0 = 150.0 * kRad;
    plate.Dec0 = 30.0 * kRad;
    plate.a = 1e-5;
    plate.b = 2e-6;
    plate.c = -0.01;
    plate.d = -2e-6;
    plate.e = 1e-5;
    plate.f = 0.003;
    double ra = 0.0, dec = 0.0;
    plate.PixelToSky(1000.0, -300.0, ra, dec);
    double expRa = 0.0, expDec = 0.0;
    StandardToEquatorial(1e-5 * 1000.0 + 2e-6 * -300.0 - 0.01, -2e-6 * 1000.0 + 1e-5 * -300.0 + 0.003,
                         plate.RA0, plate.Dec0, expRa, expDec);
    EXPECT_NEAR(ra, expRa / kRad, 1e-12);
    EXPECT_NEAR(dec, expDec / kRad, 1e-12);
    // The pixel where xi = eta = 0 is the tangent point.
    TPlateConstants unit;
    unit.RA0 = 10.0 * kRad;
    unit.Dec0 = -45.0 * kRad;
    unit.a = unit.e = 1e-5;
    unit.c = unit.f = -0.005;
    unit.PixelToSky(500.0, 500.0, ra, dec);
    EXPECT_NEAR(ra, 10.0, 1e-12);
    EXPECT_NEAR(dec, -45.0, 1e-12);
}

} // namespace
} // namespace ov
