#pragma once

#include "base/image/TBWImage.h"

#include <cstdint>
#include <vector>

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

// TBWImage::EstimateBackground in its steps, so that a pass writing the plane
// can take the samples while its rows are still in the cache: the 2 x 2 cells
// it samples, their means, and the estimate from them.

// The first pixels of the cells the estimate samples, in increasing order;
// empty when it takes the plane's mean instead (no storage, or fewer than 4
// rows or columns or 20 pixels). A cell whose first pixel ends a row takes
// the first pixels of the next two rows as its right-hand column.
std::vector<int32_t> BackgroundCells(const TBWImage& plane);

// The mean of the cell at K as the estimate takes it.
float BackgroundCellMean(const TBWImage& plane, int32_t k);

// The estimate from the means of all the plane's cells (at least one), in
// the order of BackgroundCells; Means may be reordered. Sets the plane's
// SymmetricNoise as EstimateBackground does.
float EstimateBackgroundFromCells(TBWImage& plane, std::vector<float>& means);

class TAImage;

// The image's background from its planes' estimates (Red and Blue only read
// for colour), as TAImage::EstimateBackground combines them; SymmetricNoise
// from the planes' flags.
float CombineBackgrounds(TAImage& image, float main, float red, float blue);

} // namespace ov
