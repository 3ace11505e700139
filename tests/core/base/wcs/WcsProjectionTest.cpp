/*
 * Checks the tangent-plane projection and the pixel-to-sky chain built on it. Going to the sky, a
 * pixel becomes an offset from the reference pixel, gains the SIP correction, passes through the
 * CD matrix and is deprojected; SkyToPixel runs the chain backwards and has to invert the
 * polynomials iteratively. The projection functions take the sine and cosine of the reference
 * declination from the caller. A false return still comes with coordinates, so callers must look
 * at the result and not only at the numbers.
 */
#include "base/wcs/TWcsSolution.h"
#include "core/support/TestNumbers.h"

#include "core/base/wcs/WcsTestSolutions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ov {
namespace {

using test::kPi;

using test::AddModerateSip;
using test::kRad;
using test::LinearSolution;

TEST(TanProjection, StandardCoordinatesAroundTheReferencePoint)
{
    const double dec0 = 40.0 * kRad;
    const double s0 = std::sin(dec0);
    const double c0 = std::cos(dec0);
    // The outputs start at 1 because the first expected result is 0 for both, which an untouched
    // zero would also satisfy.
    double xi = 1.0;
    double eta = 1.0;
    EXPECT_TRUE(TanProject(1.0, dec0, 1.0, s0, c0, xi, eta));
    EXPECT_NEAR(xi, 0.0, 1e-16);
    EXPECT_NEAR(eta, 0.0, 1e-16);

    // Two degrees north along the meridian: eta = tan 2 deg.
    EXPECT_TRUE(TanProject(1.0, dec0 + 2.0 * kRad, 1.0, s0, c0, xi, eta));
    EXPECT_NEAR(xi, 0.0, 1e-16);
    EXPECT_NEAR(eta, std::tan(2.0 * kRad), 1e-15);

    // On the equator, with the reference point there too, xi = tan dRA.
    EXPECT_TRUE(TanProject(1.0 + 3.0 * kRad, 0.0, 1.0, 0.0, 1.0, xi, eta));
    EXPECT_NEAR(xi, std::tan(3.0 * kRad), 1e-15);
    EXPECT_NEAR(eta, 0.0, 1e-16);
}

TEST(TanProjection, CapsPointsFarFromTheReferencePoint)
{
    // Along the equator from (0, 0): c = cos(distance); the cap is c = 0.125
    // (82.82 deg).
    struct Case
    {
        double distance;
        bool ok;
    };
    // cos 82.8 deg = 0.1253 is just inside the cap and cos 82.9 deg = 0.1236 just outside it.
    for (const Case& c : {Case{82.0, true}, Case{82.8, true}, Case{82.9, false}, Case{89.0, false},
                          Case{120.0, false}, Case{179.0, false}}) {
        double xi = 0.0;
        double eta = 0.0;
        EXPECT_EQ(TanProject(c.distance * kRad, 0.0, 0.0, 0.0, 1.0, xi, eta), c.ok) << c.distance;
        // Beyond the cap the divisor stays at 0.125, so xi is 8 times the sine. At 179 degrees
        // that is only about 0.14, as small as for a near point, so only the return value tells
        // the two apart.
        const double scale = c.ok ? 1.0 / std::cos(c.distance * kRad) : 8.0;
        EXPECT_NEAR(xi, std::sin(c.distance * kRad) * scale, 1e-12) << c.distance;
        EXPECT_EQ(eta, 0.0) << c.distance;
    }
}

TEST(TanProjection, DeprojectInvertsProjectAndWrapsRightAscension)
{
    struct Case
    {
        double ra0, dec0, ra, dec; // degrees
    };
    // Two cases cross RA 0, one in each direction, and two pass over a pole: from dec 89 at RA 180
    // to dec 85 at RA 0 is just 1 + 5 = 6 degrees, although the RA differs by 180.
    for (const Case& c :
         {Case{10.0, 20.0, 12.5, 18.0}, Case{359.5, 0.0, 0.3, 1.0}, Case{0.2, -5.0, 359.1, -6.0},
          Case{180.0, 89.0, 0.0, 85.0}, Case{45.0, -88.5, 225.0, -87.0}, Case{300.0, 60.0, 340.0, 50.0}}) {
        const double s0 = std::sin(c.dec0 * kRad);
        const double c0 = std::cos(c.dec0 * kRad);
        double xi = 0.0;
        double eta = 0.0;
        ASSERT_TRUE(TanProject(c.ra * kRad, c.dec * kRad, c.ra0 * kRad, s0, c0, xi, eta)) << c.ra;
        double ra = 0.0;
        double dec = 0.0;
        TanDeproject(xi, eta, c.ra0 * kRad, s0, c0, ra, dec);
        // The sum of the reference RA and the offset can leave the circle, as with 359.5 + 0.8, so
        // the result is wrapped to start at 0. The upper limit admits 2 pi itself.
        EXPECT_GE(ra, 0.0) << c.ra;
        EXPECT_LE(ra, 2.0 * kPi) << c.ra;
        EXPECT_NEAR(ra, c.ra * kRad, 1e-12) << c.ra0 << " " << c.ra;
        EXPECT_NEAR(dec, c.dec * kRad, 1e-12) << c.ra0 << " " << c.ra;
    }
}

TEST(TWcsSolution, PixelToSkyOfTheLinearSolution)
{
    const TWcsSolution w = LinearSolution(150.0, 30.0, 999.5, 749.5, 1.5, 0.0);
    double ra = 0.0;
    double dec = 0.0;
    w.PixelToSkyDeg(999.5, 749.5, ra, dec);
    EXPECT_NEAR(ra, 150.0, 1e-12);
    EXPECT_NEAR(dec, 30.0, 1e-12);

    // 1000 pixels up is 1500" north along the meridian, 1000 pixels right is
    // west (RA decreasing) along a great circle.
    w.PixelToSkyDeg(999.5, 1749.5, ra, dec);
    EXPECT_NEAR(ra, 150.0, 1e-12);
    // 1500 arcseconds is a length on the tangent plane, so the angle on the sky is its arctangent,
    // slightly less than 0.41667 degrees.
    EXPECT_NEAR(dec, 30.0 + std::atan(1500.0 / 3600.0 * kRad) / kRad, 1e-12);
    w.PixelToSkyDeg(1999.5, 749.5, ra, dec);
    EXPECT_LT(ra, 150.0);
    // The distance is compared and not RA alone, because the step along the row also changes the
    // declination a little.
    EXPECT_NEAR(test::SkyDistanceDeg(ra, dec, 150.0, 30.0), std::atan(1500.0 / 3600.0 * kRad) / kRad, 1e-12);

    double rad = 0.0;
    double decRad = 0.0;
    w.PixelToSky(1999.5, 749.5, rad, decRad);
    EXPECT_NEAR(rad / kRad, ra, 1e-12);
    EXPECT_NEAR(decRad / kRad, dec, 1e-12);
}

TEST(TWcsSolution, SipIsEvaluatedAtTheUncorrectedOffsets)
{
    // A couples u into v and v into u: were B evaluated at the corrected u,
    // the result would move.
    TWcsSolution w = LinearSolution(80.0, -10.0, 100.0, 50.0, 2.0, 15.0);
    // Copied before the SIP terms are set, so it shares the linear part and can stand in for the
    // steps after the correction.
    TWcsSolution linear = w;
    w.HasSip = true;
    w.A.Coef[2] = 0.05;  // v
    w.A.Coef[4] = 1e-4;  // u^2
    w.B.Coef[1] = -0.03; // u
    w.B.Coef[6] = 2e-7;  // u^2 v
    for (const auto& [x, y] : {std::pair{300.0, -200.0}, std::pair{-50.0, 400.0}, std::pair{100.0, 50.0}}) {
        const double u = x - 100.0;
        const double v = y - 50.0;
        // For the pixel (300, -200), u = 200 and v = -250, so a = -12.5 + 4 = -8.5 and b = -6 - 2
        // = -8. The linear solution is then asked for (291.5, -208). At the reference pixel both
        // corrections are 0.
        const double a = 0.05 * v + 1e-4 * u * u;
        const double b = -0.03 * u + 2e-7 * u * u * v;
        double ra = 0.0, dec = 0.0, raLin = 0.0, decLin = 0.0;
        w.PixelToSky(x, y, ra, dec);
        linear.PixelToSky(x + a, y + b, raLin, decLin);
        EXPECT_NEAR(ra, raLin, 1e-14) << x;
        EXPECT_NEAR(dec, decLin, 1e-14) << x;
    }
}

TEST(TWcsSolution, SkyToPixelReturnsThePixelOfPixelToSky)
{
    for (bool order4 : {false, true}) {
        for (double rotation : {0.0, 37.0, -120.0}) {
            TWcsSolution w = LinearSolution(210.0, 52.0, 999.5, 749.5, 1.2, rotation);
            AddModerateSip(w, order4);
            for (int32_t i = 0; i <= 10; ++i)
                for (int32_t j = 0; j <= 10; ++j) {
                    // The grid runs from -200 to 2200 in x and from -150 to 1650 in y, on all
                    // sides of the reference pixel, where the SIP correction grows with distance.
                    const double x = -200.0 + j * 240.0;
                    const double y = -150.0 + i * 180.0;
                    double ra = 0.0, dec = 0.0, px = 0.0, py = 0.0;
                    w.PixelToSky(x, y, ra, dec);
                    ASSERT_TRUE(w.SkyToPixel(ra, dec, px, py)) << x << ", " << y;
                    // A thousandth of a pixel allows for the iterative SIP inversion. The radian
                    // and degree forms do the same work, so they are held to 1e-9 of each other.
                    EXPECT_NEAR(px, x, 1e-3) << x << ", " << y << " order4 " << order4;
                    EXPECT_NEAR(py, y, 1e-3) << x << ", " << y << " order4 " << order4;
                    double pxDeg = 0.0, pyDeg = 0.0;
                    EXPECT_TRUE(w.SkyToPixelDeg(ra / kRad, dec / kRad, pxDeg, pyDeg));
                    EXPECT_NEAR(pxDeg, px, 1e-9);
                    EXPECT_NEAR(pyDeg, py, 1e-9);
                }
        }
    }
}

TEST(TWcsSolution, SkyToPixelFlagsFarPointsButStillProjects)
{
    // 1 deg per pixel: a point 85 deg away is capped at the scale 8.
    TWcsSolution w = LinearSolution(0.0, 0.0, 10.0, 20.0, 3600.0, 0.0);
    double x = 0.0;
    double y = 0.0;
    EXPECT_TRUE(w.SkyToPixelDeg(0.0, 80.0, x, y));
    EXPECT_NEAR(y, 20.0 + std::tan(80.0 * kRad) / kRad, 1e-9);
    // At 85 degrees y is 20 + 7.97 * 57.3, about 476.6. Without the cap, tan 85 deg would put it
    // near 675. The direction stays right, but the distance does not.
    EXPECT_FALSE(w.SkyToPixelDeg(0.0, 85.0, x, y));
    EXPECT_NEAR(x, 10.0, 1e-9);
    EXPECT_NEAR(y, 20.0 + std::sin(85.0 * kRad) * 8.0 / kRad, 1e-9);
    EXPECT_FALSE(w.SkyToPixelDeg(180.0, 0.0, x, y)); // the opposite point
}

TEST(TWcsSolution, SkyToPixelFallsBackToTheLinearPixelWhenTheSipInversionRunsAway)
{
    TWcsSolution w = LinearSolution(120.0, 45.0, 500.0, 500.0, 1.0, 0.0);
    TWcsSolution linear = w;
    w.HasSip = true;
    struct Case
    {
        int32_t slot;
        double coefficient;
    };
    // A strong quadratic term diverges to NaN; a constant of 1500 pixels
    // converges, but too far from the linear position.
    for (const Case& c : {Case{4, 0.5}, Case{0, 1500.0}}) {
        // Both cases aim at the linear pixel (800, 650), where u is 300. The quadratic case has a
        // real solution, u + 0.5 u^2 = 300 near u = 23.5, so it fails for want of convergence and
        // not for want of an answer.
        w.A.Clear();
        w.A.Coef[c.slot] = c.coefficient;
        double ra = 0.0, dec = 0.0;
        linear.PixelToSky(800.0, 650.0, ra, dec);
        double x = 0.0, y = 0.0;
        // On failure the outputs hold the linear pixel and not the last iterate, so NaN does not
        // reach the caller.
        EXPECT_FALSE(w.SkyToPixel(ra, dec, x, y)) << c.slot;
        EXPECT_NEAR(x, 800.0, 1e-6) << c.slot;
        EXPECT_NEAR(y, 650.0, 1e-6) << c.slot;
    }
    // 900 pixels of constant shift are inverted.
    w.A.Clear();
    // The constant is taken off again: 800 - 900 = -100. Together with the refused 1500 this puts
    // the accepted distance from the linear pixel somewhere between 900 and 1500 pixels.
    w.A.Coef[0] = 900.0;
    double ra = 0.0, dec = 0.0, x = 0.0, y = 0.0;
    linear.PixelToSky(800.0, 650.0, ra, dec);
    EXPECT_TRUE(w.SkyToPixel(ra, dec, x, y));
    EXPECT_NEAR(x, -100.0, 1e-6);
    EXPECT_NEAR(y, 650.0, 1e-6);
}

} // namespace
} // namespace ov
