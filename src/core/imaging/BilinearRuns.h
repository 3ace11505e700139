#pragma once

#include <cstdint>
#include <vector>

namespace ov {

class TBWImage;

// Bilinear reads of the geometric operations, many at a time, bit for bit
// the values of TBWImage::GetBilinear (BilinearAt). On processors with AVX2
// (and the vector switch on) four reads whose cells lie inside the plane are
// computed in vector lanes with the same double arithmetic; the others, and
// every read elsewhere, take BilinearAt.

// Out[i] = BilinearAt(Plane, Xs[i], Ys[i]) for i = 0 .. N - 1.
void BilinearRun(const TBWImage& plane, const float* xs, const float* ys, float* out, int32_t n);

// The columns of rows of reads at the same X positions (a resize): their
// cells and fractions worked out once.
class TBilinearColumns
{
public:
    explicit TBilinearColumns(std::vector<float> xs);
    int32_t Count() const { return static_cast<int32_t>(x_.size()); }
    const float* X() const { return x_.data(); }
    const int32_t* Cell() const { return cell_.data(); }
    const double* Fraction() const { return fraction_.data(); }

private:
    std::vector<float> x_;
    std::vector<int32_t> cell_;
    std::vector<double> fraction_;
};

// Out[i] = BilinearAt(Plane, Columns.X()[i], Y) for every column.
void BilinearRowRun(const TBWImage& plane, const TBilinearColumns& columns, float y, float* out);

namespace bilinear {
// The AVX2 lanes, only on processors with AVX2: the first reads in groups of
// four, a group with a cell on or beyond the border ring handed to
// BilinearAt; they return how many were done (a multiple of 4).
int32_t RunAvx2(const TBWImage& plane, const float* xs, const float* ys, float* out, int32_t n);
// Row R (1 .. height - 1) with fraction Fy, for reads at Y.
int32_t RowRunAvx2(const TBWImage& plane, const TBilinearColumns& columns, int32_t r, double fy, float y,
                   float* out);
} // namespace bilinear

} // namespace ov
