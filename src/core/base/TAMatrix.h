#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov {

// The small dense matrix of doubles under every least-squares fit: it builds
// normal equations (optionally with a ridge on the higher-order parameters),
// inverts them by Gauss-Jordan elimination and multiplies matrices. One
// dimension is small (at most 15 parameters), the other up to a few thousand
// observations.
//
// Elements are stored row-major. A new matrix is 0 x 0. Index and shape
// violations raise EOrvetica with a "Matrix: ..." text; an operation that
// fails its first check changes nothing.
//
//   TAMatrix design;               // parameters x observations, weighted
//   TAMatrix rhs;                  // observations x 1, weighted
//   ... fill both ...
//   if (design.SolveLeastSquares(rhs, true)) { /* rhs: parameters x 1 */ }
class TAMatrix
{
public:
    // The ridge added to the normal matrix: r/30 on the diagonal of
    // parameters 3 and up, a further r from parameter 6 on.
    static constexpr double kRidge = 0.006;
    // Magnitudes below this count as zero in elimination and results.
    static constexpr double kTiny = 1e-12;

    int32_t Rows() const { return rows_; }
    int32_t Cols() const { return cols_; }

    // Every element 0.
    void Clear();
    // Every element with magnitude below 1e-12 becomes 0.
    void CleanTiny();
    // Takes the shape (reallocating only when it differs) and clears all elements.
    void SetSize(int32_t rows, int32_t cols);

    // r * Cols + c; raises "Matrix: Wrong indexes" outside the matrix.
    size_t IndexOf(int32_t r, int32_t c) const;
    double Get(int32_t r, int32_t c) const;
    void Put(int32_t r, int32_t c, double value);

    // Self := A x B. Raises "Matrix: Multiplication size mismatch".
    void Multiply(const TAMatrix& a, const TAMatrix& b);
    // Self := M x M^T (M: one row per parameter, one column per observation),
    // with the ridge on the diagonal when Ridge is set. Raises
    // "Matrix: MultiTrans size" when M has fewer columns than rows.
    void MultiplyTransposed(const TAMatrix& m, bool ridge);
    // Self := [A | I]. Raises "Matrix: Augmented" when A is not square.
    void Augment(const TAMatrix& a);
    // The row at or below Col with the largest magnitude in column Col (the
    // first of equals); -1 when Col >= Rows.
    int32_t PivotRow(int32_t col) const;
    // Exchanges two rows; nothing when A = B. Raises "Matrix: Swap rows".
    void SwapRows(int32_t a, int32_t b);

    // Gauss-Jordan elimination of an n x 2n matrix [N | I] into [I | N^-1].
    // Returns false, leaving the matrix part-way, when N is singular: a pivot
    // is zero or so small against its column that dividing by it would give
    // nothing but rounding noise, infinities or NaN. Raises
    // "Matrix: Invert augmented" when Cols != 2 Rows.
    bool InvertAugmented();
    // Replaces a square matrix by its inverse; false (matrix unchanged) when it
    // is singular. Raises "Matrix: Invert must be square".
    bool Invert();
    // Self is the design matrix A (parameters x observations) and Rhs the
    // observations x 1 right-hand side, both already weighted. On success Rhs
    // becomes the parameters x 1 solution of (A A^T + ridge) p = A Rhs; false,
    // Rhs unchanged, when the normal matrix is singular.
    bool SolveLeastSquares(TAMatrix& rhs, bool ridge) const;

private:
    // Unchecked access for loops whose shapes have been checked once.
    double* Row(int32_t r) { return elements_.data() + static_cast<size_t>(r) * cols_; }
    const double* Row(int32_t r) const { return elements_.data() + static_cast<size_t>(r) * cols_; }
    void TakeElements(int32_t rows, int32_t cols, std::vector<double>&& elements);

    int32_t rows_ = 0;
    int32_t cols_ = 0;
    std::vector<double> elements_;
};

} // namespace ov
