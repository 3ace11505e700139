#include "base/geometry/TPlateConstants.h"

#include "base/geometry/StandardCoordinates.h"

#include <numbers>

namespace ov {

void TPlateConstants::PixelToSky(double x, double y, double& ra, double& dec) const
{
    constexpr double kDegrees = 180.0 / std::numbers::pi;
    const double xi = a * x + b * y + c;
    const double eta = d * x + e * y + f;
    StandardToEquatorial(xi, eta, RA0, Dec0, ra, dec);
    ra *= kDegrees;
    dec *= kDegrees;
}

} // namespace ov
