#include "base/geometry/SmallGaussJordan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ov {

namespace {

constexpr double kMinPivot = 1e-24;
// The systems solved here are normal equations of sums over many points. When
// their columns depend on each other (stars on one line, one x value
// repeated), elimination leaves not zero but the rounding of those sums, far
// above 1e-24 and about 1e-16 of the column's magnitude: a pivot must stand
// clear of that, or the solution is noise reported as a result.
constexpr double kRelativePivot = 1e-12;

// Solves A X = B for N unknowns and M right-hand sides; A becomes A^-1.
template <size_t N, size_t M>
bool Solve(std::array<std::array<double, N>, N>& a, std::array<std::array<double, M>, N>& b)
{
    std::array<double, N> columnScale{};
    for (size_t r = 0; r < N; ++r) {
        for (size_t c = 0; c < N; ++c)
            columnScale[c] = std::max(columnScale[c], std::fabs(a[r][c]));
    }
    std::array<bool, N> used{};
    std::array<size_t, N> pivotRow{};
    std::array<size_t, N> pivotCol{};
    for (size_t step = 0; step < N; ++step) {
        // The largest element outside the used rows and columns; a later one
        // of equal magnitude wins. NaN is never chosen.
        double largest = -1.0;
        size_t row = N;
        size_t col = N;
        for (size_t i = 0; i < N; ++i) {
            if (used[i]) continue;
            for (size_t j = 0; j < N; ++j) {
                if (used[j]) continue;
                const double magnitude = std::fabs(a[i][j]);
                if (magnitude >= largest) {
                    largest = magnitude;
                    row = i;
                    col = j;
                }
            }
        }
        if (row == N) return false;
        used[col] = true;
        if (row != col) {
            std::swap(a[row], a[col]);
            std::swap(b[row], b[col]);
        }
        pivotRow[step] = row;
        pivotCol[step] = col;
        const double pivot = a[col][col];
        const double magnitude = std::fabs(pivot);
        if (!(magnitude >= kMinPivot) || !(magnitude > kRelativePivot * columnScale[col]) ||
            !std::isfinite(pivot))
            return false;
        const double inverse = 1.0 / pivot;
        a[col][col] = 1.0;
        for (double& e : a[col])
            e *= inverse;
        for (double& e : b[col])
            e *= inverse;
        for (size_t r = 0; r < N; ++r) {
            if (r == col) continue;
            const double t = a[r][col];
            a[r][col] = 0.0;
            for (size_t c = 0; c < N; ++c)
                a[r][c] -= t * a[col][c];
            for (size_t c = 0; c < M; ++c)
                b[r][c] -= t * b[col][c];
        }
    }
    for (size_t step = N; step-- > 0;) {
        if (pivotRow[step] == pivotCol[step]) continue;
        for (auto& r : a)
            std::swap(r[pivotRow[step]], r[pivotCol[step]]);
    }
    // A right-hand side beyond the range of doubles, or one that carried NaN
    // in, gives no solution either.
    return std::all_of(b.begin(), b.end(), [](const std::array<double, M>& r) {
        return std::all_of(r.begin(), r.end(), [](double e) { return std::isfinite(e); });
    });
}

} // namespace

bool GaussJordan2(TGaussMatrix2& matrix, TGaussRhs2& rhs)
{
    std::array<std::array<double, 1>, 2> b{{{rhs[0]}, {rhs[1]}}};
    const bool solved = Solve(matrix, b);
    rhs = {b[0][0], b[1][0]};
    return solved;
}

bool GaussJordan4(TGaussMatrix4& matrix, TGaussRhs4& rhs)
{
    return Solve(matrix, rhs);
}

} // namespace ov
