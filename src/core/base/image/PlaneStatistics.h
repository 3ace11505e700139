#pragma once

#include "base/image/TBWImage.h"

namespace ov {

// The statistics themselves are members of TBWImage; these are the helpers
// built on them.

struct TValueRange
{
    float Lo;
    float Hi;
};

// The sampled values at the fractions Lo and Hi of the plane's distinct
// values (TBWImage::SamplePercentiles).
TValueRange SamplePercentileRange(const TBWImage& plane, double lo, double hi);

} // namespace ov
