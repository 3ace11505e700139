#pragma once

#include <cstdint>
#include <memory>

namespace ov {

class TAImage;
class TBWImage;
class TStarList;

// Growth curves of List's stars for aperture diameters 3 .. Largest: a plane
// of width 3 Largest + 3 and one row per star plus one, filled with 1. For
// diameter r, column 3 r holds the flux (0 below 1), 3 r + 1 the magnitude
// relative to diameter 3, min(9, 9 - 2.51 log10(F / F3)) (9 below flux 1),
// and 3 r + 2 the S/N; the last row holds each column's mean over the stars.
// Largest is kept within 0..255.
std::unique_ptr<TBWImage> StarGrowthCurves(const TAImage& image, const TStarList& list, int32_t largest,
                                           int32_t gap, int32_t ring, double noiseVariance, double gain);

} // namespace ov
