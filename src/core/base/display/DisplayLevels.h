#pragma once

#include <cstdint>

namespace ov {

class TBWImage;

// Display levels estimated from a bounded sample of a plane's pixels, so the
// cost does not grow with the image. Every estimator starts from the same
// samples on every call: the same image always gets the same levels.

struct TDisplayLevels
{
    float Black = 0.0f;
    float White = 0.0f;
    // A suggested curve kind (0, or an arc -1 .. -5 that brightens faint detail).
    int32_t Curve = 0;
};

// Equal levels are separated: Black <= 0 gives White = Black + 1; otherwise
// Black = clamp(White - 1, 0, White). Different levels stay.
void FixEqualLevels(float& black, float& white);

// The automatic display of a new or processed image, from up to 12000 pixels
// of a grid with pseudo-random offsets (fixed seed). Black lies near the 33rd
// percentile less the spread to the 66th; White towards the bright end, the
// nearer to the brightest samples the more these are spread over the image.
// The curve is an arc when the bright end lies far above the bulk. Data spread
// evenly about zero get symmetric levels. Red and Blue are null for mono; for
// colour a sample is the channel mean, or the largest channel when that mean
// is above the running mean of the samples. A plane of fewer than 2 pixels
// gives its first pixel as both levels.
TDisplayLevels ComputeAutoLevels(const TBWImage& main, const TBWImage* red, const TBWImage* blue);

// Quick levels from the 33rd and 66th percentiles of up to 3999 evenly spaced
// pixels, widened by their half distance f (at least 1): black - 6f and white
// + 12f, or black - 2f and white + 28f when Wide; kept within the samples.
TDisplayLevels ComputeQuickLevels(const TBWImage& plane, bool wide);

// From up to 19999 evenly spaced pixels: the percentiles A and B (0..100),
// or with SigmaMode the median plus A and B times the spread from the median
// to the 84.1st percentile.
TDisplayLevels ComputePercentLevels(const TBWImage& plane, double a, double b, bool sigmaMode);

} // namespace ov
