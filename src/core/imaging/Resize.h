#pragma once

#include <cstdint>

namespace ov {

class TBWImage;

// Resampling of a plane to another size (the whole-image form is
// TAImage::ResizeInto). Destination pixel (x, y) takes the source value at
// (x rx, y ry), rx = source width / destination width (likewise ry), both
// positions taken to single precision: the grids meet at pixel 0.
//
// Methods: 0 bilinear, 1 Gauss, 2 bicubic, 3 nearest ("None"), 4 Lanczos.
// The sampler follows from the method and the scale: a reduction by more than
// 4.5 in both directions averages 25 bilinear values, by more than 1.5 nine
// (five below a step of half a pixel); the Gauss method reduces (both sides
// strictly smaller) by the separable smooth area average instead; nearest and
// Lanczos keep their sampler at every scale, Lanczos widening its window by
// the scale.
inline constexpr int32_t kResizeBilinear = 0;
inline constexpr int32_t kResizeGauss = 1;
inline constexpr int32_t kResizeBicubic = 2;
inline constexpr int32_t kResizeNearest = 3;
inline constexpr int32_t kResizeLanczos = 4;

// Dest from Source with Method (another value is bilinear) on all threads,
// Lanczos of order A (2 .. 6) with the values read limited to ClampValue.
// With Spare (a plane of Source's size) the source is first mapped from
// Lo .. Hi onto 0 .. 1 through the transfer curve into Spare
// (TBWImage::StretchRangeFrom) and the result mapped back. Each row reports
// progress (ImageProgress); answers ProgressHookFull(): false when the user
// cancelled, the rows done so far then computed.
bool CopyResizeBW(TBWImage& dest, TBWImage& source, TBWImage* spare, int32_t method, int32_t a,
                  float clampValue, double lo, double hi);

} // namespace ov
