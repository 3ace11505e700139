#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;
class TStarList;

// Star compression: the outer part of every star of the list is replaced by
// a local minimum, which shrinks the stars, optionally only across one
// direction to correct elongated stars. The star's centre keeps its value;
// the weight of the minimum rises from distance B - 0.2 (B = 0.9 with
// Adaptive, else 0.5) to 1 and falls to 0 over the last 1.5 pixels of the
// star's radius (measured from the pixels 12 sigma above its sky).

// The minima at a pixel (reads clamped into the plane). The diagonal
// neighbours are first brought to distance 1 (NE' = 0.45 NE + 0.275 (N +
// E)); Round is the smallest of the pixel, its four direct and four mixed
// diagonal neighbours; Directional the smallest of the pixel and its two
// neighbours along Angle (whole degrees 0 .. 180, 0 along x, 90 along y),
// each interpolated between the two nearest of the eight directions.
struct TDirectionalMinimum
{
    float Round;
    float Directional;
};
TDirectionalMinimum DirectionalMinimum(const TBWImage& plane, int32_t x, int32_t y, int32_t angle);

// Mode: 0 or below the round minimum; 1 the directional minimum at Angle
// (degrees); 2 at the direction of the star from the image centre, 3 across
// it, both with a strength that grows towards the field's edge as (distance
// / half the larger side)^Angle (the exponent limited to 1 .. 4). Strength 0
// .. 100: up to 50 one pass at twice the strength; above, a full pass and a
// second one at 2 (Strength - 50) on its result, read from Work (a plane of
// the image's size, or null: one is made for the run). Without Source (or
// given Dest itself) the image is processed in place. Nothing for an empty
// list.
void CompressStars(TAImage& dest, const TAImage* source, TBWImage* work, const TStarList& list,
                   double strength, bool adaptive, int32_t mode, double angle);

// One pass on one plane at Strength 0 .. 100, read from Source (a copy of it
// when it is Dest itself); stores mixed by the mask weight where Dest has an
// active mask, then Dest blended with Source through the mask. From 1000
// stars on the stars are spread over ThreadCount threads; where neighbouring
// stars overlap, one of them sets the shared pixels. Nothing when the planes
// differ in size.
void CompressStarsBW(TBWImage& dest, const TBWImage& source, const TStarList& list, double strength,
                     bool adaptive, int32_t mode, double angle);

} // namespace ov
