// The estimates taken from scattered samples of a plane (the background, the
// automatic display levels) against the same estimates written plainly, one
// sample read after the other: fetching the samples ahead must not change a
// single bit.

#include "base/NumericHelpers.h"
#include "base/Random.h"
#include "base/display/DisplayLevels.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace ov {
namespace {

// TBWImage::EstimateBackground for planes without NaN, each 2 x 2 cell read
// at its turn and the samples fully sorted.
float PlainBackground(const TBWImage& p, bool& symmetric)
{
    // A plane too small returns -1 and leaves symmetric as it was; the test then skips the
    // background comparison.
    if (p.Count < 20 || p.Height < 4 || p.Width < 4) return -1.0f;
    TRandom113 random;
    random.Seed(p.Count);
    const int32_t n = std::min(10000, p.Count);
    // Each sample gets its own stretch of the plane. With 3000 x 2000 pixels the step is 600, so
    // sample i starts between 600 * i and 600 * (i + 1).
    const double step = static_cast<double>(p.Count) / n;
    // A cell starting at lastStart reads up to index Count - 2, so the 2 x 2 reads stay inside
    // Data. Starts never decrease from one stretch to the next, which is why the loop may break at
    // the first one beyond it.
    const int64_t lastStart = static_cast<int64_t>(p.Count) - p.Width - 3;
    std::vector<float> v;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = RoundClamped(step * (random.NextFloat() + i));
        if (k > lastStart) break;
        const float* a = p.Data + k;
        v.push_back(
            static_cast<float>((static_cast<double>(a[0]) + a[1] + a[p.Width] + a[p.Width + 1]) * 0.25));
    }
    const std::vector<float> unsorted = v;
    std::sort(v.begin(), v.end());
    // c is the highest index, not the count: with five values c is 4 and the quartiles and median
    // are v[1], v[2] and v[3].
    const double c = static_cast<double>(v.size()) - 1.0;
    const float median = v[RoundClamped(c * 0.5)];
    const double q1 = v[RoundClamped(c * 0.25)];
    const double q3 = v[RoundClamped(c * 0.75)];
    const double h = 2.0 * (q3 - q1);
    // A nearly flat plane has no spread to judge outliers by, so the median is returned and
    // symmetric stays untouched.
    if (h < 1e-6) return median;
    int32_t below = 0, above = 0;
    for (float x : unsorted) {
        below += x < median - h;
        above += x > median + h;
    }
    // The rank moves away from the side with more outliers. With c = 1000, below = 10 and above =
    // 110 it goes from 500 to 450; the clamp holds it between 400 and 600.
    const int32_t k =
        ClampInt(RoundClamped(c * 0.5) + (below - above) / 2, RoundClamped(c * 0.4), RoundClamped(c * 0.6));
    // Noise is symmetric when the quartiles lie on both sides of zero and neither is four times
    // the other: -5 and 6 qualify, 95 and 105 do not. The test on q1 also keeps the division away
    // from zero.
    symmetric = q3 > 1e-6 && q1 < -1e-6 && std::fabs(q3 / q1) > 0.25 && std::fabs(q3 / q1) < 4.0;
    return static_cast<float>((static_cast<double>(v[k - 1]) + v[k] + v[k + 1]) / 3.0);
}

// ComputeAutoLevels with each pixel read at its turn in the grid walk.
TDisplayLevels PlainAutoLevels(const TBWImage& main, const TBWImage* red, const TBWImage* blue)
{
    struct TSample
    {
        float Value;
        int32_t Position;
    };
    // Positions are packed as x + y * kRow, so x = 10, y = 2 becomes 131082, and % and / give 10
    // and 2 back. This needs x below 65536 and y below 32768.
    constexpr int32_t kSamples = 12000, kRow = 65536;
    TDisplayLevels levels;
    levels.Black = levels.White = main.Data[0];
    if (main.Count < 2) return levels;
    // Colour is used only with both planes present and red the size of main; otherwise the levels
    // come from main alone.
    if (!(red && blue && red->SameSize(main))) red = blue = nullptr;
    std::vector<TSample> samples;
    int32_t seed = 20949776;
    double sum = 0.0;
    int32_t step = 1, margin = 0;
    if (main.Count >= kSamples) {
        // For 3000 x 2000 pixels, sqrt(500) is 22.4 and the step becomes 23. Planes with fewer
        // than 12000 pixels keep step 1 and are read without random offsets.
        step = static_cast<int32_t>(std::sqrt(static_cast<double>(main.Count) / kSamples)) + 1;
        margin = main.MinSide() > 50 ? 3 : 0;
    }
    const int32_t u = main.MinSide() / 20;
    for (int32_t j = 0; j <= main.Height / step && static_cast<int32_t>(samples.size()) < kSamples; ++j) {
        for (int32_t l = 0; l <= main.Width / step && static_cast<int32_t>(samples.size()) < kSamples; ++l) {
            int32_t x = l, y = j;
            if (step > 1) {
                x = l * step + RandomLCG(step, seed);
                y = j * step + RandomLCG(step, seed);
                if (u > 4) {
                    // The two draws are separate statements because C++ leaves the evaluation
                    // order of function arguments open, and swapped draws would select other
                    // pixels. A rejected position has still used up its draws.
                    const int32_t mx = RandomLCG(u, seed);
                    const int32_t my = RandomLCG(u, seed);
                    if (!main.InsideMargin(x, y, -mx, -my)) continue;
                }
            }
            // The inclusive loop bounds can reach a column or row past the plane, so the position
            // is checked before any pixel is read.
            if (x + static_cast<int64_t>(y) * main.Width >= main.Count ||
                !main.InsideMargin(x, y, -margin, -margin))
                continue;
            float m = main.GetPixelFast(x, y);
            if (red) {
                const float g = m, r = red->GetPixelFast(x, y), b = blue->GetPixelFast(x, y);
                m = static_cast<float>((static_cast<double>(r) + g + b) * 0.333);
                // A sample above the running mean takes its brightest channel instead. With three
                // samples summing to 300, channels 120, 150 and 180 give 149.85, and 449.55 > 300
                // selects 180. The result thus depends on the order in which samples are taken.
                if (static_cast<double>(m) * static_cast<double>(samples.size()) > sum)
                    m = std::max({g, r, b});
                sum += m;
            }
            samples.push_back({m, x + y * kRow});
        }
    }
    // Equal values must keep their walk order, since the spread below uses the positions of
    // neighbours in this list.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const TSample& a, const TSample& b) { return a.Value < b.Value; });
    const int32_t n = static_cast<int32_t>(samples.size());
    const auto at = [&](double q) {
        return samples[std::min(static_cast<size_t>(n * q), samples.size() - 1)].Value;
    };
    const int32_t bright = std::max(1, static_cast<int32_t>(n * 0.01));
    double spread = 0.0;
    // Sums the squared distances between neighbours in brightness among the top one percent: 12000
    // samples give 120 pairs.
    for (int32_t i = std::max(n - bright - 1, 0); i <= n - 2; ++i) {
        const double dx = samples[i].Position % kRow - samples[i + 1].Position % kRow;
        const double dy = samples[i].Position / kRow - samples[i + 1].Position / kRow;
        spread += dx * dx + dy * dy;
    }
    // A small d means the brightest samples lie close together. A root mean square distance of 300
    // pixels in a width of 3000 gives 2.
    const int32_t d = std::clamp(RoundClamped(std::sqrt(spread / bright) / main.Width * 20.0), 1, 4);
    const double p33 = at(0.333), p66 = at(0.666);
    const double f = std::max(p66 - p33, 0.000001);
    // Quantiles of 90 and 110 give f = 20 and limits of 70 and 130, unless the extreme samples are
    // closer.
    const double lo = std::max<double>(p33 - f, samples.front().Value);
    const double hi = std::min<double>(p66 + f, samples.back().Value);
    const double p5 = at(0.05), p995 = at(0.995);
    if (std::fabs(hi) > 0.000001) {
        // With p995 = 520 and hi = 130, h starts at 3; d = 2 lowers it to 2 and d = 1 to 1,
        // because both conditions then apply.
        int32_t h = std::clamp(RoundClamped(p995 / hi - 1.0), 0, 5);
        if (d <= 2 && h > 0) --h;
        if (d <= 1 && h > 0) --h;
        levels.Curve = -h;
    }
    double black = (lo + p5) / 2.0;
    double white = d == 1   ? (hi + 9.0 * at(0.999)) / 10.0
                   : d == 2 ? (hi + 5.0 * at(0.997)) / 6.0
                            : (hi + 3.0 * p995) / 4.0;
    const double p75 = at(0.75), p25 = at(0.25);
    if (n >= 1000 && p75 > 0.000001 && p25 < -0.000001) {
        const double ratio = std::fabs(p75 / p25);
        // For a plane about zero the levels become five interquartile ranges either side:
        // quartiles of -6 and 6 give -60 and 60, cut back to the outer quantiles. SymmetricNoise
        // can force this even when the ratio fails.
        if ((ratio > 0.25 && ratio < 4.0) || main.SymmetricNoise) {
            black = std::max<double>(-(p75 - p25) * 5.0, at(0.005));
            white = std::min<double>((p75 - p25) * 5.0, p995);
        }
    }
    levels.Black = static_cast<float>(black);
    levels.White = static_cast<float>(white);
    FixEqualLevels(levels.Black, levels.White);
    return levels;
}

// A sky with noise about Offset, hot pixels and a bright blob.
void FillSky(TBWImage& plane, int32_t w, int32_t h, float offset, uint32_t seed)
{
    plane.SetSize(w, h);
    std::minstd_rand gen(seed);
    // The sum of two uniform values: a cheap bell about Offset.
    std::uniform_real_distribution<float> half(-10.0f, 10.0f);
    for (int32_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = offset + half(gen) + half(gen) + (i % 977 == 0 ? 3000.0f : 0.0f);
    for (int32_t y = h / 3; y < std::min(h, h / 3 + 40); ++y)
        for (int32_t x = w / 2; x < std::min(w, w / 2 + 40); ++x)
            plane.Data[static_cast<int64_t>(y) * w + x] += 20000.0f;
}

TEST(SampledEstimates, FetchingAheadChangesNoBit)
{
    // Sizes from a handful of cells to a camera frame, square and narrow,
    // odd widths; skies about a level and about zero (a difference image).
    const struct
    {
        int32_t W, H;
        // The 1 x 40 and 1001 x 3 planes are too small for a background and test the levels only.
        float Offset;
    } cases[] = {{5, 4, 100.0f},    {7, 9, 100.0f},   {1, 40, 5.0f},        {64, 64, 1000.0f}, {301, 7, 0.0f},
                 {1000, 999, 0.0f}, {1001, 3, 50.0f}, {3000, 2000, 800.0f}, {4099, 257, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << " about " << c.Offset);
        TBWImage green, red, blue;
        FillSky(green, c.W, c.H, c.Offset, 1);
        FillSky(red, c.W, c.H, c.Offset * 1.1f, 2);
        FillSky(blue, c.W, c.H, c.Offset * 0.9f, 3);

        bool symmetric = false;
        const float expected = PlainBackground(green, symmetric);
        if (expected != -1.0f) {
            // Comparing bit patterns also tells 0.0 from -0.0, which a float comparison would
            // treat as equal.
            EXPECT_EQ(std::bit_cast<uint32_t>(green.EstimateBackground()), std::bit_cast<uint32_t>(expected));
            EXPECT_EQ(green.SymmetricNoise, symmetric);
        }
        // Both level functions see the same SymmetricNoise flag, left on green by the background
        // estimate where that ran.
        for (const bool colour : {false, true}) {
            const TDisplayLevels got =
                ComputeAutoLevels(green, colour ? &red : nullptr, colour ? &blue : nullptr);
            const TDisplayLevels plain =
                PlainAutoLevels(green, colour ? &red : nullptr, colour ? &blue : nullptr);
            EXPECT_EQ(std::bit_cast<uint32_t>(got.Black), std::bit_cast<uint32_t>(plain.Black)) << colour;
            EXPECT_EQ(std::bit_cast<uint32_t>(got.White), std::bit_cast<uint32_t>(plain.White)) << colour;
            EXPECT_EQ(got.Curve, plain.Curve) << colour;
        }
    }
}

} // namespace
} // namespace ov
