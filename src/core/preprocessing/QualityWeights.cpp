/*
 * Turns a frame's measured figures into factors for the combine, each from one figure and a
 * percentage. The star-width and roundness weights shape a ratio with a power and pass it through
 * FadeIn, while the signal weight interpolates directly. The functions keep no state and can be
 * called in any order.
 */
#include "preprocessing/QualityWeights.h"

#include "base/SliderScales.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Below this percentage a weight fades in from 1, so that small settings act
// gently.
constexpr double kFadeInPercent = 10.0;

// At 5 % a weight of 0.6 becomes 0.8, halfway between 1 and 0.6.
double FadeIn(double weight, double percent)
{
    return percent < kFadeInPercent ? MapRangeClamped(0.0, kFadeInPercent, percent, 1.0, weight) : weight;
}

} // namespace

double QualityWeightPSNR(double current, double reference, double percent)
{
    if (reference <= 0.0) return 1.0;
    // A frame 20 above the reference gives e = 2.718. At 50 % the weight is then 1.859, at 150 %
    // 5.05, midway between e and e squared.
    const double e = std::exp((current - reference) / 20.0);
    if (percent <= 100.0) return MapRangeClamped(0.0, 100.0, percent, 1.0, e);
    return MapRangeClamped(100.0, 200.0, percent, e, e * e);
}

double QualityWeightFWHM(double current, double reference, double percent)
{
    if (reference <= 0.0) return 1.0;
    if (current < 0.1 && reference > 0.9) current = 3.0 * reference;
    double d = (reference + 0.5) / (current + 0.5);
    // The shift by 0.02 and the clamp at 1 make a dead band: ratios from 0.98 to 1.02 count as
    // equal. For reference 3 and current 4, 3.5 / 4.5 = 0.778 becomes 0.798, and at 100 % the
    // weight is about 0.17.
    if (d > 1.0)
        d = std::clamp(d - 0.02, 1.0, 1.5);
    else if (d < 1.0)
        d = std::clamp(d + 0.02, 0.1, 1.0);
    const double w = std::clamp(std::pow(d, (percent + 70.0) / 22.0), 0.001, 1.4);
    return FadeIn(w, percent);
}

double QualityWeightRoundness(double roundness, double percent)
{
    // Roundness 0.2 maps to 0.03, and from 0.976 upwards the result is 1.
    const double c = std::clamp((roundness - 0.2) * 1.25 + 0.03, 0.01, 1.0);
    const double d = std::clamp(std::pow(c, (percent + 80.0) * 0.03125), 0.01, 1.0);
    const double w = std::clamp(Smootherstep(d), 0.001, 1.0);
    return FadeIn(w, percent);
}

double Smootherstep(double d)
{
    return d * d * d * (d * (6.0 * d - 15.0) + 10.0);
}

} // namespace ov
