#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// The adaptive background model: a large-scale median of the image over a
// sparse circle of offsets, blurred, then subtracted or divided.

// One offset of the circle median's pattern.
struct TSampleOffset
{
    int32_t DX;
    int32_t DY;
};
inline constexpr int32_t kCircleSampleMax = 200;

// The pattern of row Row for Radius: a square grid of f x f points (f = 15,
// 13 above radius 300, 11 above 500, 9 above 700, 7 above 900) spaced
// Radius / (f div 2), cut to the disc of radius Radius (1 + 1 / f) and turned
// by an angle of 5 .. 84.9 degrees drawn from a seed of the row. Up to
// kCircleSampleMax offsets into Out, sorted by DY; returns their number.
int32_t CircleSamplePattern(int32_t row, int32_t radius, TSampleOffset (&out)[kCircleSampleMax]);

// Every pixel of Dest becomes the median of Source over the row's pattern,
// each row's samples shifted by -1, 0, 1, -1 ... rows from pixel to pixel;
// reads beyond the edge continue the background (GetPixelExtrapolated).
// Masked: samples under Dest's mask (values above 32000) are left out, and
// the pattern is widened (by 0.2, later 0.4, of its size, up to 15 tries;
// the last takes every sample) until at least (count div 8 or 1) samples,
// 2 more where the pixel's coordinates share their parity, are found. Every
// row is computed (no mask rectangle), spread over ThreadCount threads, with
// progress per row; no blend. False, with the rows done so far, when
// cancelled; false without change when the planes differ in size.
bool CircleMedianFilterBW(TBWImage& dest, const TBWImage& source, int32_t radius, bool masked);

// One plane of RemoveGradientAdaptive: the circle median of radius trunc(min
// side / 3 x (0.95 s + 0.05)), s = Strength / 100 limited to 0 .. 1, blurred
// in place with sigma radius / 30 + 0.5, then the correction of Source into
// Dest: divide (v + 1) m / (g + 1) - 1 with m the model's mean (model values
// g <= -0.99999 are kept), or subtract max(v - g + b, 0) with b the model's
// background. False when the median was cancelled (the model rows done so
// far stay, unblurred).
bool RemoveGradientAdaptiveBW(TBWImage& dest, const TBWImage& source, double strength, bool divide,
                              bool masked, bool fourLane);

// Main, then red and blue while not cancelled. Without Source the image is
// processed in place. An active mask marks pixels the median leaves out;
// there is no mask blend. Images narrower or lower than 16 pixels are left
// alone. False when cancelled.
bool RemoveGradientAdaptive(TAImage& dest, const TAImage* source, double strength, bool divide);

} // namespace ov
