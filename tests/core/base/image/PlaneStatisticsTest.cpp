#include "base/image/PlaneStatistics.h"
#include "base/image/TBWImage.h"
#include "core/support/TestNumbers.h"
#include "platform/Processor.h"

#include "core/base/image/StatisticsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace ov {
namespace {

using test::kInf;
using test::kNaN;

// A sky of about 1000 with a gentle slope, noise of sigma 10 and stars on
// about a tenth of the pixels: big enough for the passes to run on several
// threads and over several runs of pixels.
std::unique_ptr<TBWImage> SkyFrame(int32_t w, int32_t h)
{
    std::mt19937 gen(7);
    std::normal_distribution<float> noise(0.0f, 10.0f);
    auto p =
        PlaneOf(w, h, [&](int32_t x, int32_t y) { return 1000.0f + 0.01f * x + 0.02f * y + noise(gen); });
    std::uniform_int_distribution<int32_t> px(2, w - 3), py(2, h - 3);
    for (int32_t s = 0; s < 3000; ++s) {
        const int32_t x = px(gen), y = py(gen);
        for (int32_t dy = -2; dy <= 2; ++dy) {
            for (int32_t dx = -2; dx <= 2; ++dx)
                *p->PixelPtr(x + dx, y + dy) += 20000.0f / (1 + dx * dx + dy * dy);
        }
    }
    return p;
}

// The value at fraction F of all 2 x 2 means that lie inside the plane.
double CellMeanPercentile(const TBWImage& p, double f)
{
    std::vector<double> v;
    for (int32_t y = 0; y + 1 < p.Height; ++y) {
        for (int32_t x = 0; x + 1 < p.Width; ++x)
            v.push_back((static_cast<double>(p.GetPixelFast(x, y)) + p.GetPixelFast(x + 1, y) +
                         p.GetPixelFast(x, y + 1) + p.GetPixelFast(x + 1, y + 1)) /
                        4.0);
    }
    const auto at = v.begin() + static_cast<ptrdiff_t>(f * (v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

double LoopSum(const TBWImage& p)
{
    double s = 0.0;
    for (int32_t i = 0; i < p.Count; ++i)
        s += p.Data[i];
    return s;
}

// ---- The real frame against numpy

// Expected values computed once with numpy 1.24 from the same file, pixels
// converted to float32 as the plane stores them:
//   d = (raw * 0.045777764213996 + 1500.0).astype(np.float32).astype(np.float64)
//   d.sum(), d.std(), d.min(), d.max()
constexpr double kScaleSum = 223202.76495361328;
constexpr double kScaleStdDev = 120.05631651853757;
constexpr float kScaleMin = 491.88208f;
constexpr float kScaleMax = 2726.61523f;

TEST(PlaneStatistics, RealFrameSumsAndExtremesMatchNumpy)
{
    for (const bool sse : {true, false}) {
        SCOPED_TRACE(sse ? "vector" : "plain");
        TSwitches switches(sse, true);
        auto p = ReadScaleFits();
        ASSERT_TRUE(p);
        ASSERT_EQ(p->Count, 420);
        EXPECT_DOUBLE_EQ(p->Sum(), kScaleSum);
        EXPECT_DOUBLE_EQ(p->Mean(), kScaleSum / 420);
        const TBWImage::TSumStdDev s = p->SumAndStdDev();
        EXPECT_DOUBLE_EQ(s.Sum, kScaleSum);
        EXPECT_NEAR(s.StdDev, kScaleStdDev, 1e-9);
        for (const bool vector : {true, false}) {
            const TBWImage::TMinMax m = p->GetMinMax(vector);
            EXPECT_EQ(m.Min, kScaleMin);
            EXPECT_EQ(m.Max, kScaleMax);
        }
        EXPECT_EQ(p->MaxValue(), kScaleMax);
    }
}

// numpy, for the 398 sums s = d[k] + d[k+1] + d[k+20] + d[k+21], k = 0..397,
// stored as float32 and sorted, c = 397:
//   background = s[159:239].mean() * 0.25
//   noise = s[238:358].mean() - s[40:160].mean()
TEST(PlaneStatistics, RealFrameBackgroundAndNoiseMatchNumpy)
{
    auto p = ReadScaleFits();
    ASSERT_TRUE(p);
    const TBWImage::TBackgroundNoise bn = p->BackgroundAndNoise();
    EXPECT_NEAR(bn.Background, 518.58653411865237, 1e-9);
    EXPECT_NEAR(bn.Noise, 115.48395182291642, 1e-9);
}

// numpy: u = np.unique(d.astype(np.float32)), 350 values; u[87], u[175], u[315].
TEST(PlaneStatistics, RealFramePercentilesAndCentroidMatchNumpy)
{
    auto p = ReadScaleFits();
    ASSERT_TRUE(p);
    const TBWImage::TPercentiles q = p->SamplePercentiles(0.25, 0.5, 0.9);
    EXPECT_EQ(q.A, 504.608307f);
    EXPECT_EQ(q.B, 514.358948f);
    EXPECT_EQ(q.C, 569.154968f);
    const TValueRange r = SamplePercentileRange(*p, 0.25, 0.9);
    EXPECT_EQ(r.Lo, 504.608307f);
    EXPECT_EQ(r.Hi, 569.154968f);

    // numpy: w = max(d - 600, 0); (w * x).sum() / w.sum(), (w * y).sum() / w.sum()
    const TBWImage::TCentroid c = p->Centroid(600.0);
    EXPECT_NEAR(c.X, 7.8966630143053633, 1e-12);
    EXPECT_NEAR(c.Y, 6.7639204101388177, 1e-12);
}

TEST(PlaneStatistics, RealFrameBackgroundLiesInTheMiddleBandOfCellMeans)
{
    auto p = ReadScaleFits();
    ASSERT_TRUE(p);
    const float b = p->EstimateBackground();
    // numpy: the 2 x 2 means inside the frame have P40 514.70 and P60 523.86.
    const double p40 = CellMeanPercentile(*p, 0.40), p60 = CellMeanPercentile(*p, 0.60);
    EXPECT_GE(b, p40);
    EXPECT_LE(b, p60);
    EXPECT_EQ(p->EstimateBackground(), b);
    const TBWImage::TBackgroundNoise bn = p->BackgroundAndNoise();
    EXPECT_GE(bn.Background, p40);
    EXPECT_LE(bn.Background, p60);
}

// ---- Whole-plane passes

// Sizes around whole runs of pixels: a pass that read a neighbouring run or
// missed the end of one would be off by whole pixels.
TEST(PlaneStatistics, SumsCountEveryPixelOnce)
{
    const struct
    {
        int32_t W, H;
    } sizes[] = {{1, 1}, {7, 3}, {256, 256}, {256, 257}, {300, 700}, {1000, 1000}, {4099, 17}};
    for (const auto size : sizes) {
        for (const bool sse : {true, false}) {
            for (const bool mt : {true, false}) {
                SCOPED_TRACE(testing::Message() << size.W << " x " << size.H << (sse ? " vector" : " plain")
                                                << (mt ? " threads" : " one thread"));
                TSwitches switches(sse, mt);
                // Whole numbers below 2^10: every partial sum is exact.
                auto p =
                    PlaneOf(size.W, size.H, [](int32_t x, int32_t y) { return (x * 7 + y * 13) % 1021; });
                const double expected = LoopSum(*p);
                EXPECT_EQ(p->Sum(), expected);
                const TBWImage::TSumStdDev s = p->SumAndStdDev();
                EXPECT_EQ(s.Sum, expected);
                double squares = 0.0;
                for (int32_t i = 0; i < p->Count; ++i)
                    squares += static_cast<double>(p->Data[i]) * p->Data[i];
                const double n = p->Count;
                EXPECT_NEAR(s.StdDev, std::sqrt(std::max(0.0, squares / n - expected * expected / (n * n))),
                            1e-9);
                // The vector sums zero the guard and leave it holding the last
                // pixel for the kernels that follow.
                if (sse) {
                    EXPECT_EQ(p->Data[p->Count], p->Data[p->Count - 1]);
                }
            }
        }
    }
}

TEST(PlaneStatistics, EmptyPlaneGivesZeros)
{
    TBWImage p;
    p.FreeData();
    EXPECT_EQ(p.Sum(), 0.0);
    EXPECT_EQ(p.Mean(), 0.0);
    EXPECT_EQ(p.SumAndStdDev().Sum, 0.0);
    EXPECT_EQ(p.SumAndStdDev().StdDev, 0.0);
    EXPECT_EQ(p.EstimateBackground(), 0.0f);
    EXPECT_EQ(p.BackgroundAndNoise().Background, 0.0);
    EXPECT_EQ(p.MaxValue(), 0.0f);
    EXPECT_EQ(p.ContentSignature(), 0u);
    EXPECT_EQ(p.SamplePercentiles(0.1, 0.5, 0.9).B, 0.0f);
    EXPECT_EQ(p.BayerLevelScore(true), 0.5f);
}

// The same pixels give the same numbers, bit for bit, with one thread or
// many: runs of pixels are fixed by the plane, not by the threads.
TEST(PlaneStatistics, ResultsDoNotDependOnTheThreadCount)
{
    struct TResults
    {
        double Sum, StdDev, Background, Noise;
        float Estimate, Min, Max, MaxValue;
        uint32_t Signature;
        TBWImage::TCentroid Centroid;
        std::vector<uint32_t> Bins;
    };
    const auto run = [](bool mt) {
        TSwitches switches(true, mt);
        auto p = SkyFrame(1000, 800);
        TResults r{};
        r.Sum = p->Sum();
        r.StdDev = p->SumAndStdDev().StdDev;
        const TBWImage::TBackgroundNoise bn = p->BackgroundAndNoise();
        r.Background = bn.Background;
        r.Noise = bn.Noise;
        r.Estimate = p->EstimateBackground();
        const TBWImage::TMinMax m = p->GetMinMax(true);
        r.Min = m.Min;
        r.Max = m.Max;
        r.MaxValue = p->MaxValue();
        r.Signature = p->ContentSignature();
        r.Centroid = p->Centroid(1100.0);
        r.Bins.assign(1002, 0u);
        p->Histogram(r.Bins, 1000, 900.0f, 1200.0f, true, true);
        return r;
    };
    const TResults one = run(false), many = run(true);
    EXPECT_EQ(one.Sum, many.Sum);
    EXPECT_EQ(one.StdDev, many.StdDev);
    EXPECT_EQ(one.Background, many.Background);
    EXPECT_EQ(one.Noise, many.Noise);
    EXPECT_EQ(one.Estimate, many.Estimate);
    EXPECT_EQ(one.Min, many.Min);
    EXPECT_EQ(one.Max, many.Max);
    EXPECT_EQ(one.MaxValue, many.MaxValue);
    EXPECT_EQ(one.Signature, many.Signature);
    EXPECT_EQ(one.Centroid.X, many.Centroid.X);
    EXPECT_EQ(one.Centroid.Y, many.Centroid.Y);
    EXPECT_EQ(one.Bins, many.Bins);

    // And the figures are right, not merely repeatable.
    auto p = SkyFrame(1000, 800);
    EXPECT_NEAR(many.Sum, LoopSum(*p), 1e-9 * LoopSum(*p));
    EXPECT_EQ(many.Max, *std::max_element(p->Data, p->Data + p->Count));
    EXPECT_EQ(many.Min, *std::min_element(p->Data, p->Data + p->Count));
    EXPECT_EQ(many.MaxValue, many.Max);
}

TEST(PlaneStatistics, MinMaxRepairsUnusableValues)
{
    for (const bool vector : {true, false}) {
        SCOPED_TRACE(vector ? "vector" : "plain");
        auto p = PlaneOf(300, 300, [](int32_t x, int32_t y) { return x + y - 100; });
        p->Data[5] = kNaN;
        p->Data[70000] = kInf;
        p->Data[p->Count - 1] = -kInf;
        const TBWImage::TMinMax m = p->GetMinMax(vector);
        EXPECT_EQ(m.Min, -100.0f);
        EXPECT_EQ(m.Max, 497.0f); // the largest pixel was the last one
        EXPECT_EQ(p->Data[5], 0.0f);
        EXPECT_EQ(p->Data[70000], 0.0f);
        EXPECT_EQ(p->Data[p->Count - 1], 0.0f);
    }
}

TEST(PlaneStatistics, MinMaxRoundedRoundsThePixelsAndTheResults)
{
    for (const bool vector : {true, false}) {
        SCOPED_TRACE(vector ? "vector" : "plain");
        auto p = PlaneOf(400, 300, [](int32_t x, int32_t) { return x + 0.5; });
        p->Data[1000] = -7.5f;
        const TBWImage::TMinMax m = p->GetMinMaxRounded(vector);
        // Halves go to the even neighbour.
        EXPECT_EQ(m.Min, -8.0f);
        EXPECT_EQ(m.Max, 400.0f);
        EXPECT_EQ(p->GetPixelFast(0, 0), 0.0f);
        EXPECT_EQ(p->GetPixelFast(1, 0), 2.0f);
        EXPECT_EQ(p->GetPixelFast(2, 7), 2.0f);
        EXPECT_EQ(p->GetPixelFast(399, 299), 400.0f);
    }
    auto huge = PlaneOf(8, 8, [](int32_t x, int32_t) { return 3e9 + x * 1024.0; });
    EXPECT_EQ(huge->GetMinMaxRounded(true).Max, 3e9f + 7 * 1024.0f);
}

TEST(PlaneStatistics, MaxValueIsZeroWithoutPositivePixels)
{
    auto negative = PlaneOf(50, 40, [](int32_t x, int32_t y) { return -1.0 - x - y; });
    EXPECT_EQ(negative->MaxValue(), 0.0f);
    auto mixed = PlaneOf(50, 40, [](int32_t x, int32_t y) { return x - y + 0.25; });
    EXPECT_EQ(mixed->MaxValue(), 49.25f);
}

TEST(PlaneStatistics, RoundValuesRoundsSmallValuesHalvesToEven)
{
    for (const bool sse : {true, false}) {
        SCOPED_TRACE(sse ? "vector" : "plain");
        TSwitches switches(sse, true);
        // Several runs, so the run boundaries are crossed.
        auto p = PlaneOf(400, 400, [](int32_t x, int32_t y) { return (x + y) % 8 + 0.5; });
        p->Data[65535] = 1e30f;
        p->Data[65536] = 3.5f;
        p->Data[p->Count - 1] = -2.5f;
        p->RoundValues();
        EXPECT_EQ(p->Data[65535], 1e30f);
        EXPECT_EQ(p->Data[65536], 4.0f);
        EXPECT_EQ(p->Data[p->Count - 1], -2.0f);
        int32_t wrong = 0;
        for (int32_t i = 0; i < p->Count; ++i) {
            if (i == 65535 || i == 65536 || i == p->Count - 1) continue;
            const int32_t x = i % 400, y = i / 400;
            const float half = (x + y) % 8 + 0.5f;
            wrong += p->Data[i] != std::nearbyint(half);
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PlaneStatistics, ContentSignatureShiftsByPlaneSize)
{
    auto small = PlaneOf(10, 10, [](int32_t x, int32_t y) { return x * y; });
    const uint32_t before = small->ContentSignature();
    EXPECT_EQ(before, 2025u >> 5); // sum of x*y over 0..9 twice = 45 * 45
    *small->PixelPtr(3, 3) += 100.0f;
    EXPECT_NE(small->ContentSignature(), before);
    EXPECT_EQ(small->ContentSignature(), 2125u >> 5);

    const struct
    {
        int32_t W, H, Shift;
    } cases[] = {{2000, 1000, 5}, {2000, 1001, 6}, {2000, 2001, 7}, {4000, 2001, 8}};
    for (const auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        // 1000.4 rounds to 1000; the sum wraps in 32 bits for the larger planes.
        auto p = PlaneOf(c.W, c.H, [](int32_t, int32_t) { return 1000.4; });
        const auto wrapped = static_cast<uint32_t>(static_cast<uint64_t>(c.W) * c.H * 1000u);
        EXPECT_EQ(p->ContentSignature(), wrapped >> c.Shift);
    }
}

// ---- Background and noise

TEST(PlaneStatistics, ConstantPlaneGivesTheConstantAndTheNoiseFloor)
{
    for (const bool symmetric : {true, false}) {
        auto p = PlaneOf(100, 100, [](int32_t, int32_t) { return 1890.0; });
        p->SymmetricNoise = symmetric;
        EXPECT_EQ(p->EstimateBackground(), 1890.0f);
        EXPECT_EQ(p->SymmetricNoise, symmetric);
        const TBWImage::TBackgroundNoise bn = p->BackgroundAndNoise();
        EXPECT_EQ(bn.Background, 1890.0);
        EXPECT_EQ(bn.Noise, 1e-9);
    }
}

TEST(PlaneStatistics, SmallPlanesUseTheMean)
{
    const struct
    {
        int32_t W, H;
    } sizes[] = {{3, 3}, {4, 4}, {20, 3}, {3, 20}};
    for (const auto size : sizes) {
        SCOPED_TRACE(testing::Message() << size.W << " x " << size.H);
        auto p = PlaneOf(size.W, size.H, [](int32_t x, int32_t y) { return x * x + 3 * y; });
        EXPECT_FLOAT_EQ(p->EstimateBackground(), static_cast<float>(LoopSum(*p) / p->Count));
    }
    // Below 8 pixels a side: mean and standard deviation of all pixels.
    auto q = PlaneOf(7, 20, [](int32_t x, int32_t) { return x % 2 == 0 ? 10.0 : 20.0; });
    const TBWImage::TBackgroundNoise bn = q->BackgroundAndNoise();
    EXPECT_DOUBLE_EQ(bn.Background, (80 * 10.0 + 60 * 20.0) / 140);
    EXPECT_NEAR(bn.Noise, std::sqrt(80.0 / 140 * 60.0 / 140) * 10.0, 1e-12);
}

TEST(PlaneStatistics, EstimatesRepeatAndStayInTheMiddleBand)
{
    auto p = SkyFrame(1000, 800);
    const float b = p->EstimateBackground();
    EXPECT_EQ(p->EstimateBackground(), b);
    EXPECT_GE(b, CellMeanPercentile(*p, 0.39));
    EXPECT_LE(b, CellMeanPercentile(*p, 0.61));
    // Stars push the median up; the estimate moves back toward the sky.
    EXPECT_LT(b, CellMeanPercentile(*p, 0.47));
    const TBWImage::TBackgroundNoise bn = p->BackgroundAndNoise();
    EXPECT_EQ(p->BackgroundAndNoise().Background, bn.Background);
    EXPECT_EQ(p->BackgroundAndNoise().Noise, bn.Noise);
}

TEST(PlaneStatistics, NoiseIsTheSpreadOfCellSums)
{
    std::mt19937 gen(11);
    std::normal_distribution<float> noise(1000.0f, 10.0f);
    auto p = PlaneOf(800, 600, [&](int32_t, int32_t) { return noise(gen); });
    const TBWImage::TBackgroundNoise bn = p->BackgroundAndNoise();
    EXPECT_NEAR(bn.Background, 1000.0, 0.5);
    // Sums of four pixels of sigma 10 have sigma 20; the mean of a normal
    // distribution between its 60 and 90 % points lies 0.7027 sigma above
    // the centre, that between 10 and 40 % as far below.
    EXPECT_NEAR(bn.Noise, 2 * 0.7027 * 20.0, 1.0);
}

// 100 x 100 pixels: the estimate samples nearly every 2 x 2 cell once. The
// sky rises steadily over the plane, so every cell mean is distinct; the
// first rows are a tail far above or below it.
TEST(PlaneStatistics, BackgroundMovesAwayFromTheHeavierTailWithinTheBand)
{
    const struct
    {
        int32_t TailRows;
        double Tail;
        double Percentile;
    } cases[] = {
        {0, 0.0, 0.5},    // no tail: the median
        {16, 5e4, 0.419}, // 16 % above: half of it down from the median
        {22, 5e4, 0.40},  // 22 % above: 38.9 %, held at the 40 % edge
        {22, -5e4, 0.60}, // 22 % below: 61.1 %, held at the 60 % edge
        {30, 5e4, 0.5},   // 30 %: the third quartile is in the tail, no move
    };
    for (const auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.TailRows << " rows of " << c.Tail);
        auto p =
            PlaneOf(100, 100, [&](int32_t x, int32_t y) { return y < c.TailRows ? c.Tail : x + 100.0 * y; });
        const float b = p->EstimateBackground();
        EXPECT_GE(b, CellMeanPercentile(*p, c.Percentile - 0.006));
        EXPECT_LE(b, CellMeanPercentile(*p, c.Percentile + 0.006));
    }
}

TEST(PlaneStatistics, SymmetricNoiseNeedsDataStraddlingZeroEvenly)
{
    // Tiles of 8 x 8 pixels with values uniform over Lo .. Hi: the 2 x 2
    // means have quartiles near a quarter and three quarters of the range.
    std::mt19937 gen(5);
    const struct
    {
        float Lo, Hi;
        bool Symmetric;
    } cases[] = {
        {-10, 10, true},  // quartiles -5 and 5
        {-20, 30, true},  // -7.5 and 17.5: ratio 2.3
        {-26, 62, false}, // -4 and 40: ratio 10
        {-62, 26, false}, // -40 and 4: ratio 0.1
        {5, 30, false},   // all above zero
        {-30, -5, false}, // all below zero
    };
    for (const auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.Lo << " .. " << c.Hi);
        std::uniform_real_distribution<float> v(c.Lo, c.Hi);
        std::vector<float> tiles(50 * 50);
        for (float& t : tiles)
            t = v(gen);
        auto p = PlaneOf(400, 400, [&](int32_t x, int32_t y) { return tiles[x / 8 + 50 * (y / 8)]; });
        p->SymmetricNoise = !c.Symmetric;
        p->EstimateBackground();
        EXPECT_EQ(p->SymmetricNoise, c.Symmetric);
    }
}

// 8 x 12 gives 86 sums at k = 0..85 (no random offset: one sample per pixel),
// c = 85: the noise bands are elements Round(8.5) = 8 .. 34 and 51 ..
// Round(76.5) = 76, halves going to the even neighbour.
TEST(PlaneStatistics, NoiseBandsRoundHalvesToEven)
{
    auto p =
        PlaneOf(8, 12, [](int32_t x, int32_t y) { return (x * 37 + y * 11) % 29 + (x == 7 ? 3 * y : 0); });
    std::vector<double> sums;
    for (int32_t k = 0; k <= p->Count - 8 - 3; ++k)
        sums.push_back(static_cast<double>(p->Data[k]) + p->Data[k + 1] + p->Data[k + 8] + p->Data[k + 9]);
    ASSERT_EQ(sums.size(), 86u);
    std::sort(sums.begin(), sums.end());
    const auto mean = [&](int32_t from, int32_t to) {
        double s = 0.0;
        for (int32_t i = from; i <= to; ++i)
            s += sums[i];
        return s / (to - from + 1);
    };
    const double even = mean(51, 76) - mean(8, 34);
    const double awayFromZero = mean(51, 77) - mean(9, 34);
    ASSERT_GT(std::fabs(even - awayFromZero), 1e-3);
    const TBWImage::TBackgroundNoise bn = p->BackgroundAndNoise();
    EXPECT_NEAR(bn.Noise, even, 1e-9);
    EXPECT_NEAR(bn.Background, mean(34, 51) * 0.25, 1e-9);
}

// From 32 rows on, the first four rows are never sampled and sums stop four
// rows before the end.
TEST(PlaneStatistics, NoiseAvoidsTheEdgeRowsOfLargerPlanes)
{
    std::mt19937 gen(9);
    std::normal_distribution<float> noise(100.0f, 5.0f);
    const auto frame = [&](int32_t h) {
        return PlaneOf(64, h, [&](int32_t, int32_t y) { return y < 4 || y >= h - 3 ? 1e6f : noise(gen); });
    };
    auto tall = frame(32);
    EXPECT_LT(tall->BackgroundAndNoise().Noise, 100.0);
    EXPECT_NEAR(tall->BackgroundAndNoise().Background, 100.0, 2.0);
    auto low = frame(31);
    EXPECT_GT(low->BackgroundAndNoise().Noise, 1e5);
}

// ---- Fixed seeds
//
// The expected values come from an independent script (numpy 1.24) that
// rebuilds this plane in float32 and runs each sampler with its generator:
// TRandom113 seeded with Count for the background estimate, RandomLCG from
// (H shl 16) + 5 W for the noise estimate and the percentiles, and from
// (H shl 16) + W for the value sampler and the colour-filter score.

std::unique_ptr<TBWImage> SeedFrame()
{
    return PlaneOf(517, 389, [](int32_t x, int32_t y) {
        const int64_t a = (int64_t{x} * x * 31 + y * 17 + int64_t{x} * y * 7) % 1009;
        double v = static_cast<double>(a) + ((x * 13 + y * 29) % 97) / 97.0;
        if ((x / 2 + y / 2) % 5 == 0 && x % 2 == y % 2) v += 40.0;
        return v;
    });
}

TEST(PlaneStatistics, SamplersStartFromTheirFixedSeeds)
{
    for (const bool mt : {false, true}) {
        SCOPED_TRACE(mt ? "threads" : "one thread");
        TSwitches switches(true, mt);
        auto p = SeedFrame();
        for (int32_t call = 0; call < 2; ++call) {
            EXPECT_EQ(p->EstimateBackground(), 508.343628f);
            const TBWImage::TBackgroundNoise bn = p->BackgroundAndNoise();
            EXPECT_NEAR(bn.Background, 509.70175204382895, 1e-9);
            EXPECT_NEAR(bn.Noise, 798.65879234900831, 1e-9);
            const TBWImage::TPercentiles q = p->SamplePercentiles(0.1, 0.5, 0.9);
            EXPECT_EQ(q.A, 101.81443f);
            EXPECT_EQ(q.B, 504.845367f);
            EXPECT_EQ(q.C, 902.36084f);
            std::vector<float> v(1000);
            ASSERT_EQ(p->SampleValues(v, false), 1000);
            EXPECT_EQ(v[0], 843.37115f);
            EXPECT_EQ(v[1], 407.64948f);
            EXPECT_EQ(v[999], 594.74225f);
            double sum = 0.0;
            for (float x : v)
                sum += x;
            EXPECT_NEAR(sum, 525968.40243315697, 1e-6);
            EXPECT_FLOAT_EQ(p->BayerLevelScore(true), 0.523049533f);
            EXPECT_FLOAT_EQ(p->BayerLevelScore(false), 0.525911391f);
        }
    }
}

// ---- Samples and percentiles

TEST(PlaneStatistics, SampleValuesTakesEvenlySpacedPixels)
{
    // Pixel value = element index, so every sample tells where it came from.
    auto p = PlaneOf(100, 90, [](int32_t x, int32_t y) { return x + 100 * y; });
    std::vector<float> all(20000);
    ASSERT_EQ(p->SampleValues(all, false), 9000);
    for (int32_t i = 0; i < 9000; ++i)
        ASSERT_EQ(all[i], static_cast<float>(i));

    // Step 9000 / 2400 = 3.75: no random offset.
    std::vector<float> v(2400);
    ASSERT_EQ(p->SampleValues(v, false), 2400);
    for (int32_t j = 0; j < 2400; ++j)
        ASSERT_EQ(v[j], std::nearbyint(3.75 * j)) << j;

    // Step 9000 / 1000 = 9: an offset of 0..8 after each even position.
    std::vector<float> w(1000);
    ASSERT_EQ(p->SampleValues(w, false), 1000);
    std::vector<float> again(1000);
    p->SampleValues(again, false);
    EXPECT_EQ(w, again);
    int32_t offsets = 0;
    for (int32_t j = 0; j < 1000; ++j) {
        ASSERT_GE(w[j], 9.0 * j);
        ASSERT_LE(w[j], 9.0 * j + 8);
        offsets += w[j] != 9.0f * j;
    }
    EXPECT_GT(offsets, 500);

    std::vector<float> sorted(1000);
    EXPECT_EQ(p->SampleValues(sorted, true), 1000);
    std::sort(w.begin(), w.end());
    EXPECT_EQ(sorted, w);
}

TEST(PlaneStatistics, PercentilesWorkOnDistinctValues)
{
    auto bits = PlaneOf(300, 300, [](int32_t x, int32_t y) { return (x * y) % 7 == 0 ? 1.0 : 0.0; });
    const TBWImage::TPercentiles p = bits->SamplePercentiles(0.25, 0.5, 0.75);
    EXPECT_EQ(p.A, 0.0f);
    EXPECT_EQ(p.B, 1.0f);
    EXPECT_EQ(p.C, 1.0f);
    // Fractions of 1 and beyond stay on the largest value; negative ones on the smallest.
    const TBWImage::TPercentiles q = bits->SamplePercentiles(-0.5, 1.0, 7.0);
    EXPECT_EQ(q.A, 0.0f);
    EXPECT_EQ(q.B, 1.0f);
    EXPECT_EQ(q.C, 1.0f);

    auto single = PlaneOf(1, 1, [](int32_t, int32_t) { return 5.0; });
    EXPECT_EQ(single->SamplePercentiles(0.1, 0.5, 0.9).C, 0.0f);

    // 2.4 million pixels: steps of 480 and more, at most 5001 samples.
    auto ramp = PlaneOf(2000, 1200, [](int32_t x, int32_t y) { return x + 2000.0 * y; });
    const TValueRange r = SamplePercentileRange(*ramp, 0.1, 0.9);
    EXPECT_NEAR(r.Lo, 0.1 * 2.4e6, 0.01 * 2.4e6);
    EXPECT_NEAR(r.Hi, 0.9 * 2.4e6, 0.01 * 2.4e6);
    EXPECT_EQ(SamplePercentileRange(*ramp, 0.1, 0.9).Hi, r.Hi);
}

TEST(PlaneStatistics, ReachesSampledMaxComparesWithTheLargestSample)
{
    auto p = PlaneOf(100, 100, [](int32_t x, int32_t y) { return x + 100 * y; });
    // 10000 pixels, 5000 samples at even elements: the largest is 9998.
    EXPECT_TRUE(p->ReachesSampledMax(9998.0f));
    EXPECT_FALSE(p->ReachesSampledMax(9997.0f));
    auto negative = PlaneOf(100, 100, [](int32_t, int32_t) { return -3.0; });
    EXPECT_FALSE(negative->ReachesSampledMax(1e30f));
}

// ---- Histograms

TEST(PlaneStatistics, SampledHistogramCountsOrClampsOutsiders)
{
    // Values 0..19 repeating; the range 5..14 over 10 bins: one whole number per bin.
    auto p = PlaneOf(20, 50, [](int32_t x, int32_t) { return x; });
    std::vector<uint32_t> bins(12, 99u);
    EXPECT_EQ(p->SampledHistogram(bins, 10, 1000, 5.0, 14.0, false), 500);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(bins[i], 50u) << i;
    EXPECT_EQ(bins[10], 99u);

    EXPECT_EQ(p->SampledHistogram(bins, 10, 1000, 5.0, 14.0, true), 1000);
    EXPECT_EQ(bins[0], 300u);
    EXPECT_EQ(bins[9], 300u);
    EXPECT_EQ(bins[5], 50u);

    // Every other pixel: 500 samples, the even values.
    EXPECT_EQ(p->SampledHistogram(bins, 10, 500, 5.0, 14.0, false), 250);
    EXPECT_EQ(bins[1], 50u); // value 6
    EXPECT_EQ(bins[0], 0u);

    const struct
    {
        int32_t N;
        double Lo, Hi;
    } refused[] = {{13, 0.0, 1.0}, {1, 0.0, 1.0}, {10, 2.0, 2.0}, {10, 3.0, 2.0}};
    for (const auto r : refused) {
        std::vector<uint32_t> untouched(12, 7u);
        EXPECT_EQ(p->SampledHistogram(untouched, r.N, 1000, r.Lo, r.Hi, true), 0);
        EXPECT_EQ(untouched, std::vector<uint32_t>(12, 7u));
    }
}

// Whole numbers 0..10, value v appearing v + 1 times, into 101 bins over
// 0..10: the values land in every tenth bin; the nine bins after each take the
// count of the value before, except the last one, which takes the next.
TEST(PlaneStatistics, IntegerHistogramFillsTheCombGaps)
{
    std::vector<float> values;
    for (int32_t v = 0; v <= 10; ++v)
        values.insert(values.end(), v + 1, static_cast<float>(v));
    // 2000 rows: enough pixels for the vector kernel.
    constexpr uint32_t kRows = 2000;
    auto p = PlaneOf(66, kRows, [&](int32_t x, int32_t) { return values[x]; });
    for (const bool vector : {true, false}) {
        SCOPED_TRACE(vector ? "vector" : "plain");
        std::vector<uint32_t> bins(103, 55u);
        p->Histogram(bins, 101, 0.0f, 10.0f, false, vector);
        for (int32_t v = 0; v <= 10; ++v)
            EXPECT_EQ(bins[10 * v], (v + 1) * kRows) << v;
        for (int32_t v = 0; v < 10; ++v) {
            for (int32_t b = 1; b <= 8; ++b)
                EXPECT_EQ(bins[10 * v + b], (v + 1) * kRows) << 10 * v + b;
            EXPECT_EQ(bins[10 * v + 9], (v + 2) * kRows) << 10 * v + 9;
        }

        // In float mode the gaps stay empty.
        p->Histogram(bins, 101, 0.0f, 10.0f, true, vector);
        uint32_t total = 0;
        for (int32_t b = 0; b < 101; ++b) {
            if (b % 10 != 0) {
                EXPECT_EQ(bins[b], 0u) << b;
            }
            total += bins[b];
        }
        EXPECT_EQ(total, 66u * kRows);
    }
}

TEST(PlaneStatistics, HistogramPutsOutsidersInTheEndBins)
{
    auto p = PlaneOf(400, 300, [](int32_t x, int32_t) { return x - 100.0; });
    p->Data[17] = kNaN;
    for (const bool vector : {true, false}) {
        SCOPED_TRACE(vector ? "vector" : "plain");
        std::vector<uint32_t> bins(202);
        p->Histogram(bins, 200, 0.0f, 199.0f, true, vector);
        // Values -100..0 in bin 0 (the NaN took the place of one of them),
        // 199..299 in the last bin.
        EXPECT_EQ(bins[0], 300u * 101);
        EXPECT_EQ(bins[199], 300u * 101);
        EXPECT_EQ(bins[100], 300u);
    }
    // Bounds that cross put everything into bin 0 instead of before it.
    std::vector<uint32_t> bins(12);
    p->Histogram(bins, 10, 50.0f, 10.0f, true, true);
    EXPECT_EQ(bins[0], static_cast<uint32_t>(p->Count));
    // A bin array without room for N + 2 counters is not touched.
    std::vector<uint32_t> small(11, 4u);
    p->Histogram(small, 10, 0.0f, 10.0f, false, true);
    EXPECT_EQ(small, std::vector<uint32_t>(11, 4u));
}

TEST(PlaneStatistics, HistogramOfALargePlaneCountsEveryPixel)
{
    auto p = SkyFrame(1000, 800);
    std::vector<uint32_t> expected(4098, 0u);
    const float lo = 950.0f, hi = 1100.0f, scale = static_cast<float>(4095 / 150.0);
    for (int32_t i = 0; i < p->Count; ++i) {
        const float x = std::min(std::max(p->Data[i], lo), hi);
        ++expected[static_cast<size_t>(std::nearbyint((x - lo) * scale))];
    }
    for (const bool mt : {true, false}) {
        TSwitches switches(true, mt);
        std::vector<uint32_t> bins(4098);
        p->Histogram(bins, 4096, lo, hi, true, true);
        EXPECT_EQ(bins, expected);
    }
}

// ---- Centroids

TEST(PlaneStatistics, CentroidWeighsTheExcessOverTheThreshold)
{
    auto p =
        PlaneOf(40, 30, [](int32_t x, int32_t y) { return (x == 10 || x == 12) && y == 5 ? 11.0 : 1.0; });
    *p->PixelPtr(12, 5) = 21.0f;
    // Excess 1 at (10, 5) and 11 at (12, 5); the pixels at the threshold add nothing.
    TBWImage::TCentroid c = p->Centroid(10.0);
    EXPECT_DOUBLE_EQ(c.X, (10.0 + 11 * 12.0) / 12);
    EXPECT_DOUBLE_EQ(c.Y, 5.0);
    c = p->Centroid(100.0);
    EXPECT_EQ(c.X, 19.5);
    EXPECT_EQ(c.Y, 14.5);

    // The rectangle is clamped into the plane before it is searched.
    c = p->CentroidInRect(TRect{11, -5, 60, 6}, 10.0);
    EXPECT_EQ(c.X, 12.0);
    EXPECT_EQ(c.Y, 5.0);
    c = p->CentroidInRect(TRect{-3, 7, 100, 50}, 10.0);
    EXPECT_EQ(c.X, (0 + 39) / 2.0);
    EXPECT_EQ(c.Y, (7 + 29) / 2.0);
}

// ---- Colour-filter score

TEST(PlaneStatistics, BayerScoreFollowsTheBrighterDiagonal)
{
    const auto pattern = [](bool diagonal) {
        return PlaneOf(300, 200, [diagonal](int32_t x, int32_t y) {
            const bool onDiagonal = (x % 2) == (y % 2);
            return 100.0 + x * 0.1 + (onDiagonal == diagonal ? 50.0 : 0.0);
        });
    };
    for (const bool brightOnly : {true, false}) {
        SCOPED_TRACE(brightOnly ? "bright cells" : "all cells");
        EXPECT_GT(pattern(true)->BayerLevelScore(brightOnly), 0.99f);
        EXPECT_LT(pattern(false)->BayerLevelScore(brightOnly), 0.01f);
        EXPECT_EQ(PlaneOf(300, 200, [](int32_t, int32_t) { return 7.0; })->BayerLevelScore(brightOnly), 0.5f);
    }
    // The samples start from the same seed on every call.
    EXPECT_EQ(pattern(true)->BayerLevelScore(true), pattern(true)->BayerLevelScore(true));
    // Too small, too low, or one pixel wide: undecided.
    EXPECT_EQ(PlaneOf(8, 8, [](int32_t x, int32_t) { return x; })->BayerLevelScore(false), 0.5f);
    EXPECT_EQ(PlaneOf(400, 3, [](int32_t x, int32_t) { return x; })->BayerLevelScore(false), 0.5f);
    EXPECT_EQ(PlaneOf(1, 400, [](int32_t, int32_t y) { return y; })->BayerLevelScore(false), 0.5f);
}

TEST(PlaneStatistics, BayerScoreOfBrightCellsIgnoresTheDarkOnes)
{
    // Dark left half with the other diagonal brighter, bright right half
    // with the main diagonal brighter.
    auto p = PlaneOf(400, 300, [](int32_t x, int32_t y) {
        const bool onDiagonal = (x % 2) == (y % 2);
        if (x < 200) return onDiagonal ? 10.0 : 12.0;
        return onDiagonal ? 1100.0 : 1000.0;
    });
    EXPECT_GT(p->BayerLevelScore(true), 0.95f);
    EXPECT_NEAR(p->BayerLevelScore(false), 0.5f, 0.05f);
}

} // namespace
} // namespace ov
