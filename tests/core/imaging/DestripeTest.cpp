#include "imaging/Destripe.h"

#include "base/ArrayMedians.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ov::destripe_test {

using test::PaintPlane;
using test::SamePixels;

float QuickMedianOf(std::vector<float> v)
{
    return QuickSelectMedian(v.data(), static_cast<int32_t>(v.size()));
}

constexpr float kSigma = 10.0f;

// A flat sky of 1000 with noise, each row (each column with Columns) offset
// by up to +-8, and a few bright stars.
void MakeStripedSky(TAImage& image, bool columns)
{
    image.Resize(300, 200, false);
    std::mt19937 gen(41);
    std::normal_distribution<float> noise(0.0f, kSigma);
    std::uniform_real_distribution<float> offset(-8.0f, 8.0f);
    std::vector<float> offsets(300);
    for (float& o : offsets)
        o = offset(gen);
    PaintPlane(*image.Main,
               [&](int32_t x, int32_t y) { return 1000 + offsets[columns ? x : y] + noise(gen); });
    for (int32_t i = 0; i < 20; ++i)
        *image.Main->PixelPtr(15 * i + 7, 10 * i + 3) = 20000.0f;
}

// The root mean square of the lines' means (rows, or columns) about their
// common mean, over the pixels below 5000.
double LineMeanSpread(const TBWImage& p, bool columns)
{
    const int32_t lines = columns ? p.Width : p.Height;
    std::vector<double> means;
    for (int32_t l = 0; l < lines; ++l) {
        double sum = 0.0;
        int32_t n = 0;
        for (int32_t i = 0; i < (columns ? p.Height : p.Width); ++i) {
            const float v = columns ? p.GetPixel(l, i) : p.GetPixel(i, l);
            if (v < 5000) sum += v, ++n;
        }
        means.push_back(sum / n);
    }
    double mean = 0.0;
    for (double m : means)
        mean += m / lines;
    double squares = 0.0;
    for (double m : means)
        squares += (m - mean) * (m - mean);
    return std::sqrt(squares / lines);
}

TEST(DestripeFilter, RemovesLineOffsetsDownToTheNoise)
{
    for (const bool columns : {false, true}) {
        SCOPED_TRACE(columns);
        TAImage image, before;
        MakeStripedSky(image, columns);
        image.CopyTo(before);
        ASSERT_GT(LineMeanSpread(*image.Main, columns), 4.0);
        if (columns)
            DestripeYFilter(image, 0, 199);
        else
            DestripeXFilter(image, 0, 299);
        EXPECT_LT(LineMeanSpread(*image.Main, columns), 0.15 * kSigma);
        // The stars stand above the upper percentile and stay.
        for (int32_t i = 0; i < 20; ++i)
            EXPECT_EQ(image.Main->GetPixel(15 * i + 7, 10 * i + 3), 20000.0f);
        // The other direction's lines were not striped: its destriping moves
        // every pixel by far less than the noise.
        image.CopyTo(before);
        if (columns)
            DestripeXFilter(image, 0, 299);
        else
            DestripeYFilter(image, 0, 199);
        for (int32_t i = 0; i < image.PixelCount(); ++i)
            ASSERT_NEAR(image.Main->Data[i], before.Main->Data[i], 0.5 * kSigma);
    }
}

TEST(DestripeFilter, LeavesAConstantImageAlone)
{
    TAImage image, before;
    image.Resize(40, 30, true);
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        p->Fill(123.0f);
    image.CopyTo(before);
    DestripeXFilter(image, 0, 39);
    DestripeYFilter(image, 5, 20);
    EXPECT_TRUE(SamePixels(image, before));
}

TEST(DestripeFilter, ResultsAtOrBelowZeroBecomeZero)
{
    TAImage image;
    image.Resize(100, 60, false);
    std::mt19937 gen(42);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    // Dark even rows at 10, bright odd rows at 100: every row moves by about
    // 45 towards 55, which takes a dark pixel of 30 in a bright row below 0.
    PaintPlane(*image.Main, [&](int32_t, int32_t y) { return (y % 2 ? 100 : 10) + noise(gen); });
    *image.Main->PixelPtr(50, 31) = 30.0f;
    *image.Main->PixelPtr(10, 31) = 100.0f;
    *image.Main->PixelPtr(10, 30) = 10.0f;
    DestripeXFilter(image, 0, 99);
    EXPECT_EQ(image.Main->GetPixel(50, 31), 0.0f);
    EXPECT_NEAR(image.Main->GetPixel(10, 31), 55.0f, 1.0f);
    EXPECT_NEAR(image.Main->GetPixel(10, 30), 55.0f, 1.0f);
}

TEST(DestripeFilterCalcBW, MeasuresTheBandOrTheOuterThirds)
{
    TBWImage p;
    p.SetSize(9, 3);
    const float rows[3][9] = {{1, 2, 3, 40, 41, 42, 4, 5, 6},
                              {100, 100, 100, 7, 8, 9, 100, 100, 100},
                              {100, 100, 100, 100, 77, 100, 100, 100, 100}};
    for (int32_t y = 0; y < 3; ++y)
        std::copy(rows[y], rows[y] + 9, p.PixelPtr(0, y));
    float levels[3];
    // The thirds: indices 0 .. round(2.997) = 3 and round(5.994) = 6 .. 8.
    DestripeXFilterCalcBW(p, 50.0f, levels, 4, 4);
    EXPECT_EQ(levels[0], QuickMedianOf({1, 2, 3, 40, 4, 5, 6}));
    EXPECT_EQ(levels[1], 7.0f);
    EXPECT_TRUE(std::isnan(levels[2]));
    // A band: its pixels below Hi, or its middle pixel when none is.
    DestripeXFilterCalcBW(p, 50.0f, levels, 6, 2);
    EXPECT_EQ(levels[0], 40.0f);
    EXPECT_EQ(levels[1], 8.0f);
    EXPECT_EQ(levels[2], 77.0f);
    // Columns alike.
    TBWImage q;
    q.SetSize(3, 9);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 9; ++x)
            *q.PixelPtr(y, x) = rows[y][x];
    DestripeYFilterCalcBW(q, 50.0f, levels, 6, 2);
    EXPECT_EQ(levels[1], 8.0f);
    EXPECT_EQ(levels[2], 77.0f);
}

TEST(DestripeFilter, ARowWithoutALevelKeepsItsPixels)
{
    TAImage image;
    image.Resize(90, 40, false);
    std::mt19937 gen(43);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    PaintPlane(*image.Main, [&](int32_t, int32_t y) { return 200 + (y % 2) * 20 + noise(gen); });
    // Row 5's outer thirds lie above every percentile; its middle is dark.
    for (int32_t x = 0; x < 90; ++x)
        *image.Main->PixelPtr(x, 5) = x > 31 && x < 59 ? 50.0f : 900.0f;
    TAImage before;
    image.CopyTo(before);
    DestripeXFilter(image, 0, 89);
    for (int32_t x = 0; x < 90; ++x)
        EXPECT_EQ(image.Main->GetPixel(x, 5), before.Main->GetPixel(x, 5));
    EXPECT_NEAR(image.Main->GetPixel(3, 7), 210.0f, 4.0f);
}

} // namespace ov::destripe_test
