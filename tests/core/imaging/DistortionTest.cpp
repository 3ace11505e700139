// Polynomial distortion, SIP correction and polar maps: the workers against
// a double-precision reference, the fast paths against each other, the SIP
// correction against wcslib, the polar maps against OpenCV.

#include "imaging/Distortion.h"
#include "base/fits/TFitsStrings.h"
#include "base/geometry/TPoly2D.h"
#include "base/image/TAImage.h"
#include "base/wcs/TWcsSolution.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/RankTestSupport.h"

#include <gtest/gtest.h>

#if defined(ORVETICA_TEST_WCSLIB)
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcslibSolution.h"
#endif

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace ov::test::distortion_test {

// A smooth, non-linear picture: bilinear reads of it depend on every bit of
// the position.
void PaintSmooth(TBWImage& p)
{
    // The slope is at most 300 * 0.11 + 2 = 35 per pixel in x and 300 * 0.07 + 1 = 22 in y.
    // Multiplied by a position error, these bound the error of a read, which is how the tolerances
    // on this picture are to be judged.
    PaintPlane(p, [](int32_t x, int32_t y) {
        return 1000.0 + 300.0 * std::sin(x * 0.11) * std::cos(y * 0.07) + 2.0 * x - y;
    });
}

// The identity pair for a picture of Size pixels.
void IdentityPair(int32_t size, TPoly2D& px, TPoly2D& py)
{
    // Init has to leave the other coefficients at 0, for only the two linear ones are set here.
    // Both polynomials take the same size, also for pictures that are not square, so that x and y
    // share one scale.
    px.Init(size, false);
    py.Init(size, false);
    px.cx = 1.0;
    py.cy = 1.0;
}

// A pair with a little of every term.
void BentPair(int32_t size, bool cubic, TPoly2D& px, TPoly2D& py)
{
    IdentityPair(size, px, py);
    px.cubic = py.cubic = cubic;
    px.c0 = 0.01;
    px.cx = 0.98;
    px.cy = 0.03;
    px.cxx = 0.004;
    px.cyy = -0.003;
    px.cxy = 0.002;
    px.cxxx = 0.003;
    px.cyyy = -0.002;
    px.cxxy = 0.001;
    px.cxyy = 0.002;
    py.c0 = -0.02;
    py.cx = -0.02;
    py.cy = 1.01;
    py.cxx = -0.002;
    py.cyy = 0.005;
    py.cxy = -0.004;
    py.cxxx = -0.001;
    py.cyyy = 0.003;
    py.cxxy = 0.002;
    py.cxyy = -0.001;
}

// The map in double precision, read by GetBilinear.
float ReferenceDistortion(const TBWImage& source, const TPoly2D& px, const TPoly2D& py, int32_t x, int32_t y)
{
    const double u = px.Normalize(x);
    const double v = py.Normalize(y);
    TPoly2D qx = px, qy = py;
    // Cubic terms count only when both polynomials ask for them. The flags are changed on copies,
    // as the inputs are const.
    qx.cubic = qy.cubic = px.cubic && py.cubic;
    return source.GetBilinear(static_cast<float>(qx.Denormalize(qx.Eval(u, v))),
                              static_cast<float>(qy.Denormalize(qy.Eval(u, v))));
}

// Gives each test a freshly painted source and a destination of the same size, so settings a test
// changes on the source, such as EdgeExtend, do not reach the next one.
class Distortion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source_.SetSize(kSide, kSide);
        PaintSmooth(source_);
        dest_.SetSize(kSide, kSide);
    }
    static constexpr int32_t kSide = 96;
    TBWImage source_;
    TBWImage dest_;
};

TEST_F(Distortion, IdentityPairReproducesTheSourceBitForBit)
{
    TPoly2D px, py;
    IdentityPair(kSide, px, py);
    // An exact match needs the positions to come back from the normalised range as whole pixels; a
    // leftover fraction would mix in a neighbour.
    DistorFilterBW(dest_, source_, px, py, true);
    EXPECT_TRUE(SamePixels(dest_, source_));
}

TEST_F(Distortion, BothWorkersMatchTheDoubleReference)
{
    for (const bool cubic : {false, true}) {
        TPoly2D px, py;
        BentPair(kSide, cubic, px, py);
        DistorFilterBW(dest_, source_, px, py, true);
        double worst = 0.0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                worst = std::fmax(
                    worst, std::fabs(*dest_.PixelPtr(x, y) - ReferenceDistortion(source_, px, py, x, y)));
        // Single-precision positions: well below a thousandth of a pixel
        // times the steepest slope (about 35 per pixel).
        EXPECT_LT(worst, 0.05) << (cubic ? "full" : "quadratic");
    }
}

TEST_F(Distortion, OneCubicFlagIgnoresTheCubicTerms)
{
    TPoly2D px, py;
    BentPair(kSide, true, px, py);
    // px keeps its flag and its cubic coefficients; one cleared flag in the pair has to be enough
    // to drop them.
    py.cubic = false;
    DistorFilterBW(dest_, source_, px, py, true);
    TPoly2D qx = px;
    qx.cubic = false;
    qx.cxxx = qx.cyyy = qx.cxxy = qx.cxyy = 0.0;
    TBWImage quadratic;
    quadratic.SetSize(kSide, kSide);
    DistorFilterBW(quadratic, source_, qx, py, true);
    EXPECT_TRUE(SamePixels(dest_, quadratic));
}

TEST_F(Distortion, LinearPairEqualsTheAffineCoregistration)
{
    TPoly2D px, py;
    IdentityPair(kSide, px, py);
    px.cx = 0.97;
    px.cy = 0.1;
    px.c0 = 0.03;
    py.cx = -0.08;
    py.cy = 1.02;
    py.c0 = -0.05;
    py.cxx = 1e-7; // below the linearity limit
    TAImage src, viaPoly, viaAffine;
    src.Resize(kSide, kSide, true);
    FillRandom(src, 5);
    viaPoly.Resize(kSide, kSide, true);
    viaAffine.Resize(kSide, kSide, true);
    viaPoly.DistorFilter(&src, px, py, 0.0, 0.0, false, true);
    float a11, a12, tx, a21, a22, ty;
    // Converts the coefficients from normalised to pixel units. The translations come third and
    // sixth here, while CoregisterAffine takes them last, so the order of arguments differs
    // between the two calls.
    Poly2DToAffine(px, py, a11, a12, tx, a21, a22, ty);
    EXPECT_TRUE(viaAffine.CoregisterAffine(src, a11, a12, a21, a22, tx, ty));
    EXPECT_TRUE(SamePixels(viaPoly, viaAffine));
}

TEST_F(Distortion, EdgeRuleIsSetForTheRunAndGivenBack)
{
    TPoly2D px, py;
    IdentityPair(kSide, px, py);
    px.c0 = -0.6 / px.C; // every position 0.6 pixel to the left: column 0 reads the border ring
    for (const bool before : {false, true}) {
        for (const bool edge : {false, true}) {
            // The source's own setting is tried both ways, to show that the argument decides for
            // the run and that the setting is restored afterwards.
            source_.EdgeExtend = before;
            source_.OutValue = -7.0f;
            DistorFilterBW(dest_, source_, px, py, edge);
            EXPECT_EQ(source_.EdgeExtend, before);
            // Column 0 reads position -0.6: 0.6 of column -1, which holds OutValue, and 0.4 of
            // column 0. Without the edge rule a position outside the picture gives OutValue alone.
            const float expected = edge ? 0.6f * -7.0f + 0.4f * *source_.PixelPtr(0, 5) : -7.0f;
            EXPECT_NEAR(*dest_.PixelPtr(0, 5), expected, 1e-3) << before << edge;
            EXPECT_NEAR(*dest_.PixelPtr(10, 5),
                        0.6f * *source_.PixelPtr(9, 5) + 0.4f * *source_.PixelPtr(10, 5), 1e-3);
        }
    }
}

TEST(DistortionImage, OffsetMovesTheModelAndTheWcsFlagClearsTheSolution)
{
    TAImage src, out;
    src.Resize(64, 48, false);
    PaintSmooth(*src.Main);
    out.Resize(64, 48, false);
    TPoly2D px, py;
    IdentityPair(64, px, py);
    for (const bool withWcs : {false, true}) {
        out.HasWcs = true;
        // The model moves by (3, -2), so output (10, 10) shows source (7, 12).
        out.DistorFilter(&src, px, py, 3.0, -2.0, withWcs, true);
        EXPECT_EQ(out.HasWcs, !withWcs);
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{40, 30}})
            EXPECT_NEAR(out.Main->GetPixel(x, y), src.Main->GetPixel(x - 3, y + 2), 1e-2) << x << " " << y;
    }
}

TEST(DistortionImage, ColorFormCopiesMainAndMovesRedAndBlueOnly)
{
    TAImage src, out;
    src.Resize(40, 30, true);
    FillRandom(src, 9);
    out.Resize(40, 30, true);
    out.HasWcs = true;
    TPoly2D rx, ry, bx, by;
    IdentityPair(40, rx, ry);
    IdentityPair(40, bx, by);
    rx.c0 = 1.0 / rx.C;  // red one pixel to the right
    by.c0 = -2.0 / by.C; // blue two pixels down
    // The main plane stays where it is, so the solution still fits the image: this form takes no
    // WCS flag and keeps HasWcs.
    out.DistorFilterColor(src, rx, ry, bx, by);
    EXPECT_TRUE(SamePixels(*out.Main, *src.Main));
    EXPECT_NEAR(out.Red->GetPixel(10, 10), src.Red->GetPixel(11, 10), 1e-2);
    EXPECT_NEAR(out.Blue->GetPixel(10, 10), src.Blue->GetPixel(10, 8), 1e-2);
    EXPECT_TRUE(out.HasWcs);
}

TEST(DistortionImage, CorrectionWithoutSolutionKeepsThePixelsAndSquaresTheMatrix)
{
    TAImage image;
    image.Resize(50, 40, false);
    FillRandom(image, 3);
    TAImage before;
    image.CopyTo(before);
    image.HasWcs = false;
    image.Wcs.CD11 = -2e-5;
    image.Wcs.CD22 = 1e-5;
    image.Wcs.CD12 = 0.0;
    image.Wcs.CD21 = 0.0;
    image.Wcs.HasSip = true;
    image.Wcs.A.Coef[4] = 1e-4;
    image.CorrectDistortion(nullptr);
    EXPECT_TRUE(SamePixels(image, before));
    EXPECT_FALSE(image.Wcs.HasSip);
    EXPECT_EQ(image.Wcs.A.Coef[4], 0.0);
    // Both axes take the mean size, (2e-5 + 1e-5) / 2 = 1.5e-5, and keep their signs, although no
    // pixel was moved.
    EXPECT_DOUBLE_EQ(image.Wcs.CD11, -1.5e-5);
    EXPECT_DOUBLE_EQ(image.Wcs.CD22, 1.5e-5);
}

TEST(DistortionImage, NonSquareMatrixWithoutSipIsResampledOntoTheSquareOne)
{
    TAImage image;
    image.Resize(60, 50, false);
    PaintSmooth(*image.Main);
    TAImage source;
    image.CopyTo(source);
    image.HasWcs = true;
    image.Wcs.InitDefault(60, 50);
    image.Wcs.CD11 = -1.2e-5;
    image.Wcs.CD22 = 0.8e-5;
    // The derived values follow from the CD matrix, so they have to be renewed after it is edited
    // by hand and before the correction uses them.
    image.Wcs.UpdateDerived();
    const double rx = image.Wcs.CRPIX1, ry = image.Wcs.CRPIX2;
    image.CorrectDistortion(&source);
    EXPECT_DOUBLE_EQ(image.Wcs.CD11, -1e-5);
    EXPECT_DOUBLE_EQ(image.Wcs.CD22, 1e-5);
    // The square grid is 1.2 times finer in x and 0.8 times in y.
    for (const auto& [x, y] : {std::pair{20, 15}, std::pair{33, 40}, std::pair{45, 5}}) {
        // An output column 12 pixels from the reference pixel reads the source 12 / 1.2 = 10
        // pixels from it; a row 8 pixels away reads 8 / 0.8 = 10 pixels away.
        const double sx = rx + (x - rx) / 1.2;
        const double sy = ry + (y - ry) / 0.8;
        EXPECT_NEAR(image.Main->GetPixel(x, y),
                    source.Main->GetBilinear(static_cast<float>(sx), static_cast<float>(sy)), 1e-2);
    }
}

// The SIP correction's row positions run in vector lanes of several widths
// and a scalar tail; every width gives the same pixels, so the vector
// switch changes none. 37 columns leave lanes of each width and a tail.
TEST(DistortionImage, SipCorrectionGivesTheSamePixelsWithTheVectorSwitchOnOrOff)
{
    TBWImage source;
    source.SetSize(37, 23);
    PaintSmooth(source);
    TWcsSolution distorted;
    distorted.InitDefault(37, 23);
    distorted.CD11 = -1.1e-5;
    distorted.CD22 = 0.9e-5;
    distorted.UpdateDerived();
    distorted.HasSip = true;
    distorted.A.Coef[3] = -1e-3;
    distorted.A.Coef[4] = 2e-3;
    distorted.A.Coef[8] = 1e-5;
    distorted.B.Coef[5] = 1.5e-3;
    distorted.B.Coef[7] = 1e-5;
    distorted.A.Order4 = true;
    distorted.A.Coef[13] = 2e-7;
    // The target is copied only after the distorted solution is complete, so the two differ in
    // nothing but the SIP terms and the squared matrix.
    TWcsSolution linear = distorted;
    linear.ClearSip();
    linear.MakeSquareCD();
    TBWImage vector, plain;
    vector.SetSize(37, 23);
    plain.SetSize(37, 23);
    {
        const TVectorGuard on(true);
        CorrectDistortionBW(vector, source, distorted, linear);
    }
    {
        const TVectorGuard off(false);
        CorrectDistortionBW(plain, source, distorted, linear);
    }
    int32_t moved = 0;
    for (int32_t i = 0; i < plain.Count; ++i) {
        ASSERT_EQ(vector.Data[i], plain.Data[i]) << i;
        moved += plain.Data[i] != source.Data[i];
    }
    // Two runs that merely copied the source would agree as well; more than half of the 851 pixels
    // have to differ from it.
    EXPECT_GT(moved, plain.Count / 2);
}

#if defined(ORVETICA_TEST_WCSLIB)

// A ramp image whose main plane holds x and red plane y: every output pixel
// shows the position it sampled. That position must be where wcslib puts
// the sky point of the output pixel on the original (SIP) header. The image is W x H.
void ExpectSipCorrectionLikeWcslib(const std::string& name, int32_t w, int32_t h)
{
    TAImage image;
    image.Header = HeaderOfCards(FixtureCards(name));
    image.ReadAstrometry();
    ASSERT_TRUE(image.HasWcs) << name;
    ASSERT_TRUE(image.Wcs.HasSip) << name;
    const TAImage& peek = image;
    // Built while the header still describes the distorted image, before CorrectDistortion
    // replaces the solution.
    TWcslibSolution distorted(CardStream(peek.Header));
    image.Resize(w, h, true);
    // On a linear ramp bilinear interpolation returns the position itself, so each pixel value can
    // be compared directly with a coordinate.
    PaintPlane(*image.Main, [](int32_t x, int32_t) { return x; });
    PaintPlane(*image.Red, [](int32_t, int32_t y) { return y; });
    image.CorrectDistortion(nullptr);
    ASSERT_FALSE(image.Wcs.HasSip);
    TFitsStrings linearHeader = HeaderWith({});
    image.Wcs.WriteToHeader(linearHeader);
    TWcslibSolution linear(CardStream(linearHeader));
    double worst = 0.0;
    int32_t checked = 0;
    for (int32_t y = 0; y < h; y += 7) {
        for (int32_t x = 0; x < w; x += 7) {
            double ra, dec, px, py;
            // Output pixel to sky by the corrected solution, then sky to pixel by the original
            // one: the result is the place the output pixel must have sampled.
            linear.PixelToSky(x, y, ra, dec);
            distorted.SkyToPixel(ra, dec, px, py);
            // Positions at the border or outside are skipped, because the value there may contain
            // border fill instead of the ramp.
            if (px < 1.0 || py < 1.0 || px > w - 2.0 || py > h - 2.0) continue;
            worst = std::fmax(worst, std::fabs(image.Main->GetPixel(x, y) - px));
            worst = std::fmax(worst, std::fabs(image.Red->GetPixel(x, y) - py));
            ++checked;
        }
    }
    // Without a minimum count the test would pass when every point was skipped. A 256 x 256 image
    // offers 37 * 37 = 1369 points at steps of 7.
    EXPECT_GT(checked, 100) << name;
    EXPECT_LT(worst, 1e-3) << name;
}

TEST(DistortionWcslib, SipCorrectionPutsEveryPixelWhereWcslibDoes)
{
    ExpectSipCorrectionLikeWcslib("irac_sip.hdr", 256, 256);
    // No size in the header; its reference pixel is at the centre of 256 x 256.
    ExpectSipCorrectionLikeWcslib("sip.hdr", 256, 256);
}

#endif

TEST(PolarMaps, ColumnsAreAnglesAndRowsRadii)
{
    TBWImage source;
    source.SetSize(81, 81);
    PaintSmooth(source);
    TBWImage polar;
    // With 360 columns one column is one degree, and row r is radius r. The largest radius, 29,
    // stays inside the picture around (40, 40).
    polar.SetSize(360, 30);
    RectToPolBW(polar, source, 40.0, 40.0);
    for (const int32_t r : {0, 7, 29}) {
        EXPECT_NEAR(polar.GetPixel(0, r), source.GetBilinear(40.0f + r, 40.0f), 1e-3) << r;
        EXPECT_NEAR(polar.GetPixel(90, r), source.GetBilinear(40.0f, 40.0f + r), 1e-2) << r;
        EXPECT_NEAR(polar.GetPixel(180, r), source.GetBilinear(40.0f - r, 40.0f), 1e-2) << r;
    }
}

TEST(PolarMaps, BackFromPolarGivesRingsAndAngles)
{
    TBWImage polar;
    // One column more than the 360 of a full turn: an angle between 359 and 360 degrees still has
    // a right-hand neighbour to interpolate with.
    polar.SetSize(361, 60);
    TBWImage rect;
    rect.SetSize(80, 80);
    // Each row one value (the radius): rings about (40, 40).
    PaintPlane(polar, [](int32_t, int32_t y) { return y; });
    // The centre is half the output size, (40, 40). The farthest point checked, (13, 71), has
    // radius 41.1, within the 60 rows.
    PolToRectBW(rect, polar);
    for (const auto& [x, y] : {std::pair{40, 40}, std::pair{50, 40}, std::pair{13, 71}, std::pair{70, 22}})
        EXPECT_NEAR(rect.GetPixel(x, y), std::hypot(x - 40.0, y - 40.0), 1e-3) << x << " " << y;
    // Each column one value (its number): the angle, 360 columns a turn.
    PaintPlane(polar, [](int32_t x, int32_t) { return x; });
    PolToRectBW(rect, polar);
    for (const auto& [x, y] : {std::pair{50, 40}, std::pair{40, 50}, std::pair{30, 41}, std::pair{41, 30}}) {
        double theta = std::atan2(y - 40.0, x - 40.0);
        // atan2 gives angles from -pi to pi, while the columns run from 0 to a full turn: for (41,
        // 30) it gives -84.3 degrees, which becomes column 275.7.
        if (theta < 0) theta += 2 * std::numbers::pi;
        EXPECT_NEAR(rect.GetPixel(x, y), theta * 360.0 / (2 * std::numbers::pi), 1e-3) << x << " " << y;
    }
}

TEST(PolarMaps, ImageFormsTakeTheSourceColorState)
{
    TAImage src, polar, back;
    src.Resize(64, 64, true);
    FillRandom(src, 4);
    polar.Resize(360, 32, false);
    // 31.5 is the middle of columns 0 to 63; polar starts without colour and has to gain red and
    // blue from the source.
    polar.RectToPol(src, 31.5, 31.5);
    ASSERT_TRUE(polar.IsColor());
    EXPECT_EQ(polar.Width(), 360);
    EXPECT_NEAR(polar.Red->GetPixel(0, 3), src.Red->GetBilinear(34.5f, 31.5f), 1e-3);
    back.Resize(64, 64, false);
    back.PolToRect(polar);
    EXPECT_TRUE(back.IsColor());
}

#if defined(ORVETICA_TEST_OPENCV)

TEST(PolarMaps, RectToPolMatchesOpenCvWarpPolar)
{
    constexpr int32_t kRadius = 50;
    constexpr int32_t kAngles = 720;
    TBWImage source;
    source.SetSize(121, 111);
    PaintSmooth(source);
    TBWImage polar;
    polar.SetSize(kAngles, kRadius);
    RectToPolBW(polar, source, 60.0, 55.0);
    // The matrix only wraps the source's pixels, without a copy, so the source has to outlive it.
    const cv::Mat src(source.Height, source.Width, CV_32F, source.Data);
    cv::Mat peer;
    // Here angles run down the rows and radii along the columns, the transpose of RectToPolBW,
    // hence the swapped indices below. Radius 50 over 50 columns makes one pixel per column.
    cv::warpPolar(src, peer, cv::Size(kRadius, kAngles), cv::Point2f(60.0f, 55.0f), kRadius,
                  static_cast<int>(cv::INTER_LINEAR) | static_cast<int>(cv::WARP_POLAR_LINEAR));
    double worst = 0.0;
    for (int32_t a = 0; a < kAngles; ++a)
        for (int32_t r = 0; r < kRadius - 1; ++r)
            worst = std::fmax(worst, std::fabs(polar.GetPixel(a, r) - peer.at<float>(a, r)));
    // OpenCV weighs in steps of 1/32 pixel; the picture changes by at most
    // about 35 per pixel.
    EXPECT_LT(worst, 35.0 / 32.0);
}

#endif

} // namespace ov::test::distortion_test
