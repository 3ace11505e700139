#pragma once

namespace ov {

// A 3-vector, mostly a direction on the celestial sphere. As a sky direction
// the longitude grows clockwise about Z: longitude = -atan2(Y, X), latitude =
// atan2(Z, sqrt(X^2 + Y^2)). Angles are radians.
struct TD3Vector
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    void SetXYZ(double x, double y, double z);
    // Adds V component by component.
    void Add(const TD3Vector& v);
    // Scales to unit length and returns 1/length; a zero vector is left as it
    // is and 0 returned.
    double Normalize();
    void ToSpherical(double& longitude, double& latitude) const;

    // Rotations about one axis by the angle whose sine is S and cosine C,
    // inline: the chart projects every star through two to four of them.
    // RotateZ: X' = X c + Y s, Y' = -X s + Y c.
    void RotateZ(double s, double c)
    {
        const double x = X * c + Y * s;
        Y = -X * s + Y * c;
        X = x;
    }
    // X' = X c + Z s, Z' = -X s + Z c.
    void RotateY(double s, double c)
    {
        const double x = X * c + Z * s;
        Z = -X * s + Z * c;
        X = x;
    }
    // Y' = Y c + Z s, Z' = -Y s + Z c.
    void RotateX(double s, double c)
    {
        const double y = Y * c + Z * s;
        Z = -Y * s + Z * c;
        Y = y;
    }
};

// The unit vector of a sky direction; the inverse of TD3Vector::ToSpherical
// for longitudes in (-pi, pi].
TD3Vector SphericalToD3Vector(double longitude, double latitude);

} // namespace ov
