#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// The frame arithmetic of the subframe guide window that needs no window
// and no camera: where the subframe lies in a full-frame dark, the dark
// laid onto the frame, and the guide star's position.

// The largest shift, in pixels along each axis, at which a full-frame dark
// is tried against the frame.
inline constexpr int32_t kDarkAlignRange = 3;

// The subframe's corner in a full-frame dark of DarkWidth x DarkHeight
// pixels (rows counted from the bottom), from the subframe in units of
// 1/100000 of the sensor (Top counted from the top). A mirror that differs
// turns the corner over on its axis.
void DarkCorner(int32_t darkWidth, int32_t darkHeight, int32_t left, int32_t top, int32_t width,
                int32_t height, bool mirrorX, bool mirrorY, int32_t& x0, int32_t& y0);

// The offset within -3..3 on both axes at which Dark, read from (X0, Y0),
// fits Frame best: the smallest sum over the frame's interior (3 pixels in
// from each edge) of (|frame - dark| x 0.01)^3. Offsets are tried rows
// outer, columns inner, from -3 up; the first of equal sums wins. Dark
// pixels outside the dark count as 0.
void AlignDark(const TBWImage& frame, const TBWImage& dark, int32_t x0, int32_t y0, int32_t& dx, int32_t& dy);

// Frame minus Dark read from (X0 + DX, Y0 + DY), limited to 0..65535.
void SubtractDarkAt(TBWImage& frame, const TBWImage& dark, int32_t x0, int32_t y0);

// AlignDark, then SubtractDarkAt the offset found.
void SubtractAlignedDark(TBWImage& frame, const TBWImage& dark, int32_t x0, int32_t y0);

// The guide star: the brightest 2 x 2 block, the centroid above the ring
// level (between boxes of 13 and 5 pixels) in the 5 x 5 box about it, then
// the star measured there with an aperture of 5 pixels; the measured centre
// when the centroid was found, else the centroid.
void MeasureGuideStar(const TAImage& frame, double& x, double& y);

// The star at the slit's lock position: off whole pixels the signal
// centroid within 2.5 pixels above the ring level, on whole pixels the
// centroid above it in the 5 x 5 box about the lock.
void MeasureStarAtLock(const TBWImage& frame, double lockX, double lockY, double& x, double& y);

} // namespace ov
