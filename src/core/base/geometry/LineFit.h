#pragma once

#include "base/geometry/SmallGaussJordan.h"

#include <cstdint>

namespace ov {

// The normal equations of the straight line y = A + B x through the N points
// (X[i], Y[i]): Matrix = [N, sum x; sum x, sum x^2], Rhs = (sum y, sum xy).
// Nothing is written when N < 1.
void LineFitSums(const double* x, const double* y, int32_t n, TGaussMatrix2& matrix, TGaussRhs2& rhs);

// The least-squares line y = A + B x through N points. False, with A and B
// 0, for fewer than 3 points or points that fix no line (one x value).
bool FitLine(const double* x, const double* y, int32_t n, double& a, double& b);

} // namespace ov
