#include "base/geometry/PlateFits.h"
#include "core/support/TestNumbers.h"

#include "base/geometry/StandardCoordinates.h"
#include "base/stars/TStarList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ov {
namespace {

using test::kRad;

// A plate of Scale radians per pixel turned by Rotation (mirrored when
// Flip), whose tangent point (RA0, Dec0 in degrees) lies at pixel (CX, CY).
TPlateConstants MakePlate(double ra0, double dec0, double cx, double cy, double scale, double rotationDeg,
                          bool flip)
{
    TPlateConstants p;
    p.RA0 = ra0 * kRad;
    p.Dec0 = dec0 * kRad;
    const double cr = std::cos(rotationDeg * kRad);
    const double sr = std::sin(rotationDeg * kRad);
    const double sign = flip ? -1.0 : 1.0;
    p.a = sign * scale * cr;
    p.b = -scale * sr;
    p.d = sign * scale * sr;
    p.e = scale * cr;
    p.c = -(p.a * cx + p.b * cy);
    p.f = -(p.d * cx + p.e * cy);
    return p;
}

// A star at pixel (X, Y) (exact in single precision) placed on the sky by
// the plate.
TStarItem StarAt(const TPlateConstants& plate, float x, float y, bool astrometric = true)
{
    TStarItem s;
    s.Xc = x;
    s.Yc = y;
    plate.PixelToSky(x, y, s.RA, s.Dec);
    s.AstroRef = astrometric;
    return s;
}

// Stars spread irregularly over a 2048 x 1536 image, the first far from the
// centre, so the first tangent point is well off.
TStarList FieldOf(const TPlateConstants& plate, int32_t count)
{
    TStarList stars;
    stars.Add(StarAt(plate, 100.25f, 1400.5f));
    for (int32_t i = 1; i < count; ++i) {
        const float x = std::floor(2047.0 * std::fmod(0.13 + i * 0.6180339887, 1.0) * 4.0) / 4.0f;
        const float y = std::floor(1535.0 * std::fmod(0.71 + i * 0.4142135624, 1.0) * 4.0) / 4.0f;
        stars.Add(StarAt(plate, x, y));
    }
    return stars;
}

// The angle between two sky positions, radians.
double Separation(double ra1, double dec1, double ra2, double dec2)
{
    const double dra = ra1 - ra2;
    const double c = std::sin(dec1) * std::sin(dec2) + std::cos(dec1) * std::cos(dec2) * std::cos(dra);
    const double s =
        std::hypot(std::cos(dec2) * std::sin(dra),
                   std::cos(dec1) * std::sin(dec2) - std::sin(dec1) * std::cos(dec2) * std::cos(dra));
    return std::atan2(s, c);
}

void ExpectZero(const TPlateConstants& p)
{
    EXPECT_EQ(p.RA0, 0.0);
    EXPECT_EQ(p.Dec0, 0.0);
    EXPECT_EQ(p.a, 0.0);
    EXPECT_EQ(p.b, 0.0);
    EXPECT_EQ(p.c, 0.0);
    EXPECT_EQ(p.d, 0.0);
    EXPECT_EQ(p.e, 0.0);
    EXPECT_EQ(p.f, 0.0);
}

TEST(PlateFitNormals, SumsOverTheAstrometricReferences)
{
    // Tangent point on the equator at RA 0; the references are the tangent
    // point itself (xi = eta = 0) and two stars on the axes.
    TStarList stars;
    TStarItem s;
    s.AstroRef = true;
    s.Xc = 2.0f;
    s.Yc = 3.0f;
    stars.Add(s);
    s.Xc = 5.0f;
    s.Yc = -1.0f;
    s.RA = 1.0; // xi = tan 1 deg, eta = 0
    stars.Add(s);
    s.Xc = -4.0f;
    s.Yc = 0.5f;
    s.RA = 0.0;
    s.Dec = 2.0; // xi = 0, eta = tan 2 deg
    stars.Add(s);
    s.AstroRef = false;
    s.Xc = 1000.0f;
    stars.Add(s);
    TGaussMatrix4 m{};
    TGaussRhs4 rhs{};
    PlateFitNormals(0.0, 0.0, stars, m, rhs);
    const TGaussMatrix4 expected{
        {{45.0, -1.0, 0.0, 3.0}, {-1.0, 10.25, 0.0, 2.5}, {0.0, 0.0, 1.0, 0.0}, {3.0, 2.5, 0.0, 3.0}}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[r][c], expected[r][c]) << r << "," << c;
    }
    const double t1 = std::tan(1.0 * kRad);
    const double t2 = std::tan(2.0 * kRad);
    EXPECT_NEAR(rhs[0][0], 5.0 * t1, 1e-15);
    EXPECT_NEAR(rhs[1][0], -1.0 * t1, 1e-15);
    EXPECT_EQ(rhs[2][0], 0.0);
    EXPECT_NEAR(rhs[3][0], t1, 1e-15);
    EXPECT_NEAR(rhs[0][1], -4.0 * t2, 1e-15);
    EXPECT_NEAR(rhs[1][1], 0.5 * t2, 1e-15);
    EXPECT_EQ(rhs[2][1], 0.0);
    EXPECT_NEAR(rhs[3][1], t2, 1e-15);
}

TEST(FitPlateConstants, RecoversASyntheticField)
{
    struct Case
    {
        const char* name;
        double ra0, dec0; // degrees
        double scale;     // radians per pixel
        double rotation;  // degrees
        bool flip;
        double tolerance; // radians on the sky
    };
    // Three rounds converge far enough for fields of a degree or so; a field
    // of several degrees keeps a trace of the first, distant tangent point.
    const Case cases[] = {
        {"mid sky", 83.82, -5.39, 7.27e-6, 30.0, false, 1e-10},
        {"across RA 0", 0.05, 12.0, 1.0e-5, 181.0, false, 1e-10},
        {"near the north pole", 300.0, 89.7, 1.0e-5, 75.0, false, 1e-10},
        {"near the south pole", 45.0, -89.8, 5.0e-6, 0.0, true, 1e-10},
        {"mirrored, 5 degree field", 210.5, 54.3, 4.8e-5, -117.0, true, 1e-7},
    };
    const double cx = 1023.5;
    const double cy = 767.5;
    for (const Case& c : cases) {
        const TPlateConstants truth = MakePlate(c.ra0, c.dec0, cx, cy, c.scale, c.rotation, c.flip);
        const TStarList stars = FieldOf(truth, 40);
        TPlateConstants fit;
        ASSERT_TRUE(FitPlateConstants(cx, cy, stars, fit)) << c.name;
        // The tangent point is the sky position of the centre pixel, which
        // the truth puts at (RA0, Dec0).
        EXPECT_LT(Separation(fit.RA0, fit.Dec0, truth.RA0, truth.Dec0), c.tolerance) << c.name;
        // Constants about (nearly) the same tangent point are (nearly) the
        // same: a, b, d, e to the same relative accuracy as the sky.
        const double relative = c.tolerance / (c.scale * 2000.0);
        EXPECT_NEAR(fit.a, truth.a, relative * c.scale) << c.name;
        EXPECT_NEAR(fit.b, truth.b, relative * c.scale) << c.name;
        EXPECT_NEAR(fit.d, truth.d, relative * c.scale) << c.name;
        EXPECT_NEAR(fit.e, truth.e, relative * c.scale) << c.name;
        double worst = 0.0;
        for (int32_t i = 0; i < stars.Count(); ++i) {
            const TStarItem& s = *stars.GetItem(i);
            double ra = 0.0, dec = 0.0;
            fit.PixelToSky(s.Xc, s.Yc, ra, dec);
            worst = std::max(worst, Separation(ra * kRad, dec * kRad, s.RA * kRad, s.Dec * kRad));
        }
        EXPECT_LT(worst, c.tolerance) << c.name;
    }
}

TEST(FitPlateConstants, LaterRoundsRunAboutTheSkyPositionOfTheGivenPixel)
{
    const TPlateConstants truth = MakePlate(150.0, 20.0, 1023.5, 767.5, 1e-5, 10.0, false);
    const TStarList stars = FieldOf(truth, 30);
    // Another pixel than the true tangent point: the fitted tangent point
    // moves there, away from the first reference.
    const double px = 1800.0;
    const double py = 200.0;
    TPlateConstants fit;
    ASSERT_TRUE(FitPlateConstants(px, py, stars, fit));
    double ra = 0.0, dec = 0.0;
    truth.PixelToSky(px, py, ra, dec);
    EXPECT_NEAR(fit.RA0, ra * kRad, 1e-6);
    EXPECT_NEAR(fit.Dec0, dec * kRad, 1e-6);
    const TStarItem& first = *stars.GetItem(0);
    EXPECT_GT(std::fabs(fit.RA0 - first.RA * kRad), 1e-3);
    // Fitted about the wrong tangent point the constants are only nearly
    // right, but they still place the stars within a fraction of a pixel.
    for (int32_t i = 0; i < stars.Count(); ++i) {
        const TStarItem& s = *stars.GetItem(i);
        fit.PixelToSky(s.Xc, s.Yc, ra, dec);
        EXPECT_LT(Separation(ra * kRad, dec * kRad, s.RA * kRad, s.Dec * kRad), 0.1 * 1e-5) << i;
    }
}

TEST(FitPlateConstants, OnlyAstrometricReferencesCount)
{
    const TPlateConstants truth = MakePlate(30.0, -40.0, 500.0, 500.0, 1e-5, 45.0, false);
    TStarList stars;
    TStarItem stray = StarAt(truth, 10.0f, 10.0f, false);
    stray.RA = 250.0; // a wrong catalogue position on an unflagged star
    stars.Add(stray);
    stars.Add(StarAt(truth, 900.0f, 100.0f));
    stars.Add(StarAt(truth, 100.0f, 800.0f));
    stars.Add(StarAt(truth, 700.0f, 900.0f));
    TPlateConstants fit;
    ASSERT_TRUE(FitPlateConstants(500.0, 500.0, stars, fit));
    EXPECT_NEAR(fit.a, truth.a, 1e-15);
    EXPECT_NEAR(fit.e, truth.e, 1e-15);
    EXPECT_NEAR(fit.Dec0, truth.Dec0, 1e-10);
}

TEST(FitPlateConstants, FailsWithZeroConstantsForTooFewOrCollinearReferences)
{
    const TPlateConstants truth = MakePlate(30.0, -40.0, 500.0, 500.0, 1e-5, 45.0, false);
    TStarList two;
    two.Add(StarAt(truth, 900.0f, 100.0f));
    two.Add(StarAt(truth, 100.0f, 800.0f));
    two.Add(StarAt(truth, 300.0f, 300.0f, false));
    two.Add(StarAt(truth, 600.0f, 300.0f, false));
    TStarList collinear; // on y = 0.75 x + 13, which no rounding keeps exact
    for (float x : {13.0f, 97.0f, 402.0f, 733.0f})
        collinear.Add(StarAt(truth, x, 0.75f * x + 13.0f));
    TStarList empty;
    for (const TStarList* stars : {&two, &collinear, &empty}) {
        TPlateConstants fit = truth;
        EXPECT_FALSE(FitPlateConstants(500.0, 500.0, *stars, fit));
        ExpectZero(fit);
    }
}

TEST(FitPlateConstants, NonFiniteCataloguePositionFailsTheFirstRound)
{
    const TPlateConstants truth = MakePlate(30.0, -40.0, 500.0, 500.0, 1e-5, 45.0, false);
    TStarList stars = FieldOf(truth, 10);
    stars.GetItem(5)->RA = std::numeric_limits<double>::quiet_NaN();
    TPlateConstants fit;
    EXPECT_FALSE(FitPlateConstants(500.0, 500.0, stars, fit));
    ExpectZero(fit);
}

TEST(FitPlateConstants, AFailedLaterRoundKeepsTheLastGoodConstants)
{
    // A centre pixel without a position gives the second round no tangent
    // point; the first round, about the first reference, stands.
    const TPlateConstants truth = MakePlate(30.0, -40.0, 500.0, 500.0, 1e-5, 45.0, false);
    const TStarList stars = FieldOf(truth, 10);
    TPlateConstants fit;
    EXPECT_FALSE(FitPlateConstants(std::numeric_limits<double>::quiet_NaN(), 500.0, stars, fit));
    const TStarItem& first = *stars.GetItem(0);
    EXPECT_DOUBLE_EQ(fit.RA0, first.RA * kRad);
    EXPECT_DOUBLE_EQ(fit.Dec0, first.Dec * kRad);
    // About a tangent point 0.6 degrees off the truth's the linear constants
    // are only nearly right, but they place every star within a tenth of a
    // pixel.
    for (int32_t i = 0; i < stars.Count(); ++i) {
        const TStarItem& s = *stars.GetItem(i);
        double ra = 0.0, dec = 0.0;
        fit.PixelToSky(s.Xc, s.Yc, ra, dec);
        EXPECT_LT(Separation(ra * kRad, dec * kRad, s.RA * kRad, s.Dec * kRad), 0.1 * 1e-5) << i;
    }
}

} // namespace
} // namespace ov
