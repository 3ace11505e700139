#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// Fills of a rectangle, of everything outside it, and of the image's
// borders. The corners may come in any order; X2 = Y2 = 0 stands for the
// whole image. Mode (limited to 0 .. 2): 0 replaces by Value, 1 adds it,
// 2 subtracts it. Noise S other than 0 adds a bell-shaped random value of
// standard deviation about S inside a rectangle (about 2.2 S outside) from
// the process-wide generator, so it differs from run to run. The base values
// are read from Source (or, without one, from a copy of each plane).

// With an active mask the rectangle is the mask's bounding rectangle
// (MaskRect) or the whole image, and the result is blended with the source
// through the mask.
void FillRegionFilter(TAImage& image, const TAImage* source, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                      int32_t mode, double value, double noise, bool maskRect);

// With an active mask: the unselected part of the image (FillRegionFilter on
// the inverted mask; the mask is restored). Otherwise every pixel outside the
// rectangle, without blend.
void FillOutsideFilter(TAImage& image, const TAImage* source, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                       int32_t mode, double value, double noise);

// Every pixel in the first StartRows or last EndRows rows or the first
// StartCols or last EndCols columns is set to Value in every plane. When
// StartCols and Value both equal kTestTilesTrigger the image's test blocks
// are swapped instead (SwapTestTiles with code EndCols).
void FillBorders(TAImage& image, int32_t endRows, int32_t startRows, int32_t startCols, int32_t endCols,
                 double value);

// The number that turns FillBorders into SwapTestTiles (the script's
// scramble function passes it).
inline constexpr int32_t kTestTilesTrigger = 7391;

// With bw = width div 5 and bh = height div 5, the block of bw x bh pixels at
// (bw (Code and 3), bh ((Code shr 2) and 3)) exchanges its grey values
// (written to every plane) with the block at (bw, bh) further on.
void SwapTestTiles(TAImage& image, int32_t code);

} // namespace ov
