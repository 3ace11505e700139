/*
 * Tests two convolutions that work tile by tile through Fourier transforms, comparing most results
 * with DirectFilter's plain sums. The 128 routine divides by the kernel's sum itself and offers
 * convolution, correlation and a Wiener filter. The 64 plane routine expects a kernel already
 * scaled by PrepareKernel64 and adds transparency and an adaptive mode; its image wrapper does the
 * scaling. Destinations are often filled with a marker first, so that pixels left unwritten show
 * up. Where an image is filtered in place, the separate-source result is computed first, because
 * the in-place call destroys the input.
 */
#include "imaging/ConvolveFFT.h"

#include "base/image/TAImage.h"
#include "core/imaging/ConvolutionTestSupport.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/Conv15Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace ov {
namespace {

using test::DirectFilter;
using test::FillRandom;
using test::NearPixels;
using test::SamePixels;
using test::TTestKernel;

// Kernel plane (its rows as given) from a test kernel.
void MakeKernelPlane(TBWImage& plane, const TTestKernel& k)
{
    plane.SetSize(k.W, k.H);
    for (int32_t j = 0; j < k.H; ++j) {
        for (int32_t i = 0; i < k.W; ++i)
            *plane.PixelPtr(i, j) = k.At(i, j);
    }
}

// Weights lie between 0 and 1, so the sum is positive and can serve as a divisor. The random
// values also make the kernel lopsided, which exposes a swapped direction.
TTestKernel RandomKernel(int32_t w, int32_t h, uint32_t seed)
{
    TTestKernel k{w, h, std::vector<float>(static_cast<size_t>(w) * h)};
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    for (float& v : k.K)
        v = dist(gen);
    return k;
}

void MakePlane(TBWImage& p, int32_t w, int32_t h, uint32_t seed)
{
    p.SetSize(w, h);
    FillRandom(p, seed);
}

// Largest magnitude, used to scale a tolerance to the image's level; 0 for an empty list.
double MaxAbs(const std::vector<double>& v)
{
    double m = 0.0;
    for (const double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// ---- 128 x 128 tiles ----

TEST(ConvolveFFT128BW, OnePixelKernelKeepsTheImage)
{
    // The single tap of 3 is divided by the sum 3 and becomes 1. Both sides of the image exceed
    // 128, so seams between tiles are covered as well.
    TBWImage source, dest, kernel;
    MakePlane(source, 150, 131, 1);
    dest.SetSize(150, 131);
    kernel.SetSize(1, 1);
    kernel.Fill(3.0f);
    EXPECT_TRUE(ConvolveFFT128BW(dest, source, kernel, true, false));
    EXPECT_TRUE(NearPixels(dest, test::PixelsOf(source), 1e-3));
}

// A tap right of the centre: the convolution moves the content right, the
// correlation left.
TEST(ConvolveFFT128BW, DirectShiftsRightCorrelationLeft)
{
    TBWImage source, dest, kernel;
    source.SetSize(60, 40);
    source.Fill(0.0f);
    *source.PixelPtr(30, 20) = 100.0f;
    // The taps 1 and 3 sum to 4, so the point of 100 splits into 25 at its own place and 75 one
    // pixel to the side.
    dest.SetSize(60, 40);
    kernel.SetSize(3, 3);
    kernel.Fill(0.0f);
    *kernel.PixelPtr(1, 1) = 1.0f;
    *kernel.PixelPtr(2, 1) = 3.0f;
    for (const bool direct : {true, false}) {
        ASSERT_TRUE(ConvolveFFT128BW(dest, source, kernel, direct, false));
        // Convolution carries the point towards the tap, to 31. Correlation reads the right
        // neighbour, so the point appears at 29.
        const int32_t moved = direct ? 31 : 29;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 60; ++x) {
                const float expected = y != 20 ? 0.0f : (x == 30 ? 25.0f : (x == moved ? 75.0f : 0.0f));
                ASSERT_NEAR(dest.GetPixelFast(x, y), expected, 1e-4) << direct << " " << x << " " << y;
            }
        }
    }
}

TEST(ConvolveFFT128BW, ConstantStaysInEveryMode)
{
    TBWImage source, dest, kernel;
    source.SetSize(200, 170);
    source.Fill(7.5f);
    dest.SetSize(200, 170);
    MakeKernelPlane(kernel, RandomKernel(9, 7, 2));
    for (const bool direct : {true, false}) {
        for (const bool wiener : {false, true}) {
            // Cleared before each mode, so a run that writes nothing cannot pass on the previous
            // result.
            dest.Fill(0.0f);
            ASSERT_TRUE(ConvolveFFT128BW(dest, source, kernel, direct, wiener));
            for (int32_t i = 0; i < dest.Count; ++i)
                ASSERT_NEAR(dest.Data[i], 7.5f, 1e-4) << direct << " " << wiener << " " << i;
        }
    }
}

// Taps beyond the first 85 rows and columns are not read, but they count in
// the divisor.
TEST(ConvolveFFT128BW, LargeKernelPlaneIsReadInItsFirst85RowsAndColumns)
{
    TBWImage source, dest, kernel;
    MakePlane(source, 100, 90, 3);
    dest.SetSize(100, 90);
    // The centre of the 85 x 85 part that is read is (42, 42), not the middle of the 90 x 90
    // plane. Column 88 and row 86 lie outside it, yet their taps raise the divisor to 1 + 1 + 2 =
    // 4, so the image comes back at a quarter.
    kernel.SetSize(90, 90);
    kernel.Fill(0.0f);
    *kernel.PixelPtr(42, 42) = 1.0f;
    *kernel.PixelPtr(88, 42) = 1.0f;
    *kernel.PixelPtr(42, 86) = 2.0f;
    ASSERT_TRUE(ConvolveFFT128BW(dest, source, kernel, true, false));
    std::vector<double> expected = test::PixelsOf(source);
    for (double& v : expected)
        v /= 4.0;
    EXPECT_TRUE(NearPixels(dest, expected, 1e-3));
}

// A 15 x 15 kernel on a real sky image, against the convolution by its
// definition.
TEST(ConvolveFFT128BW, MatchesTheDirectConvolutionOnASkyImage)
{
    TAImage image;
    ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/comp.fits", image), "");
    const TBWImage& source = *image.Main;
    TTestKernel k = RandomKernel(15, 15, 4);
    k.K[3] = -0.5f; // not symmetric, one negative tap
    TBWImage kernel, dest;
    MakeKernelPlane(kernel, k);
    dest.SetSize(source.Width, source.Height);
    for (const bool direct : {true, false}) {
        // DirectFilter's flag asks for correlation, the opposite of the routine's direct flag,
        // hence the negation.
        const std::vector<double> expected = DirectFilter(source, k, !direct, k.Sum());
        ASSERT_TRUE(ConvolveFFT128BW(dest, source, kernel, direct, false));
        // The error allowed is relative to the brightest expected pixel, because rounding in a
        // transform spreads from bright pixels over the whole tile.
        EXPECT_TRUE(NearPixels(dest, expected, 1e-5 * MaxAbs(expected))) << direct;
    }
}

// The Wiener filter with the grid's rows upside down in the kernel plane
// undoes the blur of the grid convolution: a star blurred off its place by a
// lopsided grid comes back to it, sharper.
TEST(ConvolveFFT128BW, WienerUndoesTheGridBlur)
{
    TAImage sharp;
    test::MakeBlank(sharp, 100, 100, false);
    sharp.Main->Fill(10.0f);
    *sharp.Main->PixelPtr(50, 50) = 1000.0f;
    TConvGrid grid{};
    for (int32_t j = 0; j < kGridSide; ++j) {
        for (int32_t i = 0; i < kGridSide; ++i) {
            // A Gaussian of sigma 1 with its peak at column 8.5 and row 6.3, that is 1.5 right of
            // and 0.7 above the grid's centre. As the grid is a correlation, it moves the star 1.5
            // left and 0.7 down.
            const double dx = i - 7.0 - 1.5, dy = j - 7.0 + 0.7;
            grid[j * kGridSide + i] = static_cast<float>(std::exp(-(dx * dx + dy * dy) / 2.0));
        }
    }
    TAImage blurred;
    test::MakeBlank(blurred, 100, 100, false);
    ASSERT_TRUE(Conv15Filter(blurred, &sharp, grid));
    TBWImage kernel;
    kernel.SetSize(kGridSide, kGridSide);
    // Row j of the grid goes to row 14 - j of the plane. Without this turn the vertical part of
    // the shift would not be undone.
    for (int32_t j = 0; j < kGridSide; ++j) {
        for (int32_t i = 0; i < kGridSide; ++i)
            *kernel.PixelPtr(i, kGridSide - 1 - j) = grid[j * kGridSide + i];
    }
    TAImage restored;
    test::MakeBlank(restored, 100, 100, false);
    ASSERT_TRUE(ConvolveFFT128(restored, &blurred, kernel, false, true));
    int32_t bx = 0, by = 0, rx = 0, ry = 0;
    blurred.Main->FindMaxPixel(bx, by);
    restored.Main->FindMaxPixel(rx, ry);
    // The blur has to move the peak, or finding it back at column 50 would prove nothing.
    EXPECT_NE(bx, 50);
    EXPECT_EQ(rx, 50);
    EXPECT_EQ(ry, 50);
    EXPECT_GT(restored.Main->GetPixel(50, 50), 2.0f * blurred.Main->GetPixel(bx, by));
    // The filter must leave the overall level alone; the sharp image's mean is 10 + 990 / 10000 =
    // 10.099.
    EXPECT_NEAR(restored.Main->Mean(), sharp.Main->Mean(), 0.01);
}

TEST(ConvolveFFT128BW, OneThreadGivesTheSameAsMany)
{
    TBWImage source, kernel, one, many;
    MakePlane(source, 300, 260, 6);
    MakeKernelPlane(kernel, RandomKernel(11, 11, 7));
    one.SetSize(300, 260);
    many.SetSize(300, 260);
    // Each guard lives in its own block, so the two settings do not overlap. The results must be
    // equal to the bit, in Wiener mode too, whatever order the tiles finish in.
    for (const bool wiener : {false, true}) {
        {
            const test::TThreadsGuard threads(false);
            ASSERT_TRUE(ConvolveFFT128BW(one, source, kernel, true, wiener));
        }
        {
            const test::TThreadsGuard threads(true);
            ASSERT_TRUE(ConvolveFFT128BW(many, source, kernel, true, wiener));
        }
        EXPECT_TRUE(SamePixels(one, many)) << wiener;
    }
}

// A selection of a few rows: tile rows far from it are skipped, and inside
// the blend range unselected pixels take the source.
TEST(ConvolveFFT128BW, SelectionLimitsTheWork)
{
    // Only pixel (100, 300) is selected, in an image far taller than a tile, so the top and bottom
    // tile rows have nothing to do.
    test::TMaskedScene scene(200, 600, 8, 100, 300, true);
    const TBWImage& source = *scene.Source.Main;
    TBWImage& dest = *scene.Dest.Main;
    TBWImage kernel;
    MakeKernelPlane(kernel, RandomKernel(5, 5, 9));
    ASSERT_TRUE(ConvolveFFT128BW(dest, source, kernel, true, false));
    // Rows 0 and 599 keep the marker -1: skipped rows are neither filtered nor given the source. A
    // caller that needs them filled has to do it beforehand.
    EXPECT_EQ(dest.GetPixel(10, 0), -1.0f);
    EXPECT_EQ(dest.GetPixel(10, 599), -1.0f);
    // Unselected pixels in the selection's own row, and 50 rows above it, hold the source exactly;
    // only the selected pixel changes.
    EXPECT_EQ(dest.GetPixel(10, 300), source.GetPixel(10, 300));
    EXPECT_EQ(dest.GetPixel(100, 250), source.GetPixel(100, 250));
    EXPECT_NE(dest.GetPixel(100, 300), source.GetPixel(100, 300));
}

TEST(ConvolveFFT128, CancelStopsAfterTheMainPlaneAndStillBlends)
{
    test::TMaskedScene scene(400, 300, 10, 200, 150, true);
    TBWImage kernel;
    MakeKernelPlane(kernel, RandomKernel(5, 5, 11));
    bool done = true;
    {
        const test::TThreadsGuard threads(false);
        // The third counted report cancels, during the main plane. A single thread keeps the
        // reports in order.
        const test::TCancelAfter cancel(2);
        done = ConvolveFFT128(scene.Dest, &scene.Source, kernel, true, false);
    }
    EXPECT_FALSE(done);
    // The blend returned the unselected pixels of the rows around the
    // selection to the source, finished or not.
    EXPECT_EQ(scene.Dest.Main->GetPixel(5, 150), scene.Source.Main->GetPixel(5, 150));
    EXPECT_EQ(scene.Dest.Main->GetPixel(395, 150), scene.Source.Main->GetPixel(395, 150));
    // Red and blue keep their markers, so neither filtering nor blending began on them.
    EXPECT_EQ(scene.Dest.Red->GetPixel(5, 150), -2.0f);
    EXPECT_EQ(scene.Dest.Blue->GetPixel(5, 150), -3.0f);
}

TEST(ConvolveFFT128, InPlaceWorksFromACopy)
{
    TAImage image, expected;
    test::MakeBlank(image, 140, 120, true);
    FillRandom(image, 12);
    test::MakeBlank(expected, 140, 120, true);
    TBWImage kernel;
    MakeKernelPlane(kernel, RandomKernel(7, 7, 13));
    // With neighbouring tiles sharing input pixels, an in-place run that read its own output would
    // go wrong at the seams. The exact comparison with this separate run would show it.
    ASSERT_TRUE(ConvolveFFT128(expected, &image, kernel, true, false));
    ASSERT_TRUE(ConvolveFFT128(image, nullptr, kernel, true, false));
    EXPECT_TRUE(SamePixels(image, expected));
}

// ---- 64 x 64 tiles ----

// The kernel as ConvolveFFT64 hands it on: scaled to sum 1/16384.
void PrepareKernel64(TBWImage& plane, const TTestKernel& k)
{
    MakeKernelPlane(plane, k);
    // Scales the plane only; k keeps its weights, so the references divide by k.Sum(). That sum
    // must not be 0.
    plane.MultiplyConstant(1.0 / (k.Sum() * 16384.0));
}

TEST(ConvolveFFT64BW, SmallImageIsOneMirroredTile)
{
    // The image is smaller than one tile, and the 7 x 7 kernel reaches 3 pixels past each edge, so
    // much of the result rests on mirrored reads.
    TBWImage source, dest, kernel;
    MakePlane(source, 10, 10, 20);
    dest.SetSize(10, 10);
    dest.Fill(-1.0f);
    const TTestKernel k = RandomKernel(7, 7, 21);
    PrepareKernel64(kernel, k);
    for (const bool lanes : {false, true}) {
        ConvolveFFT64BW(dest, source, kernel, 0, 0, lanes, false);
        EXPECT_TRUE(NearPixels(dest, DirectFilter(source, k, false, k.Sum()), 0.05)) << lanes;
    }
}

TEST(ConvolveFFT64BW, ManyTilesMatchTheDirectConvolution)
{
    TBWImage source, dest, kernel;
    MakePlane(source, 230, 170, 22);
    dest.SetSize(230, 170);
    // A side of 31 reaches 15 pixels each way, leaving at most 64 - 30 = 34 columns of a tile free
    // of wrap-around. The image therefore needs several tiles in both directions.
    const TTestKernel k = RandomKernel(31, 31, 23);
    PrepareKernel64(kernel, k);
    const std::vector<double> expected = DirectFilter(source, k, false, k.Sum());
    for (const bool lanes : {false, true}) {
        // Refilled for each pass, so a tile left out by the lanes shows as -1 instead of the
        // scalar result.
        dest.Fill(-1.0f);
        ConvolveFFT64BW(dest, source, kernel, 0, 0, lanes, false);
        EXPECT_TRUE(NearPixels(dest, expected, 0.05)) << lanes;
    }
}

TEST(ConvolveFFT64BW, NonSquareKernelLeavesTheDestination)
{
    TBWImage source, dest, kernel;
    MakePlane(source, 50, 40, 24);
    dest.SetSize(50, 40);
    dest.Fill(-1.0f);
    // The 7 x 5 kernel is refused without any return value to tell the caller; the untouched
    // marker is the only sign.
    PrepareKernel64(kernel, RandomKernel(7, 5, 25));
    ConvolveFFT64BW(dest, source, kernel, 0, 0, false, false);
    for (int32_t i = 0; i < dest.Count; ++i)
        ASSERT_EQ(dest.Data[i], -1.0f);
}

// Transparency 100 gives the source back, 0 the filtered plane, between the
// two in proportion.
TEST(ConvolveFFT64BW, TransparencyMixesInTheSource)
{
    TBWImage source, dest, kernel;
    MakePlane(source, 90, 70, 26);
    dest.SetSize(90, 70);
    const TTestKernel k = RandomKernel(9, 9, 27);
    PrepareKernel64(kernel, k);
    const std::vector<double> filtered = DirectFilter(source, k, false, k.Sum());
    for (const int32_t t : {0, 30, 100}) {
        // The 0 before t turns the adaptive mode off, so t alone sets the mix: at 30 the result is
        // 0.7 of the filtered value plus 0.3 of the source.
        ConvolveFFT64BW(dest, source, kernel, 0, t, true, false);
        std::vector<double> expected(filtered.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = filtered[i] + t / 100.0 * (source.Data[i] - filtered[i]);
        EXPECT_TRUE(NearPixels(dest, expected, 0.05)) << t;
    }
}

// A dark plane with one bright square, and a strip of small distinct values
// far away that holds the percentile spread of the plane at 1: at the
// square's edges the adaptive low-pass keeps the source and the adaptive
// high-pass takes 1 - d of its result; where the structure is flat the
// low-pass is the plain filter with transparency, the high-pass the source.
TEST(ConvolveFFT64BW, AdaptiveModeFollowsTheStructure)
{
    TBWImage source, dest, filtered, kernel;
    source.SetSize(120, 100);
    source.Fill(0.0f);
    // The strip holds 1200 distinct values from 0 to just below 1, a tenth of the plane. It ends
    // 30 rows above the square, beyond the kernel's reach of 7.
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 120; ++x)
            *source.PixelPtr(x, y) = static_cast<float>(y * 120 + x) / 1200.0f;
    }
    for (int32_t y = 40; y < 60; ++y) {
        for (int32_t x = 50; x < 70; ++x)
            *source.PixelPtr(x, y) = 1000.0f;
    }
    dest.SetSize(120, 100);
    filtered.SetSize(120, 100);
    PrepareKernel64(kernel, RandomKernel(15, 15, 28));
    // A plain run without adaptive mode or transparency supplies the values that the adaptive
    // results are worked out from.
    ConvolveFFT64BW(filtered, source, kernel, 0, 0, false, false);
    // Column 45 lies 5 left of the square. The kernel reaches column 52 and so picks up columns 50
    // to 52, giving a clear response where the source is 0.
    const float res = filtered.GetPixel(45, 50);
    ASSERT_GT(res, 1.0f); // the kernel reaches the square
    for (const bool highpass : {false, true}) {
        ConvolveFFT64BW(dest, source, kernel, 100, 30, false, highpass);
        const float edge = filtered.GetPixel(50, 50);
        if (highpass) {
            // With transparency 30 the high-pass moves 0.7 of the way from the source's 1000 to
            // the filtered value at the edge.
            EXPECT_NEAR(dest.GetPixel(50, 50), 1000.0f + 0.7f * (edge - 1000.0f), 0.01f);
            EXPECT_EQ(dest.GetPixel(45, 50), 0.0f);
        } else {
            EXPECT_EQ(dest.GetPixel(50, 50), 1000.0f);
            // The source is 0 here, so its share of 0.3 adds nothing and 0.7 of the filtered value
            // remains.
            EXPECT_NEAR(dest.GetPixel(45, 50), 0.7f * res, 1e-3f);
        }
    }
}

// Kernels below 7 x 7 in adaptive mode read only inside the tile.
TEST(ConvolveFFT64BW, SmallKernelsInAdaptiveMode)
{
    TBWImage source, dest, kernel;
    MakePlane(source, 150, 90, 29);
    dest.SetSize(150, 90);
    for (const int32_t side : {1, 3, 5}) {
        PrepareKernel64(kernel, RandomKernel(side, side, 30));
        for (const bool lanes : {false, true}) {
            // NaN stays visible both in a pixel that is never written and in a result computed
            // from one, so the finite check catches either.
            dest.Fill(std::nanf(""));
            ConvolveFFT64BW(dest, source, kernel, 100, 20, lanes, false);
            for (int32_t i = 0; i < dest.Count; ++i)
                ASSERT_TRUE(std::isfinite(dest.Data[i])) << side << " " << i;
        }
    }
}

TEST(ConvolveFFT64BW, LanesAndThreadsGiveTheSameResult)
{
    TBWImage source, kernel, reference, other;
    MakePlane(source, 400, 300, 31);
    PrepareKernel64(kernel, RandomKernel(21, 21, 32));
    reference.SetSize(400, 300);
    other.SetSize(400, 300);
    {
        const test::TThreadsGuard threads(false);
        // Scalar and on one thread: the reference for both later runs.
        ConvolveFFT64BW(reference, source, kernel, 60, 10, false, false);
    }
    const test::TThreadsGuard threads(true);
    ConvolveFFT64BW(other, source, kernel, 60, 10, false, false);
    // Threads must not change a bit, while the lanes may differ by rounding, hence the tolerance
    // in their check.
    EXPECT_TRUE(SamePixels(reference, other));
    ConvolveFFT64BW(other, source, kernel, 60, 10, true, false);
    EXPECT_TRUE(NearPixels(other, test::PixelsOf(reference), 1e-3));
}

// Outside the selection's rows (widened by 64) the destination takes the
// source.
TEST(ConvolveFFT64BW, SourceIsCopiedOutsideTheSelection)
{
    test::TMaskedScene scene(100, 400, 33, 50, 200, true);
    const TBWImage& source = *scene.Source.Main;
    TBWImage& dest = *scene.Dest.Main;
    TBWImage kernel;
    PrepareKernel64(kernel, RandomKernel(7, 7, 34));
    // The selection is row 200, so rows 136 to 264 are worked on and the others are copied. This
    // differs from the 128 routine, which leaves far rows as they were.
    ConvolveFFT64BW(dest, source, kernel, 0, 0, false, false);
    for (int32_t y = 0; y < 400; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            // The one selected pixel is left out of the comparison and checked after the loop,
            // where it must differ.
            if (x == 50 && y == 200) continue;
            ASSERT_EQ(dest.GetPixel(x, y), source.GetPixel(x, y)) << x << " " << y;
        }
    }
    EXPECT_NE(dest.GetPixel(50, 200), source.GetPixel(50, 200));
}

// The wrapper scales the caller's kernel and filters every colour plane, in
// place when no source is given.
TEST(ConvolveFFT64, ScalesTheKernelAndFiltersEveryPlane)
{
    TAImage image, expected;
    test::MakeBlank(image, 80, 60, true);
    FillRandom(image, 35);
    test::MakeBlank(expected, 80, 60, true);
    const TTestKernel k = RandomKernel(9, 9, 36);
    TBWImage kernel;
    MakeKernelPlane(kernel, k);
    ConvolveFFT64(expected, &image, kernel, 0, 0, false);
    // The wrapper scales the caller's own kernel plane and leaves it scaled.
    EXPECT_NEAR(kernel.Sum(), 1.0 / 16384.0, 1e-9);
    for (const auto plane : {&TAImage::Main, &TAImage::Red, &TAImage::Blue})
        EXPECT_TRUE(NearPixels(*(expected.*plane), DirectFilter(*(image.*plane), k, false, k.Sum()), 0.05));
    // Rebuilt from k so that both calls start from identical weights, as the exact comparison
    // needs.
    MakeKernelPlane(kernel, k);
    ConvolveFFT64(image, nullptr, kernel, 0, 0, false);
    EXPECT_TRUE(SamePixels(image, expected));
}

} // namespace
} // namespace ov
