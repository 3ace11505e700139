/*
 * Checks resampling of images by a similarity (turn, scale and shift), from single planes up to
 * whole images with their sky solution and mask. The mapping runs backwards: a destination pixel
 * (x, y) takes the source value at (tx + c x + s y, ty - s x + c y). Plane and colour tests
 * compare with a slow reference built on that formula, the ApplyAlignMatrix tests with a direct
 * Shift or RotoTranScale call, and the RotateAbout tests follow a few bright pixels to their new
 * places.
 */
#include "imaging/RotoTranScale.h"

#include "base/geometry/TAlignMatrix.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TThreadsGuard;

// Dest(x, y) = Source.GetBilinear at the similarity's position, one pixel at
// a time with the expressions of the definition: the reference of the driver.
void ReferenceRotoTranScale(TBWImage& dest, const TBWImage& source, float tx, float ty, float s, float c)
{
    for (int32_t y = 0; y < dest.Height; ++y)
        for (int32_t x = 0; x < dest.Width; ++x) {
            // All terms are float and the sums keep one fixed order; double arithmetic or another
            // order could round differently and make the comparison with the driver fail.
            const float row = static_cast<float>(y);
            const float col = static_cast<float>(x);
            *dest.PixelPtr(x, y) = source.GetBilinear(s * row + tx + c * col, c * row + ty - s * col);
        }
}

// The brightest pixel of the main plane.
TPoint Brightest(const TAImage& image)
{
    int32_t x = 0, y = 0;
    image.Main->FindMaxPixel(x, y);
    return {x, y};
}

TEST(RotoTranScaleBW, IdentityReproducesTheSourceWithTheEdgeRuleOn)
{
    // An odd and an even width, because x + 0.5 at the last column rounds inwards for 7 (6.5 to 6)
    // and outwards for 8 (7.5 to 8).
    for (const int32_t w : {7, 8}) {
        TBWImage source, dest;
        source.SetSize(w, 6);
        dest.SetSize(w, 6);
        FillRandom(source, 3);
        source.OutValue = -5.0f;
        source.EdgeExtend = false;
        RotoTranScaleBW(dest, source, 0.0f, 0.0f, 0.0f, 1.0f, true);
        EXPECT_TRUE(SamePixels(dest, source)) << w;
        // The run's rule does not outlive it: the source keeps its own.
        EXPECT_FALSE(source.EdgeExtend);
    }
}

TEST(RotoTranScaleBW, IdentityWithoutTheEdgeRuleLosesTheBorderRing)
{
    // Column and row 0 read the out-of-range value, and so does the last
    // column (row) of an even width (height): x + 0.5 rounds to the even side.
    for (const int32_t w : {7, 8}) {
        TBWImage source, dest;
        source.SetSize(w, 6);
        dest.SetSize(w, 6);
        FillRandom(source, 4);
        source.OutValue = -5.0f;
        RotoTranScaleBW(dest, source, 0.0f, 0.0f, 0.0f, 1.0f, false);
        EXPECT_TRUE(source.EdgeExtend);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Height 6 is even, so row 5 is lost for both widths, while the last column is
                // lost only for width 8.
                const bool lost = x == 0 || y == 0 || y == 5 || (w % 2 == 0 && x == w - 1);
                EXPECT_EQ(dest.GetPixel(x, y), lost ? -5.0f : source.GetPixel(x, y))
                    << w << ": " << x << ", " << y;
            }
    }
}

TEST(RotoTranScaleBW, EveryPixelIsTheBilinearValueAtItsSourcePosition)
{
    // A turn with a scale onto a larger plane, a source whose outside value
    // shows where the picture ends; the same on one thread and on many.
    TBWImage source, dest, reference;
    source.SetSize(61, 47);
    FillRandom(source, 5);
    source.OutValue = 7.0f;
    const float s = static_cast<float>(0.8 * std::sin(0.4));
    const float c = static_cast<float>(0.8 * std::cos(0.4));
    for (const bool threads : {false, true}) {
        const TThreadsGuard guard(threads);
        dest.SetSize(83, 71);
        reference.SetSize(83, 71);
        RotoTranScaleBW(dest, source, -9.25f, 12.5f, s, c, true);
        // The reference reads the source under the plane's own EdgeExtend, which has to agree with
        // the true passed to the driver.
        ReferenceRotoTranScale(reference, source, -9.25f, 12.5f, s, c);
        EXPECT_TRUE(SamePixels(dest, reference)) << threads;
    }
    // The far corner maps to about x = -9.25 + 0.737 * 82 + 0.312 * 70 = 73, beyond the last
    // source column 60, so it has to hold OutValue.
    EXPECT_EQ(dest.GetPixel(82, 70), 7.0f);
}

TEST(RotoTranScaleBW, LeavesAPlaneAloneThatIsItsOwnSource)
{
    TBWImage plane;
    plane.SetSize(9, 9);
    FillRandom(plane, 6);
    const std::unique_ptr<TBWImage> before = plane.Clone();
    RotoTranScaleBW(plane, plane, 1.5f, 0.0f, 0.3f, 0.9f, true);
    EXPECT_TRUE(SamePixels(plane, *before));
}

TEST(RotatedBoundingSize, HoldsTheTurnedImage)
{
    struct TCase
    {
        int32_t w, h;
        double angle;
        int32_t nw, nh;
    };
    // The sizes are |w cos| + |h sin| and |w sin| + |h cos|, rounded to the nearest pixel: 400 x
    // 300 at 30 degrees gives 496.4 and 459.8, hence 496 and 460. The sign of the angle makes no
    // difference.
    for (const TCase& t :
         {TCase{400, 300, 30, 496, 460}, TCase{400, 300, 0, 400, 300}, TCase{400, 300, 90, 300, 400},
          TCase{400, 300, 180, 400, 300}, TCase{400, 300, -30, 496, 460}, TCase{101, 101, 45, 143, 143}}) {
        int32_t w = 0, h = 0;
        RotatedBoundingSize(t.w, t.h, t.angle, w, h);
        EXPECT_EQ(w, t.nw) << t.angle;
        EXPECT_EQ(h, t.nh) << t.angle;
    }
}

TEST(RotatePointOffset, IsTheTranslationOfTheTurn)
{
    double dx = 0.0, dy = 0.0;
    RotatePointOffset(10.0, 20.0, 30.0, 40.0, 90.0, dx, dy);
    // (30, 40) turned: (30 c + 40 s, -30 s + 40 c) = (40, -30).
    EXPECT_NEAR(dx, 40.0 - 10.0, 1e-12);
    EXPECT_NEAR(dy, -30.0 - 20.0, 1e-12);
    RotatePointOffset(5.0, 6.0, 5.0, 6.0, 0.0, dx, dy);
    EXPECT_EQ(dx, 0.0);
    EXPECT_EQ(dy, 0.0);
}

TEST(TAImageRotoTranScale, WorksOnAColourImageInPlaceAndTurnsItsSolution)
{
    TAImage image, original;
    test::MakeBlank(image, 40, 30, true);
    FillRandom(image, 7);
    image.Wcs.InitDefault(40, 30);
    image.HasWcs = true;
    // The copy is taken before the call, because a null source makes the image its own source and
    // its pixels and solution are overwritten.
    image.CopyTo(original);
    const float s = 0.25f, c = 0.95f, tx = 3.5f, ty = -2.0f;
    image.RotoTranScale(nullptr, tx, ty, s, c, true, true);

    TBWImage expected;
    for (const auto& [plane, from] :
         {std::pair{image.Main.get(), original.Main.get()}, std::pair{image.Red.get(), original.Red.get()},
          std::pair{image.Blue.get(), original.Blue.get()}}) {
        expected.SetSize(40, 30);
        ReferenceRotoTranScale(expected, *from, tx, ty, s, c);
        EXPECT_TRUE(SamePixels(*plane, expected));
    }
    // The sky under pixel (x, y) is the sky the source had at its position.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{12.0, 25.0}, std::pair{39.0, 7.0}}) {
        double ra, dec, ra0, dec0;
        image.PixelToSkyDeg(x, y, ra, dec);
        // The same mapping as for the pixels, in double: (12, 25) reads (3.5 + 11.4 + 6.25, -2 - 3
        // + 23.75) = (21.15, 18.75). Pixel (39, 7) maps to (42.3, -5.1), outside the picture,
        // where the solutions still have to agree.
        original.PixelToSkyDeg(tx + c * x + s * y, ty - s * x + c * y, ra0, dec0);
        EXPECT_NEAR(ra, ra0, 1e-6);
        EXPECT_NEAR(dec, dec0, 1e-6);
    }
}

TEST(ApplyAlignMatrix, APureTranslationShiftsInPlaceWithoutReadingTheSource)
{
    TAImage image, other, expected;
    test::MakeBlank(image, 30, 20, false);
    FillRandom(image, 8);
    image.CopyTo(expected);
    test::MakeBlank(other, 30, 20, false);
    FillRandom(other, 9);
    TAlignMatrix m;
    m.SetTranslation(1.25, -0.5);
    image.ApplyAlignMatrix(&other, m, false);
    // The signs flip because the matrix gives the source position of a destination pixel, while
    // Shift moves the picture: reading 1.25 pixels further right moves the content 1.25 to the
    // left.
    expected.Main->Shift(-1.25, 0.5, false);
    EXPECT_TRUE(SamePixels(image, expected));
}

TEST(ApplyAlignMatrix, SmallTurnsAndScalesAreShiftsOnSmallImages)
{
    // A 0.001-degree turn moves the corners of a 100 x 100 image by 0.0012
    // pixels; a scale of 1.001 moves those of 300 x 300 by 0.21 pixels.
    TAImage source;
    test::MakeBlank(source, 300, 300, false);
    FillRandom(source, 10);
    struct TCase
    {
        int32_t side;
        double angle, scale;
        bool shifted;
    };
    // Scale 1.0001 moves the corners of 300 x 300, 212 pixels from the centre, by 0.021 pixels and
    // still counts as a shift; ten times that no longer does.
    for (const TCase& t :
         {TCase{100, 0.001, 1.0, true}, TCase{300, 0.0, 1.0001, true}, TCase{300, 0.0, 1.001, false}}) {
        TAImage image, expected;
        test::MakeBlank(image, t.side, t.side, false);
        FillRandom(image, 11);
        image.CopyTo(expected);
        TAlignMatrix m;
        m.SetSimilarity(2.5, 1.5, t.scale * std::cos(t.angle * std::numbers::pi / 180),
                        t.scale * std::sin(t.angle * std::numbers::pi / 180));
        image.ApplyAlignMatrix(&source, m, false);
        if (t.shifted) {
            // A shift moves the pixels the image already has, whereas a real resampling reads the
            // source, so the two branches expect pictures made from different data.
            expected.Main->Shift(-2.5, -1.5, false);
        } else {
            expected.RotoTranScale(&source, 2.5f, 1.5f, static_cast<float>(m.ScaleSin()),
                                   static_cast<float>(m.ScaleCos()), true, true);
        }
        EXPECT_TRUE(SamePixels(image, expected)) << t.side << " " << t.scale;
    }
}

TEST(ApplyAlignMatrix, TakesTheNearestSimilarityAndItsInverse)
{
    TAImage source;
    test::MakeBlank(source, 200, 200, false);
    FillRandom(source, 12);
    // A shear beside a scale: the shear parts cancel in the sine.
    TAlignMatrix m;
    m.A11 = 1.01;
    m.A22 = 1.01;
    m.A12 = 0.01;
    m.A21 = 0.01;
    m.TX = 3.0;
    m.TY = -4.0;
    TAImage image, expected;
    test::MakeBlank(image, 200, 200, false);
    test::MakeBlank(expected, 200, 200, false);
    image.ApplyAlignMatrix(&source, m, false);
    expected.RotoTranScale(&source, 3.0f, -4.0f, 0.0f, 1.01f, true, true);
    EXPECT_TRUE(SamePixels(image, expected));

    TAlignMatrix inverse = m;
    // The full matrix is inverted first and the similarity taken from the result: the cosine is
    // 1.01 / 1.02 = 0.990196, not 1 / 1.01 = 0.990099.
    inverse.Invert();
    image.ApplyAlignMatrix(&source, m, true);
    expected.RotoTranScale(&source, static_cast<float>(inverse.TX), static_cast<float>(inverse.TY),
                           static_cast<float>(inverse.ScaleSin()), static_cast<float>(inverse.ScaleCos()),
                           true, true);
    EXPECT_TRUE(SamePixels(image, expected));

    TAlignMatrix singular;
    singular.A11 = 0.0;
    singular.A22 = 0.0;
    try {
        image.ApplyAlignMatrix(&source, singular, true);
        FAIL() << "no exception";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Inverse align matrix");
    }
}

TEST(TAImageRotateAbout, TurnsCounterClockwiseAboutTheCentreWithTheMask)
{
    // A bright pixel right of the centre of a 21 x 21 image lands above it
    // after a quarter turn (rows counted upwards); the mask goes along.
    TAImage image;
    test::MakeBlank(image, 21, 21, false);
    *image.Main->PixelPtr(15, 10) = 1000.0f;
    image.Mask.Allocate();
    image.Mask.SetValue(15, 10, 65535);
    // A centre of (-1, -1) stands for the middle of the image, here (10, 10), and the null source
    // turns the image in place.
    image.RotateAbout(nullptr, -1.0, -1.0, 90.0, false);
    const TPoint p = Brightest(image);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 15);
    EXPECT_NEAR(image.Main->GetPixel(10, 15), 1000.0f, 1e-3f);
    EXPECT_EQ(image.Mask.GetValue(10, 15), 65535);
    EXPECT_EQ(image.Mask.GetValue(15, 10), 0);
    EXPECT_TRUE(image.Mask.BoundsValid);
    EXPECT_EQ(image.Mask.Bounds.Left, 10);
    EXPECT_EQ(image.Mask.Bounds.Top, 15);
    EXPECT_TRUE(image.Mask.Redraw);
}

TEST(TAImageRotateAbout, AboutAPointKeepsThatPointInPlace)
{
    TAImage source, image;
    test::MakeBlank(source, 30, 30, true);
    test::SetRgb(source, 8, 6, 300.0f, 200.0f, 100.0f);
    test::SetRgb(source, 12, 6, 30.0f, 20.0f, 10.0f);
    test::MakeBlank(image, 30, 30, true);
    // A half turn about (8, 6) sends (x, y) to (16 - x, 12 - y). Main carries the green value,
    // hence the 200 expected there.
    image.RotateAbout(&source, 8.0, 6.0, 180.0, false);
    // The centre stays; (12, 6) goes to (4, 6).
    EXPECT_NEAR(image.Main->GetPixel(8, 6), 200.0f, 1e-3f);
    EXPECT_NEAR(image.Red->GetPixel(8, 6), 300.0f, 1e-3f);
    EXPECT_NEAR(image.Blue->GetPixel(4, 6), 10.0f, 1e-3f);
}

TEST(TAImageRotateAbout, OntoALargerCanvasKeepsTheSkyUnderTheFeatures)
{
    TAImage source;
    test::MakeBlank(source, 60, 40, false);
    *source.Main->PixelPtr(45, 20) = 500.0f;
    source.Wcs.InitDefault(60, 40);
    source.HasWcs = true;
    int32_t w = 0, h = 0;
    // A quarter turn swaps the sides to 40 x 60, so the centres of source and canvas differ and
    // the sky solution has to follow that move too.
    RotatedBoundingSize(60, 40, 90.0, w, h);
    TAImage turned;
    test::MakeBlank(turned, w, h, false);
    turned.RotateAboutCenter(&source, 90.0, true);
    EXPECT_EQ(turned.Width(), 40);
    EXPECT_EQ(turned.Height(), 60);
    // The source centre (29.5, 19.5) is the canvas centre (19.5, 29.5); the
    // feature 15.5 pixels right of it is 15.5 pixels above it.
    const TPoint p = Brightest(turned);
    // The feature also lies 0.5 above the source centre, which the turn makes 0.5 to the left:
    // 19.5 - 0.5 = 19 and 29.5 + 15.5 = 45. Both are whole pixels, so interpolation does not
    // spread the peak.
    EXPECT_EQ(p.x, 19);
    EXPECT_EQ(p.y, 45);
    double ra, dec, ra0, dec0;
    source.PixelToSkyDeg(45.0, 20.0, ra0, dec0);
    turned.PixelToSkyDeg(19.0, 45.0, ra, dec);
    EXPECT_NEAR(ra, ra0, 1e-7);
    EXPECT_NEAR(dec, dec0, 1e-7);
}

} // namespace
} // namespace ov
