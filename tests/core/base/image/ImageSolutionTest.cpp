// The document image's world-coordinate solution: sky questions on published
// headers, updates for flips, shifts, crops, scaling and rotations, and the
// answers of an image without a solution.

#include "base/image/TAImage.h"
#include "core/support/TestNumbers.h"

#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace ov {
namespace {

using test::kArcsec;

using test::AddModerateSip;
using test::FixtureCards;
using test::HeaderOfCards;
using test::kRad;
using test::LinearSolution;
using test::SkyDistanceDeg;

// An image of W x H holding the solution.
void SetSolution(TAImage& image, int32_t w, int32_t h, const TWcsSolution& wcs)
{
    image.Resize(w, h, false);
    image.Wcs = wcs;
    image.HasWcs = true;
}

// An image of W x H with the header of a fixture, read.
void LoadFixture(TAImage& image, const std::string& name, int32_t w, int32_t h)
{
    image.Resize(w, h, false);
    image.Header = HeaderOfCards(FixtureCards(name));
    image.ReadAstrometry();
}

// The image's pixel (X, Y) lies where the solution puts pixel (OX, OY).
void ExpectSameSky(const TAImage& image, double x, double y, const TWcsSolution& old, double ox, double oy)
{
    double ra, dec, ora, odec;
    image.PixelToSkyDeg(x, y, ra, dec);
    old.PixelToSkyDeg(ox, oy, ora, odec);
    EXPECT_LT(SkyDistanceDeg(ra, dec, ora, odec), 1e-6 * kArcsec)
        << "(" << x << ", " << y << ") against (" << ox << ", " << oy << ")";
}

// Expected values computed once with wcslib 7.12 (wcsp2s on the fixture's
// cards, distances from unit vectors), pasted here.
struct TReference
{
    const char* fixture;
    int32_t width, height;
    double fieldWidth, fieldHeight; // radians
    double pixelScale;              // arcseconds
    double centerRa, centerDec;     // degrees
    double ra10x20, dec10x20;       // pixel (10, 20), degrees
};

const TReference kReferences[] = {
    // A TAN projection about the south pole, its field 18 to 30 deg away.
    {"1904-66_TAN.hdr", 192, 192, 0.18822632937394659, 0.20274921074332578, 210.01170320219541,
     284.90874458094106, -66.300031247979419, 274.41838934916495, -71.960829400123828},
    // A PC matrix with third-order SIP terms.
    {"sip.hdr", 256, 256, 0.0015147941146576381, 0.0015142290510928387, 1.2202751492216573,
     202.48267582288489, 47.175109160838979, 202.40342445880009, 47.174862544639254},
};

void ExpectReference(const TAImage& image, const TReference& r)
{
    ASSERT_TRUE(image.HasWcs) << r.fixture;
    EXPECT_NEAR(image.FieldWidth(), r.fieldWidth, 1e-9 * r.fieldWidth) << r.fixture;
    EXPECT_NEAR(image.FieldHeight(), r.fieldHeight, 1e-9 * r.fieldHeight) << r.fixture;
    EXPECT_NEAR(image.FieldSize(), (r.fieldWidth + r.fieldHeight) / 2, 1e-9 * r.fieldWidth) << r.fixture;
    EXPECT_NEAR(image.PixelScaleArcsec(), r.pixelScale, 1e-9 * r.pixelScale) << r.fixture;
    double ra, dec;
    EXPECT_TRUE(image.CenterCoordinates(false, ra, dec));
    EXPECT_LT(SkyDistanceDeg(ra, dec, r.centerRa, r.centerDec), 1e-4 * kArcsec) << r.fixture;
    image.PixelToSkyDeg(10.0, 20.0, ra, dec);
    EXPECT_LT(SkyDistanceDeg(ra, dec, r.ra10x20, r.dec10x20), 1e-4 * kArcsec) << r.fixture;
    double raRad, decRad;
    image.PixelToSky(10.0, 20.0, raRad, decRad);
    EXPECT_NEAR(raRad, ra * kRad, 1e-12);
    EXPECT_NEAR(decRad, dec * kRad, 1e-12);
}

TEST(ImageSolution, PublishedHeadersGiveScaleFieldAndCentre)
{
    for (const TReference& r : kReferences) {
        TAImage image;
        LoadFixture(image, r.fixture, r.width, r.height);
        ExpectReference(image, r);
    }
}

TEST(ImageSolution, WrittenSolutionReadsBackTheSame)
{
    for (const TReference& r : kReferences) {
        TAImage image;
        LoadFixture(image, r.fixture, r.width, r.height);
        image.WriteAstrometry();
        TAImage copy;
        copy.Resize(r.width, r.height, false);
        copy.Header = image.Header;
        copy.ReadAstrometry();
        EXPECT_EQ(copy.Wcs.HasSip, image.Wcs.HasSip);
        ExpectReference(copy, r);
        for (double x : {0.0, 100.0, r.width - 1.0})
            for (double y : {0.0, 60.0, r.height - 1.0})
                ExpectSameSky(copy, x, y, image.Wcs, x, y);
    }
}

TEST(ImageSolution, WithoutSolutionEveryAnswerIsEmpty)
{
    // A new image holds a placeholder solution that must not answer.
    TAImage image;
    image.Resize(200, 100, false);
    image.Header.SetMinimal();
    image.Header.SetString("RA", "12 30 00", true);
    image.Header.SetString("DEC", "+45 00 00", true);
    ASSERT_FALSE(image.HasWcs);

    double a = 5.0, b = 5.0;
    image.PixelToSky(10.0, 10.0, a, b);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    a = b = 5.0;
    image.PixelToSkyDeg(10.0, 10.0, a, b);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    a = b = 5.0;
    EXPECT_FALSE(image.SkyToPixel(4.7, 0.9, a, b));
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    a = b = 5.0;
    EXPECT_FALSE(image.SkyToPixelDeg(270.0, 55.0, a, b));
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    a = b = 5.0;
    EXPECT_FALSE(image.SkyDirectionOffset(30.0, 10.0, a, b));
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(image.NorthAngle(), 0.0);
    EXPECT_EQ(image.FieldWidth(), 0.0);
    EXPECT_EQ(image.FieldHeight(), 0.0);
    EXPECT_EQ(image.FieldSize(), 0.0);
    EXPECT_EQ(image.PixelScaleArcsec(), 0.0);

    // The centre: only from the header's pointing, and only when asked.
    EXPECT_FALSE(image.CenterCoordinates(false, a, b));
    EXPECT_EQ(a, -1.0);
    EXPECT_EQ(b, -1.0);
    EXPECT_TRUE(image.CenterCoordinates(true, a, b));
    EXPECT_NEAR(a, 187.5, 1e-9);
    EXPECT_NEAR(b, 45.0, 1e-9);
    image.Header.DeleteKey("RA");
    image.Header.DeleteKey("DEC");
    EXPECT_FALSE(image.CenterCoordinates(true, a, b));
    EXPECT_EQ(a, -1.0);
    EXPECT_EQ(b, -1.0);
}

TEST(ImageSolution, CentreComesFromTheSolutionBeforeTheHeader)
{
    TAImage image;
    SetSolution(image, 201, 101, LinearSolution(150.0, 20.0, 100.0, 50.0, 2.0, 15.0));
    image.Header.SetMinimal();
    image.Header.SetString("RA", "01 00 00", true);
    image.Header.SetString("DEC", "+10 00 00", true);
    double ra, dec;
    EXPECT_TRUE(image.CenterCoordinates(true, ra, dec));
    EXPECT_NEAR(ra, 150.0, 1e-9);
    EXPECT_NEAR(dec, 20.0, 1e-9);
}

TEST(ImageSolution, SkyToPixelDegRoundsToHundredthsHalvesToEven)
{
    TAImage image;
    // Reference point RA 0, Dec 0 maps back exactly onto the reference pixel.
    SetSolution(image, 50, 50, LinearSolution(0.0, 0.0, 0.125, 0.375, 1.0, 0.0));
    double x, y;
    EXPECT_TRUE(image.SkyToPixelDeg(0.0, 0.0, x, y));
    EXPECT_DOUBLE_EQ(x, 0.12); // 12.5 hundredths to 12
    EXPECT_DOUBLE_EQ(y, 0.38); // 37.5 hundredths to 38

    SetSolution(image, 400, 300, LinearSolution(60.0, 35.0, 200.0, 150.0, 1.5, 20.0));
    double ra, dec;
    image.PixelToSkyDeg(12.3456, 7.891, ra, dec);
    EXPECT_TRUE(image.SkyToPixelDeg(ra, dec, x, y));
    EXPECT_DOUBLE_EQ(x, 12.35);
    EXPECT_DOUBLE_EQ(y, 7.89);
    // The radian form is not rounded.
    EXPECT_TRUE(image.SkyToPixel(ra * kRad, dec * kRad, x, y));
    EXPECT_NEAR(x, 12.3456, 1e-7);
    EXPECT_NEAR(y, 7.891, 1e-7);
}

TEST(ImageSolution, NorthAngleAndDirectionOffsetsFollowTheRotation)
{
    // With the usual parity and the CD matrix turned by R, position angle T
    // points along (-sin(T + R), cos(T + R)) in pixels, and north is turned
    // by R towards -X. The 0.01-pixel rounding of the 20" probe bounds the
    // error.
    for (double rotation : {0.0, 30.0, -45.0, 120.0}) {
        TAImage image;
        SetSolution(image, 600, 400, LinearSolution(210.0, 40.0, 300.0, 200.0, 1.0, rotation));
        EXPECT_NEAR(image.NorthAngle(), rotation, 0.03) << rotation;
        for (double angle : {0.0, 90.0, 200.0, -60.0}) {
            double dx, dy;
            EXPECT_TRUE(image.SkyDirectionOffset(angle, 10.0, dx, dy));
            const double t = (angle + rotation) * kRad;
            EXPECT_NEAR(dx, -10.0 * std::sin(t), 0.005) << rotation << " " << angle;
            EXPECT_NEAR(dy, 10.0 * std::cos(t), 0.005) << rotation << " " << angle;
        }
    }
}

TEST(ImageSolution, FieldWidthSpansTheMiddleRowScaledByOneWidthMore)
{
    // 2" per pixel about RA 0, Dec 0 with the middle row on the equator: its
    // end pixels lie at RA -+atan(499.5 pixels), 999 pixels apart, and the
    // width is that distance times 1001 / 1000.
    TAImage image;
    SetSolution(image, 1000, 800, LinearSolution(0.0, 0.0, 499.5, 400.0, 2.0, 0.0));
    const double pixel = 2.0 * kArcsec * kRad;
    const double expected = 2.0 * std::atan(499.5 * pixel) * 1001.0 / 1000.0;
    EXPECT_NEAR(image.FieldWidth(), expected, 1e-12 * expected);
}

TEST(ImageSolution, FlipsKeepEveryPixelOnItsStar)
{
    TWcsSolution wcs = LinearSolution(45.0, 60.0, 400.0, 300.0, 3.0, 25.0);
    AddModerateSip(wcs, false);
    for (bool vertical : {false, true}) {
        TAImage image;
        SetSolution(image, 900, 700, wcs);
        image.FlipWcs(vertical);
        EXPECT_TRUE(image.HasWcs);
        for (double x : {0.0, 123.0, 899.0})
            for (double y : {0.0, 456.0, 699.0})
                ExpectSameSky(image, x, y, wcs, vertical ? x : 899.0 - x, vertical ? 699.0 - y : y);
    }
}

TEST(ImageSolution, ShiftsCropsAndScalesMoveTheGrid)
{
    const TWcsSolution wcs = LinearSolution(300.0, -20.0, 250.0, 200.0, 1.5, -10.0);
    struct Case
    {
        double sx, sy, ox, oy;
    };
    // A shift by (7, -3), a crop at (40, 25), a 2x enlargement, unequal factors.
    for (const Case c : {Case{1, 1, -7, 3}, Case{1, 1, 40, 25}, Case{2, 2, 0, 0}, Case{0.5, 2, 10, 20}}) {
        TAImage image;
        SetSolution(image, 500, 400, wcs);
        image.RescaleWcs(c.sx, c.sy, c.ox, c.oy);
        EXPECT_TRUE(image.HasWcs);
        for (double x : {0.0, 77.0, 300.0})
            for (double y : {0.0, 150.0, 390.0})
                ExpectSameSky(image, (x - c.ox) * c.sx, (y - c.oy) * c.sy, wcs, x, y);
    }
}

TEST(ImageSolution, ZeroScaleLeavesTheSolution)
{
    TAImage image;
    SetSolution(image, 100, 100, LinearSolution(10.0, 10.0, 50.0, 50.0, 1.0, 0.0));
    const TWcsSolution before = image.Wcs;
    image.RescaleWcs(0.0, 2.0, 5.0, 5.0);
    image.RescaleWcs(2.0, 0.0, 5.0, 5.0);
    EXPECT_TRUE(image.HasWcs);
    EXPECT_EQ(image.Wcs.CRPIX1, before.CRPIX1);
    EXPECT_EQ(image.Wcs.CD11, before.CD11);
    EXPECT_EQ(image.Wcs.CD22, before.CD22);
}

TEST(ImageSolution, RotationsMapNewPixelsToOldOnes)
{
    const TWcsSolution wcs = LinearSolution(120.0, 5.0, 320.0, 240.0, 2.5, 0.0);
    const double angle = 0.3;
    TAImage image;
    SetSolution(image, 640, 480, wcs);
    image.RotateWcs(angle, 15.0, -8.0);
    TAImage given;
    SetSolution(given, 640, 480, wcs);
    given.TransformWcs(15.0, -8.0, std::sin(angle), std::cos(angle));
    for (double x : {0.0, 200.0, 639.0})
        for (double y : {0.0, 100.0, 479.0}) {
            const double ox = std::cos(angle) * x + std::sin(angle) * y + 15.0;
            const double oy = -std::sin(angle) * x + std::cos(angle) * y - 8.0;
            ExpectSameSky(image, x, y, wcs, ox, oy);
            ExpectSameSky(given, x, y, wcs, ox, oy);
        }
}

TEST(ImageSolution, QuarterTurnPassesTheNewWidth)
{
    const TWcsSolution wcs = LinearSolution(80.0, -30.0, 300.0, 100.0, 4.0, 12.0);
    TAImage image;
    SetSolution(image, 640, 200, wcs);
    image.Resize(200, 640, false); // the turned image
    image.RotateWcs(std::numbers::pi / 2, 0.0, image.Width() - 1);
    // New (X, Y) shows old (Y, 199 - X).
    for (double x : {0.0, 50.0, 199.0})
        for (double y : {0.0, 321.0, 639.0})
            ExpectSameSky(image, x, y, wcs, y, 199.0 - x);
}

TEST(ImageSolution, TransformsDoNothingWithoutSolution)
{
    TAImage image;
    image.Resize(100, 80, false);
    const TWcsSolution before = image.Wcs;
    image.FlipWcs(false);
    image.FlipWcs(true);
    image.RescaleWcs(2.0, 2.0, 10.0, 10.0);
    image.RotateWcs(0.5, 3.0, 4.0);
    image.TransformWcs(3.0, 4.0, 0.0, 0.0); // degenerate, but not looked at
    EXPECT_FALSE(image.HasWcs);
    EXPECT_EQ(image.Wcs.CRPIX1, before.CRPIX1);
    EXPECT_EQ(image.Wcs.CRPIX2, before.CRPIX2);
    EXPECT_EQ(image.Wcs.CD11, before.CD11);
    EXPECT_EQ(image.Wcs.CD12, before.CD12);
}

TEST(ImageSolution, SolutionScaledOutOfRangeIsDropped)
{
    TAImage image;
    SetSolution(image, 100, 100, LinearSolution(10.0, 10.0, 50.0, 50.0, 1.0, 0.0));
    // The CD determinant underflows to 0, leaving no inverse. Factors whose
    // product is subnormal would not do: in the program's fast floating-point
    // mode (flush-to-zero) that product is 0 and the rescale does nothing.
    image.RescaleWcs(1e300, 1e300, 0.0, 0.0);
    EXPECT_FALSE(image.HasWcs);
    EXPECT_EQ(image.PixelScaleArcsec(), 0.0);
    double x, y;
    EXPECT_FALSE(image.SkyToPixelDeg(10.0, 10.0, x, y));
}

} // namespace
} // namespace ov
