/*
 * Fits a straight line by least squares: LineFitSums turns the points into a 2x2 system, and
 * GaussJordan2 solves it in place, leaving intercept and slope in the right-hand side.
 */
#include "base/geometry/LineFit.h"

namespace ov {

void LineFitSums(const double* x, const double* y, int32_t n, TGaussMatrix2& matrix, TGaussRhs2& rhs)
{
    if (n < 1) return;
    double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        sx += x[i];
        sxx += x[i] * x[i];
        sy += y[i];
        sxy += x[i] * y[i];
    }
    matrix = {{{static_cast<double>(n), sx}, {sx, sxx}}};
    rhs = {sy, sxy};
}

bool FitLine(const double* x, const double* y, int32_t n, double& a, double& b)
{
    a = 0.0;
    b = 0.0;
    // Two points are refused as well, although LineFitSums accepts even one.
    if (n < 3) return false;
    TGaussMatrix2 matrix{};
    TGaussRhs2 rhs{};
    LineFitSums(x, y, n, matrix, rhs);
    if (!GaussJordan2(matrix, rhs)) return false;
    a = rhs[0];
    b = rhs[1];
    return true;
}

} // namespace ov
