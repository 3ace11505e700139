/*
 * Fits the linear constants that carry pixel positions to standard coordinates on the tangent
 * plane. PlateFitNormals sums the reference stars about a given tangent point and GaussJordan4
 * solves for xi and eta together. FitPlateConstants repeats this, moving the tangent point between
 * rounds with the constants it has just found.
 */
#include "base/geometry/PlateFits.h"

#include "base/geometry/AngleUnits.h"
#include "base/geometry/StandardCoordinates.h"
#include "base/stars/TStarList.h"

namespace ov {

namespace {

constexpr int32_t kRounds = 3;

} // namespace

void PlateFitNormals(double ra0, double dec0, const TStarList& stars, TGaussMatrix4& matrix, TGaussRhs4& rhs)
{
    double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, syy = 0.0;
    double sxi = 0.0, seta = 0.0, sxxi = 0.0, sxeta = 0.0, syxi = 0.0, syeta = 0.0;
    for (int32_t i = 0; i < stars.Count(); ++i) {
        const TStarItem& star = *stars.GetItem(i);
        if (!star.AstroRef) continue;
        double xi = 0.0, eta = 0.0;
        EquatorialToStandard(star.RA * kRadPerDeg, star.Dec * kRadPerDeg, ra0 * kRadPerDeg, dec0 * kRadPerDeg,
                             xi, eta);
        const double x = star.Xc;
        const double y = star.Yc;
        n += 1.0;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sxi += xi;
        seta += eta;
        sxxi += x * xi;
        sxeta += x * eta;
        syxi += y * xi;
        syeta += y * eta;
    }
    // The 1 on the diagonal of the third row keeps the matrix solvable; a zero there would make it
    // singular.
    matrix = {{{sxx, sxy, 0.0, sx}, {sxy, syy, 0.0, sy}, {0.0, 0.0, 1.0, 0.0}, {sx, sy, 0.0, n}}};
    rhs = {{{sxxi, sxeta}, {syxi, syeta}, {0.0, 0.0}, {sxi, seta}}};
}

bool FitPlateConstants(double cx, double cy, const TStarList& stars, TPlateConstants& constants)
{
    constants = TPlateConstants{};
    if (stars.CountAstrometricRefs() < 3) return false;
    double ra0 = 0.0;
    double dec0 = 0.0;
    for (int32_t i = 0; i < stars.Count(); ++i) {
        const TStarItem& star = *stars.GetItem(i);
        if (!star.AstroRef) continue;
        ra0 = star.RA;
        dec0 = star.Dec;
        break;
    }
    for (int32_t round = 0; round < kRounds; ++round) {
        TGaussMatrix4 matrix{};
        TGaussRhs4 rhs{};
        PlateFitNormals(ra0, dec0, stars, matrix, rhs);
        // The constants are assigned only after a successful solve, so a failed round cannot leave
        // them half replaced.
        if (!GaussJordan4(matrix, rhs)) return false;
        constants.RA0 = ra0 * kRadPerDeg;
        constants.Dec0 = dec0 * kRadPerDeg;
        constants.a = rhs[0][0];
        constants.b = rhs[1][0];
        constants.c = rhs[3][0];
        constants.d = rhs[0][1];
        constants.e = rhs[1][1];
        constants.f = rhs[3][1];
        // Needs the constants stored just above, tangent point included. It overwrites ra0 and
        // dec0, which the next round reads as degrees.
        constants.PixelToSky(cx, cy, ra0, dec0);
    }
    return true;
}

} // namespace ov
