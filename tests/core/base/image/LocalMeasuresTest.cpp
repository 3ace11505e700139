#include "base/image/LocalMeasures.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace ov {
namespace {

void FillRandom(TBWImage& p, int32_t w, int32_t h, uint32_t seed)
{
    p.SetSize(w, h);
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = static_cast<float>(rng() % 1000);
}

float NthMedian(std::vector<float> v)
{
    // The lower middle element for an even count.
    const size_t k = (v.size() - 1) / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(k), v.end());
    return v[k];
}

TEST(LocalMeasures, BoxMedianIsTheMirroredBoxMedian)
{
    TBWImage p;
    FillRandom(p, 23, 17, 1);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{11, 8}, std::pair{22, 16}, std::pair{1, 15}}) {
        std::vector<float> box;
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx)
                box.push_back(p.GetPixelMirrored(x + dx, y + dy));
        EXPECT_EQ(PlaneMedianAt(p, x, y, 4), NthMedian(box)) << x << "," << y;
        EXPECT_EQ(PlaneMedianAt(p, x, y, 5), NthMedian(box));
    }
    EXPECT_EQ(PlaneMedianAt(p, 3, 4, 0), p.GetPixel(3, 4));
    EXPECT_EQ(PlaneMedianAt(p, 3, 4, 1), p.GetPixel(3, 4));
    // Size 200 is limited to a 99 x 99 box.
    std::vector<float> big;
    for (int32_t dy = -49; dy <= 49; ++dy)
        for (int32_t dx = -49; dx <= 49; ++dx)
            big.push_back(p.GetPixelMirrored(5 + dx, 6 + dy));
    EXPECT_EQ(PlaneMedianAt(p, 5, 6, 200), NthMedian(big));
}

TEST(LocalMeasures, DiscMedianReadsADisc)
{
    TBWImage p;
    FillRandom(p, 30, 30, 2);
    // Radius 3: rows of half-widths round(3 sqrt(1 - (dy / 3.25)^2)) = 1, 2, 3, 3, 3, 2, 1.
    std::vector<float> disc;
    const int32_t g[] = {1, 2, 3, 3, 3, 2, 1};
    for (int32_t dy = -3; dy <= 3; ++dy)
        for (int32_t dx = -g[dy + 3]; dx <= g[dy + 3]; ++dx)
            disc.push_back(p.GetPixelMirrored(15 + dx, 14 + dy));
    EXPECT_EQ(disc.size(), 37u);
    EXPECT_EQ(PlaneDiscMedianAt(p, 15, 14, 7), NthMedian(disc));
    EXPECT_EQ(PlaneDiscMedianAt(p, 15, 14, 1), p.GetPixel(15, 14));
}

TEST(LocalMeasures, RingLevelUsesTheCornerSquares)
{
    TBWImage p;
    FillRandom(p, 40, 40, 3);
    std::vector<float> corners;
    for (int32_t dy = -4; dy <= 4; ++dy)
        for (int32_t dx = -4; dx <= 4; ++dx)
            if (std::abs(dx) >= 2 && std::abs(dy) >= 2) corners.push_back(p.GetPixel(20 + dx, 20 + dy));
    ASSERT_EQ(corners.size(), 36u);
    EXPECT_EQ(PlaneRingLevelAt(p, 20, 20, 9, 3), NthMedian(corners));
    p.OutValue = -7.0f;
    EXPECT_EQ(PlaneRingLevelAt(p, 20, 20, 5, 5), -7.0f);
}

TEST(LocalMeasures, NoiseIsRepeatableAndNeedsARing)
{
    TBWImage p;
    p.SetSize(100, 100);
    std::mt19937 rng(4);
    std::normal_distribution<float> noise(0.0f, 10.0f);
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = 500.0f + noise(rng);
    const float a = PlaneLocalNoiseAt(p, 50, 50, 5, 10);
    EXPECT_EQ(a, PlaneLocalNoiseAt(p, 50, 50, 5, 10));
    // Second differences of white noise have sqrt(6) sigma; their median
    // absolute value / 1.414 is about 1.17 sigma.
    EXPECT_GT(a, 8.0f);
    EXPECT_LT(a, 16.0f);
    EXPECT_EQ(PlaneLocalNoiseAt(p, 50, 50, 5, -1), 0.0f);
    EXPECT_EQ(PlaneLocalNoiseAt(p, 50, 50, -5, 2), 0.0f);
    EXPECT_GE(PlaneLocalNoiseAt(p, 0, 0, 0, 0), 0.0f);
}

TEST(LocalMeasures, MeanOnEllipse)
{
    TBWImage p;
    p.SetSize(50, 50);
    p.Fill(40.0f);
    p.OutValue = 3.0f;
    EXPECT_FLOAT_EQ(p.MeanOnEllipse(25, 25, 10, 5), 40.0f);
    // Entirely outside: nothing is kept and the empty list gives 0.
    EXPECT_EQ(p.MeanOnEllipse(500, 500, 10, 10), 0.0f);
    EXPECT_EQ(p.OutValue, 3.0f);
}

TEST(LocalMeasures, BrightestPixels)
{
    TBWImage p;
    p.SetSize(6, 1);
    const float v[] = {1, 5, 2, 5, 0, 3};
    std::copy(v, v + 6, p.Data);
    int32_t x = -1, y = -1;
    p.FindMaxPixel(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
    // One row high: the block at the origin, its missing row read as OutValue.
    p.OutValue = 0.0f;
    x = y = -1;
    p.FindMax2x2(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);

    TBWImage q;
    q.SetSize(5, 4);
    q.Fill(0.0f);
    q.SetPixel(3, 2, 9.0f);
    q.SetPixel(2, 2, 8.0f);
    q.FindMax2x2(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);

    TAImage img;
    img.Resize(5, 4, true);
    img.Fill(0.0f);
    for (const auto& [i, j] : {std::pair{2, 1}, std::pair{3, 1}, std::pair{2, 2}, std::pair{3, 2}})
        img.SetPixelAll(i, j, 5.0f);
    // Grey 0.3 * 30 = 9: the brightest pixel, but its block is dimmer.
    img.Red->SetPixel(0, 0, 30.0f);
    x = y = -1;
    img.FindMaxPixel(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    img.FindMax2x2(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

// A star with the three spikes of a Bahtinov mask: lines through the star
// at Axis - 20, Axis and Axis + 20 degrees, the middle one moved sideways by
// Offset pixels (defocus).
void DrawBahtinov(TBWImage& p, double offset, uint32_t seed)
{
    constexpr int32_t kSide = 200;
    constexpr double kCx = 100.0, kCy = 100.0, kAxis = 30.0;
    p.SetSize(kSide, kSide);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 3.0);
    const double pi = std::numbers::pi;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const double dx = x - kCx, dy = y - kCy;
            double v = 100.0 + noise(rng) + 5000.0 * std::exp(-(dx * dx + dy * dy) / 8.0);
            for (int32_t k = -1; k <= 1; ++k) {
                const double a = (kAxis + 20.0 * k) * pi / 180.0;
                // Distance from the line through the star along angle a.
                double d = -dx * std::sin(a) + dy * std::cos(a);
                if (k == 0) d -= offset;
                const double along = std::fabs(dx * std::cos(a) + dy * std::sin(a));
                if (along < 95.0) v += 400.0 * std::exp(-d * d / 2.0);
            }
            p.SetPixel(x, y, static_cast<float>(v));
        }
}

TEST(DiffractionSpikes, BahtinovFigure)
{
    double xs[6], ys[6];
    TBWImage focused;
    DrawBahtinov(focused, 0.0, 1);
    const double inFocus = focused.AnalyzeDiffractionSpikes(0.5, xs, ys);
    EXPECT_GT(inFocus, 0.95);
    // The six points lie on the circle of radius 50 in two groups of three.
    for (int32_t j = 0; j < 6; ++j)
        EXPECT_NEAR(std::hypot(xs[j] - 100.0, ys[j] - 100.0), 50.0, 1.5) << j;
    // The marks are written into the plane.
    EXPECT_GT(
        focused.GetPixel(static_cast<int32_t>(std::lround(xs[0])), static_cast<int32_t>(std::lround(ys[0]))),
        1000.0f);

    TBWImage defocused;
    DrawBahtinov(defocused, 4.0, 1);
    const double off = defocused.AnalyzeDiffractionSpikes(0.5, xs, ys);
    EXPECT_GT(off, 0.0);
    EXPECT_LT(off, inFocus - 0.1);

    TBWImage noise;
    noise.SetSize(200, 200);
    std::mt19937 rng(8);
    std::normal_distribution<float> n(100.0f, 5.0f);
    for (int32_t i = 0; i < noise.Count; ++i)
        noise.Data[i] = n(rng);
    EXPECT_EQ(noise.AnalyzeDiffractionSpikes(0.5, xs, ys), 0.0);
    // A circle of radius 0 holds no sample.
    EXPECT_EQ(focused.AnalyzeDiffractionSpikes(0.0, xs, ys), 0.0);
}

TEST(DiffractionSpikes, CircleSamplesAndAngleSort)
{
    TBWImage p;
    p.SetSize(50, 50);
    p.Fill(1.0f);
    float v[100];
    EXPECT_EQ(p.SampleCircle(25, 25, 5, v, 99), 63);
    EXPECT_FLOAT_EQ(v[10], 4.0f);
    EXPECT_EQ(p.SampleCircle(25, 25, 5, v, 9), 10);
    EXPECT_FLOAT_EQ(p.Sum2x2At(10.0f, 10.0f), 4.0f);

    double xs[] = {0, -1, 1, 0}, ys[] = {1, 0, 0, -1};
    SortByAngleAbout(0, 0, xs, ys, 3);
    EXPECT_EQ(xs[0], 0);
    EXPECT_EQ(ys[0], -1);
    EXPECT_EQ(xs[1], 1);
    EXPECT_EQ(xs[2], 0);
    EXPECT_EQ(ys[2], 1);
    EXPECT_EQ(xs[3], -1);
}

} // namespace
} // namespace ov
