// Coregistration: the affine map from point pairs (with its refusals and
// the two-point mode) and the resampling of colour and mono sources.

#include "imaging/Coregistration.h"
#include "base/geometry/TPoly2D.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdint>

namespace ov::test::coregistration_test {

// One row holds three reference points (x, y), the source points (sx, sy) they must land on, the
// expected return value and the expected map. The map runs from reference to source: sx = Xx * x +
// Xy * y + X0 and sy = Yx * x + Yy * y + Y0.
struct TPointCase
{
    const char* Name;
    double x1, y1, x2, y2, x3, y3;
    double sx1, sy1, sx2, sy2, sx3, sy3;
    bool Ok;
    TAffineMap Expected;
};

TEST(Coregistration, AffineMapFromThreePointPairs)
{
    // The shift row gives sx = x + 5 and sy = y - 3, so (100, 0) lands on (105, -3). The third row
    // is a real triangle, yet a refusal is expected because points two and three share y = 50.
    const TPointCase cases[] = {
        {"shift", 0, 0, 100, 0, 0, 100, 5, -3, 105, -3, 5, 97, true, {1, 0, 5, 0, 1, -3}},
        {"collinear", 0, 0, 100, 0, 50, 0, 1, 1, 2, 2, 3, 3, false, {}},
        {"second and third on one row", 0, 0, 100, 50, 0, 50, 0, 0, 100, 50, 0, 50, false, {}},
        {"scale", 10, 20, 200, 30, 40, 180, 20, 40, 400, 60, 80, 360, true, {2, 0, 0, 0, 2, 0}},
    };
    for (const TPointCase& c : cases) {
        TAffineMap m;
        ASSERT_EQ(SolveAffineFrom3Points(c.x1, c.y1, c.sx1, c.sy1, c.x2, c.y2, c.sx2, c.sy2, c.x3, c.y3,
                                         c.sx3, c.sy3, m),
                  c.Ok)
            << c.Name;
        // A refused row has an empty Expected, so comparing m with it would mean nothing.
        if (!c.Ok) continue;
        EXPECT_NEAR(m.Xx, c.Expected.Xx, 1e-6) << c.Name;
        EXPECT_NEAR(m.Xy, c.Expected.Xy, 1e-6) << c.Name;
        // Offsets get ten times the tolerance of the factors, because a factor's error is
        // multiplied by coordinates of up to 200 before it shows in an offset.
        EXPECT_NEAR(m.X0, c.Expected.X0, 1e-5) << c.Name;
        EXPECT_NEAR(m.Yx, c.Expected.Yx, 1e-6) << c.Name;
        EXPECT_NEAR(m.Yy, c.Expected.Yy, 1e-6) << c.Name;
        EXPECT_NEAR(m.Y0, c.Expected.Y0, 1e-5) << c.Name;
    }
}

// The result is the first point plus the difference (dx, dy) turned to (-dy, dx). From (20, 10) to
// (20, 110) the difference is (0, 100), which turns to (-100, 0) and gives (-80, 10).
TEST(Coregistration, PerpendicularPointTurnsByAQuarter)
{
    double px, py;
    PerpendicularPoint(10, 10, 110, 10, px, py);
    EXPECT_EQ(px, 10);
    EXPECT_EQ(py, 110);
    PerpendicularPoint(20, 10, 20, 110, px, py);
    EXPECT_EQ(px, -80);
    EXPECT_EQ(py, 10);
}

// The target is a flat 42 and has the size of the random source, so a written pixel stands out
// from an untouched one.
class CoregisterImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source_.Resize(120, 130, true);
        FillRandom(source_, 21);
        dest_.Resize(120, 130, true);
        Fill(dest_, 42.0f);
    }
    static void Fill(TAImage& image, float v)
    {
        FillPlaneWith(*image.Main, v);
        if (image.IsColor()) {
            FillPlaneWith(*image.Red, v);
            FillPlaneWith(*image.Blue, v);
        }
    }
    TAImage source_;
    TAImage dest_;
};

TEST_F(CoregisterImages, RefusedPointsChangeNothing)
{
    TAImage before;
    dest_.CopyTo(before);
    // Arguments are grouped by axis: three x, then three y, first for the reference and then for
    // the source. This call puts the reference points on one line; the next gives points two and
    // three the same y.
    EXPECT_FALSE(dest_.CoregisterFromPoints(source_, 0, 100, 50, 0, 0, 0, 1, 2, 3, 1, 2, 3));
    EXPECT_FALSE(dest_.CoregisterFromPoints(source_, 0, 100, 0, 0, 50, 50, 0, 100, 0, 0, 50, 50));
    EXPECT_TRUE(SamePixels(dest_, before));
}

TEST_F(CoregisterImages, TwoPointModeTurnsByAQuarter)
{
    // Reference (10, 10), (110, 10); source (20, 10), (20, 110): X = 30 - y, Y = x.
    ASSERT_TRUE(dest_.CoregisterFromPoints(source_, 10, 110, 0, 10, 10, 0, 20, 20, 0, 10, 110, 0));
    // Rows stay at or below 30 so that 30 - y lies inside the source: (50, 20) reads (10, 50). The
    // later check at (5, 40) maps to X = -10 and so falls outside.
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{50, 20}, std::pair{100, 5}}) {
        EXPECT_FLOAT_EQ(dest_.Main->GetPixel(x, y), source_.Main->GetPixel(30 - y, x)) << x << " " << y;
        EXPECT_FLOAT_EQ(dest_.Blue->GetPixel(x, y), source_.Blue->GetPixel(30 - y, x)) << x << " " << y;
    }
    // Positions left of the source read its out-of-range value.
    EXPECT_EQ(dest_.Main->GetPixel(5, 40), 0.0f);
}

TEST_F(CoregisterImages, MonoSourceFeedsAllThreePlanes)
{
    TAImage mono;
    mono.Resize(120, 130, false);
    FillRandom(*mono.Main, 8);
    // The four linear factors come first, row by row, then both offsets. Here X = x + 2 and Y = y
    // - 1, so (30, 40) reads (32, 39).
    EXPECT_TRUE(dest_.CoregisterAffine(mono, 1.0f, 0.0f, 0.0f, 1.0f, 2.0f, -1.0f));
    EXPECT_FLOAT_EQ(dest_.Main->GetPixel(30, 40), mono.Main->GetPixel(32, 39));
    EXPECT_TRUE(SamePixels(*dest_.Red, *dest_.Main));
    EXPECT_TRUE(SamePixels(*dest_.Blue, *dest_.Main));
}

TEST_F(CoregisterImages, ThreadCountDoesNotChangeThePixels)
{
    TAImage one;
    one.Resize(120, 130, true);
    {
        // The inner block ends this guard before the second is created, so the two thread settings
        // do not overlap.
        const TThreadsGuard threads(false);
        // Turn, shear and fractional offsets make the pixels interpolated mixes, where a
        // difference between the thread settings would show; a whole-pixel shift would merely copy
        // values.
        one.CoregisterAffine(source_, 0.9f, 0.2f, -0.15f, 1.05f, 3.3f, -2.7f);
    }
    const TThreadsGuard threads(true);
    dest_.CoregisterAffine(source_, 0.9f, 0.2f, -0.15f, 1.05f, 3.3f, -2.7f);
    EXPECT_TRUE(SamePixels(one, dest_));
}

TEST_F(CoregisterImages, ByOrderTakesTheLinearTermsOrThePolynomial)
{
    TPoly2D px, py;
    px.Init(120, false);
    py.Init(120, false);
    px.SetLinear(1.0, 0.0, 4.0); // as they stand: X = x + 4
    py.SetLinear(0.0, 1.0, 0.0);
    dest_.CoregisterByOrder(source_, 1, px, py);
    EXPECT_FLOAT_EQ(dest_.Main->GetPixel(10, 10), source_.Main->GetPixel(14, 10));
    // This replaces the constant 4 and leaves the factors 1 and 0 as they were. With C = 59.5 the
    // new constant shifts by 2.975 pixels, so x = 2 reads X = 4.975.
    px.c0 = 0.05;
    // Set by hand first, so that the check after the call proves that resampling cleared it.
    dest_.HasWcs = true;
    dest_.CoregisterByOrder(source_, 2, px, py);
    EXPECT_FALSE(dest_.HasWcs);
    // Normalised: a constant of 0.05 moves by 0.05 C pixels.
    EXPECT_NEAR(dest_.Main->GetPixel(2, 10), source_.Main->GetBilinear(2.0f + 0.05f * 59.5f, 10.0f), 1e-2);
}

#if defined(ORVETICA_TEST_OPENCV)

TEST_F(CoregisterImages, AffineResamplingMatchesOpenCvWarpAffine)
{
    PaintPlane(*source_.Main,
               [](int32_t x, int32_t y) { return 500.0 + 200.0 * std::sin(x * 0.09 + y * 0.05); });
    dest_.CoregisterAffine(source_, 0.95f, 0.12f, -0.1f, 1.03f, 4.25f, -3.5f);
    // The matrix wraps the plane's memory without copying it, rows first, so source_ must outlive
    // it and its rows must lie back to back.
    const cv::Mat src(source_.Height(), source_.Width(), CV_32F, source_.Main->Data);
    const cv::Mat m = (cv::Mat_<double>(2, 3) << 0.95, 0.12, 4.25, -0.1, 1.03, -3.5);
    cv::Mat peer;
    // WARP_INVERSE_MAP makes OpenCV read m as target to source, the direction CoregisterAffine
    // uses. Without the flag it would invert m first and the pictures would disagree.
    cv::warpAffine(src, peer, m, src.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
    double worst = 0.0;
    for (int32_t y = 0; y < 110; ++y)
        for (int32_t x = 0; x < 110; ++x) {
            const double sx = 0.95 * x + 0.12 * y + 4.25, sy = -0.1 * x + 1.03 * y - 3.5;
            // Positions near or beyond the source's edge are left out, since there the border rule
            // decides the value and not the interpolation. Pixel (0, 0) maps to (4.25, -3.5) and
            // is skipped.
            if (sx < 1 || sy < 1 || sx > 118 || sy > 128) continue;
            worst = std::fmax(worst, std::fabs(dest_.Main->GetPixel(x, y) - peer.at<float>(y, x)));
        }
    // OpenCV's weights come in steps of 1/32 pixel; the picture changes by at
    // most 20 per pixel.
    EXPECT_LT(worst, 20.0 / 32.0);
}

#endif

} // namespace ov::test::coregistration_test
