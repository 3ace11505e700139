/*
 * Fills arrays with bilinear samples of a plane, at free positions or along one row with prepared
 * columns. Each run offers the leading groups of four to the AVX2 lanes and finishes the rest one
 * by one. The columns object keeps positions, cells and fractions under one index, so rows that
 * share it skip that work.
 */
#include "imaging/BilinearRuns.h"

#include "base/image/PlaneSampling.h"
#include "platform/Processor.h"

#include <cmath>
#include <utility>

namespace ov {

namespace {

bool UseAvx2Lanes()
{
    return platform::UseAVX() && platform::CPUHasAVX2();
}

// The cell of a coordinate as GetBilinear takes it, clamped for the far and
// the lost ones, which read through BilinearAt.
int32_t BilinearCellOf(float v)
{
    const double d = static_cast<double>(v);
    // NaN fails this comparison too and gets -1, which the cell > 0 tests send to BilinearAt.
    return std::fabs(d) < 1e9 ? RoundClamped(d + 0.5) : -1;
}

} // namespace

void BilinearRun(const TBWImage& plane, const float* xs, const float* ys, float* out, int32_t n)
{
    int32_t i = 0;
    if (UseAvx2Lanes()) i = bilinear::RunAvx2(plane, xs, ys, out, n);
    for (; i < n; ++i)
        out[i] = BilinearAt(plane, xs[i], ys[i]);
}

TBilinearColumns::TBilinearColumns(std::vector<float> xs) : x_(std::move(xs))
{
    cell_.reserve(x_.size());
    fraction_.reserve(x_.size());
    for (const float x : x_) {
        cell_.push_back(BilinearCellOf(x));
        // x = 2.25 gives cell 3 and fraction 0.25, a quarter of the way from pixel 2 to pixel 3.
        fraction_.push_back(static_cast<double>(x) + 1.0 - cell_.back());
    }
}

void BilinearRowRun(const TBWImage& plane, const TBilinearColumns& columns, float y, float* out)
{
    const int32_t n = columns.Count();
    const int32_t r = BilinearCellOf(y);
    int32_t i = 0;
    // Rows r - 1 and r must both exist for the direct pointers; otherwise the last loop does the
    // whole row.
    if (r > 0 && r < plane.Height) {
        const double fy = static_cast<double>(y) + 1.0 - r;
        if (UseAvx2Lanes()) i = bilinear::RowRunAvx2(plane, columns, r, fy, y, out);
        const float* below = plane.PixelPtr(0, r - 1);
        const float* above = plane.PixelPtr(0, r);
        for (; i < n; ++i) {
            const int32_t c = columns.Cell()[i];
            out[i] = c > 0 && c < plane.Width ? BilinearBlend(below[c - 1], below[c], above[c - 1], above[c],
                                                              columns.Fraction()[i], fy)
                                              : BilinearAt(plane, columns.X()[i], y);
        }
        return;
    }
    for (; i < n; ++i)
        out[i] = BilinearAt(plane, columns.X()[i], y);
}

} // namespace ov
