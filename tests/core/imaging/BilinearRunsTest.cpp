/*
 * Checks that sampling many positions in one call gives exactly the bits that GetBilinear gives
 * for each position alone. Positions makes the coordinates, and both tests repeat the comparison
 * with the vector code switched on and off. One test takes free x, y pairs, the other a fixed set
 * of columns over several rows.
 */
#include "imaging/BilinearRuns.h"

#include "base/image/TBWImage.h"
#include "core/base/image/StatisticsTestSupport.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace ov {
namespace {

// Positions over the plane and around it, whole and half ones among them
// (the ties of the cell rule), and a few lost ones.
std::vector<float> Positions(int32_t side, uint32_t seed, int32_t n)
{
    // The fixed seed gives the same positions in every run.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> any(-2.0f, side + 1.0f);
    std::uniform_int_distribution<int32_t> whole(-1, side);
    std::vector<float> v(n);
    for (int32_t i = 0; i < n; ++i) {
        switch (i % 5) {
        case 0:
            v[i] = static_cast<float>(whole(gen));
            break;
        case 1:
            v[i] = static_cast<float>(whole(gen)) + 0.5f;
            break;
        default:
            v[i] = any(gen);
        }
    }
    // These two writes need at least 12 positions. NaN and 3e9 cannot be converted to a 32-bit
    // integer cell number.
    v[7] = std::numeric_limits<float>::quiet_NaN();
    v[11] = 3e9f;
    return v;
}

// Unlike ==, this tells 0.0 from -0.0 and accepts two NaNs with the same bits.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(BilinearRun, GivesGetBilinearBitForBitWithAndWithoutVectorLanes)
{
    TBWImage plane;
    plane.SetSize(23, 17);
    test::FillRandom(plane, 1);
    plane.OutValue = -7.0f;
    // An odd count leaves a remainder after full vector lanes, so the leftover positions are
    // compared too.
    const int32_t n = 4001;
    const std::vector<float> xs = Positions(23, 2, n);
    const std::vector<float> ys = Positions(17, 3, n);
    for (const bool edge : {true, false}) {
        plane.EdgeExtend = edge;
        for (const bool sse : {true, false}) {
            const TSwitches switches(sse, false);
            std::vector<float> out(n);
            BilinearRun(plane, xs.data(), ys.data(), out.data(), n);
            for (int32_t i = 0; i < n; ++i)
                ASSERT_TRUE(SameBits(out[i], plane.GetBilinear(xs[i], ys[i])))
                    << xs[i] << ", " << ys[i] << ": " << out[i] << " " << sse << " " << edge;
        }
    }
}

TEST(BilinearRowRun, GivesGetBilinearBitForBitOnEveryRow)
{
    TBWImage plane;
    plane.SetSize(31, 9);
    test::FillRandom(plane, 4);
    const TBilinearColumns columns(Positions(31, 5, 203));
    std::vector<float> out(203);
    for (const bool sse : {true, false}) {
        const TSwitches switches(sse, false);
        // With 9 rows the last is y = 8, so the list has whole and half rows, the edges and
        // positions beyond both ends.
        for (const float y : {-1.5f, -0.5f, 0.0f, 0.5f, 0.7f, 3.25f, 7.5f, 8.0f, 8.4f, 9.0f, 1e10f}) {
            BilinearRowRun(plane, columns, y, out.data());
            for (int32_t i = 0; i < columns.Count(); ++i)
                ASSERT_TRUE(SameBits(out[i], plane.GetBilinear(columns.X()[i], y)))
                    << columns.X()[i] << ", " << y << " " << sse;
        }
    }
}

} // namespace
} // namespace ov
