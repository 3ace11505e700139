#include "base/TAMatrix.h"

#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ov {

void TAMatrix::Clear()
{
    std::fill(elements_.begin(), elements_.end(), 0.0);
}

void TAMatrix::CleanTiny()
{
    for (double& e : elements_) {
        if (std::fabs(e) < kTiny) e = 0.0;
    }
}

void TAMatrix::SetSize(int32_t rows, int32_t cols)
{
    if (rows < 0 || cols < 0) throw EOrvetica("Matrix: Wrong indexes");
    if (rows != rows_ || cols != cols_) {
        rows_ = rows;
        cols_ = cols;
        elements_.assign(static_cast<size_t>(rows) * cols, 0.0);
    }
    Clear();
}

size_t TAMatrix::IndexOf(int32_t r, int32_t c) const
{
    if (r < 0 || c < 0 || r >= rows_ || c >= cols_) throw EOrvetica("Matrix: Wrong indexes");
    return static_cast<size_t>(r) * cols_ + c;
}

double TAMatrix::Get(int32_t r, int32_t c) const
{
    return elements_[IndexOf(r, c)];
}

void TAMatrix::Put(int32_t r, int32_t c, double value)
{
    elements_[IndexOf(r, c)] = value;
}

void TAMatrix::TakeElements(int32_t rows, int32_t cols, std::vector<double>&& elements)
{
    rows_ = rows;
    cols_ = cols;
    elements_ = std::move(elements);
}

// The products are built apart and then taken over, so a matrix may be its
// own operand. The shapes are checked once; the loops then index directly.
void TAMatrix::Multiply(const TAMatrix& a, const TAMatrix& b)
{
    if (a.cols_ != b.rows_) throw EOrvetica("Matrix: Multiplication size mismatch");
    std::vector<double> product(static_cast<size_t>(a.rows_) * b.cols_);
    for (int32_t i = 0; i < a.rows_; ++i) {
        for (int32_t j = 0; j < b.cols_; ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < a.cols_; ++k)
                sum += a.Row(i)[k] * b.Row(k)[j];
            product[static_cast<size_t>(i) * b.cols_ + j] = sum;
        }
    }
    TakeElements(a.rows_, b.cols_, std::move(product));
}

void TAMatrix::MultiplyTransposed(const TAMatrix& m, bool ridge)
{
    if (m.cols_ < m.rows_) throw EOrvetica("Matrix: MultiTrans size");
    const int32_t n = m.rows_;
    std::vector<double> normal(static_cast<size_t>(n) * n);
    for (int32_t i = 0; i < n; ++i) {
        const double* rowI = m.Row(i);
        for (int32_t j = i; j < n; ++j) {
            const double* rowJ = m.Row(j);
            double sum = 0.0;
            for (int32_t k = 0; k < m.cols_; ++k)
                sum += rowI[k] * rowJ[k];
            // Both triangles get the same sum: the products commute exactly.
            normal[static_cast<size_t>(i) * n + j] = sum;
            normal[static_cast<size_t>(j) * n + i] = sum;
        }
    }
    if (ridge) {
        // The constant and linear terms stay free; the quadratic ones get a
        // light ridge and all higher ones a stronger one.
        for (int32_t i = 3; i < n; ++i) {
            double& d = normal[static_cast<size_t>(i) * n + i];
            d += kRidge / 30.0;
            if (i >= 6) d += kRidge;
        }
    }
    TakeElements(n, n, std::move(normal));
}

void TAMatrix::Augment(const TAMatrix& a)
{
    if (a.rows_ != a.cols_) throw EOrvetica("Matrix: Augmented");
    const int32_t n = a.rows_;
    std::vector<double> augmented(static_cast<size_t>(n) * 2 * n, 0.0);
    for (int32_t r = 0; r < n; ++r) {
        std::copy_n(a.Row(r), n, augmented.begin() + static_cast<ptrdiff_t>(r) * 2 * n);
        augmented[static_cast<size_t>(r) * 2 * n + n + r] = 1.0;
    }
    TakeElements(n, 2 * n, std::move(augmented));
}

int32_t TAMatrix::PivotRow(int32_t col) const
{
    if (col >= rows_) return -1;
    int32_t best = col;
    double bestMagnitude = std::fabs(Get(col, col));
    for (int32_t r = col + 1; r < rows_; ++r) {
        const double magnitude = std::fabs(Get(r, col));
        if (magnitude > bestMagnitude) {
            best = r;
            bestMagnitude = magnitude;
        }
    }
    return best;
}

void TAMatrix::SwapRows(int32_t a, int32_t b)
{
    if (a == b) return;
    if (a < 0 || b < 0 || a >= rows_ || b >= rows_) throw EOrvetica("Matrix: Swap rows");
    std::swap_ranges(Row(a), Row(a) + cols_, Row(b));
}

bool TAMatrix::InvertAugmented()
{
    if (cols_ != 2 * rows_) throw EOrvetica("Matrix: Invert augmented");
    const int32_t n = rows_;
    // A pivot that is not clearly above the rounding noise of its column means
    // dependent columns: dividing by it would give zero divided by zero, or
    // noise blown up to the size of the result. Measuring against the largest
    // magnitude of the column before elimination makes the test independent
    // of the units of each parameter. The normal matrices of the fits are sums
    // over thousands of observations, whose rounding reaches about 1e-13 of the
    // column's magnitude: a pivot must stand clear of that by a tenfold
    // margin.
    std::vector<double> columnScale(n, 0.0);
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c)
            columnScale[c] = std::max(columnScale[c], std::fabs(Row(r)[c]));
    }
    constexpr double kRelativePivot = 1e-12;
    for (int32_t i = 0; i < n; ++i) {
        SwapRows(PivotRow(i), i);
        const double pivot = Row(i)[i];
        if (!(std::fabs(pivot) > kRelativePivot * columnScale[i])) return false;
        const double* rowI = Row(i);
        for (int32_t j = 0; j < n; ++j) {
            double* rowJ = Row(j);
            const double v = rowJ[i];
            if (j == i || std::fabs(v) < kTiny) continue;
            const double f = v / pivot;
            for (int32_t k = 0; k < cols_; ++k)
                rowJ[k] = rowJ[k] - rowI[k] * f;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        double* row = Row(i);
        const double scale = 1.0 / row[i];
        for (int32_t k = 0; k < cols_; ++k)
            row[k] = row[k] * scale;
    }
    CleanTiny();
    // An inverse beyond the range of doubles (a matrix of denormal elements)
    // or a NaN carried in from the input is no result either.
    return std::all_of(elements_.begin(), elements_.end(), [](double e) { return std::isfinite(e); });
}

bool TAMatrix::Invert()
{
    if (rows_ != cols_) throw EOrvetica("Matrix: Invert must be square");
    TAMatrix work;
    work.Augment(*this);
    if (!work.InvertAugmented()) return false;
    const int32_t n = rows_;
    for (int32_t r = 0; r < n; ++r)
        std::copy_n(work.Row(r) + n, n, Row(r));
    return true;
}

bool TAMatrix::SolveLeastSquares(TAMatrix& rhs, bool ridge) const
{
    TAMatrix normal;
    normal.MultiplyTransposed(*this, ridge);
    if (!normal.Invert()) return false;
    TAMatrix projected;
    projected.Multiply(*this, rhs);
    rhs.Multiply(normal, projected);
    return true;
}

} // namespace ov
