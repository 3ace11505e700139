#pragma once

#include <cstdint>

namespace ov {

class TBWImage;

// Measures around one position of a plane, for the repair and comet filters
// and the star tools. They allocate nothing, keep no state (random positions
// start from a fixed seed on every call) and may run on worker threads over
// a shared plane.

// The median of the S x S box about (X, Y), S = Size or 1 (odd) limited to
// 1..99, read mirrored at the edges; S = 1 gives the pixel (GetPixel).
float PlaneMedianAt(const TBWImage& plane, int32_t x, int32_t y, int32_t size);
// The same over the disc of radius S div 2.
float PlaneDiscMedianAt(const TBWImage& plane, int32_t x, int32_t y, int32_t size);
// Local noise: the median of second differences in x and y at 75 random
// points of the ring R0..R0 + DR about (X, Y), divided by 1.414. 0 when the
// ring holds no point (DR < 0, R0 + DR < 0).
float PlaneLocalNoiseAt(const TBWImage& plane, int32_t x, int32_t y, int32_t r0, int32_t dr);
// The median of the four corner squares of the Outer box about (X, Y) that
// lie outside the Inner box in both directions (at most 10000 values, read
// with GetPixel); OutValue when there are none (Inner >= Outer).
float PlaneRingLevelAt(const TBWImage& plane, int32_t x, int32_t y, int32_t outer, int32_t inner);

// Sorts the points 0..Last by their angle about (Cx, Cy), ascending.
void SortByAngleAbout(double cx, double cy, double* xs, double* ys, int32_t last);

} // namespace ov
