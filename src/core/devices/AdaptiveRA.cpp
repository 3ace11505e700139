/*
 * Adapts a gain factor to the run of RA corrections, with all state in the caller's TAdaptiveRA.
 * An update compares the new direction with the one stored by AdaptiveRASetDirection, so that call
 * belongs after each correction sent. A hold passes through '1' and '2' to 'X', which also forgets
 * the old direction.
 */
#include "devices/AdaptiveRA.h"

#include "base/NumericHelpers.h"
#include "base/options/TGuideOptions.h"

#include <cmath>

namespace ov {

void ResetAdaptiveRA(TAdaptiveRA& gain)
{
    gain = TAdaptiveRA{};
}

void AdaptiveRAHold(TAdaptiveRA& gain)
{
    gain.Direction = '1';
}

void AdaptiveRAResume(TAdaptiveRA& gain)
{
    gain.Direction = 'X';
}

void AdaptiveRASetDirection(TAdaptiveRA& gain, char direction)
{
    if (direction == 'E' || direction == 'W') gain.Direction = direction;
}

double AdaptiveRAFactor(const TAdaptiveRA& gain)
{
    return ClampReal(gain.Factor, 0.85, 1.15);
}

double AdaptiveRAMeanFactor(const TAdaptiveRA& gain)
{
    // Count starts at 1, so this divides properly before the first update too.
    return gain.Sum / gain.Count;
}

double AdaptiveRAUpdate(TAdaptiveRA& gain, const TGuideOptions& options, double error, char direction)
{
    const double current = AdaptiveRAFactor(gain);
    if (gain.Direction == '1') {
        gain.Direction = '2';
        return current;
    }
    if (gain.Direction == '2') {
        gain.Direction = 'X';
        return current;
    }
    // Errors this small change neither the factor nor the mean.
    if (std::fabs(error) < options.DontGuideRAMin) return current;
    if (gain.Direction == 'E' || gain.Direction == 'W')
        gain.Factor += gain.Direction == direction ? 0.035 : -0.035;
    // A factor of exactly 1 goes to 1.001 here, and the snap below brings it back.
    gain.Factor += gain.Factor > 1.0 ? -0.001 : 0.001;
    gain.Factor = ClampReal(gain.Factor, 0.825, 1.175);
    if (options.CorrectionRAIndex != 0 || options.BadSeeing || std::fabs(gain.Factor - 1.0) < 0.002)
        gain.Factor = 1.0;
    const double result = AdaptiveRAFactor(gain);
    gain.Sum += result;
    ++gain.Count;
    return result;
}

} // namespace ov
