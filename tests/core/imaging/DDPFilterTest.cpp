/*
 * Checks the DDP tone curve, from the choice of its levels to whole mono and colour images.
 * DDPLevels reads a plane and the record's Params and fills in Black, White and A; DDPPlane then
 * applies that record to one plane, so the levels must be computed or set by hand before it runs.
 * DDPFilter does both steps for an image and overwrites its pixels, which is why tests that still
 * need the input copy it beforehand. Expected values come from Developed, a double precision form
 * of the curve, or from the same steps rebuilt by hand.
 */
#include "imaging/DDPFilter.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imagefiles/OpenImageFile.h"
#include "imaging/GaussFilter.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ov {
namespace {

using test::LoadFits;

using test::SamePixels;
using test::TThreadsGuard;

// The output of one pixel value, written out in double precision.
double Developed(double v, double black, double white, double a)
{
    // The clamp keeps the division finite when white equals black or lies below it.
    const double k = 1.0 / std::clamp(white - black, 1e-6, 1e15);
    const double x = (std::max(black, v) - black) * k;
    // Black gives 1000 and white gives 64000 whatever a is, because the factor a + 1 cancels at x
    // = 1. Values above white go on rising, towards (a + 1) * 63000 + 1000, which is 66520 for a =
    // 0.04.
    return x / (x + a) * ((a + 1.0) * 63000.0) + 1000.0;
}

// The same record is reused, so A has to be derived anew from Gamma on each call. The extreme
// settings stop at 0.001 and 0.999; with A = 0 the curve would be 0 / 0 at the black level.
TEST(DDPFilter, DefaultSofteningIs004)
{
    TBWImage plane;
    plane.SetSize(50, 50);
    test::FillRandom(plane, 1);
    TDDPRecord record;
    DDPLevels(plane, record);
    EXPECT_NEAR(record.A, 0.04, 1e-15);
    record.Params.Gamma = 0.0;
    DDPLevels(plane, record);
    EXPECT_EQ(record.A, 0.5);
    record.Params.Gamma = 100.0;
    DDPLevels(plane, record);
    EXPECT_EQ(record.A, 0.001);
    record.Params.Gamma = -200.0;
    DDPLevels(plane, record);
    EXPECT_EQ(record.A, 0.999);
}

TEST(DDPFilter, LevelsFromPercentilesAndBackground)
{
    TAImage image;
    LoadFits(image, "comp.fits");
    TBWImage& plane = *image.Main;
    const TBWImage::TPercentiles p = plane.SamplePercentiles(0.1, 0.5, 0.997);
    const double bkg = plane.EstimateBackground();
    // These are the spreads below and above the median; the added 0.001 keeps them positive on a
    // flat plane.
    const double s1 = p.B - p.A + 0.001, s2 = p.C - p.A + 0.001;
    for (double whitePoint : {30.0, 50.0, 80.0}) {
        TDDPRecord record;
        record.Params.Background = 20.0;
        record.Params.WhitePoint = whitePoint;
        DDPLevels(plane, record);
        // Background 20 puts black 0.2 * 4.5 = 0.9 lower spreads under the estimated background.
        EXPECT_DOUBLE_EQ(record.Black, bkg - s1 * 0.2 * 4.5);
        // White starts at the upper percentile and moves with the setting. At 30 it lies 0.2 * 40
        // = 8 upper spreads above it, at 50 exactly on it, and at 80 it drops by 12 * 1.5 = 18
        // lower spreads. The floor in the expected value keeps it above black even then.
        const double reach = whitePoint <= 50 ? s2 : 1.5 * s1;
        EXPECT_DOUBLE_EQ(record.White,
                         std::max(p.C + reach * (0.5 - whitePoint / 100) * 40, record.Black + 0.01 * s1));
    }
}

TEST(DDPFilter, BlackAndWhiteLevels)
{
    TBWImage source, dest;
    source.SetSize(4, 1);
    dest.SetSize(4, 1);
    // The values lie at black, at white, below black and halfway between. The last has x = 0.5 and
    // gives 0.5 / 0.54 * 65520 + 1000, about 61667.
    const float values[] = {100.0f, 1100.0f, 50.0f, 600.0f};
    std::copy(values, values + 4, source.Data);
    TDDPRecord record;
    record.A = 0.04;
    record.Black = 100.0;
    record.White = 1100.0;
    const float largest = DDPPlane(dest, source, record);
    EXPECT_EQ(dest.Data[0], 1000.0f);
    EXPECT_FLOAT_EQ(dest.Data[1], 64000.0f);
    EXPECT_EQ(dest.Data[2], 1000.0f);
    EXPECT_FLOAT_EQ(dest.Data[3], static_cast<float>(Developed(600.0, 100.0, 1100.0, 0.04)));
    EXPECT_EQ(largest, dest.Data[1]);
}

// White balance 0 gives every plane the record's levels, 100 the plane's
// own, 50 the mean of both.
TEST(DDPFilter, WhiteBalanceMixesTheLevels)
{
    TAImage image;
    LoadFits(image, "comp.fits");
    TBWImage source;
    image.Main->AssignTo(source);
    // Scaling and shifting the copy gives it levels of its own, far from those of the main plane.
    source.MultiplyAdd(1.7, 300.0);
    TDDPRecord main;
    DDPLevels(*image.Main, main);
    TDDPRecord own = main;
    DDPLevels(source, own);
    // If the two sets of levels were close, the three mixes would look alike and the loop would
    // prove nothing.
    ASSERT_GT(std::fabs(own.Black - main.Black), 10.0);
    for (double wb : {0.0, 50.0, 100.0}) {
        TDDPRecord record = main;
        record.Params.WhiteBalance = wb;
        TBWImage dest;
        dest.SetSize(source.Width, source.Height);
        DDPPlane(dest, source, record);
        // At 50 the black level lies halfway between the record's and the plane's own. The
        // softening is not mixed: the reference uses main.A throughout.
        const double black = main.Black + (own.Black - main.Black) * wb / 100.0;
        const double white = main.White + (own.White - main.White) * wb / 100.0;
        for (int32_t i = 0; i < source.Count; i += 11)
            ASSERT_NEAR(dest.Data[i], Developed(source.Data[i], black, white, main.A), 0.01)
                << wb << " " << i;
    }
}

// The plane step on a real image against the curve in double precision,
// on one thread and on several.
TEST(DDPFilter, PlaneAgainstDoubleReference)
{
    TAImage image;
    LoadFits(image, "a8280271.fits");
    TDDPRecord record;
    record.Params.Gamma = 65.0;
    record.Params.Background = 10.0;
    record.Params.WhitePoint = 60.0;
    DDPLevels(*image.Main, record);
    TBWImage one, many;
    one.SetSize(image.Width(), image.Height());
    many.SetSize(image.Width(), image.Height());
    const float largest = DDPPlane(one, *image.Main, record, 1);
    // Four threads must return the same maximum as one, so the partial maxima have to be merged
    // without loss.
    EXPECT_EQ(DDPPlane(many, *image.Main, record, 4), largest);
    EXPECT_TRUE(SamePixels(one, many));
    float top = 0.0f;
    for (int32_t i = 0; i < one.Count; ++i) {
        const double expected = Developed(image.Main->Data[i], record.Black, record.White, record.A);
        // The comparison has no tolerance: the plane step must round to the same float as the
        // double precision formula.
        ASSERT_EQ(one.Data[i], static_cast<float>(expected)) << i;
        top = std::max(top, one.Data[i]);
    }
    EXPECT_EQ(largest, top);
}

TEST(DDPFilter, StoredLevelsOfTheImage)
{
    TAImage image;
    LoadFits(image, "a8280271.fits");
    // With a null source the filter develops the image's own pixels.
    DDPFilter(image, nullptr, TDDPParams{});
    EXPECT_EQ(image.Minimum, 1000.0f);
    const float top = *std::max_element(image.Main->Data, image.Main->Data + image.PixelCount());
    EXPECT_EQ(image.Maximum, RoundSingleSafe(top));
    // This makes sure that the brightest pixel has a fraction; otherwise the rounding of Maximum
    // would go unnoticed.
    EXPECT_NE(image.Maximum, top);
    EXPECT_GE(*std::min_element(image.Main->Data, image.Main->Data + image.PixelCount()), 1000.0f);

    // The first run overwrote the pixels, so the frame is loaded again. With FloatData set,
    // Maximum must then be the unrounded peak.
    LoadFits(image, "a8280271.fits");
    image.FloatData = true;
    DDPFilter(image, nullptr, TDDPParams{});
    EXPECT_EQ(image.Maximum, *std::max_element(image.Main->Data, image.Main->Data + image.PixelCount()));
}

TEST(DDPFilter, MonoIgnoresColourStretch)
{
    TAImage a, b;
    LoadFits(a, "comp.fits");
    a.CopyTo(b);
    TDDPParams params;
    DDPFilter(a, nullptr, params);
    params.ColorStretch = 60.0;
    DDPFilter(b, nullptr, params);
    EXPECT_TRUE(SamePixels(a, b));
}

// A colour image from one real frame: the channels differ in scale.
void MakeColor(TAImage& color)
{
    TAImage mono;
    LoadFits(mono, "comp.fits");
    color.Resize(mono.Width(), mono.Height(), true);
    mono.Main->CopyDataTo(*color.Main);
    mono.Main->CopyDataTo(*color.Red);
    mono.Main->CopyDataTo(*color.Blue);
    // The planes start as copies of one frame and get different scales and offsets, so their
    // levels differ while the scene stays the same.
    color.Red->MultiplyAdd(1.3, 40.0);
    color.Blue->MultiplyAdd(0.8, -20.0);
}

// With full colour stretch every channel keeps its ratio to the mean of the
// three normalised values.
TEST(DDPFilter, FullColourStretchKeepsChannelRatios)
{
    TAImage image;
    MakeColor(image);
    TAImage source;
    image.CopyTo(source);
    TDDPParams params;
    params.ColorStretch = 100.0;
    // Full white balance makes each plane use its own levels, which is why the levels of red are
    // computed separately below.
    params.WhiteBalance = 100.0;
    DDPFilter(image, &source, params);

    TDDPRecord main;
    DDPLevels(*source.Main, main);
    TDDPRecord red = main, blue = main;
    DDPLevels(*source.Red, red);
    DDPLevels(*source.Blue, blue);
    const auto norm = [](double v, const TDDPRecord& r) {
        return (std::max(r.Black, v) - r.Black) / (r.White - r.Black);
    };
    int32_t checked = 0;
    for (int32_t i = 0; i < image.PixelCount(); i += 13) {
        const double xg = norm(source.Main->Data[i], main);
        const double xr = norm(source.Red->Data[i], red);
        // Close to black the quotient would rest on tiny numbers, or divide by zero.
        if (xg < 0.05 || xr < 0.05) continue;
        // Once the pedestal of 1000 is removed, the gain common to both channels cancels.
        // Normalised values of 0.2 in main and 0.3 in red must leave a ratio of 1.5.
        const double ratio = (image.Red->Data[i] - 1000.0) / (image.Main->Data[i] - 1000.0);
        ASSERT_NEAR(ratio, xr / xg, 1e-3 * xr / xg) << i;
        ++checked;
    }
    // Guards against a loop that skipped nearly every sample and so passed without testing much.
    EXPECT_GT(checked, 100);
}

// Without colour stretch the colour image takes the per-plane curve, and the
// three planes at once give what one plane after the other gives.
TEST(DDPFilter, ColourPlanesWithWhiteBalance)
{
    TAImage image;
    MakeColor(image);
    TAImage source;
    image.CopyTo(source);
    TDDPParams params;
    params.WhiteBalance = 50.0;
    DDPFilter(image, &source, params);
    TDDPRecord record;
    record.Params.WhiteBalance = 50.0;
    // Levels come from the main plane, as in the filter; DDPPlane then mixes in red's own levels
    // by the white balance.
    DDPLevels(*source.Main, record);
    TBWImage red;
    red.SetSize(image.Width(), image.Height());
    const float largestRed = DDPPlane(red, *source.Red, record);
    EXPECT_TRUE(SamePixels(red, *image.Red));
    // Red alone gives just a lower bound, since another plane may hold the image's peak.
    EXPECT_GE(image.Maximum, RoundSingleSafe(largestRed));
}

TEST(DDPFilter, WeakHighPassIsOff)
{
    TAImage base;
    LoadFits(base, "comp.fits");
    TAImage plain, weak, narrow;
    base.CopyTo(plain);
    base.CopyTo(weak);
    base.CopyTo(narrow);
    DDPFilter(plain, nullptr, TDDPParams{});
    TDDPParams p;
    // HighPass is on in both runs, yet a tiny strength or a tiny sigma is enough to leave the
    // plain curve. The second run raises the strength to 50, so there the sigma of 0.4 decides.
    p.HighPass = true;
    p.Sigma = 3.0;
    p.Strength = 0.005;
    DDPFilter(weak, nullptr, p);
    p.Sigma = 0.4;
    p.Strength = 50.0;
    DDPFilter(narrow, nullptr, p);
    EXPECT_TRUE(SamePixels(plain, weak));
    EXPECT_TRUE(SamePixels(plain, narrow));
}

TEST(DDPFilter, HighPassDividesByTheBlurredCopy)
{
    TAImage image;
    LoadFits(image, "comp.fits");
    TAImage source;
    image.CopyTo(source);
    TDDPParams p;
    p.HighPass = true;
    p.Sigma = 4.0;
    p.Strength = 70.0;
    DDPFilter(image, &source, p);

    TAImage blurred;
    source.CopyTo(blurred);
    GaussFilterWithoutMask(blurred, source, 4.0, 1.0 - 70.0 / 100.0);
    TDDPRecord r;
    DDPLevels(*source.Main, r);
    const auto norm = [&](double v) { return (std::max(r.Black, v) - r.Black) / (r.White - r.Black); };
    for (int32_t i = 0; i < image.PixelCount(); i += 5) {
        // The blurred value takes the pixel's place in the denominator, so a pixel brighter than
        // its surroundings is lifted. With 0.5 over a blur of 0.1 and A = 0.04 the result is 0.5 /
        // 0.14 * 65520 + 1000 = 235000. The cap of 750000 limits bright pixels on a dark blur.
        const double expected = std::min(
            norm(source.Main->Data[i]) / (norm(blurred.Main->Data[i]) + r.A) * (r.A + 1) * 63000 + 1000,
            750000.0);
        // The tolerance is relative because the results range from 1000 to 750000.
        ASSERT_NEAR(image.Main->Data[i], expected, expected * 1e-6) << i;
    }
}

TEST(DDPFilter, SourceOfAnotherSizeChangesNothing)
{
    TAImage image, source;
    LoadFits(image, "comp.fits");
    LoadFits(source, "fixed-1890.fits");
    TAImage before;
    image.CopyTo(before);
    // A source whose size does not match must be refused before the first pixel is written.
    DDPFilter(image, &source, TDDPParams{});
    EXPECT_TRUE(SamePixels(image, before));
}

} // namespace
} // namespace ov
