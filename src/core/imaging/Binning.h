#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Binning by a whole factor, or by 1.5: Factor 2 .. 8 bins n x n blocks,
// Factor 1 stands for the 2/3 reduction (3 x 3 source pixels give 2 x 2),
// any other factor does nothing. The result is the mean of the binned pixels
// or their sum (for 2/3 the sum scaled to the area of 1.5 x 1.5 pixels).
// The whole-image form is TAImage::BinInto:
//
//   int32_t w, h;
//   BinnedSize(image, 2, w, h);
//   binned.Resize(w, h, image.IsColor());
//   binned.BinInto(image, 2, false);
//   binned.ScaleLevelsForBinning(2);  // a sum keeps its look

// Dest (sized by BinnedSize) from Source, on the calling thread. Blocks that
// would reach beyond Source are moved inside it (TBWImage::Sum2x2, SumBlock);
// the 2/3 reduction reads mirrored at the border and drops what lies beyond
// Dest.
void BinPlane(TBWImage& dest, const TBWImage& source, int32_t factor, bool mean);

// The size of Image binned by Factor: sides div Factor, for Factor 1 sides
// times 2 div 3; the image's own size for a factor outside 1 .. 8.
void BinnedSize(const TAImage& image, int32_t factor, int32_t& width, int32_t& height);

} // namespace ov
