#pragma once

// Solutions for the world-coordinate tests: a camera-like linear part and the
// distortion of a fast lens (a few pixels at the corners of a 2000 x 1500
// image).

#include "base/wcs/TWcsSolution.h"
#include "core/support/TestNumbers.h"

#include <cmath>
#include <numbers>

namespace ov::test {

// Reference point (RA, Dec in degrees) at the 0-based pixel (Crpix1, Crpix2),
// Scale arcseconds per pixel, the usual parity (RA growing to the left),
// turned by Rotation degrees.
inline TWcsSolution LinearSolution(double ra, double dec, double crpix1, double crpix2, double scale,
                                   double rotation)
{
    TWcsSolution w;
    w.InitDefault(2000, 1500);
    w.CRVAL1 = ra * kRad;
    w.CRVAL2 = dec * kRad;
    w.CRPIX1 = crpix1;
    w.CRPIX2 = crpix2;
    const double s = scale / 3600.0 * kRad;
    const double c = std::cos(rotation * kRad);
    const double n = std::sin(rotation * kRad);
    w.CD11 = -s * c;
    w.CD12 = -s * n;
    w.CD21 = -s * n;
    w.CD22 = s * c;
    w.UpdateDerived();
    return w;
}

// The SIP terms of slots 3 to 9 (and 10 to 14 with Order4); no constant or
// linear terms, which other programs leave to the CD matrix.
inline void AddModerateSip(TWcsSolution& w, bool order4)
{
    const double a[kSipTerms] = {0,     0,     0,       -1.5e-6, 2.0e-6, 1.0e-6, 4e-10, -3e-10,
                                 6e-10, 2e-10, 1.5e-13, -1e-13,  2e-13,  1e-13,  -2e-13};
    const double b[kSipTerms] = {0,     0,      0,      1.2e-6, -0.8e-6, 1.8e-6,   -5e-10, 2e-10,
                                 1e-10, -4e-10, -1e-13, 2e-13,  1e-13,   -1.5e-13, 1e-13};
    w.ClearSip();
    const int32_t terms = order4 ? kSipTerms : 10;
    for (int32_t k = 0; k < terms; ++k) {
        w.A.Coef[k] = a[k];
        w.B.Coef[k] = b[k];
    }
    w.A.Order4 = order4;
    w.B.Order4 = order4;
    w.HasSip = true;
}

// The angular distance in degrees between two points given in degrees.
inline double SkyDistanceDeg(double ra1, double dec1, double ra2, double dec2)
{
    const double c = std::sin(dec1 * kRad) * std::sin(dec2 * kRad) +
                     std::cos(dec1 * kRad) * std::cos(dec2 * kRad) * std::cos((ra1 - ra2) * kRad);
    const double s =
        std::hypot(std::cos(dec2 * kRad) * std::sin((ra1 - ra2) * kRad),
                   std::cos(dec1 * kRad) * std::sin(dec2 * kRad) -
                       std::sin(dec1 * kRad) * std::cos(dec2 * kRad) * std::cos((ra1 - ra2) * kRad));
    return std::atan2(s, c) / kRad;
}

} // namespace ov::test
