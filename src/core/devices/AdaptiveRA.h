#pragma once

#include <cstdint>

namespace ov {

class TGuideOptions;

// The adaptive RA gain of the guide windows: corrections that keep going the
// same way raise it, reversals lower it, and it relaxes towards 1.
struct TAdaptiveRA
{
    double Factor = 1.0;
    // Sum and count of the factors returned, for their mean.
    double Sum = 1.0;
    int32_t Count = 1;
    // 'X' none, 'E' east, 'W' west; '1' and '2' skip the next two updates.
    char Direction = 'X';
};

void ResetAdaptiveRA(TAdaptiveRA& gain);
// The next two updates leave the factor alone (after a dither or a bump).
void AdaptiveRAHold(TAdaptiveRA& gain);
void AdaptiveRAResume(TAdaptiveRA& gain);
// 'E' or 'W' once a correction has been sent.
void AdaptiveRASetDirection(TAdaptiveRA& gain, char direction);
// The factor within 0.85..1.15.
double AdaptiveRAFactor(const TAdaptiveRA& gain);
double AdaptiveRAMeanFactor(const TAdaptiveRA& gain);
// Error in pixels, Direction 'E' or 'W': +0.035 when it goes on the same way,
// -0.035 on a reversal, then 0.001 back towards 1; stored within
// 0.825..1.175, returned within 0.85..1.15.
double AdaptiveRAUpdate(TAdaptiveRA& gain, const TGuideOptions& options, double error, char direction);

} // namespace ov
