#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The custom transfer curve of a display state (curve kind 1002): up to four
// points in 0..1, X the input fraction between the black and white levels, Y
// the output fraction of 255. The points in use are the first Count; a point
// not in use has X = -1 and Y = 0. Coordinates are kept at multiples of 1/999,
// the resolution of the curve's text form.
struct TCurvePoints
{
    static constexpr int32_t kMaxPoints = 4;
    // Characters of the text form: six digits per point.
    static constexpr int32_t kTextLength = 24;

    int32_t Count = 0;
    float X[kMaxPoints] = {};
    float Y[kMaxPoints] = {};
};

// The default curve: one point (0.3, 0.65), the others not in use, rounded.
void ResetCurve(TCurvePoints& curve);

// Every coordinate becomes Round(v * 999) / 999.
void RoundCurve(TCurvePoints& curve);

// The 24-digit text form (the AVISUCRV header value): per point three digits
// of Round(min(X, 1) * 999) and three of Round(clamp(Y, 0, 1) * 999); a point
// not in use is "000000". The default curve gives "300649000000000000000000".
std::string CurveToText(const TCurvePoints& curve);

// The curve from its text form. The curve is reset first; a text of exactly 24
// characters then gives up to four points of six characters each: three of X
// and three of Y, each divided by 999. X must be three digits and a pair
// "000000" or an X that is not three digits ends the list; a Y that is not
// three digits reads as 0. Count becomes the number of points read (the
// default point stays when none is). A text of another length leaves the
// default curve. Never raises.
void CurveFromText(TCurvePoints& curve, std::string_view text);

// A one-point curve that looks like the power or arc curve kind K (see
// TAVisu): K = 0 gives the straight line through (0.5, 0.5), K >= 20 the
// strongest darkening, K <= -20 the strongest brightening; kinds between take
// the blend of the two nearest of nine stored points.
void CurveFromGammaKind(TCurvePoints& curve, int32_t k);

// One more point: nothing with four points, a reset with none. The new point
// keeps coordinates it still holds from before (a removed point comes back),
// unless either is not positive: then it goes halfway between the last point
// and (1, 1).
void CurveAddPoint(TCurvePoints& curve);

// One point fewer; the last point is never removed. The removed point keeps
// its coordinates for CurveAddPoint.
void CurveRemovePoint(TCurvePoints& curve);

// Point I (0..3, else nothing) becomes (X, Y), each clamped to 0.001..0.999.
// Points after it that lie left of X and points before it that lie right of X
// are moved to X, so the points stay in order.
void CurveSetPoint(TCurvePoints& curve, int32_t i, float x, float y);

// The coordinates of point I; -1 and 0 (a point not in use) for I outside 0..3.
float CurvePointX(const TCurvePoints& curve, int32_t i);
float CurvePointY(const TCurvePoints& curve, int32_t i);

// Both tables of the custom curve: straight segments through (0, 0), the
// points in use and (1, 1), smoothed, scaled to 0..255. FloatTable is written
// for 0..4095 and may receive entry 4096; ByteTable for 0..4095. Both must hold
// at least 4097 entries.
void BuildCurveLut(const TCurvePoints& curve, float* floatTable, uint8_t* byteTable);

} // namespace ov
