#pragma once

#include <cstdint>

namespace ov {

class TBWImage;

// The row worker of CopyResizeBW (Resize.h): every row of Dest from Source
// with the sampler that Method and the scale call for, on all threads, each
// participant reporting its start and every finished row to the wait window
// and stopping after a cancel. Participants take bands of consecutive rows
// and keep the source lines their rows share, filtered along the row once
// (the cubic spline, the Lanczos window and the Gauss reduction's smooth
// area weights are products of a row factor and a column factor): the
// bilinear, averaging, bicubic and nearest-pixel values are those of the
// samplers bit for bit, the Lanczos and smooth-area sums equal theirs up to
// the order of the float additions.
void CopyResizeRows(TBWImage& dest, const TBWImage& source, int32_t method, int32_t a, float clampValue);

} // namespace ov
