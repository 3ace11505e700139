#pragma once

namespace ov {

// The linear plate constants of a plate solution: standard coordinates (in
// radians, gnomonic about the tangent point) from 0-based pixel positions,
// xi = a x + b y + c and eta = d x + e y + f.
struct TPlateConstants
{
    double RA0 = 0.0;  // tangent point, radians
    double Dec0 = 0.0; // tangent point, radians
    double a = 0.0, b = 0.0, c = 0.0;
    double d = 0.0, e = 0.0, f = 0.0;

    // The sky position of pixel (X, Y), in degrees.
    void PixelToSky(double x, double y, double& ra, double& dec) const;
};

} // namespace ov
