/*
 * Checks the in-place geometry operations of TBWImage (flips, row swaps, whole and fractional
 * shifts, row and column interpolation) on small planes with known contents. A test builds
 * identical planes with one generator, changes one of them and compares it with an untouched one,
 * since the operation overwrites its own input. Expected values come from index arithmetic on the
 * untouched plane or from a separate bilinear reference, both of which use the fill value outside
 * the plane. Whole shifts are trusted to ShiftInteger, which has its own test, and Shift is then
 * compared with it.
 */
#include "base/image/TBWImage.h"
#include "core/support/PlaneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::Pixels;

// Negative, while plane values are 0 or more, so a filled pixel cannot pass for one that was read
// from the plane.
constexpr float kOutFill = -50.0f;

// W x H with irregular values in 0..996, so that a pixel read from the wrong
// place shows; OutValue kOutFill.
std::unique_ptr<TBWImage> MakePlane(int32_t w, int32_t h)
{
    auto p = std::make_unique<TBWImage>();
    p->SetSize(w, h);
    p->OutValue = kOutFill;
    // 997 is prime and does not divide 7919, so no two pixels repeat in planes of up to 997
    // pixels; the first three are 13, 953 and 896. The values are whole numbers, so the mean of
    // two is exact in float and tests can compare it with EXPECT_EQ.
    for (int64_t i = 0; i < p->Count; ++i)
        p->Data[i] = static_cast<float>((i * 7919 + 13) % 997);
    return p;
}

// The old plane's value at whole position (X, Y), kOutFill outside.
float OldAt(const TBWImage& old, int64_t x, int64_t y)
{
    // The bounds are checked in 64 bits, before the casts narrow the position. A shift by the
    // smallest int32_t asks for x + 2147483648, which would not fit in 32 bits.
    if (x < 0 || y < 0 || x >= old.Width || y >= old.Height) return kOutFill;
    return old.GetPixelFast(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// The bilinear value of the old plane at (X, Y), computed apart from the plane.
double ReferenceBilinear(const TBWImage& old, double x, double y)
{
    // Floor, not truncation, keeps the weights in 0..1 left of zero: x = -0.5 gives x0 = -1 and a
    // = 0.5, where truncation would give 0 and -0.5.
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double a = x - x0, b = y - y0;
    const auto i = static_cast<int64_t>(x0), j = static_cast<int64_t>(y0);
    // Neighbours are replaced by kOutFill one by one, so a position half outside blends the fill
    // with the edge pixel instead of becoming pure fill.
    return (1 - a) * (1 - b) * OldAt(old, i, j) + a * (1 - b) * OldAt(old, i + 1, j) +
           (1 - a) * b * OldAt(old, i, j + 1) + a * b * OldAt(old, i + 1, j + 1);
}

TEST(PlaneGeometryOps, FlipsMirrorRowsAndColumns)
{
    // Odd sizes have a middle line that stays put, even ones have none, and a single row or column
    // must survive the flip along its short side. The unequal sides expose swapped axes.
    for (auto [w, h] : {std::pair{3, 3}, std::pair{4, 2}, std::pair{1, 5}, std::pair{5, 1}}) {
        const auto old = MakePlane(w, h);
        const auto horizontal = MakePlane(w, h);
        const auto vertical = MakePlane(w, h);
        horizontal->FlipHorizontal();
        vertical->FlipVertical();
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                EXPECT_EQ(horizontal->GetPixel(x, y), old->GetPixel(w - 1 - x, y)) << w << "x" << h;
                EXPECT_EQ(vertical->GetPixel(x, y), old->GetPixel(x, h - 1 - y)) << w << "x" << h;
            }
        }
    }
}

TEST(PlaneGeometryOps, SwapRowPairsLeavesTheLastOfAnOddHeight)
{
    // Expected source row of every row.
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> cases = {
        {3, {1, 0, 2}}, {4, {1, 0, 3, 2}}, {1, {0}}, {5, {1, 0, 3, 2, 4}}};
    for (const auto& [h, sources] : cases) {
        const auto old = MakePlane(3, h);
        const auto p = MakePlane(3, h);
        p->SwapRowPairs();
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(p->GetPixel(x, y), old->GetPixel(x, sources[y])) << "height " << h << " row " << y;
        }
    }
}

TEST(PlaneGeometryOps, ShiftIntegerMovesTheContentInPlaceInEveryDirection)
{
    // On the 7 x 5 plane, (6, 4) leaves just old pixel (0, 0), in the opposite corner, while 7
    // columns or 5 rows is the first distance that leaves nothing. The smallest int32_t has no
    // positive counterpart in 32 bits, so negating it there would overflow.
    const std::vector<std::pair<int32_t, int32_t>> shifts = {{2, 0},
                                                             {-2, 0},
                                                             {0, 1},
                                                             {0, -1},
                                                             {1, -2},
                                                             {-1, 2},
                                                             {3, 3},
                                                             {-3, -3},
                                                             {7, 0},
                                                             {0, -5},
                                                             {6, 4},
                                                             {100, 0},
                                                             {std::numeric_limits<int32_t>::min(), 0}};
    for (const auto& [dx, dy] : shifts) {
        const auto old = MakePlane(7, 5);
        const auto p = MakePlane(7, 5);
        // Content moves by (+dx, +dy), so a pixel takes its value from (x - dx, y - dy). With (2,
        // 0), columns 0 and 1 become fill and column 2 receives old column 0.
        p->ShiftInteger(dx, dy);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 7; ++x)
                ASSERT_EQ(p->GetPixel(x, y), OldAt(*old, int64_t{x} - dx, int64_t{y} - dy))
                    << "shift " << dx << ", " << dy << " at " << x << ", " << y;
        }
    }
}

TEST(PlaneGeometryOps, WholeShiftsGoToShiftInteger)
{
    struct TCase
    {
        double Dx, Dy;
        bool Whole;
        int32_t Ix, Iy;
    };
    // Without Whole, a component within a millionth of a whole number counts as whole: 3.0000009
    // is off by 9e-7 and moves by 3. With Whole set, components are rounded however far off they
    // are.
    const std::vector<TCase> cases = {
        {2, 0, false, 2, 0},
        {-3, 1, false, -3, 1},
        {2.0000004, -1.9999996, false, 2, -2},
        {-0.9999995, 3.0000009, false, -1, 3},
        {1.4, 0.6, true, 1, 1},
        {2.5, -3.5, true, 2, -4}, // halves to even
    };
    for (const TCase& c : cases) {
        const auto expected = MakePlane(7, 5);
        expected->ShiftInteger(c.Ix, c.Iy);
        const auto p = MakePlane(7, 5);
        p->Shift(c.Dx, c.Dy, c.Whole);
        // Exact equality is intended: blending with even a tiny fractional weight could alter the
        // values slightly.
        EXPECT_EQ(Pixels(*p), Pixels(*expected)) << c.Dx << ", " << c.Dy;
    }
}

TEST(PlaneGeometryOps, ShiftsBelowOneMillionthOrNotFiniteDoNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The last pair has a usable x component, yet nothing may move: one component that is not
    // finite cancels the entire shift.
    const std::vector<std::pair<double, double>> shifts = {{5e-7, -5e-7}, {0, 0}, {nan, 0}, {0.5, inf}};
    for (const auto& [dx, dy] : shifts) {
        const auto old = MakePlane(7, 5);
        const auto p = MakePlane(7, 5);
        p->Shift(dx, dy, false);
        EXPECT_EQ(Pixels(*p), Pixels(*old)) << dx << ", " << dy;
    }
    // Rounded first: 0.4 becomes no shift at all.
    const auto old = MakePlane(7, 5);
    const auto p = MakePlane(7, 5);
    p->Shift(0.4, -0.4, true);
    EXPECT_EQ(Pixels(*p), Pixels(*old));
}

TEST(PlaneGeometryOps, HalfPixelShiftAveragesEachPixelWithItsLeftNeighbour)
{
    const auto old = MakePlane(7, 5);
    const auto p = MakePlane(7, 5);
    p->Shift(0.5, 0, false);
    for (int32_t y = 0; y < 5; ++y) {
        // Column 0 has no left neighbour, so the fill takes its place: in row 0 the result is (-50
        // + 13) / 2 = -18.5.
        EXPECT_EQ(p->GetPixel(0, y), (kOutFill + old->GetPixel(0, y)) / 2) << "row " << y;
        for (int32_t x = 1; x < 7; ++x)
            EXPECT_EQ(p->GetPixel(x, y), (old->GetPixel(x - 1, y) + old->GetPixel(x, y)) / 2)
                << x << ", " << y;
    }
}

TEST(PlaneGeometryOps, FractionalShiftsInPlaceMatchAnOutOfPlaceBilinearRead)
{
    // Every sign combination, whole and fractional components mixed, and
    // shifts of more than a pixel: a loop running the wrong way reads pixels
    // it has already written.
    const std::vector<std::pair<double, double>> shifts = {
        {0.5, 0},    {-0.5, 0},    {0, 0.5}, {0, -0.5},  {0.5, 0.5},  {-0.5, -0.5}, {-0.25, 0.75},
        {0.3, -1.6}, {-2.5, 1.25}, {1, 0.5}, {-1, -0.5}, {2.75, 3.2}, {-1.5, -2.0}, {6.5, 0}};
    for (const auto& [dx, dy] : shifts) {
        const auto old = MakePlane(7, 5);
        const auto p = MakePlane(7, 5);
        // For example, (-2.5, 1.25) makes pixel (0, 2) read the old plane at (2.5, 0.75): columns
        // 2 and 3 by halves, row 0 at weight 0.25 and row 1 at 0.75.
        p->Shift(dx, dy, false);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 7; ++x)
                ASSERT_NEAR(p->GetPixel(x, y), ReferenceBilinear(*old, x - dx, y - dy), 1e-3)
                    << "shift " << dx << ", " << dy << " at " << x << ", " << y;
        }
    }
}

TEST(PlaneGeometryOps, ShiftsFarBeyondThePlaneLeaveOnlyOutValue)
{
    // Each pair has a fractional component, so none is a purely whole shift. 1e12 and 1e15 also
    // exceed the 32-bit range, so positions must not be narrowed before they are found to be
    // outside.
    for (const auto& [dx, dy] :
         {std::pair{1e6 + 0.5, 0.0}, std::pair{-1e12 - 0.5, 3.5}, std::pair{0.5, 1e15}}) {
        const auto p = MakePlane(7, 5);
        p->Shift(dx, dy, false);
        for (float v : Pixels(*p))
            ASSERT_NEAR(v, kOutFill, 1e-4) << dx << ", " << dy;
    }
}

TEST(PlaneGeometryOps, InterpolateRowAndColumnTakeTheMeanOfTheirNeighbours)
{
    const auto old = MakePlane(4, 3);
    for (int32_t y : {0, 1, 2}) {
        const auto p = MakePlane(4, 3);
        p->InterpolateRow(y);
        for (int32_t x = 0; x < 4; ++x) {
            // Below means y - 1 here. At the border the missing neighbour counts as fill and the
            // divisor stays 2: pixel (0, 0) becomes (-50 + 782) / 2 = 366.
            const float below = y > 0 ? old->GetPixel(x, y - 1) : kOutFill;
            const float above = y < 2 ? old->GetPixel(x, y + 1) : kOutFill;
            EXPECT_EQ(p->GetPixel(x, y), (below + above) / 2) << x << ", " << y;
            for (int32_t other = 0; other < 3; ++other) {
                if (other == y) continue;
                EXPECT_EQ(p->GetPixel(x, other), old->GetPixel(x, other));
            }
        }
    }
    for (int32_t x : {0, 2, 3}) {
        const auto p = MakePlane(4, 3);
        p->InterpolateColumn(x);
        for (int32_t y = 0; y < 3; ++y) {
            const float left = x > 0 ? old->GetPixel(x - 1, y) : kOutFill;
            const float right = x < 3 ? old->GetPixel(x + 1, y) : kOutFill;
            EXPECT_EQ(p->GetPixel(x, y), (left + right) / 2) << x << ", " << y;
        }
    }
    // Rows and columns outside the plane change nothing.
    const auto p = MakePlane(4, 3);
    // Tries the first index past the end and the last before the start, on both axes. The four
    // calls share one plane, so the single comparison covers them all.
    p->InterpolateRow(3);
    p->InterpolateRow(-1);
    p->InterpolateColumn(4);
    p->InterpolateColumn(-1);
    EXPECT_EQ(Pixels(*p), Pixels(*old));
}

} // namespace
} // namespace ov
