/*
 * Compares two declinations by their cosines; capping both angles keeps the divisor above zero,
 * and declination 60 against a calibration at 0 gives 1 / 0.5 = 2.
 */
#include "devices/DecSpeedFactor.h"

#include "base/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

double DecSpeedFactor(double dec, double calibrationDec)
{
    const double toRad = std::numbers::pi / 180.0;
    const double a = std::min(std::fabs(dec) * toRad, 1.5);
    const double b = std::min(std::fabs(calibrationDec) * toRad, 1.5);
    return ClampReal(std::cos(b) / std::cos(a), 0.5, 10.0);
}

} // namespace ov
