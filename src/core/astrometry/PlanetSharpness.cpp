/*
 * Scores the fine detail around one pixel by running a second-difference kernel along its row and
 * column and dividing the mean squared response by the squared mean brightness of that cross.
 */
#include "astrometry/PlanetSharpness.h"

#include "base/image/TAImage.h"

#include <algorithm>

namespace ov {

double ColumnSumAt(const TAImage& image, int32_t column, int32_t row)
{
    // Every fourth pixel keeps the figure cheap on large frames.
    constexpr int32_t kStep = 4;
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    column = std::clamp(column, 0, w - 1);
    row = std::clamp(row, 0, h - 1);
    double sum = 0.0;
    for (int32_t x = 0; x < w; ++x)
        sum += image.GetPixelGray(x, row);
    for (int32_t y = 0; y < h; ++y)
        sum += image.GetPixelGray(column, y);
    // The crossing pixel lies in both sums, so the divisor is w + h without subtracting one.
    const double m = sum / (static_cast<double>(w) + h);
    double response = 0.0;
    int64_t n = 0;
    for (int32_t x = 1; x + 1 < w; x += kStep) {
        const double d = 2.0 * image.GetPixelGray(x, row) - image.GetPixelGray(x - 1, row) -
                         image.GetPixelGray(x + 1, row);
        response += d * d;
        ++n;
    }
    for (int32_t y = 1; y + 1 < h; y += kStep) {
        const double d = 2.0 * image.GetPixelGray(column, y) - image.GetPixelGray(column, y - 1) -
                         image.GetPixelGray(column, y + 1);
        response += d * d;
        ++n;
    }
    // n stays 0 only when both sides are under three pixels, since each kernel position needs a
    // neighbour on either side.
    if (n == 0) return 0.0;
    return response / static_cast<double>(n) * 1000.0 / (m * m + 0.001);
}

} // namespace ov
