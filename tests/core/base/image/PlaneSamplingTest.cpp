#include "base/image/PlaneSampling.h"
#include "base/image/TBWImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <vector>

namespace ov {
namespace {

constexpr float kOutSample = -1000.0f;

// Bilinear in x and y with distinct coefficients, so bilinear reads reproduce
// it exactly and a swapped axis or weight shows.
double Smooth(double x, double y)
{
    return 1.0 + x + 10.0 * y + 0.5 * x * y;
}

// Irregular values: a read from the wrong pixel shows.
float Irregular(int32_t x, int32_t y)
{
    return static_cast<float>((x * 37 + y * 101 + x * y * 7) % 97);
}

void FillFunction(TBWImage& p, int32_t w, int32_t h, const std::function<double(int32_t, int32_t)>& f)
{
    p.SetSize(w, h);
    p.OutValue = kOutSample;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            *p.PixelPtr(x, y) = static_cast<float>(f(x, y));
    }
}

// Sum of the pixels at every (x, y) of Xs x Ys.
double SumAt(const TBWImage& p, std::initializer_list<int32_t> xs, std::initializer_list<int32_t> ys)
{
    double sum = 0.0;
    for (int32_t y : ys) {
        for (int32_t x : xs)
            sum += p.GetPixelFast(x, y);
    }
    return sum;
}

double PlaneSum(const TBWImage& p)
{
    return std::accumulate(p.Data, p.Data + p.Count, 0.0);
}

TEST(FloatToPixelIndex, NearestOfVPlusHalfWithTiesToEven)
{
    const struct
    {
        float v;
        int32_t cell;
    } cases[] = {
        {0.0f, 0},          {1.0f, 2},   {2.0f, 2},   {3.0f, 4},           {0.3f, 1},
        {2.7f, 3},          {-0.2f, 0},  {-0.4f, 0},  {-0.7f, 0},          {-1.0f, 0},
        {-1.2f, -1},        {-2.0f, -2}, {-3.0f, -2}, {1e12f, 2000000000}, {-1e12f, -2000000000},
        {NAN, -2000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToPixelIndex(c.v), c.cell) << c.v;
}

TEST(PlaneSampling, GetBilinearReadsPixelsAndBlendsBetweenThem)
{
    TBWImage p;
    FillFunction(p, 6, 5, [](int32_t x, int32_t y) { return Smooth(x, y); });
    // Whole coordinates give the pixel exactly, whichever way the tie went.
    EXPECT_EQ(p.GetBilinear(2.0f, 3.0f), p.GetPixel(2, 3));
    EXPECT_EQ(p.GetBilinear(3.0f, 3.0f), p.GetPixel(3, 3));
    EXPECT_EQ(p.GetBilinear(0.0f, 0.0f), p.GetPixel(0, 0));
    EXPECT_EQ(p.GetBilinear(5.0f, 4.0f), p.GetPixel(5, 4));
    EXPECT_EQ(p.GetBilinear(2.5f, 3.0f), (p.GetPixel(2, 3) + p.GetPixel(3, 3)) / 2.0f);
    for (int32_t j = 0; j <= 40; ++j) {
        for (int32_t i = 0; i <= 50; ++i) {
            const float x = static_cast<float>(i) / 10.0f;
            const float y = static_cast<float>(j) / 10.0f;
            EXPECT_NEAR(p.GetBilinear(x, y), Smooth(x, y), 1e-3) << x << ", " << y;
        }
    }
}

TEST(PlaneSampling, GetBilinearBorderRingFollowsEdgeExtend)
{
    TBWImage p;
    FillFunction(p, 6, 5, [](int32_t x, int32_t y) { return Smooth(x, y); });
    const float p00 = p.GetPixel(0, 0);
    const float p52 = p.GetPixel(5, 2);
    const struct
    {
        float x, y;
        double extended; // EdgeExtend on
        double cut;      // EdgeExtend off
    } cases[] = {
        {-0.7f, 0.0f, 0.7 * kOutSample + 0.3 * p00, kOutSample},
        {-0.4f, 0.0f, 0.4 * kOutSample + 0.6 * p00, kOutSample},
        // Cell beyond the ring: out either way.
        {-1.2f, 2.0f, kOutSample, kOutSample},
        {6.2f, 2.0f, kOutSample, kOutSample},
        {2.0f, 5.6f, kOutSample, kOutSample},
        {NAN, 2.0f, kOutSample, kOutSample},
        {2.0f, NAN, kOutSample, kOutSample},
        {1e30f, 2.0f, kOutSample, kOutSample},
        // The last column's outer half, on the ring.
        {5.3f, 2.0f, 0.7 * p52 + 0.3 * kOutSample, kOutSample},
        // Whole coordinates whose cell lies on the ring give up without
        // EdgeExtend although the missing neighbour has no weight.
        {0.0f, 0.0f, p00, kOutSample},
        {5.0f, 2.0f, p52, kOutSample},
        // Inside the ring nothing changes.
        {2.0f, 2.0f, p.GetPixel(2, 2), p.GetPixel(2, 2)},
    };
    for (const auto& c : cases) {
        p.EdgeExtend = true;
        EXPECT_NEAR(p.GetBilinear(c.x, c.y), c.extended, 1e-3) << c.x << ", " << c.y;
        p.EdgeExtend = false;
        EXPECT_NEAR(p.GetBilinear(c.x, c.y), c.cut, 1e-3) << c.x << ", " << c.y;
    }
}

TEST(PlaneSampling, GetBilinearClampedPullsThePointIntoThePlane)
{
    TBWImage p;
    FillFunction(p, 6, 5, [](int32_t x, int32_t y) { return Smooth(x, y); });
    EXPECT_NEAR(p.GetBilinearClamped(-3.0f, 2.5f), Smooth(0.0, 2.5), 1e-4);
    EXPECT_EQ(p.GetBilinearClamped(100.0f, 100.0f), p.GetPixel(5, 4));
    EXPECT_EQ(p.GetBilinearClamped(-1e30f, -1e30f), p.GetPixel(0, 0));
}

TEST(PlaneSampling, ReadsOfAPlaneWithoutStorageGiveOutValue)
{
    TBWImage p;
    p.OutValue = kOutSample;
    p.FreeData();
    EXPECT_EQ(p.GetBilinear(0.0f, 0.0f), kOutSample);
    EXPECT_EQ(p.GetBilinearClamped(3.0f, 3.0f), kOutSample);
    EXPECT_EQ(p.Sum2x2(0, 0), 4 * kOutSample);
    EXPECT_EQ(p.SumSparse2x2(0, 0), 4 * kOutSample);
    EXPECT_EQ(p.Sum3x3Clamped(0, 0), 9 * kOutSample);
    EXPECT_EQ(p.SumBlock(0, 0, 3), 9 * kOutSample);
    EXPECT_EQ(p.GetPixelAveraged(0, 0, 12), kOutSample);
    EXPECT_EQ(p.GridSampleMean(0, 0, 1e9f, 16), kOutSample);
    const float identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(p.Convolve3x3At(0, 0, identity), kOutSample);
    EXPECT_EQ(p.GetPixelTent(0.0f, 0.0f, 3.0f).Weight, 3.0f);
    p.SplatBilinear(0.0f, 0.0f, 1.0f);
}

TEST(PlaneSampling, Bilinear4StepsAlongALineFourPointsPerCall)
{
    TBWImage p;
    FillFunction(p, 8, 6, [](int32_t x, int32_t y) { return Smooth(x, y); });
    Bilinear4 s;
    s.SetStart(2.3, 3.9);
    s.SetStep(0.4, 0.1);
    for (int32_t call = 0; call < 2; ++call) {
        float out[4];
        p.GetBilinear4(s, out);
        for (int32_t lane = 0; lane < 4; ++lane) {
            const int32_t t = 4 * call + lane;
            const double x = 2.3 + 0.4 * t;
            const double y = 3.9 - 0.1 * t;
            EXPECT_EQ(s.CX[lane], static_cast<int32_t>(std::floor(x))) << t;
            EXPECT_EQ(s.CY[lane], static_cast<int32_t>(std::floor(y))) << t;
            EXPECT_EQ(s.T[lane], t + 4);
            // The sampler reads one pixel down and left of its position.
            EXPECT_NEAR(out[lane], Smooth(x - 1.0, y - 1.0), 1e-3) << t;
            EXPECT_NEAR(out[lane], p.GetBilinear(static_cast<float>(x - 1.0), static_cast<float>(y - 1.0)),
                        1e-3);
            const float fx = static_cast<float>(x - std::floor(x));
            const float fy = static_cast<float>(y - std::floor(y));
            EXPECT_NEAR(s.W11[lane], fx * fy, 1e-6);
            EXPECT_NEAR(s.W10[lane], fx * (1 - fy), 1e-6);
            EXPECT_NEAR(s.W01[lane], (1 - fx) * fy, 1e-6);
            EXPECT_NEAR(s.W00[lane], (1 - fx) * (1 - fy), 1e-6);
        }
    }
}

TEST(PlaneSampling, Bilinear4LanesOnTheBorderRingFollowEdgeExtend)
{
    TBWImage p;
    FillFunction(p, 8, 6, [](int32_t x, int32_t y) { return Smooth(x, y); });
    // Row position 2.5 reads midway between rows 1 and 2 of column 0.
    const double column0 = (p.GetPixel(0, 1) + p.GetPixel(0, 2)) / 2.0;
    Bilinear4 s;
    float out[4];
    // Positions x = -0.5, 0, 0.5, 1: beyond the ring, on it twice, inside.
    s.SetStart(-0.5, 2.5);
    s.SetStep(0.5, 0.0);
    p.GetBilinear4(s, out);
    EXPECT_EQ(out[0], kOutSample);
    EXPECT_NEAR(out[1], kOutSample, 1e-3);
    EXPECT_NEAR(out[2], 0.5 * kOutSample + 0.5 * column0, 1e-3);
    EXPECT_NEAR(out[3], column0, 1e-3);

    p.EdgeExtend = false;
    s.SetStart(-0.5, 2.5);
    p.GetBilinear4(s, out);
    EXPECT_EQ(out[0], kOutSample);
    EXPECT_EQ(out[1], kOutSample);
    EXPECT_EQ(out[2], kOutSample);
    EXPECT_NEAR(out[3], column0, 1e-3);

    // Far side: x = 8 is on the ring, 9 beyond; y beyond the top.
    s.SetStart(8.0, 2.5);
    s.SetStep(1.0, 0.0);
    p.GetBilinear4(s, out);
    EXPECT_EQ(out[0], kOutSample);
    EXPECT_EQ(out[1], kOutSample);
    s.SetStart(3.0, 7.0);
    p.GetBilinear4(s, out);
    EXPECT_EQ(out[0], kOutSample);

    // A lost position (NaN) and one too far for 32 bits read OutValue.
    p.EdgeExtend = true;
    s.SetStart(std::nan(""), 2.5);
    p.GetBilinear4(s, out);
    EXPECT_EQ(out[0], kOutSample);
    s.SetStart(3.0, -1e15);
    p.GetBilinear4(s, out);
    EXPECT_EQ(out[0], kOutSample);
}

TEST(PlaneSampling, ConvolveWeighsRowBelowFirstAndMirrorsAtTheBorder)
{
    TBWImage p;
    FillFunction(p, 7, 6, [](int32_t x, int32_t y) { return Irregular(x, y); });
    const struct
    {
        int32_t x, y;
    } centres[] = {{3, 2}, {0, 0}, {6, 5}, {0, 3}};
    for (const auto& centre : centres) {
        for (int32_t k = 0; k < 9; ++k) {
            float kernel[9] = {};
            kernel[k] = 1.0f;
            const int32_t r = k / 3;
            const int32_t c = k % 3;
            EXPECT_EQ(p.Convolve3x3At(centre.x, centre.y, kernel),
                      p.GetPixelMirrored(centre.x + c - 1, centre.y + r - 1))
                << centre.x << ", " << centre.y << " weight " << k;
        }
    }
    // At (0, 0) the lower-left neighbour (-1, -1) mirrors to (1, 1).
    const float lowerLeft[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(p.Convolve3x3At(0, 0, lowerLeft), p.GetPixel(1, 1));
    const float all[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float direct = Kernel3x3At(p.PixelPtr(3, 2), all, p.Width);
    double expected = 0.0;
    for (int32_t k = 0; k < 9; ++k)
        expected += all[k] * p.GetPixel(3 + k % 3 - 1, 2 + k / 3 - 1);
    EXPECT_NEAR(direct, expected, 1e-3);
}

TEST(PlaneSampling, BlockSumsMoveTheBlockInsideThePlane)
{
    TBWImage p;
    FillFunction(p, 9, 8, [](int32_t x, int32_t y) { return Irregular(x, y); });
    EXPECT_EQ(p.Sum2x2(2, 3), SumAt(p, {2, 3}, {3, 4}));
    EXPECT_EQ(p.Sum2x2(-5, -5), SumAt(p, {0, 1}, {0, 1}));
    EXPECT_EQ(p.Sum2x2(9, 8), SumAt(p, {7, 8}, {6, 7}));
    EXPECT_EQ(p.SumSparse2x2(3, 2), SumAt(p, {2, 5}, {1, 4}));
    EXPECT_EQ(p.SumSparse2x2(0, -4), SumAt(p, {0, 3}, {0, 3}));
    EXPECT_EQ(p.SumSparse2x2(9, 8), SumAt(p, {5, 8}, {4, 7}));
    EXPECT_EQ(p.SumBlock(1, 2, 3), SumAt(p, {1, 2, 3}, {2, 3, 4}));
    EXPECT_EQ(p.SumBlock(100, -100, 3), SumAt(p, {6, 7, 8}, {0, 1, 2}));
    EXPECT_EQ(p.SumBlock(0, 0, 9 - 1), SumAt(p, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(p.SumBlock(4, 4, 1), p.GetPixel(4, 4));
    EXPECT_EQ(p.SumBlock(4, 4, 0), 0.0f);
    EXPECT_EQ(p.SumBlock(4, 4, -3), 0.0f);
    EXPECT_EQ(p.Sum3x3(4, 4), SumAt(p, {3, 4, 5}, {3, 4, 5}));
    EXPECT_EQ(p.Sum3x3Clamped(4, 4), p.Sum3x3(4, 4));
    EXPECT_EQ(p.Sum3x3Clamped(0, -2), SumAt(p, {0, 1, 2}, {0, 1, 2}));
    EXPECT_EQ(p.Sum3x3Clamped(8, 7), SumAt(p, {6, 7, 8}, {5, 6, 7}));
}

// Plain reads of a block larger than the plane would leave the plane's storage
// (a single row has no row below to read). The edge pixels stand in for the
// missing ones instead.
TEST(PlaneSampling, BlockSumsOfPlanesSmallerThanTheBlockRepeatTheEdge)
{
    TBWImage single;
    FillFunction(single, 1, 1, [](int32_t, int32_t) { return 3.0; });
    EXPECT_EQ(single.Sum2x2(0, 0), 12.0f);
    EXPECT_EQ(single.SumSparse2x2(5, 5), 12.0f);
    EXPECT_EQ(single.Sum3x3Clamped(0, 0), 27.0f);
    EXPECT_EQ(single.SumBlock(0, 0, 5), 75.0f);
    EXPECT_EQ(single.GetPixelAveraged(0, 0, 12), 3.0f);

    TBWImage row;
    FillFunction(row, 40, 1, [](int32_t x, int32_t) { return x; });
    EXPECT_EQ(row.Sum2x2(5, 0), 2 * (5 + 6));
    EXPECT_EQ(row.Sum2x2(5, -3), 2 * (5 + 6));
    EXPECT_EQ(row.SumSparse2x2(5, 0), 2 * (4 + 7));
    EXPECT_EQ(row.Sum3x3Clamped(5, 0), 3 * (4 + 5 + 6));
    EXPECT_EQ(row.SumBlock(38, 0, 4), 4 * (36 + 37 + 38 + 39));

    TBWImage column;
    FillFunction(column, 1, 20, [](int32_t, int32_t y) { return y; });
    EXPECT_EQ(column.Sum2x2(0, 19), 2 * (18 + 19));
    EXPECT_EQ(column.SumBlock(0, 3, 4), 4 * (3 + 4 + 5 + 6));

    // 3 x 2 plane, block of 4: columns 0, 1, 2, 2 and rows 0, 1, 1, 1.
    TBWImage small;
    FillFunction(small, 3, 2, [](int32_t x, int32_t y) { return Irregular(x, y); });
    double expected = 0.0;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c)
            expected += small.GetPixel(c < 3 ? c : 2, r < 2 ? r : 1);
    }
    EXPECT_EQ(small.SumBlock(-1, 7, 4), expected);
}

TEST(PlaneSampling, GetPixelAveragedPicksItsBlocksByFactor)
{
    TBWImage p;
    FillFunction(p, 24, 24, [](int32_t x, int32_t y) { return Irregular(x, y); });
    const int32_t x = 10;
    const int32_t y = 11;
    for (int32_t n : {-2, 0, 1})
        EXPECT_EQ(p.GetPixelAveraged(x, y, n), p.GetPixel(x, y)) << n;
    EXPECT_EQ(p.GetPixelAveraged(-1, 3, 1), kOutSample);
    EXPECT_EQ(p.GetPixelAveraged(x, y, 2), p.Sum3x3(x, y) * (1.0f / 9.0f));
    EXPECT_EQ(p.GetPixelAveraged(x, y, 3), p.Sum3x3(x, y) * (1.0f / 9.0f));
    EXPECT_EQ(p.GetPixelAveraged(0, 0, 3), p.Sum3x3(1, 1) * (1.0f / 9.0f));
    // The offsets of the four columns (and rows) read at each factor.
    const struct
    {
        int32_t n;
        std::vector<int32_t> offsets;
    } cases[] = {
        {4, {-1, 0, 1, 2}},  {5, {-1, 0, 1, 2}},   {6, {-2, -1, 1, 2}},  {8, {-2, -1, 2, 3}},
        {9, {-2, -1, 2, 3}}, {10, {-4, -1, 1, 4}}, {12, {-4, -1, 2, 5}}, {16, {-5, -2, 3, 6}},
    };
    for (const auto& c : cases) {
        double sum = 0.0;
        for (int32_t dy : c.offsets) {
            for (int32_t dx : c.offsets)
                sum += p.GetPixel(x + dx, y + dy);
        }
        EXPECT_NEAR(p.GetPixelAveraged(x, y, c.n), sum / 16.0, 1e-4) << c.n;
    }
    // Near the corner each block is moved inside on its own: at N = 12 the
    // sparse blocks at -3 and +3 start at 1 and 3, reading 0, 3 and 2, 5.
    EXPECT_NEAR(p.GetPixelAveraged(0, 0, 12), SumAt(p, {0, 3, 2, 5}, {0, 3, 2, 5}) / 16.0, 1e-4);
}

TEST(PlaneSampling, Interpolate2x2WeighsTheBlockAndReadsOutValueAtTheBorder)
{
    TBWImage p;
    FillFunction(p, 5, 4, [](int32_t x, int32_t y) { return Irregular(x, y); });
    const float w[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    auto weighted = [&](int32_t x, int32_t y) {
        return 0.1 * p.GetPixel(x, y) + 0.2 * p.GetPixel(x + 1, y) + 0.3 * p.GetPixel(x, y + 1) +
               0.4 * p.GetPixel(x + 1, y + 1);
    };
    const struct
    {
        int32_t x, y;
    } blocks[] = {{0, 0}, {2, 1}, {3, 2}, {-1, 0}, {4, 1}, {1, -1}, {2, 3}, {-1, -1}, {4, 3}};
    for (const auto& b : blocks)
        EXPECT_NEAR(p.Interpolate2x2(b.x, b.y, w), weighted(b.x, b.y), 1e-3) << b.x << ", " << b.y;
    EXPECT_EQ(p.Interpolate2x2(-2, 0, w), kOutSample);
    EXPECT_EQ(p.Interpolate2x2(5, 0, w), kOutSample);
    EXPECT_EQ(p.Interpolate2x2(0, 4, w), kOutSample);
    EXPECT_EQ(p.Interpolate2x2(0, -2, w), kOutSample);
}

TEST(PlaneSampling, GetPixelTentWeighsByDistanceFromTheNearestCentre)
{
    TBWImage p;
    FillFunction(p, 6, 5, [](int32_t x, int32_t y) { return Irregular(x, y) + 1.0; });
    const float p32 = p.GetPixel(3, 2);
    const struct
    {
        float x, y;
        float value, weight;
    } cases[] = {
        {3.0f, 2.0f, 4 * p32, 0.25f},
        {3.25f, 2.0f, 2 * p32, 0.125f},
        {2.75f, 1.75f, p32, 0.0625f},
        // Halves round to even: 2.5 belongs to 2, 3.5 to 4, both at weight 0.
        {2.5f, 2.0f, 0.0f, 0.0f},
        {3.5f, 2.0f, 0.0f, 0.0f},
        {-0.4f, 0.0f, 16 * p.GetPixel(0, 0) * 0.05f, 0.05f},
        {-0.6f, 0.0f, 0.0f, 7.0f},
        {5.6f, 1.0f, 0.0f, 7.0f},
        {1.0f, 4.6f, 0.0f, 7.0f},
        // A lost coordinate reads nothing rather than the first pixel.
        {NAN, 2.0f, 0.0f, 7.0f},
        {3.0f, NAN, 0.0f, 7.0f},
    };
    for (const auto& c : cases) {
        const TBWImage::TTentSample s = p.GetPixelTent(c.x, c.y, 7.0f);
        EXPECT_NEAR(s.Value, c.value, 1e-4) << c.x << ", " << c.y;
        EXPECT_NEAR(s.Weight, c.weight, 1e-7) << c.x << ", " << c.y;
    }
}

TEST(PlaneSampling, SplatBilinearSharesTheValueAmongFourPixels)
{
    TBWImage p;
    FillFunction(p, 6, 6, [](int32_t, int32_t) { return 0.0; });
    // Whole coordinates of either parity put everything on the pixel.
    p.SplatBilinear(2.0f, 3.0f, 1.0f);
    EXPECT_EQ(p.GetPixel(2, 3), 1.0f);
    EXPECT_EQ(PlaneSum(p), 1.0);
    p.SplatBilinear(3.0f, 3.0f, 1.0f);
    EXPECT_EQ(p.GetPixel(3, 3), 1.0f);
    EXPECT_EQ(PlaneSum(p), 2.0);

    FillFunction(p, 6, 6, [](int32_t, int32_t) { return 1.0; });
    p.SplatBilinear(2.3f, 3.6f, 2.0f);
    EXPECT_NEAR(p.GetPixel(2, 3), 1 + 2 * 0.28, 1e-6);
    EXPECT_NEAR(p.GetPixel(3, 3), 1 + 2 * 0.12, 1e-6);
    EXPECT_NEAR(p.GetPixel(2, 4), 1 + 2 * 0.42, 1e-6);
    EXPECT_NEAR(p.GetPixel(3, 4), 1 + 2 * 0.18, 1e-6);
    EXPECT_NEAR(PlaneSum(p), 36 + 2.0, 1e-5);

    // Half of it falls left of the plane and is dropped.
    FillFunction(p, 6, 6, [](int32_t, int32_t) { return 0.0; });
    p.SplatBilinear(-0.5f, 1.0f, 1.0f);
    EXPECT_EQ(p.GetPixel(0, 1), 0.5f);
    EXPECT_EQ(PlaneSum(p), 0.5);
    p.SplatBilinear(-3.0f, 100.0f, 1.0f);
    EXPECT_EQ(PlaneSum(p), 0.5);
    // A lost coordinate adds nothing anywhere, not even at the first pixel.
    p.SplatBilinear(NAN, 1.0f, 1.0f);
    p.SplatBilinear(1.0f, NAN, 1.0f);
    EXPECT_EQ(p.GetPixel(0, 0), 0.0f);
    EXPECT_EQ(PlaneSum(p), 0.5);
}

TEST(PlaneSampling, GridSampleMeanAveragesSixteenCappedBlockMeans)
{
    TBWImage p;
    FillFunction(p, 64, 64, [](int32_t x, int32_t y) { return x + 100 * y; });
    // N = 1: step 16; block means x + 0.5 + 100 (y + 0.5) at x, y = 0, 16, 32, 48.
    EXPECT_FLOAT_EQ(p.GridSampleMean(0, 0, 1e9f, 1), 24.5f + 2450.0f);
    double capped = 0.0;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c)
            capped += std::min(16.0 * c + 0.5 + 100 * (16.0 * r + 0.5), 2000.0);
    }
    EXPECT_FLOAT_EQ(p.GridSampleMean(0, 0, 2000.0f, 1), static_cast<float>(capped / 16));
    // N = 2: step 8, from (4, 4): x, y = 4, 12, 20, 28.
    EXPECT_FLOAT_EQ(p.GridSampleMean(4, 4, 1e9f, 2), 16.5f + 1650.0f);
    // N = 16 on 64 rows: step 1, a 5 x 5 patch from (10, 20).
    EXPECT_FLOAT_EQ(p.GridSampleMean(10, 20, 1e9f, 16), 12.0f + 2200.0f);
    // Points past the last column read mirrored: from x = 62 in steps of 16,
    // 78 reads 48 and 47, 94 reads 32 and 31, 110 reads 16 and 15.
    TBWImage q;
    FillFunction(q, 64, 16, [](int32_t x, int32_t) { return x; });
    EXPECT_FLOAT_EQ(q.GridSampleMean(62, 0, 1e9f, 1), (62.5f + 47.5f + 31.5f + 15.5f) / 4.0f);
    // A factor below 1 samples like 1 instead of dividing by zero.
    EXPECT_EQ(p.GridSampleMean(0, 0, 1e9f, 0), p.GridSampleMean(0, 0, 1e9f, 1));
}

} // namespace
} // namespace ov
