/*
 * Resamples a source image onto the pixel grid of the destination through an affine or a
 * polynomial map. Marked points are turned into an affine map by solving two independent rows, one
 * for X and one for Y, and that map goes to the affine path, which runs plane by plane. A
 * polynomial pair goes to the distortion filter, unless its order is below 2, when its linear part
 * takes the affine path. The maps lead from destination positions to source positions, so the
 * point arguments without the s prefix belong to the destination.
 */
#include "imaging/Coregistration.h"

#include "base/geometry/TPoly2D.h"
#include "base/image/TAImage.h"
#include "imaging/Distortion.h"
#include "imaging/GeometryRows.h"
#include "imaging/OperationFrame.h"

namespace ov {

namespace {

// The two-point mode: the third pairs are all exactly 0.
bool IsTwoPointMode(double x3, double y3, double sx3, double sy3)
{
    return x3 == 0.0 && y3 == 0.0 && sx3 == 0.0 && sy3 == 0.0;
}

// A, B and C of v = A x + B y + C through the three points (xi, yi, vi), by
// Cramer's rule with the divisions the refusal rule guards: by D and y3 - y2.
void SolveCoregisterRow(double x1, double y1, double v1, double x2, double y2, double v2, double x3,
                        double y3, double v3, double d, double& a, double& b, double& c)
{
    // With points (0,0), (10,0), (0,10) and values 0, 20, 0, D is -100, so a = 20 * (0 - 10) /
    // -100 = 2, then b = (20 - 2 * 10) / -10 = 0 and c = 0.
    a = (v1 * (y3 - y2) + v2 * (y1 - y3) + v3 * (y2 - y1)) / d;
    // From the second and third equations: v2 - v3 = A (x2 - x3) + B (y2 - y3).
    b = (v2 - v3 - a * (x2 - x3)) / (y2 - y3);
    c = v1 - a * x1 - b * y1;
}

} // namespace

bool SolveAffineFrom3Points(double x1, double y1, double sx1, double sy1, double x2, double y2, double sx2,
                            double sy2, double x3, double y3, double sx3, double sy3, TAffineMap& map)
{
    const double d = x1 * (y3 - y2) + y1 * (x2 - x3) + x3 * y2 - y3 * x2;
    // Both tests guard divisors in SolveCoregisterRow, and on refusal the map keeps the values it
    // came with.
    if (d == 0.0 || y3 == y2) return false;
    double a, b, c;
    SolveCoregisterRow(x1, y1, sx1, x2, y2, sx2, x3, y3, sx3, d, a, b, c);
    map.Xx = static_cast<float>(a);
    map.Xy = static_cast<float>(b);
    map.X0 = static_cast<float>(c);
    SolveCoregisterRow(x1, y1, sy1, x2, y2, sy2, x3, y3, sy3, d, a, b, c);
    map.Yx = static_cast<float>(a);
    map.Yy = static_cast<float>(b);
    map.Y0 = static_cast<float>(c);
    return true;
}

void PerpendicularPoint(double ax, double ay, double bx, double by, double& px, double& py)
{
    // For A = (10, 20) and B = (13, 20) the result is (10, 23), as far from A as B is.
    px = ax - (by - ay);
    py = ay + (bx - ax);
}

void CoregisterBW(TBWImage& dest, const TBWImage& source, float xx, float xy, float yx, float yy, float x0,
                  float y0)
{
    if (&dest == &source || !dest.IsAllocated()) return;
    const int32_t w = dest.Width;
    ResampleRows(dest, source,
                 [&](int32_t y, TRowPositions& at) { AffineRowPositions(y, xx, xy, x0, yx, yy, y0, at, w); });
}

bool TAImage::CoregisterAffine(const TAImage& source, float xx, float xy, float yx, float yy, float x0,
                               float y0)
{
    const TRunSource from(*this, &source);
    const TAImage& src = from.Image();
    CoregisterBW(*Main, *src.Main, xx, xy, yx, yy, x0, y0);
    if (IsColor()) {
        CoregisterBW(*Red, src.RedPlane(), xx, xy, yx, yy, x0, y0);
        CoregisterBW(*Blue, src.BluePlane(), xx, xy, yx, yy, x0, y0);
    }
    return true;
}

bool TAImage::CoregisterFromPoints(const TAImage& source, double x1, double x2, double x3, double y1,
                                   double y2, double y3, double sx1, double sx2, double sx3, double sy1,
                                   double sy2, double sy3)
{
    // Turning both pairs by the same quarter turn gives third points that fit a rotation, one
    // uniform scale and a shift, so two marks are enough.
    if (IsTwoPointMode(x3, y3, sx3, sy3)) {
        PerpendicularPoint(x1, y1, x2, y2, x3, y3);
        PerpendicularPoint(sx1, sy1, sx2, sy2, sx3, sy3);
    }
    TAffineMap m;
    // The solver takes its arguments point by point while this method receives them grouped by
    // coordinate, so the order changes here. A refusal returns before a pixel is written.
    if (!SolveAffineFrom3Points(x1, y1, sx1, sy1, x2, y2, sx2, sy2, x3, y3, sx3, sy3, m)) return false;
    return CoregisterAffine(source, m.Xx, m.Xy, m.Yx, m.Yy, m.X0, m.Y0);
}

bool TAImage::CoregisterPolynomial(const TAImage& source, const TPoly2D& px, const TPoly2D& py)
{
    DistorFilter(&source, px, py, 0.0, 0.0, true, true);
    return true;
}

void TAImage::CoregisterByOrder(const TAImage& source, int32_t order, const TPoly2D& px, const TPoly2D& py)
{
    if (order < 2) {
        float xx, xy, x0, yx, yy, y0;
        px.GetLinear(xx, xy, x0);
        py.GetLinear(yx, yy, y0);
        CoregisterAffine(source, xx, xy, yx, yy, x0, y0);
        return;
    }
    CoregisterPolynomial(source, px, py);
}

} // namespace ov
