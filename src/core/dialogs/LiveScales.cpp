#include "dialogs/LiveScales.h"

#include "base/NumericHelpers.h"
#include "base/SliderScales.h"

#include <algorithm>

namespace ov {

double TTrackScale::Value(int32_t position) const
{
    switch (Kind) {
    case Exponential:
        return SliderToValueExp(PosMin, PosMax, position, Lo, Hi, Curve);
    case Fraction:
        return static_cast<double>(position) / Factor;
    case Whole:
        break;
    }
    return static_cast<double>((int64_t{position} + Factor / 2) / Factor);
}

int32_t TTrackScale::Position(double value) const
{
    const double position =
        Kind == Exponential ? ValueToSliderLog(Lo, Hi, value, PosMin, PosMax, Curve) : value * Factor;
    return ClampRound(position, PosMin, std::max(PosMin, PosMax));
}

} // namespace ov
