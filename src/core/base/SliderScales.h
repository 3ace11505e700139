#pragma once

#include <utility>

namespace ov {

// The scales that link the track bars of the processing dialogs to their
// parameters, and the display curves. Each exponential scale is the inverse of
// the logarithmic one with the roles of the two ranges exchanged, so a track
// bar and its number edit stay in step both ways.

// X mapped linearly from A..B onto OutA..OutB, X clamped to the range first.
// A = B is a step at A; with A > B the input ends are exchanged (OutA always
// belongs to the smaller end).
double MapRangeClamped(double a, double b, double x, double outA, double outB);
float MapRangeClampedSingle(float a, float b, float x, float outA, float outB);

// The same inline, for per-pixel loops.
template <typename T> T MapRangeClampedInline(T a, T b, T x, T outA, T outB)
{
    if (a == b) return a >= x ? outA : outB;
    if (a > b) std::swap(a, b);
    if (x < a) x = a;
    if (x > b) x = b;
    const T t = (x - a) / (b - a);
    return t * outB + (T(1) - t) * outA;
}

double SliderToValueExp(double lo, double hi, double pos, double outLo, double outHi, double curve);
double ValueToSliderLog(double lo, double hi, double value, double outLo, double outHi, double curve);
double MapTwoSidedAtZero(double lo, double hi, double x, double outLo, double outHi, double curve);
double MapTwoSidedAtMiddle(double lo, double hi, double x, double outLo, double outHi, double curve);

} // namespace ov
