/*
 * Converts between track positions and parameter values by the scale's kind, with positions
 * rounded and held inside the bar's range.
 */
#include "dialogs/LiveScales.h"

#include "base/NumericHelpers.h"
#include "base/SliderScales.h"

#include <algorithm>
#include <cmath>

namespace ov {

double TTrackScale::Value(int32_t position) const
{
    switch (Kind) {
    case Exponential: {
        const double value = SliderToValueExp(PosMin, PosMax, position, Lo, Hi, Curve);
        if (Decimals < 0) return value;
        const double unit = std::pow(10.0, Decimals);
        return std::nearbyint(value * unit) / unit;
    }
    case Fraction:
        return static_cast<double>(position) / Factor;
    case Quadratic: {
        // With Hi 10 on 0 .. 100, position 50 gives t 0.5 and the value 2.5.
        const double t = PosMax > PosMin ? static_cast<double>(position - PosMin) / (PosMax - PosMin) : 0.0;
        return std::nearbyint(t * t * Hi * 100.0) / 100.0;
    }
    case Whole:
        break;
    }
    // The 64-bit sum keeps a position near the int32_t limit from overflowing.
    return static_cast<double>((int64_t{position} + Factor / 2) / Factor);
}

int32_t TTrackScale::Position(double value) const
{
    double position = value * Factor;
    if (Kind == Exponential)
        position = ValueToSliderLog(Lo, Hi, value, PosMin, PosMax, Curve);
    else if (Kind == Quadratic)
        position = Hi > 0.0 ? PosMin + std::sqrt(std::max(0.0, value / Hi)) * (PosMax - PosMin) : PosMin;
    // The upper bound is never below PosMin, so an inverted range yields PosMin.
    return ClampRound(position, PosMin, std::max(PosMin, PosMax));
}

} // namespace ov
