#pragma once

#include <cstdint>

namespace ov {

class TBWImage;
struct TStarItem;

// The sky about a star, shared by the star removal, the star compression
// and the trail removal.

// The star-size class of a plane from m = (width + height) div 2: 13 from
// 2800 on, 11 from 2000, 9 from 1400, 7 from 800, else 5.
int32_t StarSizeClass(const TBWImage& plane);

// The robust mean (RobustMeanTercile) of the pixels of the ring about
// (X, Y) that lies Gap pixels beyond a disc of diameter Inner and is Width
// wide: with d = Inner / 2 + Gap + 0.25 (single precision), the pixels at
// even X and even Y (absolute coordinates, read mirrored at the edges) whose
// squared distance s satisfies round((d - 0.05)^2) < s <= round((d + Width /
// 2)^2), at most 3000 of them in row order. 0 for an empty ring.
float AnnulusLevel(const TBWImage& plane, int32_t x, int32_t y, int32_t inner, int32_t gap, int32_t width);

// A star's radius as it stands out of its sky. From L = Start: the sky g =
// AnnulusLevel(L, Gap, Limit); k grows from 1 while the four pixels at
// distance k + 1 left, right, above and below (TBWImage::GetPixel) are all at
// least g + Excess and k + 1 <= Limit; the radius is k + (k + 1) div 4 + 2.
// The search ends when round(1.5 L) >= 2 radius + 1 or L > Stop, else it
// repeats with L = 2 radius + 1.
struct TStarRadius
{
    int32_t Radius;
    // The sky level of the last round.
    float Level;
};
TStarRadius StarRadius(const TBWImage& plane, int32_t x0, int32_t y0, int32_t start, int32_t gap,
                       int32_t limit, int32_t stop, float excess);

// The pixel of a star: its centroid rounded.
void StarPixel(const TStarItem& star, int32_t& x, int32_t& y);

} // namespace ov
