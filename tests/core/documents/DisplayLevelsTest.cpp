#include "base/display/DisplayLevels.h"

#include "base/image/TBWImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace ov {
namespace {

void Fill(TBWImage& plane, int32_t w, int32_t h, const std::vector<float>& values)
{
    plane.SetSize(w, h);
    for (int32_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = values[i % values.size()];
}

std::vector<float> Gaussian(int32_t n, float mean, float sigma, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> d(mean, sigma);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(gen);
    return v;
}

TEST(DisplayLevels, FixEqualLevelsSeparatesOnlyEqualLevels)
{
    struct Case
    {
        float black;
        float white;
        float newBlack;
        float newWhite;
    };
    const Case cases[] = {
        {5.0f, 5.0f, 4.0f, 5.0f},     {0.5f, 0.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f},
        {-3.0f, -3.0f, -3.0f, -2.0f}, {2.0f, 9.0f, 2.0f, 9.0f}, {9.0f, 2.0f, 9.0f, 2.0f},
    };
    for (const Case& c : cases) {
        float b = c.black;
        float w = c.white;
        FixEqualLevels(b, w);
        EXPECT_EQ(b, c.newBlack) << c.black;
        EXPECT_EQ(w, c.newWhite) << c.black;
    }
}

TEST(DisplayLevels, AutoLevelsOfASinglePixelAreThatPixel)
{
    TBWImage plane;
    Fill(plane, 1, 1, {42.0f});
    const TDisplayLevels l = ComputeAutoLevels(plane, nullptr, nullptr);
    EXPECT_EQ(l.Black, 42.0f);
    EXPECT_EQ(l.White, 42.0f);
    EXPECT_EQ(l.Curve, 0);
}

TEST(DisplayLevels, AutoLevelsOfASkyWithOneBrightObject)
{
    TBWImage plane;
    Fill(plane, 400, 300, Gaussian(400 * 300, 1000.0f, 10.0f, 5));
    // A compact bright object covering 0.6 % of the frame.
    for (int32_t y = 100; y < 124; ++y)
        for (int32_t x = 200; x < 230; ++x)
            plane.Data[x + y * 400] = 20000.0f;
    const TDisplayLevels a = ComputeAutoLevels(plane, nullptr, nullptr);
    // Black below the sky's middle third, white up at the object.
    EXPECT_LT(a.Black, 995.0f);
    EXPECT_GT(a.Black, 960.0f);
    EXPECT_GT(a.White, 15000.0f);
    EXPECT_LE(a.White, 20000.0f);
    EXPECT_LE(a.Curve, 0);
    EXPECT_GE(a.Curve, -5);
    // The same image gives the same levels on every call.
    const TDisplayLevels b = ComputeAutoLevels(plane, nullptr, nullptr);
    EXPECT_EQ(a.Black, b.Black);
    EXPECT_EQ(a.White, b.White);
    EXPECT_EQ(a.Curve, b.Curve);
}

TEST(DisplayLevels, AutoLevelsOfDataAroundZeroAreSymmetric)
{
    // Quartiles -10 and +12: u = 22 * 5 = 110, inside the 0.5 % and 99.5 %
    // samples of a wide spread.
    std::vector<float> values;
    for (int32_t i = 0; i < 100; ++i) {
        const float q = static_cast<float>(i);
        if (i < 20)
            values.push_back(-1000.0f + q);
        else if (i < 25)
            values.push_back(-10.0f);
        else if (i < 75)
            values.push_back(i < 50 ? -10.0f : 12.0f);
        else if (i < 80)
            values.push_back(12.0f);
        else
            values.push_back(1000.0f + q);
    }
    std::mt19937 gen(3);
    std::shuffle(values.begin(), values.end(), gen);
    TBWImage plane;
    Fill(plane, 300, 200, values);
    const TDisplayLevels l = ComputeAutoLevels(plane, nullptr, nullptr);
    EXPECT_EQ(l.Black, -110.0f);
    EXPECT_EQ(l.White, 110.0f);

    // When the extreme samples lie inside, they bound the levels.
    for (float& v : values)
        v = std::clamp(v, -50.0f, 60.0f);
    Fill(plane, 300, 200, values);
    const TDisplayLevels inside = ComputeAutoLevels(plane, nullptr, nullptr);
    EXPECT_EQ(inside.Black, -50.0f);
    EXPECT_EQ(inside.White, 60.0f);
}

TEST(DisplayLevels, AutoLevelsOfColourUseTheBrightestChannelAboveTheMean)
{
    TBWImage green;
    TBWImage red;
    TBWImage blue;
    const std::vector<float> g = Gaussian(200 * 150, 100.0f, 5.0f, 7);
    Fill(green, 200, 150, g);
    Fill(red, 200, 150, g);
    Fill(blue, 200, 150, g);
    // Red pixels far above the rest.
    for (int32_t i = 0; i < red.Count; i += 37)
        red.Data[i] = 5000.0f;
    const TDisplayLevels mono = ComputeAutoLevels(green, nullptr, nullptr);
    const TDisplayLevels colour = ComputeAutoLevels(green, &red, &blue);
    EXPECT_LT(mono.White, 200.0f);
    EXPECT_GT(colour.White, 1000.0f);
    // Planes of another size are not read.
    TBWImage small;
    Fill(small, 10, 10, {1e6f});
    const TDisplayLevels ignored = ComputeAutoLevels(green, &small, &small);
    EXPECT_EQ(ignored.White, mono.White);
}

TEST(DisplayLevels, QuickLevelsWidenTheMiddleThird)
{
    // A ramp: the widened middle third reaches beyond both ends of the
    // samples and is cut there. The evenly spaced indexes Round(k * 3998 /
    // 3999) end at pixel 3997.
    std::vector<float> ramp(3999);
    for (int32_t i = 0; i < 3999; ++i)
        ramp[i] = static_cast<float>(i);
    TBWImage plane;
    Fill(plane, 3999, 1, ramp);
    const TDisplayLevels ends = ComputeQuickLevels(plane, false);
    EXPECT_EQ(ends.Black, 0.0f);
    EXPECT_EQ(ends.White, 3997.0f);

    // A narrow spread around 1000 with two outliers: p33 = p66 = 1000, so
    // f = 1: narrow 994 .. 1012, wide 998 .. 1028.
    std::vector<float> sky(3999, 1000.0f);
    for (int32_t i = 0; i < 3999; i += 4)
        sky[i] = 1004.0f;
    sky[0] = 0.0f;
    sky[1] = 100000.0f;
    Fill(plane, 3999, 1, sky);
    const TDisplayLevels n = ComputeQuickLevels(plane, false);
    const TDisplayLevels w = ComputeQuickLevels(plane, true);
    EXPECT_EQ(n.Black, 994.0f);
    EXPECT_EQ(n.White, 1012.0f);
    EXPECT_EQ(w.Black, 998.0f);
    EXPECT_EQ(w.White, 1028.0f);
}

TEST(DisplayLevels, PercentLevelsAndSigmaMode)
{
    // Steps of 100 pixels: 0 x 100, 1 x 100, ... 199 x 99.
    std::vector<float> steps(19999);
    for (int32_t i = 0; i < 19999; ++i)
        steps[i] = static_cast<float>(i / 100);
    TBWImage plane;
    Fill(plane, 19999, 1, steps);
    const TDisplayLevels p = ComputePercentLevels(plane, 10.5, 90.5, false);
    EXPECT_EQ(p.Black, 21.0f);
    EXPECT_EQ(p.White, 180.0f);
    const TDisplayLevels clamped = ComputePercentLevels(plane, -5.0, 150.0, false);
    EXPECT_EQ(clamped.Black, 0.0f);
    EXPECT_EQ(clamped.White, 199.0f);
    // Median 99, spread to the 84.1st percentile 168 - 99 = 69.
    const TDisplayLevels s = ComputePercentLevels(plane, -1.0, 2.0, true);
    EXPECT_EQ(s.Black, 30.0f);
    EXPECT_EQ(s.White, 237.0f);
    // A constant plane: the equal levels are separated.
    Fill(plane, 50, 50, {7.0f});
    const TDisplayLevels flat = ComputePercentLevels(plane, 10.0, 90.0, false);
    EXPECT_EQ(flat.Black, 6.0f);
    EXPECT_EQ(flat.White, 7.0f);
}

} // namespace
} // namespace ov
