/*
 * Maps values between two ranges linearly, exponentially or logarithmically, and joins two curved
 * halves into two-sided scales, all through the clamped linear mapping.
 */
#include "base/SliderScales.h"

#include <cmath>

namespace ov {

double MapRangeClamped(double a, double b, double x, double outA, double outB)
{
    return MapRangeClampedInline(a, b, x, outA, outB);
}

float MapRangeClampedSingle(float a, float b, float x, float outA, float outB)
{
    return MapRangeClampedInline(a, b, x, outA, outB);
}

// With 0..1 on both sides and a curve of 2, position 0.5 gives (e - 1) / (e² - 1), about 0.269. A
// curve of 0 yields OutLo for every position.
double SliderToValueExp(double lo, double hi, double pos, double outLo, double outHi, double curve)
{
    const double t = MapRangeClamped(lo, hi, pos, 0.0, curve);
    return MapRangeClamped(1.0, std::exp(curve), std::exp(t), outLo, outHi);
}

double ValueToSliderLog(double lo, double hi, double value, double outLo, double outHi, double curve)
{
    const double s = MapRangeClamped(lo, hi, value, 1.0, std::exp(curve));
    return MapRangeClamped(0.0, curve, std::log(s), outLo, outHi);
}

// Both halves give the middle of the output at x = 0, so the curve has no jump there.
double MapTwoSidedAtZero(double lo, double hi, double x, double outLo, double outHi, double curve)
{
    const double m = (outLo + outHi) / 2.0;
    if (x >= 0.0) return ValueToSliderLog(0.0, hi, x, m, outHi, curve);
    return SliderToValueExp(lo, 0.0, x, outLo, m, curve);
}

double MapTwoSidedAtMiddle(double lo, double hi, double x, double outLo, double outHi, double curve)
{
    const double m = (lo + hi) / 2.0;
    if (x >= m) return SliderToValueExp(m, hi, x, 0.0, outHi, curve);
    return ValueToSliderLog(lo, m, x, outLo, 0.0, curve);
}

} // namespace ov
