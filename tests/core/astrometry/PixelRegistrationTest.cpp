#include "astrometry/PixelRegistration.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include "SyntheticStars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ov {
namespace {

void FillBy(TBWImage& plane, int32_t w, int32_t h, const std::function<float(int32_t, int32_t)>& value)
{
    plane.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            *plane.PixelPtr(x, y) = value(x, y);
}

// The tail after the last pixel still holds its 1.0: nothing was written
// beyond the plane.
bool TailIntact(const TBWImage& plane)
{
    for (int32_t i = 0; i < plane.Width + plane.Height; ++i)
        if (plane.Data[plane.Count + i] != 1.0f) return false;
    return true;
}

// A bright belt across the rows near Y = 70 and a dark lane down the
// columns near X = 100, both moved by (Dx, Dy).
void BeltAndLane(TBWImage& plane, double dx, double dy)
{
    FillBy(plane, 200, 150, [&](int32_t x, int32_t y) {
        const double u = x - 100.0 - dx, v = y - 70.0 - dy;
        return static_cast<float>(10000.0 + 5000.0 * std::exp(-v * v / 32.0) -
                                  4000.0 * std::exp(-u * u / 8.0));
    });
}

TEST(PlaneRegionOffset, FindsTheFeatureAndRefusesLargeOffsets)
{
    TBWImage reference, other;
    BeltAndLane(reference, 0.0, 0.0);
    struct TCase
    {
        double Dx, Dy;
        bool Plausible;
    };
    // The rectangle spans 80 columns and 120 rows: 40 % of them are 48,
    // 45 % of the width 36. The feature's column comes from a 5-column
    // centroid of a smoothed strip, good to about a third of a pixel.
    for (const TCase c : {TCase{3.4, -2.6, true}, TCase{-6.0, 5.5, true}, TCase{0.0, 45.0, true},
                          TCase{0.0, -50.0, false}, TCase{37.0, 0.0, false}}) {
        BeltAndLane(other, c.Dx, c.Dy);
        double dx = 0.0, dy = 0.0;
        EXPECT_EQ(PlaneRegionOffset(reference, other, 60, 10, 140, 130, dx, dy), c.Plausible)
            << c.Dx << " " << c.Dy;
        EXPECT_NEAR(dx, c.Dx, 0.35) << c.Dx;
        EXPECT_NEAR(dy, c.Dy, 0.35) << c.Dy;
    }
}

TEST(CorrelateBoxes, FindsTheWholePixelOffset)
{
    TAImage reference, other;
    const std::vector<test::TTrueStar> stars = {{40.3, 30.6, 20000.0, 1.5}, {110.8, 70.2, 15000.0, 1.8}};
    test::MakeField(reference, 160, 120, stars, test::NoisySky(100.0, 2.0, 1));
    std::vector<test::TTrueStar> moved = stars;
    for (auto& s : moved)
        s.X += 3.0, s.Y -= 2.0;
    test::MakeField(other, 160, 120, moved, test::NoisySky(100.0, 2.0, 2));
    int32_t dx = 99, dy = 99;
    EXPECT_TRUE(reference.Main->CorrelateBoxes(*other.Main, 40, 31, 111, 70, dx, dy));
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -2);
}

TEST(CorrelateBoxes, PrefersTheSmallerOffsetAndKeepsTheOutputsWithoutOne)
{
    TBWImage flat, same;
    FillBy(flat, 60, 50, [](int32_t, int32_t) { return 5.0f; });
    FillBy(same, 60, 50, [](int32_t, int32_t) { return 5.0f; });
    int32_t dx = 7, dy = 7;
    EXPECT_TRUE(flat.CorrelateBoxes(same, 20, 20, 40, 25, dx, dy));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // A box 6 pixels from the edge may only move inwards: on a plane of
    // ramps the best fit would lie outwards, so the inward limit is taken.
    TBWImage ramp, shifted;
    FillBy(ramp, 60, 50, [](int32_t x, int32_t y) { return static_cast<float>(x * x + 3 * y); });
    FillBy(shifted, 60, 50,
           [](int32_t x, int32_t y) { return static_cast<float>((x + 2) * (x + 2) + 3 * y); });
    EXPECT_TRUE(ramp.CorrelateBoxes(shifted, 6, 20, 30, 20, dx, dy));
    EXPECT_EQ(dx, 0);
    // Boxes that cannot stay inside at any offset within a fifth of the size.
    TBWImage small, smallOther;
    FillBy(small, 14, 14, [](int32_t x, int32_t) { return static_cast<float>(x); });
    FillBy(smallOther, 14, 14, [](int32_t x, int32_t) { return static_cast<float>(x); });
    dx = dy = 42;
    EXPECT_TRUE(small.CorrelateBoxes(smallOther, 2, 7, 11, 7, dx, dy));
    EXPECT_EQ(dx, 42);
    EXPECT_EQ(dy, 42);
}

struct TBorderCase
{
    double Dx, Dy;
    int32_t FirstColumn, LastColumn; // filled columns, -1 none
    int32_t FirstRow, LastRow;       // filled rows, -1 none
};

class FillShiftBorders : public ::testing::TestWithParam<TBorderCase>
{
};

TEST_P(FillShiftBorders, FillsTheStripsTheShiftLeftEmpty)
{
    const TBorderCase c = GetParam();
    const int32_t w = 20, h = 12;
    TBWImage plane, other;
    FillBy(plane, w, h, [](int32_t, int32_t) { return 1000.0f; });
    FillBy(other, w, h, [](int32_t x, int32_t y) { return static_cast<float>(2 * (x + 100 * y)); });
    plane.FillShiftBorders(other, c.Dx, c.Dy, 2.0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool filled =
                (x >= c.FirstColumn && x <= c.LastColumn) || (y >= c.FirstRow && y <= c.LastRow);
            EXPECT_EQ(plane.GetPixel(x, y), filled ? x + 100.0f * y : 1000.0f) << x << " " << y;
        }
    EXPECT_TRUE(TailIntact(plane));
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, FillShiftBorders,
    ::testing::Values(TBorderCase{2.3, 0.0, 16, 19, -1, -1}, TBorderCase{-2.3, 0.0, 0, 3, -1, -1},
                      TBorderCase{0.0, 1.0, -1, -1, 10, 11}, TBorderCase{0.0, -0.2, -1, -1, 0, 1},
                      TBorderCase{0.4, -1.6, 18, 19, 0, 2}, TBorderCase{0.0, 0.0, -1, -1, -1, -1},
                      // Beyond the plane: everything, and nothing written outside.
                      TBorderCase{25.0, 0.0, 0, 19, -1, -1}, TBorderCase{-40.0, 30.0, 0, 19, 0, 11},
                      TBorderCase{0.0, -12.0, -1, -1, 0, 11}));

TEST(FillShiftBorders, ImageVersionTreatsColourPlanesAndRefusesLargeShifts)
{
    TAImage image, other;
    image.Resize(20, 12, true);
    image.Fill(1000.0f);
    other.Resize(20, 12, true);
    other.Main->Fill(4.0f);
    other.Red->Fill(6.0f);
    other.Blue->Fill(8.0f);
    image.FillShiftBorders(&other, 11.0, 0.0, 0.0); // beyond half the width
    EXPECT_EQ(image.Main->GetPixel(19, 5), 1000.0f);
    image.FillShiftBorders(nullptr, 2.0, 0.0, 0.0);
    EXPECT_EQ(image.Main->GetPixel(19, 5), 1000.0f);
    image.FillShiftBorders(&other, 10.0, 0.0, 2.0);
    EXPECT_EQ(image.Main->GetPixel(19, 5), 2.0f);
    EXPECT_EQ(image.Red->GetPixel(19, 5), 3.0f);
    EXPECT_EQ(image.Blue->GetPixel(19, 5), 4.0f);
    EXPECT_EQ(image.Blue->GetPixel(8, 5), 1000.0f);
    // A mono frame fills only the main plane of a colour image.
    TAImage mono;
    mono.Resize(20, 12, false);
    mono.Fill(5.0f);
    image.FillShiftBorders(&mono, 0.0, -1.0, 1.0);
    EXPECT_EQ(image.Main->GetPixel(3, 0), 5.0f);
    EXPECT_EQ(image.Red->GetPixel(3, 0), 1000.0f);
}

TEST(FillZeroRowEnds, ReplacesTheZerosAtBothEndsOfEachRow)
{
    TBWImage plane, other;
    FillBy(other, 8, 4, [](int32_t x, int32_t y) { return static_cast<float>(10 * (x + 10 * y)); });
    const float rows[4][8] = {{3, 4, 0, 0, 5, 6, 7, 8},  // no zeros at the ends: unchanged
                              {0, 0, 1, 2, 0, 3, 0, 0},  // both ends
                              {0, 0, 0, 0, 0, 0, 0, 0},  // all
                              {0, 9, 9, 9, 9, 9, 9, 9}}; // left only
    FillBy(plane, 8, 4, [&](int32_t x, int32_t y) { return rows[y][x]; });
    plane.FillZeroRowEnds(other, 10.0);
    const float expected[4][8] = {{3, 4, 0, 0, 5, 6, 7, 8},
                                  {10, 11, 1, 2, 0, 3, 16, 17},
                                  {20, 21, 22, 23, 24, 25, 26, 27},
                                  {30, 9, 9, 9, 9, 9, 9, 9}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(plane.GetPixel(x, y), expected[y][x]) << x << " " << y;

    TAImage image, mono;
    image.Resize(8, 4, true);
    image.Fill(0.0f);
    mono.Resize(8, 4, false);
    mono.Fill(3.0f);
    image.FillZeroRowEnds(&mono, 0.0);
    EXPECT_EQ(image.Main->GetPixel(4, 2), 3.0f);
    EXPECT_EQ(image.Red->GetPixel(4, 2), 0.0f);
    image.FillZeroRowEnds(nullptr, 0.0);
}

TEST(Weighted5x5, RowsFromTheTopWithMirroredEdges)
{
    TBWImage plane;
    FillBy(plane, 10, 10, [](int32_t x, int32_t y) { return static_cast<float>(x + 100 * y); });
    float weights[25] = {};
    weights[0] = 1.0f; // top left: (x - 2, y + 2)
    EXPECT_EQ(plane.Weighted5x5(5, 5, weights), 3 + 700);
    EXPECT_EQ(plane.Weighted5x5(0, 9, weights), 2 + 700); // mirrored: -2 -> 2, 11 -> 7
    weights[0] = 0.0f;
    weights[24] = 2.0f; // bottom right: (x + 2, y - 2)
    EXPECT_EQ(plane.Weighted5x5(5, 5, weights), 2 * (7 + 300));
    for (float& w : weights)
        w = 1.0f;
    EXPECT_EQ(plane.Weighted5x5(5, 5, weights), 25 * (5 + 500));
}

TEST(ShiftBilinearFrom, SamplesTheOtherPlaneAtTheOffset)
{
    TBWImage plane, ramp;
    FillBy(ramp, 30, 20, [](int32_t x, int32_t y) { return static_cast<float>(x + 10 * y); });
    plane.SetSize(30, 20);
    plane.ShiftBilinearFrom(ramp, 0.5, 0.25);
    EXPECT_NEAR(plane.GetPixel(4, 7), 4.5f + 72.5f, 1e-4);
    EXPECT_NEAR(plane.GetPixel(20, 3), 20.5f + 32.5f, 1e-4);
}

TEST(CopyScaledRegion, ScalesTheRectangleOnly)
{
    TBWImage plane, other;
    FillBy(plane, 10, 8, [](int32_t, int32_t) { return -1.0f; });
    FillBy(other, 10, 8, [](int32_t x, int32_t y) { return static_cast<float>(x + 10 * y); });
    plane.CopyScaledRegion(other, 2, 3, 4, 5, 0.5);
    EXPECT_EQ(plane.GetPixel(2, 3), 16.0f);
    EXPECT_EQ(plane.GetPixel(4, 5), 27.0f);
    EXPECT_EQ(plane.GetPixel(5, 5), -1.0f);
    EXPECT_EQ(plane.GetPixel(2, 2), -1.0f);
    // A rectangle reaching outside is cut to the plane.
    plane.CopyScaledRegion(other, 8, 6, 20, 30, 1.0);
    EXPECT_EQ(plane.GetPixel(9, 7), 79.0f);
    EXPECT_TRUE(TailIntact(plane));
}

TEST(CrossGradientEnergy, MeasuresRowToRowChangeAgainstTheLevel)
{
    TAImage image;
    image.Resize(8, 8, false);
    image.Fill(7.0f);
    EXPECT_EQ(image.CrossGradientEnergy(3, 4), 0.0f);
    // Value = row: the kernel gives 20 inside and 10 on row 0 (mirrored).
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            image.Main->SetPixel(x, y, static_cast<float>(y));
    const double mean = (28.0 + 32.0) / 16.0;
    const double k = 1000.0 / (mean * mean + 0.001);
    EXPECT_NEAR(image.CrossGradientEnergy(3, 4), (10.0 * 10.0 + 20.0 * 20.0 + 2 * 20.0 * 20.0) * k / 4.0,
                0.05);
    // The level divides out (but for the 0.001 that keeps a black plane finite).
    image.Main->MultiplyConstant(10.0);
    const double k10 = 1000.0 / (100.0 * mean * mean + 0.001);
    EXPECT_NEAR(image.CrossGradientEnergy(3, 4), 100.0 * (100.0 + 400.0 + 800.0) * k10 / 4.0, 0.05);
    EXPECT_NEAR(image.CrossGradientEnergy(3, 4), 1300.0 * k / 4.0, 2.0);
    TAImage tiny;
    tiny.Resize(3, 3, false);
    EXPECT_EQ(tiny.CrossGradientEnergy(1, 1), 0.0f);
}

} // namespace
} // namespace ov
