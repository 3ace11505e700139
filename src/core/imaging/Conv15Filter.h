#pragma once

#include <array>
#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// The convolution with a 15 x 15 grid of weights: the grid of the convolution
// dialog and the point-spread function of the deconvolutions. Entry j * 15 +
// k weighs the source pixel (x + k - 7, y + j - 7) for the output pixel (x,
// y): the grid is applied as written, a correlation (a weight at column 8 of
// row 7 takes the right neighbour). The result is divided by the sum of the
// weights (1 when that is 0), so a grid adding up to 0 gives the plain
// weighted sum. Sources are read mirrored about the edge pixels.
inline constexpr int32_t kGridSide = 15;
using TConvGrid = std::array<float, kGridSide * kGridSide>;

// Rows of the mask rectangle with progress (height, row); a cancel stops
// after the current rows and answers false. Only a completed run is blended
// through the mask (every pixel). Interior pixels sum each grid row in float
// and the rows in double; pixels within 7 of the border sum in double. Grid
// rows whose weights are all within 1e-18 of 0 are skipped, and the outer
// three columns on each side when all of theirs are.
bool Conv15FilterBW(TBWImage& dest, const TBWImage& source, const TConvGrid& grid);
// Main, then red and blue while the planes complete (colour images), then the
// wait window is closed. Without Source (or given Dest itself) the image is
// filtered in place from a copy.
bool Conv15Filter(TAImage& dest, const TAImage* source, const TConvGrid& grid);

} // namespace ov
