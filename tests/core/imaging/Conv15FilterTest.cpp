/*
 * Checks the 15 x 15 grid filter against a direct sum in double, against hand-made grids with
 * known results and, when built with it, against OpenCV. The grid works as a correlation with
 * mirrored reads, divided by the sum of its weights, or by 1 when that sum is 0. The plane-level
 * tests cover values, lanes and threads; the image-level ones cover masks, cancelling, colour
 * planes and filtering in place. Reference turns a grid into the expected plane, so it has to run
 * while the source still holds its unfiltered pixels.
 */
#include "imaging/Conv15Filter.h"

#include "base/image/TAImage.h"
#include "core/imaging/ConvolutionTestSupport.h"
#include "core/imaging/ImagingTestSupport.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// The grid is stored row by row, so the centre, column 7 of row 7, has index 7 * 15 + 7 = 112.
// Adding 1 moves one column right and adding kGridSide one row down.
constexpr int32_t kCentre = 7 * kGridSide + 7;

// Columns outside the given range stay 0, which yields narrow grids. Weights run from -0.2 to 1,
// so negative taps occur while the sum stays well above 0 for the seeds used. A seed gives the
// same grid on each run.
TConvGrid RandomGrid(uint32_t seed, int32_t firstColumn, int32_t lastColumn)
{
    TConvGrid g{};
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-0.2f, 1.0f);
    for (int32_t j = 0; j < kGridSide; ++j) {
        for (int32_t k = firstColumn; k <= lastColumn; ++k)
            g[j * kGridSide + k] = dist(gen);
    }
    return g;
}

// Result of the grid by its definition: correlation with mirrored reads,
// divided by the sum (1 when 0).
std::vector<double> Reference(const TBWImage& source, const TConvGrid& g)
{
    test::TTestKernel k{kGridSide, kGridSide, std::vector<float>(g.begin(), g.end())};
    const double s = k.Sum();
    return test::DirectFilter(source, k, true, s == 0.0 ? 1.0 : s);
}

TEST(Conv15FilterBW, GridCases)
{
    TBWImage source, dest;
    source.SetSize(23, 19);
    FillRandom(source, 1);
    dest.SetSize(23, 19);
    struct TCase
    {
        const char* Name;
        std::vector<std::pair<int32_t, float>> Weights;
        // Expected output at (x, y).
        float (*Expected)(const TBWImage& s, int32_t x, int32_t y);
    };
    // Each case has a result that can be worked out by hand. A single weight w gives w * s / w, so
    // its size drops out and only its place matters: 5 at the centre returns the image.
    const TCase cases[] = {
        {"centre 5 is the identity",
         {{kCentre, 5.0f}},
         [](const TBWImage& s, int32_t x, int32_t y) { return s.GetPixelFast(x, y); }},
        {"weights adding up to 0 give the plain difference",
         {{kCentre + 1, 1.0f}, {kCentre - 1, -1.0f}},
         [](const TBWImage& s, int32_t x, int32_t y) {
             // The weights 1 and -1 sum to 0, so the divisor is 1 and the difference comes out
             // unscaled.
             return s.GetPixelMirrored(x + 1, y) - s.GetPixelMirrored(x - 1, y);
         }},
        {"column 8 of row 7 takes the right neighbour",
         {{kCentre + 1, 2.0f}},
         [](const TBWImage& s, int32_t x, int32_t y) { return s.GetPixel(x == 22 ? 21 : x + 1, y); }},
        {"row 9 takes the pixel two rows on",
         {{kCentre + 2 * kGridSide, 1.0f}},
         [](const TBWImage& s, int32_t x, int32_t y) { return s.GetPixelMirrored(x, y + 2); }},
    };
    for (const TCase& c : cases) {
        TConvGrid g{};
        for (const auto& [i, w] : c.Weights)
            g[i] = w;
        ASSERT_TRUE(Conv15FilterBW(dest, source, g)) << c.Name;
        for (int32_t y = 0; y < 19; ++y) {
            for (int32_t x = 0; x < 23; ++x)
                ASSERT_NEAR(dest.GetPixelFast(x, y), c.Expected(source, x, y), 1e-4)
                    << c.Name << " " << x << " " << y;
        }
    }
}

// Narrow grids, full grids and grids with empty rows, at the border and in
// the interior, against the sums by their definition.
TEST(Conv15FilterBW, MatchesTheDefinitionEverywhere)
{
    TBWImage source, dest;
    source.SetSize(61, 47);
    FillRandom(source, 2);
    dest.SetSize(61, 47);
    // Nine columns, all fifteen, and a single column two to the left of the centre.
    for (const auto& [first, last] : {std::pair{3, 11}, std::pair{0, 14}, std::pair{5, 5}}) {
        TConvGrid g = RandomGrid(3u + static_cast<uint32_t>(first), first, last);
        // The tiny weights replace row 4 in all columns, also outside the chosen range. Reference
        // still adds them, but at 1e-20 they cannot reach the tolerance of 1e-3.
        for (int32_t k = 0; k < kGridSide; ++k)
            g[4 * kGridSide + k] = 1e-20f; // negligible: the row is skipped
        ASSERT_TRUE(Conv15FilterBW(dest, source, g));
        EXPECT_TRUE(test::NearPixels(dest, Reference(source, g), 1e-3)) << first << " " << last;
    }
}

TEST(Conv15FilterBW, LanesAndThreadsGiveTheSameResult)
{
    TBWImage source, one, other;
    source.SetSize(301, 97);
    FillRandom(source, 4);
    one.SetSize(301, 97);
    other.SetSize(301, 97);
    const TConvGrid g = RandomGrid(5, 0, 14);
    // The SSE permission is process-wide, so its value is kept and put back after the second run.
    const bool sse = platform::GetPermitSSE();
    {
        // The plain single-threaded run is the reference. Its guard ends with the block, before
        // the second run sets its own.
        const test::TThreadsGuard threads(false);
        platform::SetPermitSSE(false);
        ASSERT_TRUE(Conv15FilterBW(one, source, g));
    }
    const test::TThreadsGuard threads(true);
    platform::SetPermitSSE(true);
    ASSERT_TRUE(Conv15FilterBW(other, source, g));
    platform::SetPermitSSE(sse);
    EXPECT_TRUE(SamePixels(one, other));
}

// A cancelled run keeps its finished rows unblended and starts no further
// plane.
TEST(Conv15Filter, CancelSkipsTheBlendAndTheColourPlanes)
{
    test::TMaskedScene scene(40, 60, 6, 3, 2, false);
    TConvGrid g{};
    // With one tap on the right neighbour the filtered value at (3, 2) is the source at (4, 2),
    // which tells a filtered pixel from a blended one.
    g[kCentre + 1] = 1.0f;
    bool done = true;
    {
        // One thread takes the rows in order, so the sixth counted report cancels at a known
        // place.
        const test::TThreadsGuard threads(false);
        const test::TCancelAfter cancel(5);
        done = Conv15Filter(scene.Dest, &scene.Source, g);
    }
    EXPECT_FALSE(done);
    // Rows 0 .. 5 were computed and not blended: the unselected pixel holds
    // the result, not the source.
    EXPECT_EQ(scene.Dest.Main->GetPixel(3, 2), scene.Source.Main->GetPixel(4, 2));
    // Row 50 was not reached and keeps the fill of -1; red keeps -2 because its plane was not
    // started.
    EXPECT_EQ(scene.Dest.Main->GetPixel(3, 50), -1.0f);
    EXPECT_EQ(scene.Dest.Red->GetPixel(3, 2), -2.0f);
}

TEST(Conv15Filter, InPlaceAndColour)
{
    TAImage image, expected;
    test::MakeBlank(image, 50, 40, true);
    FillRandom(image, 7);
    test::MakeBlank(expected, 50, 40, true);
    const TConvGrid g = RandomGrid(8, 2, 12);
    ASSERT_TRUE(Conv15Filter(expected, &image, g));
    // This check must come before the in-place call, which overwrites the pixels Reference reads.
    // Blue is the plane checked, so the colour planes are covered too.
    EXPECT_TRUE(test::NearPixels(*expected.Blue, Reference(*image.Blue, g), 1e-3));
    ASSERT_TRUE(Conv15Filter(image, nullptr, g));
    EXPECT_TRUE(SamePixels(image, expected));
}

#if defined(ORVETICA_TEST_OPENCV)
// OpenCV's filter2D is the same correlation with the same reflection
// (BORDER_REFLECT_101); divided by the sum it is the grid convolution.
TEST(Conv15FilterBW, AgreesWithOpenCvFilter2D)
{
    TAImage sky;
    test::LoadSkyImage(sky);
    TBWImage& source = *sky.Main;
    TBWImage dest;
    dest.SetSize(source.Width, source.Height);
    for (const auto& [first, last] : {std::pair{3, 11}, std::pair{0, 14}}) {
        const TConvGrid g = RandomGrid(9u + static_cast<uint32_t>(first), first, last);
        ASSERT_TRUE(Conv15FilterBW(dest, source, g));
        // The matrix only wraps the grid's memory and does not copy it. The const_cast is needed
        // for the constructor; filter2D just reads the kernel.
        cv::Mat kernel(kGridSide, kGridSide, CV_32F, const_cast<float*>(g.data()));
        double sum = 0.0;
        for (const float w : g)
            sum += w;
        const cv::Mat src(source.Height, source.Width, CV_32F, source.Data);
        cv::Mat out;
        cv::filter2D(src, out, CV_32F, kernel, cv::Point(7, 7), 0.0, cv::BORDER_REFLECT_101);
        for (int32_t y = 0; y < source.Height; ++y) {
            for (int32_t x = 0; x < source.Width; ++x) {
                const double expected = out.at<float>(y, x) / sum;
                // filter2D does not normalise, hence the division by the sum. The tolerance grows
                // with the level, for float rounding on bright pixels, and keeps a floor of 1e-3
                // for dark ones.
                ASSERT_NEAR(dest.GetPixelFast(x, y), expected, 2e-5 * std::fabs(expected) + 1e-3)
                    << x << " " << y;
            }
        }
    }
}
#endif

} // namespace
} // namespace ov
