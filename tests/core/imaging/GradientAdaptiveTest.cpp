/*
 * Checks the circular median filter and the adaptive gradient removal built on it against plain
 * reference code. The layers are tested from the bottom up: the sample offsets of a row, the reads
 * beyond the plane's edges, the median over those samples, and finally the removal, whose
 * background model is rebuilt here from the median and a Gaussian blur. Most comparisons are
 * exact, so the reference has to keep the same rounding and order of random draws as the filter.
 * One test also records blur widths through a global trace hook, which it must unset again.
 */
#include "imaging/GradientAdaptive.h"

#include "base/ArrayMedians.h"
#include "base/Random.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/GaussFilter.h"
#include "imaging/OperationFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace ov::gradient_adaptive_test {

using test::FillRandom;
using test::PaintPlane;
using test::SamePixels;
using test::TProgressRecorder;
using test::TThreadsGuard;

// The pattern of row Row written out plainly.
std::vector<TSampleOffset> ReferencePattern(int32_t row, int32_t r)
{
    // Points per side of the sampling grid, fewer as the radius grows: 15 up to radius 300, then
    // 13, 11, 9, and 7 above 900. The numbers are odd, so the loops from -e to e visit exactly f
    // positions with the centre among them.
    const int32_t f = r > 900 ? 7 : r > 700 ? 9 : r > 500 ? 11 : r > 300 ? 13 : 15;
    int32_t seed = row * 12345 + 7416301;
    // The value drawn here is dropped; the call matters for advancing the seed, and without it the
    // angle below would come from a different draw.
    RandomLCG(r / (4 * f), seed);
    // The angle depends on the row, so neighbouring rows sample differently turned grids. A draw
    // of 0 gives 5 degrees, and one of 799 gives 84.9.
    const double a = (RandomLCG(800, seed) + 50) / 10.0 * std::numbers::pi / 180.0;
    const int32_t e = f / 2;
    // For r = 20 the grid is 15 wide, e is 7 and the step 2.857, which puts the rounded positions
    // at 0, 3, 6, 9, 11, 14, 17 and 20 on either side.
    const double step = static_cast<double>(r) / e;
    std::vector<TSampleOffset> out;
    for (int32_t j = -e; j <= e; ++j)
        for (int32_t k = -e; k <= e; ++k) {
            const double p = std::nearbyint(k * step);
            const double q = std::nearbyint(j * step);
            // The circle is widened by one part in f: for r = 20 the limit is 21.33 squared,
            // rounded to 455, which keeps (20, 6) with 436 and drops (20, 9) with 481.
            if (p * p + q * q <=
                std::nearbyint((r + r / static_cast<double>(f)) * (r + r / static_cast<double>(f))))
                out.push_back({static_cast<int32_t>(std::nearbyint(p * std::cos(a) + q * std::sin(a))),
                               static_cast<int32_t>(std::nearbyint(q * std::cos(a) - p * std::sin(a)))});
        }
    // Offsets of equal DY keep the order in which the loops produced them; the test compares
    // element by element, so an unstable sort could fail it with the same set of points.
    std::stable_sort(out.begin(), out.end(),
                     [](const TSampleOffset& a, const TSampleOffset& b) { return a.DY < b.DY; });
    // Cutting after the sort drops the offsets with the largest DY, not the last ones generated.
    if (out.size() > kCircleSampleMax) out.resize(kCircleSampleMax);
    return out;
}

TEST(CircleSamplePattern, FollowsTheRowsSeedAndTheRadius)
{
    // These radii reach the grids of 15, 13, 11 and 7 points. Radius 0 makes the step 0, so the
    // grid points all fall on the centre and are still kept as repeated samples.
    for (const int32_t r : {0, 13, 100, 301, 650, 1000}) {
        for (const int32_t row : {0, 1, 777}) {
            TSampleOffset out[kCircleSampleMax];
            const int32_t n = CircleSamplePattern(row, r, out);
            const std::vector<TSampleOffset> expected = ReferencePattern(row, r);
            ASSERT_EQ(n, static_cast<int32_t>(expected.size())) << r << " " << row;
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_EQ(out[i].DX, expected[i].DX);
                ASSERT_EQ(out[i].DY, expected[i].DY);
            }
            // A separate bound on the reach, with 1.5 pixels for rounding: at r = 1000 the
            // farthest grid point kept is (1000, 333), at a distance of 1054 where 1081.5 is
            // allowed.
            for (int32_t i = 0; i < n; ++i)
                ASSERT_LE(std::hypot(out[i].DX, out[i].DY), r * 1.08 + 1.5);
        }
    }
}

TEST(GetPixelExtrapolated, ContinuesTheSlopeBeyondTheEdges)
{
    TBWImage p;
    p.SetSize(20, 16);
    // Columns weigh ten times as much as rows, so a read that swaps the axes or picks a wrong
    // neighbour changes the value.
    PaintPlane(p, [](int32_t x, int32_t y) { return 10 * x + y; });
    const auto v = [&](int32_t x, int32_t y) { return 10.0f * x + y; };
    // A column outside: 2 p(4, y') - p(mirrored), y' = y inside.
    EXPECT_EQ(p.GetPixelExtrapolated(-1, 5), 2 * v(4, 5) - v(1, 5));
    // Column 22 mirrors about the last column, 19, to 16, and the anchor is column 20 - 5 = 15,
    // giving 2 x 157 - 167 = 147.
    EXPECT_EQ(p.GetPixelExtrapolated(22, 7), 2 * v(15, 7) - v(16, 7));
    // A row outside, the column drawn in: c = 17 > 20 - 5 gives 20 - (17 - 15) div 4 - 5 = 15.
    EXPECT_EQ(p.GetPixelExtrapolated(17, -3), 2 * v(15, 4) - v(17, 3));
    // Row 18 mirrors about row 15 to 12 and the anchor row is 16 - 5 = 11. Column 2 is drawn in to
    // 4 for the anchor only: 2 x 51 - 32 = 70.
    EXPECT_EQ(p.GetPixelExtrapolated(2, 18), 2 * v(4, 11) - v(2, 12));
    // Past a corner: the mean of both.
    const float rows = 2 * v(5, 4) - v(6, 2);
    // Both reads share the mirrored pixel (6, 2) and differ in the anchor: (5, 4) gives 108 - 62 =
    // 46 and (4, 4) gives 88 - 62 = 26, so the corner reads 36.
    const float columns = 2 * v(4, 4) - v(6, 2);
    EXPECT_EQ(p.GetPixelExtrapolated(-6, -2), (rows + columns) / 2);
    EXPECT_EQ(p.GetPixelExtrapolated(3, 3), v(3, 3));
}

// The median the filter gives pixel (X, Y) with jitter T, written out.
float ReferenceMedian(const TBWImage& s, int32_t x, int32_t y, int32_t t, int32_t r)
{
    std::vector<float> v;
    // The jitter moves the whole pattern of the row up or down and leaves its shape alone; samples
    // outside the plane are extrapolated, not skipped, so the count stays that of the pattern.
    for (const TSampleOffset& o : ReferencePattern(y, r))
        v.push_back(s.GetPixelExtrapolated(x + o.DX, y + o.DY + t));
    return QuickSelectMedian(v.data(), static_cast<int32_t>(v.size()));
}

TEST(CircleMedianFilterBW, GivesTheMedianOverThePatternWithItsJitter)
{
    TBWImage source, dest;
    source.SetSize(90, 70);
    dest.SetSize(90, 70);
    const TThreadsGuard threads(true);
    // Distinct values, then a few values repeated many times.
    for (const bool ties : {false, true}) {
        FillRandom(source, 71);
        if (ties) {
            for (int32_t i = 0; i < source.Count; ++i)
                source.Data[i] = std::floor(source.Data[i] / 250.0f);
        }
        ASSERT_TRUE(CircleMedianFilterBW(dest, source, 20, false));
        // Rows 0, 3 and 69 need samples above or below the plane, while row 35 stays inside
        // vertically; the full run of columns crosses the left and right edges.
        for (const int32_t y : {0, 3, 35, 69})
            for (int32_t x = 0; x < 90; ++x) {
                // The jitter repeats over three columns: -1, 0, 1 for columns 0, 1, 2, then -1
                // again.
                const int32_t t = x % 3 - 1;
                ASSERT_EQ(dest.GetPixel(x, y), ReferenceMedian(source, x, y, t, 20)) << x << "," << y;
            }
    }
}

TEST(CircleMedianFilterBW, LeavesMaskedSamplesOut)
{
    TAImage image;
    image.Resize(120, 100, false);
    // A bright blob on a sky of 100, selected.
    PaintPlane(*image.Main,
               [](int32_t x, int32_t y) { return std::hypot(x - 60, y - 50) < 25 ? 5000 : 100; });
    image.Mask.Allocate();
    // The ellipse is centred on the blob with half axes of 27, two pixels beyond the blob's
    // radius, so no blob pixel is left unselected at its rim.
    image.Mask.FillEllipse(33, 23, 87, 77, TAMask::kFull, true);
    image.Mask.UpdateBounds();
    TBWImage source;
    image.Main->AssignTo(source);
    // Around (60, 50) the samples of radius 20, jitter included, stay within the selected blob.
    // The 100 expected there therefore cannot be a median over those samples alone; the filter has
    // to find sky farther out.
    ASSERT_TRUE(CircleMedianFilterBW(*image.Main, source, 20, true));
    EXPECT_EQ(image.Main->GetPixel(60, 50), 100.0f);
    EXPECT_EQ(image.Main->GetPixel(10, 10), 100.0f);
    // Without the mask the blob's middle is its own median.
    ASSERT_TRUE(CircleMedianFilterBW(*image.Main, source, 20, false));
    EXPECT_EQ(image.Main->GetPixel(60, 50), 5000.0f);
}

// The trace hook receives only the blur's choice and no context, so the sigmas are gathered in a
// global that has to be cleared before each run.
std::vector<double> gaussSigmas;
void RecordGaussSigma(const TGaussChoice& c)
{
    gaussSigmas.push_back(c.Sigma);
}

TEST(RemoveGradientAdaptive, StrengthZeroTakesAThirteenPixelMedianBlurred)
{
    TAImage source;
    source.Resize(1000, 800, false);
    PaintPlane(*source.Main,
               [](int32_t x, int32_t y) { return 500 + 0.3 * x + 0.1 * y + ((x * 7 + y * 13) % 17); });
    // The model: the median over radius trunc(800 / 3 x 0.05) = 13, blurred
    // with sigma 13 / 30 + 0.5.
    TBWImage model;
    model.SetSize(1000, 800);
    ASSERT_TRUE(CircleMedianFilterBW(model, *source.Main, 13, false));
    // The lane choice and thread count are taken as for the source image, since the pixels below
    // are compared for exact equality.
    GaussFilterBW(model, nullptr, 13 / 30.0 + 0.5, UseFourLanes(source), ThreadCount());
    const double mean = model.Mean();
    const float background = model.EstimateBackground();
    for (const bool divide : {false, true}) {
        SCOPED_TRACE(divide);
        TAImage image;
        source.CopyTo(image);
        gaussSigmas.clear();
        SetGaussTrace(RecordGaussSigma);
        EXPECT_TRUE(RemoveGradientAdaptive(image, &source, 0, divide));
        SetGaussTrace(nullptr);
        ASSERT_FALSE(gaussSigmas.empty());
        EXPECT_NEAR(gaussSigmas.front(), 13 / 30.0 + 0.5, 1e-12);
        for (int32_t i = 0; i < model.Count; i += 97) {
            const double v = source.Main->Data[i];
            const double g = model.Data[i];
            // The added 1 keeps a model value of 0 from dividing by zero and is taken off again: v
            // = 600, g = 500 and a mean of 600 give 601 x 600 / 501 - 1, about 718.8. Subtraction
            // instead puts the background level back and stops at 0.
            const float expected = divide ? static_cast<float>((v + 1) * mean / (g + 1) - 1)
                                          : std::max(source.Main->Data[i] - model.Data[i] + background, 0.0f);
            ASSERT_EQ(image.Main->Data[i], expected) << i;
        }
    }
}

TEST(RemoveGradientAdaptive, SmallImagesStayAsTheyAre)
{
    TAImage image, before;
    image.Resize(15, 40, true);
    FillRandom(image, 72);
    image.CopyTo(before);
    // Leaving an image alone counts as success: the call returns true, and false is what the
    // cancelled run below returns.
    EXPECT_TRUE(RemoveGradientAdaptive(image, nullptr, 50, true));
    EXPECT_TRUE(SamePixels(image, before));
}

TEST(RemoveGradientAdaptive, ACancelDuringRedKeepsMainAndLeavesBlue)
{
    TAImage image, before;
    image.Resize(60, 50, true);
    FillRandom(image, 73);
    image.CopyTo(before);
    bool cancelled = false;
    TProgressRecorder progress([&](const TProgressRecorder::TCall& c) {
        // Index 1 of 3 is the red plane. Once set, the flag stays set, so later progress calls are
        // refused as well.
        if (c.Index == 1 && c.Count == 3 && c.Done >= 10) cancelled = true;
        return !cancelled;
    });
    const TThreadsGuard one(false);
    EXPECT_FALSE(RemoveGradientAdaptive(image, nullptr, 30, false));
    // A cancel does not roll back: main holds its finished result, red is changed in part, and
    // blue, which comes last, still has its input.
    EXPECT_FALSE(SamePixels(*image.Main, *before.Main));
    EXPECT_FALSE(SamePixels(*image.Red, *before.Red));
    EXPECT_TRUE(SamePixels(*image.Blue, *before.Blue));
    // The red rows after the cancel were not computed.
    for (int32_t x = 0; x < 60; ++x)
        EXPECT_EQ(image.Red->GetPixel(x, 49), before.Red->GetPixel(x, 49));
}

} // namespace ov::gradient_adaptive_test
