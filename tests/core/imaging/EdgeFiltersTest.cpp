#include "imaging/EdgeFilters.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/GaussFilter.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TSseGuard;

enum class TOperator
{
    Sobel,
    Prewitt,
    Freeman,
    Kirsch
};

void RunOperator(TOperator op, TAImage& image, TBWImage* work, const TAImage* source, double width)
{
    switch (op) {
    case TOperator::Sobel:
        SobelFilter(image, work, source, true, width);
        break;
    case TOperator::Prewitt:
        SobelFilter(image, work, source, false, width);
        break;
    case TOperator::Freeman:
        FreemanFilter(image, work, source, true, width);
        break;
    case TOperator::Kirsch:
        FreemanFilter(image, work, source, false, width);
        break;
    }
}

constexpr TOperator kOperators[] = {TOperator::Sobel, TOperator::Prewitt, TOperator::Freeman,
                                    TOperator::Kirsch};

TEST(EdgeFilters, ConstantImageGivesZeroEverywhere)
{
    for (const TOperator op : kOperators) {
        for (const double width : {1.0, 3.0, 12.0}) {
            TAImage image;
            image.Resize(31, 23, false);
            test::FillPlaneWith(*image.Main, 777.0f);
            RunOperator(op, image, nullptr, nullptr, width);
            for (int i = 0; i < image.PixelCount(); ++i)
                ASSERT_NEAR(image.Main->Data[i], 0.0f, 1e-3f) << static_cast<int>(op) << " width " << width;
        }
    }
    TBWImage source, dest;
    source.SetSize(17, 9);
    dest.SetSize(17, 9);
    test::FillPlaneWith(source, 777.0f);
    LaplacianFilterBW(dest, source, true);
    for (int i = 0; i < dest.Count; ++i)
        ASSERT_EQ(dest.Data[i], 0.0f);
}

// The compass response by its definition: nine weights times nine values, summed.
float CompassReference(const TBWImage& p, int x, int y, bool freeman, double g)
{
    const float b = static_cast<float>(g * 0.34525);
    const float pw = freeman ? 2 * b : -1.5f * b;
    const float qw = freeman ? -2 * b : 2.5f * b;
    const float cw = freeman ? -4 * b : 0.0f;
    const int ring[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
    float best = -1e30f;
    for (int k = 0; k < 8; ++k) {
        float r = cw * p.GetPixelMirrored(x, y);
        for (int i = 0; i < 8; ++i) {
            const bool q = (i - k + 8) % 8 < 3;
            r += (q ? qw : pw) * p.GetPixelMirrored(x + ring[i][0], y + ring[i][1]);
        }
        best = std::max(best, r);
    }
    return std::max(best, 0.0f);
}

TEST(EdgeFilters, CompassOperatorsTakeTheStrongestOfEightOrientations)
{
    for (const bool freeman : {true, false}) {
        TAImage image, source;
        source.Resize(40, 30, false);
        FillRandom(*source.Main, 3);
        image.Resize(40, 30, false);
        FreemanFilter(image, nullptr, &source, freeman, 1.0);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const float expected = CompassReference(*source.Main, x, y, freeman, 1.0);
                ASSERT_NEAR(image.Main->GetPixel(x, y), expected, 1e-3f * (1 + std::fabs(expected)))
                    << (freeman ? "Freeman" : "Kirsch") << " at " << x << ", " << y;
            }
        }
    }
}

TEST(EdgeFilters, WidthBeyond200ActsAs200AndSmoothsIntoTheWorkPlane)
{
    TAImage source, a, b;
    source.Resize(60, 50, false);
    FillRandom(*source.Main, 4);
    a.Resize(60, 50, false);
    b.Resize(60, 50, false);
    TBWImage work;
    work.SetSize(60, 50);
    SobelFilter(a, &work, &source, true, 500);
    SobelFilter(b, nullptr, &source, true, 200);
    EXPECT_TRUE(SamePixels(a, b));
    TBWImage blurred;
    blurred.SetSize(60, 50);
    GaussFilterBW(blurred, source.Main.get(), 99.69, false, 1);
    EXPECT_TRUE(SamePixels(work, blurred));
}

TEST(EdgeFilters, FourLanesGiveTheScalarBits)
{
    TAImage source;
    source.Resize(97, 41, true);
    FillRandom(source, 5);
    for (const TOperator op : kOperators) {
        TAImage scalar, lanes;
        scalar.Resize(97, 41, true);
        lanes.Resize(97, 41, true);
        {
            const TSseGuard sse(false);
            RunOperator(op, scalar, nullptr, &source, 2.5);
        }
        {
            const TSseGuard sse(true);
            RunOperator(op, lanes, nullptr, &source, 2.5);
        }
        EXPECT_TRUE(SamePixels(scalar, lanes)) << static_cast<int>(op);
    }
}

TEST(EdgeFilters, MaskRowsBlendTheEdgeOperatorsOnly)
{
    TAImage original;
    original.Resize(30, 30, false);
    FillRandom(*original.Main, 6);
    TAImage full;
    original.CopyTo(full);
    SobelFilter(full, nullptr, nullptr, true, 1.0);

    TAImage masked;
    original.CopyTo(masked);
    masked.Mask.Allocate();
    for (int x = 0; x < 30; ++x) {
        masked.Mask.SetValue(x, 10, 65535);
        masked.Mask.SetValue(x, 11, 32768);
    }
    masked.Mask.SetValue(3, 12, 65535);
    SobelFilter(masked, nullptr, nullptr, true, 1.0);
    const float w = 32768 * (1.0f / 65535);
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(masked.Main->GetPixel(x, 10), full.Main->GetPixel(x, 10));
        EXPECT_FLOAT_EQ(masked.Main->GetPixel(x, 11),
                        full.Main->GetPixel(x, 11) * w + original.Main->GetPixel(x, 11) * (1 - w));
        // Row 12 is computed for every column, but only column 3 is selected.
        EXPECT_EQ(masked.Main->GetPixel(x, 12),
                  x == 3 ? full.Main->GetPixel(3, 12) : original.Main->GetPixel(x, 12));
        EXPECT_EQ(masked.Main->GetPixel(x, 13), original.Main->GetPixel(x, 13));
    }

    TBWImage lap, lapMasked;
    lap.SetSize(30, 30);
    lapMasked.SetSize(30, 30);
    lapMasked.SetMask(&masked.Mask);
    LaplacianFilterBW(lap, *original.Main, false);
    LaplacianFilterBW(lapMasked, *original.Main, false);
    EXPECT_TRUE(SamePixels(lap, lapMasked));
}

TEST(EdgeFilters, PlanesOfAnotherSizeAreLeftAlone)
{
    TBWImage dest, work, source;
    dest.SetSize(20, 20);
    work.SetSize(20, 20);
    source.SetSize(20, 21);
    test::FillPlaneWith(dest, 5.0f);
    SobelFilterBW(dest, work, source, true, 1.0);
    FreemanFilterBW(dest, work, source, true, 1.0);
    LaplacianFilterBW(dest, source, true);
    for (int i = 0; i < dest.Count; ++i)
        ASSERT_EQ(dest.Data[i], 5.0f);
}

#if defined(ORVETICA_TEST_OPENCV)

// A real frame: astropy's comp.fits, 440 x 300.
void LoadComp(TAImage& image)
{
    ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/fits/comp.fits", image), "");
}

TEST(EdgeFilters, SobelIsHalfOpenCvsGradientMagnitude)
{
    TAImage source;
    LoadComp(source);
    ASSERT_EQ(source.Width(), 440);
    for (const double width : {1.0, 5.0}) {
        TAImage image;
        image.Resize(source.Width(), source.Height(), false);
        TBWImage work;
        work.SetSize(source.Width(), source.Height());
        SobelFilter(image, &work, &source, true, width);
        // The operator reads the blurred source kept in the work plane, with
        // the gain 1 + (w - 1) / 4 on top of OpenCV's 3 x 3 kernels.
        const cv::Mat in(work.Height, work.Width, CV_32F, work.Data);
        cv::Mat dx, dy, magnitude;
        cv::Sobel(in, dx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
        cv::Sobel(in, dy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
        cv::magnitude(dx, dy, magnitude);
        const double gain = 1 + (width - 1) * 0.25;
        double largest = 0;
        cv::minMaxLoc(magnitude, nullptr, &largest);
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x)
                ASSERT_NEAR(image.Main->GetPixel(x, y), 0.5 * gain * magnitude.at<float>(y, x),
                            1e-5 * largest)
                    << width << " at " << x << ", " << y;
        }
    }
}

TEST(EdgeFilters, LaplacianIsOpenCvsFilter2DWithTheKernel)
{
    TAImage source;
    LoadComp(source);
    TBWImage dest;
    dest.SetSize(source.Width(), source.Height());
    LaplacianFilterBW(dest, *source.Main, true);
    const cv::Mat in(source.Height(), source.Width(), CV_32F, source.Main->Data);
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -1, -2, -1, -2, 12, -2, -1, -2, -1);
    cv::Mat expected;
    cv::filter2D(in, expected, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
    double largest = 0;
    cv::minMaxLoc(cv::abs(expected), nullptr, &largest);
    for (int y = 0; y < dest.Height; ++y) {
        for (int x = 0; x < dest.Width; ++x)
            ASSERT_NEAR(dest.GetPixel(x, y), expected.at<float>(y, x), 1e-5 * largest) << x << ", " << y;
    }
}

#endif

} // namespace
} // namespace ov
