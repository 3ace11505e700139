#pragma once

#include "base/display/TCurvePoints.h"

#include <string>
#include <string_view>

namespace ov {

class TAImage;
class TAVisu;
class TBWImage;

// Writing a transfer function into the pixels: the image's display stretch
// (levels and curve of TAVisu) or per-channel levels with custom curves, so
// that the data become what the screen shows, scaled to 0 .. Range (a Range
// below 1 counts as 1). Rows run on up to four threads; there is no progress,
// no cancel and no mask rectangle: every pixel is stretched.
//
// The curve kinds of the display stretch, B and W its black and white levels:
//   0           linear: B .. W onto 0 .. Range
//   -20 .. -1   circular arcs that brighten the dark end: B .. W onto the arc
//               between 135 + d and 135 - d degrees, d = round(2.2 |kind|)
//   1 .. 20     powers: Range (e / Range)^g, e the linear value (at least 1),
//               g = 2^(kind / 10)
//   1000..1004  the display's own table (equalisations, custom curve), read
//               between its entries
// Any other kind leaves the pixels as they are.

// One plane with a display stretch.
void ScaleTrFuncBW(TBWImage& plane, const TAVisu& visu, double range);
// Every plane of the image with its own display stretch.
void ScaleTrFunc(TAImage& image, double range);
// Inside the selection the image's own stretch, outside it Other's stretch
// of the same pixels (when Other has the image's size; else the own stretch
// everywhere). Raises "Out of memory" when a working plane cannot be had.
void ScaleTrFuncMasked(TAImage& image, const TAImage& other, double range);

// Per-channel levels and custom curves (the colour-curves command).
struct TCustomCurves
{
    double RedLow = 0.0, RedHigh = 255.0;
    double GreenLow = 0.0, GreenHigh = 255.0;
    double BlueLow = 0.0, BlueHigh = 255.0;
    TCurvePoints Red, Green, Blue;
};

// One plane: Low .. High onto the curve's table, scaled to 0 .. Range.
void ScaleTrFuncCustomCurveBW(TBWImage& plane, double low, double high, const TCurvePoints& curve,
                              double range);
// The main plane with the green levels and curve, for colour the red and blue
// planes with theirs.
void ScaleTrFuncCustomCurve(TAImage& image, double range, const TCustomCurves& curves);
// The curves inside the selection, Other's display stretch of Other's planes
// outside (when Other has the image's size). Raises "Out of memory" when a
// working plane cannot be had.
void ScaleTrFuncCustomCurveMasked(TAImage& image, const TAImage& other, double range,
                                  const TCustomCurves& curves);

// The three 24-digit curve texts (CurveToText) of red, green and blue, joined.
std::string CustomCurvesToText(const TCurvePoints& red, const TCurvePoints& green, const TCurvePoints& blue);
// Characters 1 .. 24, 25 .. 48 and 49 .. 72 read by CurveFromText; a field the
// text does not fill gives the default curve.
void CustomCurvesFromText(std::string_view text, TCurvePoints& red, TCurvePoints& green, TCurvePoints& blue);

} // namespace ov
