/*
 * Fills the grid by making one normalised starting vector per row and turning a copy of it to each
 * column's longitude, then by b about Y and a about Z.
 */
#include "base/geometry/TVectorGrid.h"

#include "base/PlaneGeometry.h"

#include <array>
#include <cmath>
#include <numbers>

namespace ov {

void TVectorGrid::Build(double a, double b, double width, double offset, double start)
{
    vectors.assign(static_cast<size_t>(kRows) * kColumns, TD3Vector{});
    std::array<double, kColumns> sinLon{};
    std::array<double, kColumns> cosLon{};
    for (int32_t k = 0; k < kColumns; ++k) {
        // Column 120 is a full turn on and repeats column 0, which closes the band.
        const double longitude = start + 3.0 * k * std::numbers::pi / 180.0;
        SinCosSafe(-longitude, sinLon[k], cosLon[k]);
    }
    double sinA = 0.0;
    double cosA = 0.0;
    double sinB = 0.0;
    double cosB = 0.0;
    SinCosSafe(a, sinA, cosA);
    SinCosSafe(b, sinB, cosB);
    for (int32_t j = 0; j < kRows; ++j) {
        // The factor j - 7.5 puts rows 0 and 15 at -width/2 and width/2 before the offset.
        TD3Vector rowStart{-1.0, 0.0, std::tan(width / 15.0 * (j - 7.5)) + offset};
        rowStart.Normalize();
        for (int32_t k = 0; k < kColumns; ++k) {
            TD3Vector v = rowStart;
            v.RotateZ(sinLon[k], cosLon[k]);
            v.RotateY(sinB, cosB);
            v.RotateZ(sinA, cosA);
            vectors[static_cast<size_t>(j) * kColumns + k] = v;
        }
    }
    Columns = kColumns;
    Rows = kRows;
}

} // namespace ov
