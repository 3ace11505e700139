#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// Levelling of a brightness step (the seam of a mosaic, the edge of a stripe)
// inside a region. Lines parallel to the step each get a robust mean (their
// profile value); at the largest jump between neighbouring lines every line
// moves fully to the common level L (the mean of the profile without the two
// lines at the jump), and the shift fades linearly to nothing towards both
// ends of the region. No pixel is set below the smallest sample read while
// the profile was built. Both work on the main plane and, for colour, on the
// red and blue planes, each against the same plane of Source, on the calling
// thread and without the mask; Dest may be Source itself. Nothing when the
// images differ in size. A region of more than 5000 lines is cut to its
// first 5000.

// The rectangle between the corners (in any order, clamped into the image):
// rows are the lines, or columns with Vertical. Each line's profile value
// comes from its first 5000 pixels; every pixel of the line is corrected.
// Fewer than 5 lines leave the image unchanged.
void RemoveEdgeFilter(TAImage& dest, const TAImage& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      bool vertical);

// A band of |W| | 1 lines parallel to the segment (X1, Y1) - (X2, Y2), the
// segment in its middle. Each line is sampled at Round(length) + 1 (2 ..
// 5000) evenly spaced bilinear positions clamped into the plane; the pixels
// whose nearest line lies in the band and whose foot lies on the segment are
// corrected. A segment shorter than 3 pixels changes nothing.
void RemoveEdgeLinesFilter(TAImage& dest, const TAImage& source, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, int32_t w);

} // namespace ov
