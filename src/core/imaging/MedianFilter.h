#pragma once

#include <cstdint>
#include <vector>

namespace ov {

class TAImage;
class TBWImage;

// The median filters: each pixel becomes the median of a square, a disc or a
// ring of source pixels around it, rows and columns beyond the plane read
// mirrored about the edge pixel (TBWImage::GetPixelMirrored). The drivers
// follow the operation frame (OperationFrame.h): rows of the mask rectangle
// in parallel, then the mask blend; the wrappers process main, red and blue in
// turn, in place from a scratch copy when no source image is given.

// The window side a size N asks for: N made odd (N or 1) and limited to 1 .. 99.
int32_t MedianWindowSize(int32_t n);

// Half-widths of the rows of the median's disc of side Size (a window side),
// from the row Size div 2 above the pixel to the row as far below: row dy
// covers Round(h sqrt(1 - f^2)) columns either side, h = Size div 2, f = |dy|
// c in single precision, c = single(1 / (h + 0.25)).
std::vector<int32_t> MedianDiscHalfWidths(int32_t size);

// Dest becomes the median of Source over the window of MedianWindowSize(N):
// the square, or with Disc the disc. Side 1 copies (GetPixel). Progress and
// cancel only with Progress; true unless cancelled (false without a run when
// the planes differ in size).
bool MedianFilterBW(TBWImage& dest, const TBWImage& source, int32_t n, bool disc, bool progress);

// MedianFilterBW on every plane of Image, from Source's planes or, without
// Source, in place. True when every plane completed. Raises "Out of memory"
// (nothing changed) when the scratch plane cannot be had.
bool MedianFilter(TAImage& image, const TAImage* source, int32_t n, bool disc, bool progress);

// The points of the ring of radius R: Round(R pi) or 1, limited to 7 .. 149.
int32_t RingPointCount(int32_t r);

// Dest becomes the median of the RingPointCount(R) source pixels on the
// circle of radius R around each pixel (the pixel itself left out), at the
// angles k 2 pi / m, offsets and positions in single precision and rounded
// to the nearest pixel. Progress is reported; true unless cancelled.
bool RingMedianFilterBW(TBWImage& dest, const TBWImage& source, int32_t r);

// RingMedianFilterBW on main, then, while completed, red and blue, from
// Source's planes or in place. Raises "Out of memory" like MedianFilter.
bool RingMedianFilter(TAImage& image, const TAImage* source, int32_t r);

} // namespace ov
