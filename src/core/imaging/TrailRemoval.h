#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Removal of a bright straight trail (satellite, aircraft) between two points,
// in place on every plane: the line itself, then the parallel lines beside
// it (shifted across its minor axis by 1, 2, ... pixels and by -1, -2, ...)
// as long as each still stands out as a ridge, are lowered to the local sky
// plus matching noise. Points less than 2 pixels apart change nothing.
void RemoveTrailFilter(TAImage& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// One plane.
void RemoveTrailBW(TBWImage& plane, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

} // namespace ov
