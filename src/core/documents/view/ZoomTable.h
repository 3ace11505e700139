#pragma once

#include <cstdint>

namespace ov {

// The zoom steps of the image viewports. A zoom is an index from -942 to 10;
// its scale counts screen pixels per image pixel in units of 1/960:
//   index 0 .. 10     960, 1920, 2880, 3840, 5760, 7680, 11520, 15360, 19200,
//                     24000, 28800 (100 % .. 3000 %)
//   index -1 .. -942  960 + index (99.9 % down to 18/960 = 1.875 %); -480 is 50 %.
// Every function first clamps an index outside -942 .. 10.

inline constexpr int32_t kMinZoomIndex = -942;
inline constexpr int32_t kMaxZoomIndex = 10;
// The scale of 1:1.
inline constexpr int32_t kZoomUnit = 960;

int32_t ClampZoomIndex(int32_t index);
int32_t ZoomIndexToScale(int32_t index);
// Scale x 100 / 960, unrounded.
double ZoomIndexToPercent(int32_t index);
// The largest index whose scale does not exceed Scale; -942 below every scale.
int32_t ScaleToZoomIndex(int32_t scale);
// The smallest index whose percent reaches Percent x 0.9998 (the slack
// absorbs percentages computed from rounded scales); 10 when none does.
int32_t PercentToZoomIndex(double percent);
// The first index from 0 downwards at which a W x H image plus the margins
// fits into AreaW x AreaH; -942 when none does.
int32_t FitZoomOutIndex(int32_t w, int32_t h, int32_t areaW, int32_t areaH, int32_t marginW, int32_t marginH);

} // namespace ov
