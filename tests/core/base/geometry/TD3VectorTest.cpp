/*
 * Checks the three-component vector TD3Vector: normalising, adding, turning about each axis, and
 * conversion to and from longitude and latitude. The turns take the sine and cosine of the angle,
 * not the angle itself, and change the vector in place. Spherical directions become unit vectors
 * and are read back with ToSpherical, so the round trip tests both conversions against each other,
 * while the axis checks fix their sign convention.
 */
#include "base/geometry/TD3Vector.h"
#include "core/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ov {
namespace {

using test::kPi;

TEST(TD3Vector, NormalizeScalesToUnitLengthAndReturnsTheInverseLength)
{
    TD3Vector v;
    v.SetXYZ(0.0, 3.0, -4.0);
    // The length is sqrt(9 + 16) = 5, so the return value is 1 / 5 and not the length.
    EXPECT_DOUBLE_EQ(v.Normalize(), 0.2);
    EXPECT_DOUBLE_EQ(v.X, 0.0);
    EXPECT_DOUBLE_EQ(v.Y, 0.6);
    EXPECT_DOUBLE_EQ(v.Z, -0.8);
}

TEST(TD3Vector, NormalizeLeavesTheZeroVectorAndReturnsZero)
{
    TD3Vector v;
    // A new vector is (0, 0, 0). Its inverse length would be infinite and the components would
    // turn into NaN, so 0 is returned instead.
    EXPECT_EQ(v.Normalize(), 0.0);
    EXPECT_EQ(v.X, 0.0);
    EXPECT_EQ(v.Y, 0.0);
    EXPECT_EQ(v.Z, 0.0);
}

TEST(TD3Vector, AddSumsComponents)
{
    TD3Vector v{1.0, -2.0, 3.0};
    v.Add({0.5, 0.25, -3.0});
    EXPECT_EQ(v.X, 1.5);
    EXPECT_EQ(v.Y, -1.75);
    EXPECT_EQ(v.Z, 0.0);
}

// A quarter turn (s = 1, c = 0) about each axis, with the signs of the
// rotation formulas.
TEST(TD3Vector, QuarterTurnsFollowTheRotationSigns)
{
    TD3Vector z{1.0, 2.0, 3.0};
    // With s = 1 and c = 0 the new X is the old Y and the new Y is minus the old X, so (1, 2)
    // becomes (2, -1).
    z.RotateZ(1.0, 0.0);
    EXPECT_EQ(z.X, 2.0);
    EXPECT_EQ(z.Y, -1.0);
    EXPECT_EQ(z.Z, 3.0);

    TD3Vector y{1.0, 2.0, 3.0};
    y.RotateY(1.0, 0.0);
    EXPECT_EQ(y.X, 3.0);
    EXPECT_EQ(y.Y, 2.0);
    EXPECT_EQ(y.Z, -1.0);

    TD3Vector x{1.0, 2.0, 3.0};
    x.RotateX(1.0, 0.0);
    EXPECT_EQ(x.X, 1.0);
    EXPECT_EQ(x.Y, 3.0);
    EXPECT_EQ(x.Z, -2.0);
}

TEST(TD3Vector, RotationByMinusTheAngleUndoesIt)
{
    const double s = std::sin(0.7);
    const double c = std::cos(0.7);
    TD3Vector v{0.3, -0.4, 0.5};
    v.RotateX(s, c);
    v.RotateY(s, c);
    v.RotateZ(s, c);
    // Turns about different axes do not commute, so they are undone last one first. Only the sine
    // changes sign, because cos(-a) = cos(a).
    v.RotateZ(-s, c);
    v.RotateY(-s, c);
    v.RotateX(-s, c);
    EXPECT_NEAR(v.X, 0.3, 1e-15);
    EXPECT_NEAR(v.Y, -0.4, 1e-15);
    EXPECT_NEAR(v.Z, 0.5, 1e-15);
}

// Longitude grows clockwise about Z: a quarter turn east lies on -Y.
TEST(TD3Vector, SphericalDirectionsLieOnTheExpectedAxes)
{
    const TD3Vector east = SphericalToD3Vector(kPi / 2.0, 0.0);
    EXPECT_NEAR(east.X, 0.0, 1e-15);
    EXPECT_NEAR(east.Y, -1.0, 1e-15);
    EXPECT_NEAR(east.Z, 0.0, 1e-15);
    // At the pole the longitude has no effect, so 1.0 is an arbitrary choice.
    const TD3Vector pole = SphericalToD3Vector(1.0, kPi / 2.0);
    EXPECT_NEAR(pole.Z, 1.0, 1e-15);
    EXPECT_NEAR(std::hypot(pole.X, pole.Y), 0.0, 1e-15);
}

TEST(TD3Vector, SphericalRoundTripReturnsLongitudeAndLatitude)
{
    // Longitudes come back between -pi and pi, with pi itself staying positive; the second value
    // sits just inside the other end. The latitudes stop short of pi / 2, where the longitude
    // could not be recovered.
    const double longitudes[] = {kPi, -kPi + 1e-9, -2.5, -kPi / 2.0, -1e-12, 0.0, 0.3, kPi / 2.0, 3.1};
    const double latitudes[] = {-1.5, -0.6, 0.0, 1e-10, 0.9, 1.5707};
    for (const double lon : longitudes) {
        for (const double lat : latitudes) {
            TD3Vector v = SphericalToD3Vector(lon, lat);
            EXPECT_NEAR(v.X * v.X + v.Y * v.Y + v.Z * v.Z, 1.0, 1e-15);
            double lonOut = 0.0;
            double latOut = 0.0;
            v.ToSpherical(lonOut, latOut);
            EXPECT_NEAR(lonOut, lon, 1e-12) << lon << " " << lat;
            EXPECT_NEAR(latOut, lat, 1e-12) << lon << " " << lat;
        }
    }
}

} // namespace
} // namespace ov
