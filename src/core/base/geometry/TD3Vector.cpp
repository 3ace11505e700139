/*
 * Converts between vectors and longitude/latitude pairs, negating the longitude in both directions
 * so that the two conversions agree, and offers in-place summing and normalising.
 */
#include "base/geometry/TD3Vector.h"

#include "base/PlaneGeometry.h"

#include <cmath>

namespace ov {

void TD3Vector::SetXYZ(double x, double y, double z)
{
    X = x;
    Y = y;
    Z = z;
}

void TD3Vector::Add(const TD3Vector& v)
{
    X += v.X;
    Y += v.Y;
    Z += v.Z;
}

double TD3Vector::Normalize()
{
    const double s = X * X + Y * Y + Z * Z;
    // The negated test also catches NaN, which is returned with the vector untouched, and it
    // prevents a division by zero.
    if (!(s > 0.0)) return s;
    const double inverse = 1.0 / std::sqrt(s);
    X *= inverse;
    Y *= inverse;
    Z *= inverse;
    return inverse;
}

void TD3Vector::ToSpherical(double& longitude, double& latitude) const
{
    longitude = -std::atan2(Y, X);
    latitude = std::atan2(Z, std::sqrt(X * X + Y * Y));
}

TD3Vector SphericalToD3Vector(double longitude, double latitude)
{
    double sinLat = 0.0;
    double cosLat = 0.0;
    double sinLon = 0.0;
    double cosLon = 0.0;
    SinCosSafe(latitude, sinLat, cosLat);
    SinCosSafe(-longitude, sinLon, cosLon);
    return {cosLat * cosLon, cosLat * sinLon, sinLat};
}

} // namespace ov
