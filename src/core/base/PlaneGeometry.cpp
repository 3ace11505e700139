#include "base/PlaneGeometry.h"

#include "base/NumericHelpers.h"

#include <cmath>

namespace ov {

double DistanceInt(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // 64-bit differences: no pair of coordinates can overflow.
    const double dx = static_cast<double>(static_cast<int64_t>(x1) - x2);
    const double dy = static_cast<double>(static_cast<int64_t>(y1) - y2);
    return std::sqrt(dx * dx + dy * dy);
}

float DistanceSingle(float x1, float y1, float x2, float y2)
{
    return static_cast<float>(DistanceFloat(x1, y1, x2, y2));
}

double DistanceFloat(double x1, double y1, double x2, double y2)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

double DistancePoints(TPoint a, TPoint b)
{
    return DistanceInt(a.x, a.y, b.x, b.y);
}

double AngleDiffDeg(double a, double b)
{
    const double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

double WrapHours(double h)
{
    if (h >= 24.0) h -= 24.0;
    if (h < 0.0) h += 24.0;
    return h;
}

void RotatePointAbout(double& x, double& y, double cx, double cy, double angle)
{
    const double dx = x - cx;
    const double dy = y - cy;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    x = c * dx + s * dy + cx;
    y = -s * dx + c * dy + cy;
}

void SimilarityFromTwoPairs(float x1, float y1, float u1, float v1, float x2, float y2, float u2, float v2,
                            float& a, float& b, float& tx, float& ty)
{
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    const double du = static_cast<double>(u1) - u2;
    const double dv = static_cast<double>(v1) - v2;
    const double r = 1.0 / (dx * dx + dy * dy);
    a = static_cast<float>((dx * du + dy * dv) * r);
    b = static_cast<float>((dy * du - dx * dv) * r);
    // The shift is taken from the stored (single) A and B, so the transform the
    // caller holds maps the first point as closely as singles allow.
    const double sa = a;
    const double sb = b;
    tx = static_cast<float>(u1 - sa * x1 - sb * y1);
    ty = static_cast<float>(v1 + sb * x1 - sa * y1);
}

void ClipLineEnd(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t& x1, int32_t& y1)
{
    if (x1 == x0) {
        if (y1 < 0) y1 = 0;
        if (y1 > h - 1) y1 = h - 1;
        return;
    }
    const double m = (static_cast<double>(y1) - y0) / (static_cast<double>(x1) - x0);
    const double q = y0 - m * x0;
    // One pass can leave the end outside when the clip against the other axis
    // pushes it back out; the second pass settles it. A nearly flat slope sends
    // X far out, which RoundClamped bounds to +-2e9 for the next clip.
    for (int pass = 0; pass < 2; ++pass) {
        if (x1 < 0) {
            x1 = 0;
            y1 = RoundClamped(m * x1 + q);
        }
        if (x1 > w - 1) {
            x1 = w - 1;
            y1 = RoundClamped(m * x1 + q);
        }
        if (y1 < 0) {
            y1 = 0;
            x1 = RoundClamped((y1 - q) / m);
        }
        if (y1 > h - 1) {
            y1 = h - 1;
            x1 = RoundClamped((y1 - q) / m);
        }
    }
}

void SinCosSafe(double x, double& s, double& c)
{
    // The C library reduces any finite argument exactly, so large angles need
    // no guard here; folding them by whole multiples of pi would flip the signs
    // of both results for odd multiples.
    s = std::sin(x);
    c = std::cos(x);
}

void SinCosSingle(float x, float& s, float& c)
{
    double sd = 0.0, cd = 0.0;
    SinCosSafe(x, sd, cd);
    s = static_cast<float>(sd);
    c = static_cast<float>(cd);
}

} // namespace ov
