#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// Planet sharpness at a pixel (clamped into the image), to rank frames of a
// planetary run: the mean squared [-1 2 -1] second difference of the grey
// values at every fourth pixel of the pixel's row and column, times
// 1000 / (m^2 + 0.001) with m the mean of that row and column, so that the
// figure does not grow with brightness. 0 for an image too small for the
// kernel.
double ColumnSumAt(const TAImage& image, int32_t column, int32_t row);

} // namespace ov
