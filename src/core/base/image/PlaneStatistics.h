#pragma once

#include "base/Rounding.h"
#include "base/image/TBWImage.h"

namespace ov {

// The statistics themselves are members of TBWImage; these are the helpers
// built on them.

struct TValueRange
{
    float Lo;
    float Hi;
};

// X rounded to a whole number (halves to even) unless |X| > 1e9; NaN stays.
// The limit of RoundSingleSafe: a float of magnitude 1e9 is whole already.
inline float RoundUnlessHuge(float x)
{
    return RoundSingleSafe(x);
}

// The sampled values at the fractions Lo and Hi of the plane's distinct
// values (TBWImage::SamplePercentiles).
TValueRange SamplePercentileRange(const TBWImage& plane, double lo, double hi);

} // namespace ov
