#pragma once

#include <array>

namespace ov {

// The fixed-size linear systems of the line, magnitude and plate-constant
// fits, row-major: element [row][column].
using TGaussMatrix2 = std::array<std::array<double, 2>, 2>;
using TGaussRhs2 = std::array<double, 2>; // one right-hand side
using TGaussMatrix4 = std::array<std::array<double, 4>, 4>;
using TGaussRhs4 = std::array<std::array<double, 2>, 4>; // two right-hand sides, one per column

// Gauss-Jordan elimination with full pivoting, in place. On success Rhs holds
// the solution and Matrix its inverse. False, the arrays left part-way, when
// the matrix is singular: a pivot below 1e-24 in magnitude, a pivot lost in
// the rounding of its column, or anything not finite on the way.
bool GaussJordan2(TGaussMatrix2& matrix, TGaussRhs2& rhs);
bool GaussJordan4(TGaussMatrix4& matrix, TGaussRhs4& rhs);

} // namespace ov
