/*
 * Compares the square and disc averaging filters with means worked out independently. WindowMean
 * adds up a window pixel by pixel and serves as the reference for the square filter and for
 * Average5, while the disc is checked through its response to a single bright pixel. Further tests
 * cover odd and even sizes, threading, filtering in place and a cancelled run on a masked image.
 * Where OpenCV is available, its blur gives a second reference on a sky image.
 */
#include "imaging/AverageFilter.h"

#include "base/image/TAImage.h"
#include "core/imaging/ConvolutionTestSupport.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// The mean of the (2b + 1)^2 window about (X, Y), mirrored at the edges.
double WindowMean(const TBWImage& p, int32_t x, int32_t y, int32_t n)
{
    // For n = 3, b is 1 and nine pixels are divided by 9. The divisor fits the window only for odd
    // n: an even one would add (n + 1)^2 pixels but divide by n^2, so the callers pass 3 or 5.
    const int32_t b = n / 2;
    double s = 0.0;
    for (int32_t j = -b; j <= b; ++j) {
        for (int32_t i = -b; i <= b; ++i)
            s += p.GetPixelMirrored(x + i, y + j);
    }
    return s / (n * n);
}

TEST(AverageFilterBW, SquareMeansByDefinition)
{
    TBWImage source, dest;
    // On a 3 x 3 plane the window of 3 reaches past the edge everywhere but at the centre, so
    // eight of the nine results depend on mirroring.
    source.SetSize(3, 3);
    FillRandom(source, 1);
    dest.SetSize(3, 3);
    ASSERT_TRUE(AverageFilterBW(dest, source, 3, false));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_NEAR(dest.GetPixelFast(x, y), WindowMean(source, x, y, 3), 1e-3) << x << " " << y;
    }
    // A window of one pixel has that pixel as its mean, so the disc form must return the source
    // unchanged as well.
    ASSERT_TRUE(AverageFilterBW(dest, source, 1, true));
    EXPECT_TRUE(SamePixels(dest, source));
    // Sizes beyond 99 are 99; 0 and below are 1.
    ASSERT_TRUE(AverageFilterBW(dest, source, -4, false));
    EXPECT_TRUE(SamePixels(dest, source));
}

// An even size acts as the next odd one: window, kernel and divisor.
TEST(AverageFilterBW, EvenSizesActAsTheNextOdd)
{
    TBWImage source, even, odd;
    source.SetSize(40, 30);
    FillRandom(source, 2);
    even.SetSize(40, 30);
    odd.SetSize(40, 30);
    for (const bool disc : {false, true}) {
        for (const int32_t n : {2, 4, 10}) {
            ASSERT_TRUE(AverageFilterBW(even, source, n, disc));
            ASSERT_TRUE(AverageFilterBW(odd, source, n + 1, disc));
            EXPECT_TRUE(SamePixels(even, odd)) << n << " " << disc;
        }
    }
}

// The disc of 5: corners (q = 2.83) weigh 0.172, q = 2.24 weighs 0.764, the
// 13 pixels within 2 weigh 1; raw sum 19.797, scaled to 25.
TEST(AverageFilterBW, DiscWeights)
{
    // A single bright pixel makes the result a picture of the kernel. Its value of 25 cancels the
    // division by 5 x 5, so each result is the weight times 25 / 19.797 = 1.263: about 0.965 for
    // 0.764 and 0.217 for 0.172.
    TBWImage source, dest;
    source.SetSize(21, 21);
    source.Fill(0.0f);
    *source.PixelPtr(10, 10) = 25.0f;
    dest.SetSize(21, 21);
    ASSERT_TRUE(AverageFilterBW(dest, source, 5, true));
    const double scale = 25.0 / 19.797;
    EXPECT_NEAR(dest.GetPixel(10, 10), 1.0 * scale, 1e-3);
    EXPECT_NEAR(dest.GetPixel(12, 10), 1.0 * scale, 1e-3);
    EXPECT_NEAR(dest.GetPixel(12, 11), 0.764 * scale, 1e-3);
    EXPECT_NEAR(dest.GetPixel(12, 12), 0.172 * scale, 1e-3);
    // Three columns away is outside the window of 5.
    EXPECT_EQ(dest.GetPixel(13, 10), 0.0f);
    // Scaling the weights to 25 keeps the total brightness. The bright pixel is far enough from
    // the edges for the whole kernel to fit.
    EXPECT_NEAR(dest.Sum(), 25.0, 1e-3);
}

TEST(AverageFilter, ThreadsDoNotChangeTheResultAndColourPlanesFollow)
{
    TAImage source, one, many;
    test::MakeBlank(source, 130, 90, true);
    FillRandom(source, 3);
    test::MakeBlank(one, 130, 90, true);
    test::MakeBlank(many, 130, 90, true);
    for (const bool disc : {false, true}) {
        {
            // The inner block ends this guard before the one for the threaded run is made.
            const test::TThreadsGuard threads(false);
            ASSERT_TRUE(AverageFilter(one, &source, 7, disc));
        }
        const test::TThreadsGuard threads(true);
        ASSERT_TRUE(AverageFilter(many, &source, 7, disc));
        EXPECT_TRUE(SamePixels(one, many)) << disc;
    }
    TBWImage blue;
    blue.SetSize(130, 90);
    // The last pass of the loop ran with the disc, so "one" holds the disc result and the calls
    // from here on must ask for the disc too.
    ASSERT_TRUE(AverageFilterBW(blue, *source.Blue, 7, true));
    EXPECT_TRUE(SamePixels(*one.Blue, blue));
    // Without a source the image is filtered in place. This comes last because it overwrites the
    // source.
    ASSERT_TRUE(AverageFilter(source, nullptr, 7, true));
    EXPECT_TRUE(SamePixels(source, one));
}

// A cancel stops the rows but the blend still runs.
TEST(AverageFilter, CancelStillBlends)
{
    test::TMaskedScene scene(30, 60, 4, 5, 50, false);
    bool done = true;
    {
        // With one thread the rows run in order, so the cancel falls after row 1 and long before
        // row 50.
        const test::TThreadsGuard threads(false);
        const test::TCancelAfter cancel(3);
        done = AverageFilter(scene.Dest, &scene.Source, 3, false);
    }
    EXPECT_FALSE(done);
    const TBWImage& source = *scene.Source.Main;
    const TBWImage& dest = *scene.Dest.Main;
    // Row 50 was not averaged, yet the blend has put the source back at x = 5, while x = 6 keeps
    // its -1. Row 1 was finished before the cancel, and the red plane still holds its -2 there.
    EXPECT_EQ(dest.GetPixel(5, 50), source.GetPixel(5, 50));
    EXPECT_EQ(dest.GetPixel(6, 50), -1.0f);
    EXPECT_NEAR(dest.GetPixel(6, 1), WindowMean(source, 6, 1, 3), 1e-3);
    EXPECT_EQ(scene.Dest.Red->GetPixel(6, 1), -2.0f);
}

TEST(Average5, IsTheFiveByFiveMean)
{
    TBWImage plane;
    plane.SetSize(17, 13);
    FillRandom(plane, 5);
    // Average5 overwrites its plane, so the reference needs a copy taken beforehand.
    const std::unique_ptr<TBWImage> before = plane.Clone();
    Average5(plane);
    for (int32_t y = 0; y < 13; ++y) {
        for (int32_t x = 0; x < 17; ++x)
            ASSERT_NEAR(plane.GetPixelFast(x, y), WindowMean(*before, x, y, 5), 1e-3) << x << " " << y;
    }
}

#if defined(ORVETICA_TEST_OPENCV)
// cv::blur with the same reflection: the same means up to the order of the
// float additions.
TEST(AverageFilterBW, AgreesWithOpenCvBlur)
{
    TAImage sky;
    test::LoadSkyImage(sky);
    TBWImage& source = *sky.Main;
    TBWImage dest;
    dest.SetSize(source.Width, source.Height);
    // The matrix uses the plane's memory without copying it, so the source has to stay alive and
    // unchanged while src is in use.
    const cv::Mat src(source.Height, source.Width, CV_32F, source.Data);
    for (const int32_t n : {3, 5, 25}) {
        ASSERT_TRUE(AverageFilterBW(dest, source, n, false));
        cv::Mat out;
        cv::blur(src, out, cv::Size(n, n), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
        for (int32_t y = 0; y < source.Height; ++y) {
            for (int32_t x = 0; x < source.Width; ++x)
                ASSERT_NEAR(dest.GetPixelFast(x, y), out.at<float>(y, x),
                            1e-5 * std::fabs(out.at<float>(y, x)))
                    << n << " " << x << " " << y;
        }
    }
}
#endif

} // namespace
} // namespace ov
