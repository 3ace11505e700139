#include "base/geometry/AngularDistance.h"

#include <cmath>

namespace ov {

double HaversineRad(double x)
{
    return (1.0 - std::cos(x)) / 2.0;
}

double AngularDistanceRad(double ra1, double ra2, double dec1, double dec2)
{
    const double h = HaversineRad(dec1 - dec2) + std::cos(dec1) * std::cos(dec2) * HaversineRad(ra1 - ra2);
    // Rounding can push the cosine a hair past -1 for opposite points, where
    // arccos has no value.
    double c = 1.0 - 2.0 * h;
    if (c < -1.0) c = -1.0;
    if (c > 1.0) c = 1.0;
    return std::acos(c);
}

} // namespace ov
