#include "base/geometry/StandardCoordinates.h"

#include "base/PlaneGeometry.h"

#include <cmath>
#include <numbers>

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
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    double sinDec0 = 0.0, cosDec0 = 0.0;
    SinCosSafe(dec0, sinDec0, cosDec0);
    const double h = cosDec0 - eta * sinDec0;
    ra = ra0 + std::atan2(xi, h);
    if (ra < 0.0)
        ra += kTwoPi;
    else if (ra > kTwoPi)
        ra -= kTwoPi;
    dec = std::atan((sinDec0 + eta * cosDec0) / std::sqrt(xi * xi + h * h));
}

} // namespace ov
