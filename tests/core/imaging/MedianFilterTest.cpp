/*
 * Checks the window median and the ring median. The shape helpers are tested first, because the
 * reference results further down are built from the window sizes, disc rows and ring point counts
 * they return. The filters are then compared pixel by pixel with a direct sort-free description of
 * the task: collect the reflected window or ring, take its middle value. Other tests cover
 * progress reports, in-place runs over colour planes and, where OpenCV is enabled, agreement with
 * its median.
 */
#include "imaging/MedianFilter.h"

#include "base/ImageProgressHook.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/RankTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// ---- Window shapes ----

TEST(MedianWindow, SizeIsMadeOddAndLimited)
{
    struct TCase
    {
        int32_t N, Size;
    };
    for (const TCase c : {TCase{-5, 1}, TCase{0, 1}, TCase{1, 1}, TCase{2, 3}, TCase{4, 5}, TCase{5, 5},
                          TCase{98, 99}, TCase{99, 99}, TCase{100, 99}, TCase{1000, 99}})
        EXPECT_EQ(MedianWindowSize(c.N), c.Size) << c.N;
}

// Each entry is the half width g of one window row, which covers 2 g + 1 pixels. Size 5 has rows
// of 3, 5, 5, 5 and 3, together 21 pixels. Size 3 has no corners cut off and equals the square.
TEST(MedianWindow, DiscRowsAndPixelCounts)
{
    EXPECT_EQ(MedianDiscHalfWidths(3), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(MedianDiscHalfWidths(5), (std::vector<int32_t>{1, 2, 2, 2, 1}));
    EXPECT_EQ(MedianDiscHalfWidths(9), (std::vector<int32_t>{1, 3, 4, 4, 4, 4, 4, 3, 1}));
    EXPECT_EQ(MedianDiscHalfWidths(11), (std::vector<int32_t>{2, 3, 4, 5, 5, 5, 5, 5, 4, 3, 2}));
    struct TCase
    {
        int32_t Size, Pixels;
    };
    for (const TCase c : {TCase{7, 37}, TCase{9, 65}, TCase{11, 97}, TCase{99, 7689}}) {
        const std::vector<int32_t> widths = MedianDiscHalfWidths(c.Size);
        const int32_t pixels = std::accumulate(widths.begin(), widths.end(), 0,
                                               [](int32_t sum, int32_t g) { return sum + 2 * g + 1; });
        EXPECT_EQ(pixels, c.Pixels) << c.Size;
    }
}

// The counts are odd, so a ring has a single middle value. They fit pi r rounded and then made
// odd, with 7 as the least: r = 5 gives 15.7, then 16, then 17. Huge radii stay at 149.
TEST(RingMedian, PointCounts)
{
    struct TCase
    {
        int32_t R, Points;
    };
    for (const TCase c : {TCase{-4, 7}, TCase{0, 7}, TCase{2, 7}, TCase{3, 9}, TCase{5, 17}, TCase{10, 31},
                          TCase{20, 63}, TCase{47, 149}, TCase{1000000000, 149}})
        EXPECT_EQ(RingPointCount(c.R), c.Points) << c.R;
}

// ---- Against the plain window median ----

// The median of every pixel's mirrored window.
void ReferenceMedian(const TBWImage& source, TBWImage& dest, const std::vector<int32_t>& widths)
{
    // The destination takes the size of the source here, so callers may pass an empty plane.
    dest.SetSize(source.Width, source.Height);
    for (int32_t y = 0; y < source.Height; ++y) {
        for (int32_t x = 0; x < source.Width; ++x)
            *dest.PixelPtr(x, y) = test::MiddleOf(test::MirroredWindow(source, x, y, widths));
    }
}

TEST(MedianFilterBW, EqualsTheWindowMedianForEveryShapeAndForm)
{
    struct TCase
    {
        int32_t W, H, N;
        bool Disc;
    };
    // Small planes put most windows across an edge; a plane of one or two
    // pixels reflects onto itself.
    const TCase cases[] = {{37, 23, 3, false}, {37, 23, 5, false},  {37, 23, 5, true},  {29, 31, 7, true},
                           {29, 31, 7, false}, {3, 2, 5, false},    {1, 1, 3, false},   {2, 9, 5, true},
                           {40, 12, 9, true},  {12, 40, 11, false}, {300, 7, 3, false}, {300, 7, 5, false}};
    for (const TCase& c : cases) {
        TBWImage source, expected;
        test::SizePlane(source, c.W, c.H);
        FillRandom(source, static_cast<uint32_t>(c.W * 100 + c.N));
        const int32_t size = MedianWindowSize(c.N);
        ReferenceMedian(source, expected, c.Disc ? MedianDiscHalfWidths(size) : test::SquareWidths(size / 2));
        // The same expected plane serves all four combinations of vector code and threads, so none
        // of them may differ even in the last bit.
        for (const bool vector : {false, true}) {
            for (const bool threads : {false, true}) {
                // Both guards have to be alive during the filter call, which is why they are named
                // objects and not temporaries.
                const test::TVectorGuard v(vector);
                const test::TThreadsGuard t(threads);
                TBWImage dest;
                // The fill with -1 makes pixels that the filter skips stand out.
                test::SizePlane(dest, c.W, c.H, -1.0f);
                EXPECT_TRUE(MedianFilterBW(dest, source, c.N, c.Disc, false));
                EXPECT_TRUE(SamePixels(dest, expected))
                    << c.W << " x " << c.H << ", n " << c.N << " disc " << c.Disc << " vector " << vector
                    << " threads " << threads;
            }
        }
    }
}

// For a median built from minimum and maximum steps, being right for all zeros and ones means
// being right for any values (the zero-one principle), so 512 patterns cover the 3 x 3 case
// completely.
TEST(MedianFilterBW, EveryPatternOfZerosAndOnesGivesItsMedian)
{
    // All 512 arrangements of a 3 x 3 window, each at the centre of its own
    // 3 x 3 plane.
    TBWImage source, dest;
    test::SizePlane(source, 3 * 512, 3);
    for (int32_t k = 0; k < 512; ++k) {
        // Bit i of k goes to column i % 3 and row i / 3 of its own small plane; bit 5, for
        // example, lands in column 2 of row 1.
        for (int32_t i = 0; i < 9; ++i)
            *source.PixelPtr(3 * k + i % 3, i / 3) = static_cast<float>((k >> i) & 1);
    }
    test::SizePlane(dest, source.Width, 3);
    ASSERT_TRUE(MedianFilterBW(dest, source, 3, false, false));
    for (int32_t k = 0; k < 512; ++k) {
        int32_t ones = 0;
        for (int32_t i = 0; i < 9; ++i)
            ones += (k >> i) & 1;
        // Only the centre column 3 k + 1 is read, because its window stays within the pattern's
        // three columns. With nine values the median is the fifth: k = 31 has five ones and gives
        // 1, k = 15 has four and gives 0.
        ASSERT_EQ(dest.GetPixelFast(3 * k + 1, 1), ones >= 5 ? 1.0f : 0.0f) << k;
    }
}

TEST(MedianFilterBW, SmallSizesCopyAndEvenSizesActAsTheNextOdd)
{
    TBWImage source, a, b;
    test::SizePlane(source, 33, 21);
    FillRandom(source, 3);
    for (const int32_t n : {0, 1, -3}) {
        test::SizePlane(a, 33, 21);
        MedianFilterBW(a, source, n, false, false);
        EXPECT_TRUE(SamePixels(a, source)) << n;
    }
    test::SizePlane(a, 33, 21);
    test::SizePlane(b, 33, 21);
    MedianFilterBW(a, source, 4, false, false);
    MedianFilterBW(b, source, 5, false, false);
    EXPECT_TRUE(SamePixels(a, b));
    // At size 3 the disc has the same nine pixels as the square, so the disc flag must make no
    // difference.
    MedianFilterBW(a, source, 3, true, false);
    MedianFilterBW(b, source, 3, false, false);
    EXPECT_TRUE(SamePixels(a, b));
}

TEST(MedianFilterBW, RemovesSpotsAndThinLinesAndKeepsTheirSurroundings)
{
    TBWImage source, dest;
    test::SizePlane(source, 20, 20, 100.0f);
    *source.PixelPtr(7, 7) = 5000.0f;
    for (int32_t x = 0; x < 20; ++x)
        *source.PixelPtr(x, 14) = 3000.0f;
    test::SizePlane(dest, 20, 20);
    // The spot fills one of nine window pixels and the line at most three. Both stay below the
    // five needed to move the median, so the background of 100 wins everywhere.
    MedianFilterBW(dest, source, 3, false, false);
    for (int32_t i = 0; i < dest.Count; ++i)
        ASSERT_EQ(dest.Data[i], 100.0f) << i;
}

TEST(MedianFilter, ColourInPlaceEqualsThePlaneDriverOnEachPlane)
{
    TAImage image, expected;
    test::MakeBlank(image, 41, 17, true);
    FillRandom(image, 8);
    image.CopyTo(expected);
    ASSERT_TRUE(MedianFilter(image, nullptr, 5, true, false));
    for (TBWImage* p : {expected.Main.get(), expected.Red.get(), expected.Blue.get()}) {
        // The reference needs a separate plane for the result, as the plane driver reads its
        // source while writing the destination.
        TBWImage filtered;
        test::SizePlane(filtered, p->Width, p->Height);
        MedianFilterBW(filtered, *p, 5, true, false);
        filtered.CopyDataTo(*p);
    }
    EXPECT_TRUE(SamePixels(image, expected));
}

TEST(MedianFilterBW, ReportsProgressOnlyWhenAsked)
{
    // Atomic because the filter may call the hook from several threads at once.
    std::atomic<int32_t> calls{0};
    SetImageProgressHook([&](int32_t, int32_t, int32_t, int32_t) {
        ++calls;
        return true;
    });
    TBWImage source, dest;
    test::SizePlane(source, 30, 30, 1.0f);
    test::SizePlane(dest, 30, 30);
    MedianFilterBW(dest, source, 3, false, false);
    EXPECT_EQ(calls.load(), 0);
    MedianFilterBW(dest, source, 3, false, true);
    // The plane has 30 rows, so this asks for at least one report per row without fixing the exact
    // number.
    EXPECT_GE(calls.load(), 30);
    calls = 0;
    // The ring filter has no progress flag and reports without being asked.
    RingMedianFilterBW(dest, source, 3);
    EXPECT_GE(calls.load(), 30);
    // The hook refers to the local counter and must be removed before the test returns. The checks
    // above are EXPECT and not ASSERT, so a failing one still reaches this line.
    ClearImageProgressHook();
}

// ---- Ring median ----

TEST(RingMedianFilterBW, RadiusZeroReadsThePixelItself)
{
    // With radius 0 the seven ring points all fall on the pixel itself, so their median is its own
    // value.
    TBWImage source, dest;
    test::SizePlane(source, 25, 14);
    FillRandom(source, 4);
    test::SizePlane(dest, 25, 14);
    ASSERT_TRUE(RingMedianFilterBW(dest, source, 0));
    EXPECT_TRUE(SamePixels(dest, source));
}

TEST(RingMedianFilterBW, EqualsTheMedianOfTheRingPoints)
{
    TBWImage source, dest;
    test::SizePlane(source, 31, 26);
    FillRandom(source, 5);
    test::SizePlane(dest, 31, 26);
    for (const int32_t r : {1, 3, 5, 12}) {
        ASSERT_TRUE(RingMedianFilterBW(dest, source, r));
        const int32_t m = RingPointCount(r);
        for (int32_t y = 0; y < source.Height; ++y) {
            for (int32_t x = 0; x < source.Width; ++x) {
                std::vector<float> ring;
                for (int32_t k = 0; k < m; ++k) {
                    // The angle and both offsets are narrowed to float at the same places on
                    // purpose of exact comparison: a different last bit could round a point to the
                    // neighbouring pixel.
                    const float a = static_cast<float>(k * 2.0 * std::numbers::pi / m);
                    const float dx = static_cast<float>(r * std::cos(static_cast<double>(a)));
                    const float dy = static_cast<float>(r * std::sin(static_cast<double>(a)));
                    // For r = 3 there are 9 points; k = 1 has the offsets 2.298 and 1.928, so from
                    // (10, 10) it reads (12, 12). Rounding is applied to the sum and not to the
                    // offset alone, since nearbyint takes halves to the even number and so depends
                    // on the position.
                    ring.push_back(source.GetPixelMirrored(static_cast<int32_t>(std::nearbyint(x + dx)),
                                                           static_cast<int32_t>(std::nearbyint(y + dy))));
                }
                ASSERT_EQ(dest.GetPixelFast(x, y), test::MiddleOf(ring)) << r << " at " << x << ", " << y;
            }
        }
    }
}

TEST(RingMedianFilter, RunsEveryPlaneInPlace)
{
    TAImage image;
    test::MakeBlank(image, 12, 12, true);
    test::FillPlaneWith(*image.Red, 7.0f);
    test::FillPlaneWith(*image.Blue, 9.0f);
    *image.Red->PixelPtr(5, 5) = 1000.0f;
    ASSERT_TRUE(RingMedianFilter(image, nullptr, 3));
    // A ring of radius 3 around the spot does not contain the spot itself, so only values of 7 are
    // read.
    EXPECT_EQ(image.Red->GetPixelFast(5, 5), 7.0f);
    EXPECT_EQ(image.Blue->GetPixelFast(0, 0), 9.0f);
}

#if defined(ORVETICA_TEST_OPENCV)
// OpenCV's medianBlur of a plane widened by its reflection (BORDER_REFLECT_101,
// the same reflection about the edge pixel): the same medians everywhere.
TEST(MedianFilterBW, MatchesOpenCVMedianBlur)
{
    TAImage image;
    test::LoadSkyImage(image);
    TBWImage& sky = *image.Main;
    // OpenCV's medianBlur accepts float planes only for sizes 3 and 5.
    for (const int32_t n : {3, 5}) {
        const int32_t h = n / 2;
        // The matrix only wraps the pixels of the sky plane without copying them, so the plane has
        // to outlive it.
        const cv::Mat from(sky.Height, sky.Width, CV_32F, sky.Data);
        cv::Mat padded, peer;
        // Widening by h keeps each window around an original pixel inside the padded plane, so
        // medianBlur's own border rule affects nothing that is compared. The original pixel (x, y)
        // is then found at (x + h, y + h).
        cv::copyMakeBorder(from, padded, h, h, h, h, cv::BORDER_REFLECT_101);
        cv::medianBlur(padded, peer, n);
        TBWImage dest;
        test::SizePlane(dest, sky.Width, sky.Height);
        ASSERT_TRUE(MedianFilterBW(dest, sky, n, false, false));
        for (int32_t y = 0; y < sky.Height; ++y) {
            for (int32_t x = 0; x < sky.Width; ++x)
                ASSERT_EQ(dest.GetPixelFast(x, y), peer.at<float>(y + h, x + h))
                    << n << " at " << x << ", " << y;
        }
    }
}
#endif

} // namespace
} // namespace ov
