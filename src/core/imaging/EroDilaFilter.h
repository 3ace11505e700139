#pragma once

#include <cstdint>
#include <vector>

namespace ov {

class TAImage;
class TBWImage;

// Erosion and dilation: each pixel becomes the minimum (erosion) or maximum
// (dilation) of a square or disc window around it. The window is cut at the
// plane's edges: nothing is mirrored, so near an edge only the pixels inside
// count (what a filter with replicated edges computes, too).
//
// The square is computed separably, down the columns and then along the row,
// wide rows by running block extremes; the disc as the union of a few such
// rectangles. The results are those of the plain window scan.

// Half-widths of the rows of the erosion disc of side N (an even N acts as
// N + 1), h = N div 2: the offsets (dx, dy) with |dx|, |dy| <= h and
// dx^2 + dy^2 <= h (h + 1) - 1, from dy = -h to h.
std::vector<int32_t> ErosionDiscHalfWidths(int32_t n);

// Dest becomes the extreme of Source over the window of side N (Erosion: the
// minimum, else the maximum; Disc: the disc, else the square). N <= 1 or
// N >= 100 copies. Progress is reported; true unless cancelled (false without
// a run when the planes differ in size).
bool EroDilaFilterBW(TBWImage& dest, const TBWImage& source, int32_t n, bool erosion, bool disc);

// EroDilaFilterBW on main, then, while completed, red and blue, each against
// the same plane of Source, which must be another image of the same size.
// Ends with ProgressHookClear. False when cancelled, or without a run when
// Source is Image itself.
bool EroDilaFilter(TAImage& image, const TAImage& source, int32_t n, bool erosion, bool disc);

// Every plane of Dest becomes Factor times the minimum of its Source plane
// over the pixel and the eight points (-3, 0), (3, 0), (-2, 2), (2, 2),
// (-2, -2), (2, -2), (0, -3), (0, 3), read mirrored at the edges: an estimate
// of the sky beneath small stars. The planes run at once; no mask, no
// progress. Nothing unless the images agree in size and colour.
void RingErosionFilter(TAImage& dest, const TAImage& source, float factor);

} // namespace ov
