#pragma once

namespace ov {

class TAImage;
class TBWImage;

// The edge operators: the Sobel and Prewitt gradient magnitude, the Freeman
// and Kirsch compass operators, and the Laplacian. They turn an image into a
// map of its edges; the edge-detection dialog and the replay of the recorded
// operations "Sobel", "Prewitt", "Freeman" and "Kirsch" call them.
//
// The four edge operators take an edge width w (limited to 1 .. 200): the
// source is first blurred with sigma w / 2 - 0.31 (no blur up to w = 1.02)
// into a work plane, and the operator's weights grow with the gain
// 1 + (w - 1) / 4. Their results are blended with the source through the mask
// over the mask's rows; every column of those rows is computed. Pixels of the
// first and last row and column read their neighbours reflected about the edge
// pixel. None reports progress; all always complete.

// The colour wrappers: the main plane, then for colour the red and blue
// planes, each from Source's plane of the same kind, or without Source from a
// copy of the image's own plane. Work: the plane that receives the blurred
// source, of the image's size (the dialog keeps one for its previews); null,
// or one of another size, makes one for the call. Nothing happens when it
// cannot be had.

// Sobel true: Sobel, false: Prewitt.
void SobelFilter(TAImage& image, TBWImage* work, const TAImage* source, bool sobel, double width);
// Freeman true: Freeman, false: Kirsch.
void FreemanFilter(TAImage& image, TBWImage* work, const TAImage* source, bool freeman, double width);

// The plane drivers. Nothing when Dest, Work and Source differ in size.
void SobelFilterBW(TBWImage& dest, TBWImage& work, const TBWImage& source, bool sobel, double width);
void FreemanFilterBW(TBWImage& dest, TBWImage& work, const TBWImage& source, bool freeman, double width);

// The Laplacian -1 -2 -1 / -2 12 -2 / -1 -2 -1 of every pixel of Source into
// Dest: no mask, no blend. The values do not depend on FourLane, the callers'
// vector switch. Nothing when the planes differ in size.
void LaplacianFilterBW(TBWImage& dest, const TBWImage& source, bool fourLane);

} // namespace ov
