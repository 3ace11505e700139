#include "base/geometry/TVectorGrid.h"
#include "core/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ov {
namespace {

using test::kPi;

// The star chart's band.
constexpr double kA = 0.255;
constexpr double kB = -1.135;
constexpr double kWidth = 0.69;
constexpr double kOffset = -0.01;
constexpr double kStart = 0.04;

const TD3Vector& GridAt(const TVectorGrid& grid, int32_t row, int32_t column)
{
    return grid.vectors[static_cast<size_t>(row) * grid.Columns + column];
}

double Dot(const TD3Vector& a, const TD3Vector& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

TEST(TVectorGrid, StartsEmptyAndBuildsSixteenRowsOf121UnitVectors)
{
    TVectorGrid grid;
    EXPECT_TRUE(grid.vectors.empty());
    EXPECT_EQ(grid.Rows, 0);
    EXPECT_EQ(grid.Columns, 0);
    grid.Build(kA, kB, kWidth, kOffset, kStart);
    EXPECT_EQ(grid.Rows, 16);
    EXPECT_EQ(grid.Columns, 121);
    ASSERT_EQ(grid.vectors.size(), 1936u);
    for (const TD3Vector& v : grid.vectors)
        EXPECT_NEAR(Dot(v, v), 1.0, 1e-15);
}

// Unturned (A = B = 0), rows lie at their angle from the equator, shifted in
// tangent by the offset, and columns step 3 degrees from Start: the first
// vector (-1, 0, h) turned by -Start lies at longitude pi - Start.
TEST(TVectorGrid, UnturnedBandHasRowLatitudesAndThreeDegreeColumns)
{
    TVectorGrid grid;
    grid.Build(0.0, 0.0, kWidth, kOffset, kStart);
    for (int32_t j = 0; j < 16; ++j) {
        const double latitude = std::atan(std::tan(kWidth / 15.0 * (j - 7.5)) + kOffset);
        for (int32_t k = 0; k < 121; ++k) {
            double lon = 0.0;
            double lat = 0.0;
            GridAt(grid, j, k).ToSpherical(lon, lat);
            EXPECT_NEAR(lat, latitude, 1e-14) << j << " " << k;
            const double expected = kPi - (kStart + k * 3.0 * kPi / 180.0);
            EXPECT_NEAR(std::remainder(lon - expected, 2.0 * kPi), 0.0, 1e-13) << j << " " << k;
        }
    }
}

TEST(TVectorGrid, WithoutOffsetTheBandSpansHalfTheWidthEachSide)
{
    TVectorGrid grid;
    grid.Build(0.0, 0.0, kWidth, 0.0, 0.0);
    double lon = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    GridAt(grid, 0, 5).ToSpherical(lon, bottom);
    GridAt(grid, 15, 5).ToSpherical(lon, top);
    EXPECT_NEAR(bottom, -kWidth / 2.0, 1e-15);
    EXPECT_NEAR(top, kWidth / 2.0, 1e-15);
}

// The two turns move the band rigidly: every row keeps its distance from
// the circle's pole, which (0, 0, 1) turned by B about Y and A about Z carries
// to (sin B cos A, -sin B sin A, cos B).
TEST(TVectorGrid, TurnedBandKeepsEachRowAtItsAngleFromTheTurnedPole)
{
    TVectorGrid grid;
    grid.Build(kA, kB, kWidth, kOffset, kStart);
    const TD3Vector pole{std::sin(kB) * std::cos(kA), -std::sin(kB) * std::sin(kA), std::cos(kB)};
    for (int32_t j = 0; j < 16; ++j) {
        const double latitude = std::atan(std::tan(kWidth / 15.0 * (j - 7.5)) + kOffset);
        for (int32_t k = 0; k < 121; ++k)
            EXPECT_NEAR(Dot(GridAt(grid, j, k), pole), std::sin(latitude), 1e-14) << j << " " << k;
    }
    // The last column closes the full turn: 120 x 3 degrees from the first.
    EXPECT_NEAR(Dot(GridAt(grid, 7, 0), GridAt(grid, 7, 120)), 1.0, 1e-14);
}

TEST(TVectorGrid, RebuildingReplacesTheVectors)
{
    TVectorGrid grid;
    grid.Build(kA, kB, kWidth, kOffset, kStart);
    grid.Build(0.0, 0.0, kWidth, 0.0, 0.0);
    ASSERT_EQ(grid.vectors.size(), 1936u);
    double lon = 0.0;
    double lat = 0.0;
    GridAt(grid, 0, 0).ToSpherical(lon, lat);
    EXPECT_NEAR(lat, -kWidth / 2.0, 1e-15);
}

} // namespace
} // namespace ov
