#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// The mean over a square or a disc of N x N pixels (filter manager operations
// 28 and 29), N limited to 1 .. 99; an even N acts as N + 1 (window, kernel
// and divisor). The disc is anti-aliased: with c = N div 2 and q the distance
// from the centre, weight 1 up to c, c + 1 - q up to c + 1, 0 beyond, then
// scaled to add up to N^2. The weighted sum is taken in float over the window
// row by row and divided by N^2; windows that leave the plane read it mirrored
// about the edge pixels.
//
// Rows of the mask rectangle with progress (height, row); a cancel stops after
// the current rows. The result is blended through the mask over the
// rectangle's rows, also after a cancel; answers ProgressHookFull().
bool AverageFilterBW(TBWImage& dest, const TBWImage& source, int32_t size, bool disc);
// Main, then red and blue while the planes complete (colour images), then the
// wait window is closed; from Source, or without one (or given Dest itself)
// in place from a copy of each plane. Raises "Out of memory" when the copy
// cannot be had.
bool AverageFilter(TAImage& dest, const TAImage* source, int32_t size, bool disc);

// The plane becomes its 5 x 5 square mean (star matching smooths with it).
// Raises "Out of memory" when the copy it reads cannot be had.
void Average5(TBWImage& plane);

} // namespace ov
