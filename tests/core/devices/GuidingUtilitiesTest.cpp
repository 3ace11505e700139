/*
 * Checks three small guiding helpers against hand-worked numbers: a ring buffer that favours its
 * newest value, a generator of dither offsets, and a speed factor that depends on declination. The
 * dither tests pass one TDitherState through repeated calls, because an offset leads from the
 * point the previous call left there to the next one. Random points are checked by their
 * properties, or drawn from a fixed list, so that no test depends on a particular random sequence.
 */
#include "devices/DecSpeedFactor.h"
#include "devices/DitherGenerator.h"
#include "devices/TQBuffer.h"

#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ov::test::guiding_utilities {

// The weighted mean is (older + 2 x newer) / 3: 3 then 6 gives (3 + 12) / 3 = 5. The 9 overwrites
// the 3, which gives (6 + 18) / 3 = 8.
TEST(TQBuffer, WeighsTheNewerOfTwoCellsTwice)
{
    TQBuffer buffer;
    EXPECT_EQ(buffer.Count(), 1);
    buffer.SetSize(2, 0.0);
    buffer.Add(3.0);
    buffer.Add(6.0);
    EXPECT_DOUBLE_EQ(buffer.WeightedLastTwo(), 5.0);
    // The ring goes on: 6 is now the older cell.
    buffer.Add(9.0);
    EXPECT_DOUBLE_EQ(buffer.WeightedLastTwo(), 8.0);
    buffer.Fill(1.5);
    EXPECT_DOUBLE_EQ(buffer.WeightedLastTwo(), 1.5);
    // Fill resets the index: the next value lands in the first cell.
    buffer.Add(4.5);
    EXPECT_DOUBLE_EQ(buffer.Cell(0), 4.5);
    // Cell 1 still holds the filled 1.5 and is now the older one: (1.5 + 2 x 4.5) / 3 = 3.5.
    EXPECT_DOUBLE_EQ(buffer.WeightedLastTwo(), (1.5 + 9.0) / 3.0);
}

// A size outside 1 to 32 is moved to the nearer limit instead of being refused.
TEST(TQBuffer, SizeIsKeptWithinItsCells)
{
    struct TSizeCase
    {
        int32_t Asked;
        int32_t Count;
    };
    for (const TSizeCase& c :
         std::vector<TSizeCase>{{0, 1}, {-5, 1}, {1, 1}, {32, 32}, {33, 32}, {1000, 32}}) {
        SCOPED_TRACE(c.Asked);
        TQBuffer buffer;
        buffer.SetSize(c.Asked, 2.0);
        EXPECT_EQ(buffer.Count(), c.Count);
        // A full turn of the ring stays inside the cells.
        for (int32_t i = 0; i < 2 * c.Count + 1; ++i)
            buffer.Add(i);
        // The loop adds 0 to 2 x Count, and the last value wraps round to cell 0. With 32 cells,
        // 64 lands in cell 0 and cell 31 keeps 63; with one cell, cell 0 is also the last and
        // holds 2.
        EXPECT_DOUBLE_EQ(buffer.Cell(c.Count - 1), c.Count == 1 ? 2.0 * c.Count : 2.0 * c.Count - 1.0);
    }
}

TEST(TQBuffer, WeightedLastTwoNeedsTwoCells)
{
    TQBuffer buffer;
    buffer.SetSize(3, 0.0);
    // Three cells raise an error instead of averaging the latest two, so a caller has to set the
    // size to two beforehand.
    try {
        buffer.WeightedLastTwo();
        FAIL() << "no error";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "QBuffer must be two");
    }
}

// X is the low byte, Y the next byte and Spiral bit 16; higher bits are ignored. 0x20302 sets bit
// 17 only above the two bytes, so Spiral stays false with X = 2 and Y = 3.
TEST(DitherGenerator, UnpacksTheRequestBits)
{
    struct TUnpackCase
    {
        int32_t Packed;
        int32_t X;
        int32_t Y;
        bool Spiral;
    };
    for (const TUnpackCase& c : std::vector<TUnpackCase>{{0, 0, 0, false},
                                                         {50 + 256 * 40, 50, 40, false},
                                                         {255 + 65536, 255, 0, true},
                                                         {0x7FFFFFFF, 255, 255, true},
                                                         {-1, 255, 255, true},
                                                         {0x20000 + 0x0302, 2, 3, false}}) {
        SCOPED_TRACE(c.Packed);
        const TDitherParam p = UnpackDitherParam(c.Packed);
        EXPECT_EQ(p.X, c.X);
        EXPECT_EQ(p.Y, c.Y);
        EXPECT_EQ(p.Spiral, c.Spiral);
    }
}

TEST(DitherGenerator, SpiralWalksOutAndReturnsAfter26Steps)
{
    TDitherState state;
    double sumX = 0.0;
    double sumY = 0.0;
    std::vector<std::pair<double, double>> steps;
    for (int32_t i = 0; i < 26; ++i) {
        double dx = 0.0;
        double dy = 0.0;
        // The sizes 3 and 2 leave no mark here: without blind mode a spiral step has length one
        // along an axis.
        NextDitherOffset(state, 3, 2, true, false, dx, dy);
        steps.emplace_back(dx, dy);
        sumX += dx;
        sumY += dy;
    }
    EXPECT_DOUBLE_EQ(sumX, 0.0);
    EXPECT_DOUBLE_EQ(sumY, 0.0);
    // Unscaled steps are table steps: first east, then north, then west.
    EXPECT_EQ(steps[0], std::make_pair(1.0, 0.0));
    EXPECT_EQ(steps[1], std::make_pair(0.0, 1.0));
    EXPECT_EQ(steps[2], std::make_pair(-1.0, 0.0));
    // The last step closes the loop from point 25 back to the centre.
    EXPECT_EQ(steps[25], std::make_pair(-1.0, 1.0));

    // Blind: milliseconds, the sizes being tens of milliseconds.
    ResetDitherState(state);
    double dx = 0.0;
    double dy = 0.0;
    NextDitherOffset(state, 3, 2, true, true, dx, dy);
    EXPECT_DOUBLE_EQ(dx, 30.0);
    EXPECT_DOUBLE_EQ(dy, 0.0);
    NextDitherOffset(state, 3, 2, true, true, dx, dy);
    EXPECT_DOUBLE_EQ(dx, 0.0);
    EXPECT_DOUBLE_EQ(dy, 20.0);
}

TEST(DitherGenerator, RandomPointsCycleQuadrantsAndKeepTheirDistance)
{
    TDitherState state;
    double lastX = 0.0;
    double lastY = 0.0;
    for (int32_t i = 0; i < 400; ++i) {
        double dx = 0.0;
        double dy = 0.0;
        NextDitherOffset(state, 10, 10, false, true, dx, dy);
        const double x = state.LastX;
        const double y = state.LastY;
        // An offset is the difference between two points of the unit disc, scaled by 130 for these
        // arguments. Divided by 130 and added to the previous point, it must lead to the stored
        // one.
        EXPECT_NEAR(lastX + dx / 130.0, x, 1e-9);
        EXPECT_NEAR(lastY + dy / 130.0, y, 1e-9);
        EXPECT_LE(std::hypot(x, y), 1.0);
        // Successive points lie at least half the disc's radius apart; 1e-9 absorbs rounding.
        EXPECT_GE(std::hypot(dx, dy) / 130.0, 0.5 - 1e-9);
        // +x+y, -x+y, +x-y, -x-y in turn.
        EXPECT_EQ(x <= 0.0, (i & 1) != 0) << i;
        // Bit 0 of i gives the sign of x and bit 1 that of y: call 2 has x positive and y
        // negative.
        EXPECT_EQ(y <= 0.0, (i & 2) != 0) << i;
        lastX = x;
        lastY = y;
    }
}

TEST(DitherGenerator, RandomDrawsAreRejectedUntilFarEnoughAndScaledWithoutBlind)
{
    // Draws: (0.1, 0.1) is too close to the start, (0.9, 0.9) is outside the
    // disc, (0.6, 0.2) is taken.
    std::vector<double> draws = {0.1, 0.1, 0.9, 0.9, 0.6, 0.2};
    // Counts the numbers used: three tries of two draws each leave it at 6. The third point passes
    // because its distance from the start, about 0.63, lies between 0.5 and 1.
    size_t next = 0;
    auto uniform = [&] { return draws[next++]; };
    TDitherState state;
    double dx = 0.0;
    double dy = 0.0;
    NextDitherOffset(state, 4, 20, false, false, dx, dy, uniform);
    EXPECT_EQ(next, 6u);
    // Scales 0.75 x 4 = 3 and 0.75 x 20 capped at 10.
    EXPECT_DOUBLE_EQ(dx, 0.6 * 3.0);
    EXPECT_DOUBLE_EQ(dy, 0.2 * 10.0);
    EXPECT_EQ(state.RandomCounter, 1);
    ResetDitherState(state);
    EXPECT_EQ(state.RandomCounter, 0);
    EXPECT_DOUBLE_EQ(state.LastX, 0.0);
}

// The factor is cos(CalibrationDec) / cos(Dec), held between 0.5 and 10. Dec 60 with calibration
// at 0 gives 1 / 0.5 = 2, and the sign of either angle makes no difference.
TEST(DecSpeedFactor, RatioOfCosinesWithinItsLimits)
{
    struct TFactorCase
    {
        double Dec;
        double CalibrationDec;
        double Factor;
    };
    for (const TFactorCase& c : std::vector<TFactorCase>{
             {0.0, 0.0, 1.0},
             {60.0, 0.0, 2.0},
             {-60.0, 0.0, 2.0},
             {0.0, 60.0, 0.5},
             {0.0, 80.0, 0.5},                 // below 0.5: clamped
             {89.9, 0.0, 1.0 / std::cos(1.5)}, // 86 degrees at most: 14.1, then clamped
             {45.0, -45.0, 1.0},
         }) {
        SCOPED_TRACE(c.Dec);
        // The table gives the uncapped ratio for 89.9 degrees, so the upper limit is applied here:
        // 14.1 becomes 10.
        EXPECT_NEAR(DecSpeedFactor(c.Dec, c.CalibrationDec), std::min(c.Factor, 10.0), 1e-12);
    }
}

} // namespace ov::test::guiding_utilities
