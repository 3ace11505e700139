#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Colour-fringe reduction ("Reduce color fringes"): the red - green and
// blue - green differences of a colour image are median-filtered and green is
// added back, so colour noise and fringes fade while the green plane keeps
// all its detail. Sums below 0 become 0.

// With the square median of side N over the differences, progress shown.
// Without Source and without an active mask, N = 3 takes the 3 x 3 variant;
// otherwise Image is filtered from Source, or in place (from a copy of itself
// when a mask is active), and then blended through the mask with that
// unfiltered image. False for a mono image, a Source of another size or
// colour, after a cancel (the planes finished so far stay), or when the work
// plane cannot be had.
bool ChrominanceMedianFilter(TAImage& image, const TAImage* source, int32_t n);

// The 3 x 3 variant, in place, without progress: the adaptive median at
// strength 100 (a 3 x 3 median) of each difference, blended through the mask
// with the difference copied outside the mask rows. Work: a plane of the
// image's size to use, or null for one of its own (raises "Out of memory");
// one of another size does nothing. Nothing for a mono image.
void ChrominanceAdaptiveFilter(TAImage& image, TBWImage* work);

} // namespace ov
