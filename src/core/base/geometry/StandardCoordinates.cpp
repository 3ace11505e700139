#include "base/geometry/StandardCoordinates.h"

#include "base/PlaneGeometry.h"
#include "base/wcs/TWcsSolution.h"

#include <cmath>

namespace ov {

void EquatorialToStandard(double ra, double dec, double ra0, double dec0, double& xi, double& eta)
{
    double sinDec = 0.0, cosDec = 0.0, sinDec0 = 0.0, cosDec0 = 0.0, sinDRA = 0.0, cosDRA = 0.0;
    SinCosSafe(dec, sinDec, cosDec);
    SinCosSafe(dec0, sinDec0, cosDec0);
    SinCosSafe(ra - ra0, sinDRA, cosDRA);
    double g = sinDec * sinDec0 + cosDec * cosDec0 * cosDRA;
    if (g != 0.0) g = 1.0 / g;
    xi = cosDec * sinDRA * g;
    eta = (sinDec * cosDec0 - cosDec * sinDec0 * cosDRA) * g;
}

void StandardToEquatorial(double xi, double eta, double ra0, double dec0, double& ra, double& dec)
{
    // The world-coordinate solution's inverse projection, about a tangent
    // point given by its declination rather than the sine and cosine of it.
    double sinDec0 = 0.0, cosDec0 = 0.0;
    SinCosSafe(dec0, sinDec0, cosDec0);
    TanDeproject(xi, eta, ra0, sinDec0, cosDec0, ra, dec);
}

} // namespace ov
