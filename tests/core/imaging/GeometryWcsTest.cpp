// The geometric operations keep the sky under the pixels: for each, the
// solution of the result read by wcslib must put a pixel where wcslib puts
// the source position it came from, and a star-like feature where it was.

#include "base/fits/TFitsStrings.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/image/TAImage.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"
#include "core/base/wcs/WcslibSolution.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/Binning.h"
#include "imaging/RotoTranScale.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_WCSLIB

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ov {
namespace {

using test::CardStream;
using test::FixtureCards;
using test::HeaderOfCards;
using test::HeaderWith;
using test::SkyDistanceDeg;
using test::TWcslibSolution;

// The published 100 x 50 header with SIP terms; the feature is a round
// star-like spot at (FeatureX, FeatureY).
constexpr double kFeatureX = 61.3;
constexpr double kFeatureY = 30.7;
constexpr double kSigma = 2.2;

// Source pixel (X, Y) of result pixel (x, y).
using TPixelMap = std::function<void(double x, double y, double& sx, double& sy)>;

// Fixture shared by the tests below: SetUp builds one 100 x 50 source with a spot and a solution,
// each test transforms it and passes ExpectSkyKept the result with a map written out by hand. The
// map runs backwards, from result pixel to source pixel, so a new test has to state the inverse of
// the movement it performs.
class GeometryWcs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hand-written maps below hold this size as literals (49.5 and 24.5 for the centre, 99
        // and 49 for the last column and row), so they have to change together with it.
        source_.Resize(100, 50, false);
        // The spot stands on a background of 0 at a fractional position, over eight sigma from the
        // nearest border, so the transforms here do not cut it.
        test::PaintPlane(*source_.Main, [](int32_t x, int32_t y) {
            const double d2 = (x - kFeatureX) * (x - kFeatureX) + (y - kFeatureY) * (y - kFeatureY);
            return 1000.0 * std::exp(-d2 / (2 * kSigma * kSigma));
        });
        source_.FloatData = true;
        source_.Header = HeaderOfCards(FixtureCards("sip-wcs.hdr"));
        // The header has to be in place before the astrometry is read. A failed assertion here
        // ends SetUp, and gtest then skips the test body.
        source_.ReadAstrometry();
        ASSERT_TRUE(source_.HasWcs);
        // Without the distortion terms the tests would still pass for an operation that moves only
        // the linear part of the solution.
        ASSERT_TRUE(source_.Wcs.HasSip);
        // The size of a source pixel on the sky, in degrees.
        const TWcsSolution& w = source_.Wcs;
        // The determinant of the CD matrix is the area of a pixel in square radians, negative when
        // the axes are mirrored, hence the absolute value; its root is the side of a square of
        // equal area.
        pixelDeg_ = std::sqrt(std::fabs(w.CD11 * w.CD22 - w.CD12 * w.CD21)) * 180.0 / std::numbers::pi;
    }

    // wcslib's reading of an image's solution.
    static std::unique_ptr<TWcslibSolution> Peer(const TAImage& image)
    {
        // The solution makes a round trip through header cards, so what wcslib judges is the
        // written form and not the fields in memory.
        TFitsStrings h = HeaderWith({});
        image.Wcs.WriteToHeader(h);
        return std::make_unique<TWcslibSolution>(CardStream(h));
    }

    // Both checks, in units of a source pixel.
    void ExpectSkyKept(const TAImage& result, const TPixelMap& map, const std::string& name)
    {
        // First a 5 x 5 grid checks the solution against the map, then the centroid checks the
        // pixels against the solution. The grid alone would miss an operation that updates the
        // header correctly but moves the image differently.
        ASSERT_TRUE(result.HasWcs) << name;
        const auto before = Peer(source_);
        const auto after = Peer(result);
        ASSERT_TRUE(after->Valid()) << name;
        double worst = 0.0;
        for (int32_t i = 0; i <= 4; ++i)
            for (int32_t j = 0; j <= 4; ++j) {
                // The grid runs from the first to the last pixel centre; for a width of 100 the
                // columns are 0, 24.75, 49.5, 74.25 and 99.
                const double x = j * (result.Width() - 1) / 4.0;
                const double y = i * (result.Height() - 1) / 4.0;
                double sx, sy, ra, dec, ra0, dec0;
                map(x, y, sx, sy);
                after->PixelToSky(x, y, ra, dec);
                before->PixelToSky(sx, sy, ra0, dec0);
                worst = std::fmax(worst, SkyDistanceDeg(ra, dec, ra0, dec0) / pixelDeg_);
            }
        EXPECT_LT(worst, 0.01) << name;

        // The spot is measured in the result's own pixels, without using the map.
        const TBWImage::TCentroid c = result.Main->Centroid(1.0);
        double ra, dec, ra0, dec0;
        after->PixelToSky(c.X, c.Y, ra, dec);
        before->PixelToSky(kFeatureX, kFeatureY, ra0, dec0);
        EXPECT_LT(SkyDistanceDeg(ra, dec, ra0, dec0) / pixelDeg_, 0.01) << name << " feature";
    }

    TAImage source_;
    double pixelDeg_ = 0.0;
};

TEST_F(GeometryWcs, RotationOntoALargerCanvas)
{
    const double angle = 25.0;
    int32_t w = 0, h = 0;
    RotatedBoundingSize(100, 50, angle, w, h);
    TAImage turned;
    turned.Resize(w, h, false);
    turned.RotateAboutCenter(&source_, angle, true);
    const double s = std::sin(angle * std::numbers::pi / 180);
    const double c = std::cos(angle * std::numbers::pi / 180);
    // Centre of the canvas as a pixel coordinate: it maps to (49.5, 24.5), the centre of the
    // source, and one pixel to its right maps to about (50.41, 24.08).
    const double ex = (w - 1) / 2.0;
    const double ey = (h - 1) / 2.0;
    ExpectSkyKept(
        turned,
        [&](double x, double y, double& sx, double& sy) {
            sx = 49.5 + c * (x - ex) + s * (y - ey);
            sy = 24.5 - s * (x - ex) + c * (y - ey);
        },
        "rotation");
}

TEST_F(GeometryWcs, AlignMatrixWithScale)
{
    TAlignMatrix m;
    // The scale is 0.97, so one pixel step in the result covers 0.97 of a source pixel; m.Apply
    // already runs from result to source and serves as the map unchanged.
    m.SetSimilarity(-4.0, 6.0, 0.97 * std::cos(0.1), 0.97 * std::sin(0.1));
    TAImage aligned;
    aligned.Resize(100, 50, false);
    source_.CopyInfoTo(aligned, true, true, true);
    aligned.ApplyAlignMatrix(&source_, m, false);
    ExpectSkyKept(
        aligned, [&](double x, double y, double& sx, double& sy) { m.Apply(x, y, sx, sy); }, "align matrix");
}

TEST_F(GeometryWcs, Binning)
{
    // Factor 3 divides neither 100 nor 50, which covers a source with leftover columns and rows.
    for (const int32_t factor : {2, 3}) {
        int32_t w = 0, h = 0;
        BinnedSize(source_, factor, w, h);
        TAImage binned;
        binned.Resize(w, h, false);
        binned.BinInto(source_, factor, true);
        ExpectSkyKept(
            binned,
            [&](double x, double y, double& sx, double& sy) {
                // A binned pixel sits at the middle of its block: pixel 0 covers columns 0 to 2
                // for factor 3 and maps to 1, and covers 0 and 1 for factor 2 and maps to 0.5.
                sx = factor * x + (factor - 1) / 2.0;
                sy = factor * y + (factor - 1) / 2.0;
            },
            "binning " + std::to_string(factor));
    }
}

TEST_F(GeometryWcs, QuarterTurns)
{
    for (const bool direction : {true, false}) {
        TAImage turned;
        turned.Resize(50, 100, false);
        turned.Rotate90Into(source_, direction, true);
        ExpectSkyKept(
            turned,
            [&](double x, double y, double& sx, double& sy) {
                // With direction true the result's pixel (0, 0) comes from (0, 49), the first
                // column of the last row; with false it comes from (99, 0), the last column of the
                // first row.
                sx = direction ? y : 99 - y;
                sy = direction ? 49 - x : x;
            },
            direction ? "quarter turn on" : "quarter turn off");
    }
}

TEST_F(GeometryWcs, CropResizeAndShift)
{
    auto cropped = std::make_unique<TAImage>();
    source_.CopyTo(*cropped);
    TAImage::CropNew(cropped, 7, 4, 3, 2);
    ExpectSkyKept(
        *cropped,
        [](double x, double y, double& sx, double& sy) {
            sx = x + 7;
            sy = y + 4;
        },
        "crop");

    TAImage resized;
    resized.Resize(170, 80, false);
    resized.ResizeInto(source_, 0, 3, false, 0);
    ExpectSkyKept(
        resized,
        [](double x, double y, double& sx, double& sy) {
            // Pixel 0 stays on pixel 0, without the half-pixel term binning has, and the two axes
            // scale differently: 100 / 170 against 50 / 80. As x is a double, the product is not
            // cut by integer division.
            sx = x * 100 / 170;
            sy = y * 50 / 80;
        },
        "resize");

    TAImage shifted;
    source_.CopyTo(shifted);
    shifted.ShiftInto(&source_, 0.37, -1.62, false, true);
    ExpectSkyKept(
        shifted,
        [](double x, double y, double& sx, double& sy) {
            // The content moves by the given amounts, so the map subtracts them: the spot from
            // (61.3, 30.7) should appear at (61.67, 29.08).
            sx = x - 0.37;
            sy = y + 1.62;
        },
        "shift");
}

} // namespace
} // namespace ov

#endif
