#pragma once

namespace ov {

class TAImage;

// Quarter turns of an image. The destination is the source turned: its width
// is the source's height. With Direction, destination pixel (W - 1 - y, x)
// receives source pixel (x, y); without it (y, H - 1 - x) does, W and H being
// the destination's sides (rows count from row 0, the first stored). The
// whole-image form, with the mask and the solution, is TAImage::Rotate90Into.

// Copies every pixel, all planes of a pixel at once (TAImage::CopyPixelTo:
// a mono source fills all three planes of a colour destination). Bands of 32
// source columns, up to 3 threads for more than 1,000,000 samples. Nothing
// unless the destination has the source's sides exchanged.
void CopyRotateTiled90(TAImage& dest, const TAImage& source, bool direction);

} // namespace ov
