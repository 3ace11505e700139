/*
 * Maps a pixel linearly to standard coordinates, deprojects those about the tangent point and
 * converts the resulting radians to degrees.
 */
#include "base/geometry/TPlateConstants.h"

#include "base/geometry/AngleUnits.h"
#include "base/geometry/StandardCoordinates.h"

namespace ov {

void TPlateConstants::PixelToSky(double x, double y, double& ra, double& dec) const
{
    const double xi = a * x + b * y + c;
    const double eta = d * x + e * y + f;
    StandardToEquatorial(xi, eta, RA0, Dec0, ra, dec);
    ra *= kDegPerRad;
    dec *= kDegPerRad;
}

} // namespace ov
