/*
 * Checks the stretches that write display curves into the pixel values, and the normalisation of a
 * frame to the levels of a reference. A stretch clips a value to the black and white levels, sends
 * it through a linear, arc, power or table curve and scales the result to the given range; the
 * masked forms take a second image's stretch outside the selection. Normalisation measures levels,
 * then shifts or scales the frame in place and returns the scale factor. Since pixels are
 * overwritten, expected values come from copies, levels measured beforehand or known figures.
 */
#include "imaging/ScaleTrFunc.h"
#include "imaging/Normalization.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imagefiles/OpenImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace ov {
namespace {

using test::LoadFits;

using test::SamePixels;

// Stretches the single value V with levels 100 .. 200 and Kind.
float Stretched(float v, int32_t kind, double range)
{
    TBWImage plane;
    plane.SetSize(1, 1);
    plane.Data[0] = v;
    TAVisu visu;
    visu.BuildLut(plane, 100.0f, 200.0f, kind);
    ScaleTrFuncBW(plane, visu, range);
    return plane.Data[0];
}

TEST(ScaleTrFunc, LinearAndPowerFigures)
{
    struct TCase
    {
        float V;
        int32_t Kind;
        double Range;
        float Expected;
    } cases[] = {
        {50, 0, 1000, 0},      {150, 0, 1000, 500},  {300, 0, 1000, 1000},  {150, 0, 0.5, 0.5},
        {150, 0, 1, 0.5},      {150, 10, 1000, 250}, {200, 10, 1000, 1000}, {100.05f, 10, 1000, 0.001f},
        {150, 25, 1000, 150},  {150, 21, 1000, 150}, {150, -21, 1000, 150}, {150, 1005, 1000, 150},
        {150, 999, 1000, 150},
    };
    // With t = (V - 100) / 100, the value 150 has t = 0.5: kind 0 gives 500 and kind 10, a square,
    // 250. At 100.05 the scaled value 0.5 is raised to 1 before squaring, hence 0.001. A range of
    // 0.5 acts as 1, and kinds such as 21, 999 or 1005 leave the value as it is.
    for (const TCase& c : cases)
        EXPECT_FLOAT_EQ(Stretched(c.V, c.Kind, c.Range), c.Expected) << c.V << " kind " << c.Kind;
}

TEST(ScaleTrFunc, TableCurveEnds)
{
    for (int32_t kind : {1000, 1001, 1002, 1003, 1004}) {
        TBWImage plane;
        plane.SetSize(4, 1);
        plane.Data[0] = 200.0f;
        plane.Data[1] = 100.0f;
        plane.Data[2] = 20.0f;
        plane.Data[3] = 400.0f;
        TAVisu visu;
        visu.BuildLut(plane, 100.0f, 200.0f, kind);
        ScaleTrFuncBW(plane, visu, 1000.0);
        // FloatLut runs on a scale of 255, so its entries are brought to the range in double and
        // only then cut to float; EXPECT_EQ needs the same rounding as the stretch. Values below
        // black and above white take the end entries 0 and 4095.
        const float top = static_cast<float>(visu.FloatLut[4095] * 1000.0 / 255.0);
        const float bottom = static_cast<float>(visu.FloatLut[0] * 1000.0 / 255.0);
        EXPECT_EQ(plane.Data[0], top) << kind;
        EXPECT_EQ(plane.Data[1], bottom) << kind;
        EXPECT_EQ(plane.Data[2], bottom) << kind;
        EXPECT_EQ(plane.Data[3], top) << kind;
    }
}

// The arcs and powers on a real image, against the curves written out in
// double precision.
TEST(ScaleTrFunc, CurvesOnARealImage)
{
    TAImage image;
    LoadFits(image, "comp.fits");
    // The 5 % and 99 % points leave pixels beyond both levels, so the clipping is exercised too.
    const TBWImage::TPercentiles p = image.Main->SamplePercentiles(0.05, 0.5, 0.99);
    const double b = p.A, w = p.C, range = 60000.0;
    const auto clampTo = [](double lo, double hi, double v) {
        return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
    };
    const auto rad = [](double deg) { return deg * std::numbers::pi / 180.0; };
    for (int32_t kind : {-1, -7, -20, 1, 10, 20}) {
        TAImage work;
        image.CopyTo(work);
        work.SetLevels(static_cast<float>(b), static_cast<float>(w), kind);
        ScaleTrFunc(work, range);
        const double bf = work.BlackLevel(), wf = work.WhiteLevel();
        for (int32_t i = 0; i < image.PixelCount(); i += 7) {
            const double v = image.Main->Data[i];
            const double t = (clampTo(bf, wf, v) - bf) / (wf - bf);
            double expected;
            if (kind < 0) {
                // The arc is the piece of the unit circle between 135 + d and 135 - d degrees; e
                // runs evenly along the cosine and s is the sine above it. For kind -20, d is 44
                // and the arc goes from 179 to 91 degrees; t = 0.5 gives e = -0.509, s = 0.861 and
                // 0.86 of the range.
                const double d = std::nearbyint(kind * -2.2);
                const double e =
                    std::cos(rad(135 + d)) + t * (std::cos(rad(135 - d)) - std::cos(rad(135 + d)));
                const double s = std::sqrt(1.0 - e * e);
                expected =
                    (s - std::sin(rad(135 + d))) / (std::sin(rad(135 - d)) - std::sin(rad(135 + d))) * range;
            } else {
                // The exponent is 2 to the power kind / 10: 2 for kind 10, 4 for kind 20. The
                // scaled value is held at 1 or more, so black ends slightly above zero.
                expected = range * std::pow(std::max(t * range, 1.0) / range, std::pow(2.0, kind / 10.0));
            }
            ASSERT_NEAR(work.Main->Data[i], expected, range * 2e-6) << "kind " << kind << " pixel " << i;
        }
    }
}

TEST(ScaleTrFunc, EveryPlaneWithTheImageStretch)
{
    TAImage image;
    image.Resize(3, 2, true);
    test::FillRandom(image, 5);
    image.SetLevels(100, 900, 0);
    TAImage before;
    image.CopyTo(before);
    ScaleTrFunc(image, 255);
    for (TBWImage* plane : {image.Red.get(), image.Blue.get(), image.Main.get()}) {
        // The pointer tells which plane of the untouched copy belongs to the stretched one. With
        // levels 100 to 900 a value of 500 becomes 127.5.
        const TBWImage& old = plane == image.Red.get()    ? *before.Red
                              : plane == image.Blue.get() ? *before.Blue
                                                          : *before.Main;
        for (int32_t i = 0; i < plane->Count; ++i)
            EXPECT_FLOAT_EQ(plane->Data[i], std::clamp((old.Data[i] - 100.0f) / 800.0f, 0.0f, 1.0f) * 255.0f);
    }
}

// Inside the selection the image's own stretch, outside the other image's
// stretch of the same pixels.
TEST(ScaleTrFunc, MaskedInsideAndOutside)
{
    TAImage image, other;
    image.Resize(20, 10, true);
    test::FillRandom(image, 6);
    image.CopyTo(other);
    image.SetLevels(0, 1000, 0);
    other.SetLevels(0, 500, 0);
    image.Mask.Allocate();
    for (int32_t y = 2; y < 5; ++y) {
        for (int32_t x = 3; x < 9; ++x)
            image.Mask.SetValue(x, y, 65535);
    }
    image.Mask.BoundsValid = false;
    TAImage before;
    image.CopyTo(before);
    ScaleTrFuncMasked(image, other, 100);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const float v = before.Blue->GetPixelFast(x, y);
            const bool inside = image.Mask.GetValue(x, y) != 0;
            // A value of 400 becomes 40 inside and 80 outside. The cap is written only for the
            // outside; the inside formula relies on FillRandom staying within 0 to 1000.
            const float expected = inside ? v / 1000.0f * 100.0f : std::min(v / 500.0f, 1.0f) * 100.0f;
            ASSERT_NEAR(image.Blue->GetPixelFast(x, y), expected, 1e-4f) << x << ", " << y;
        }
    }
}

TEST(ScaleTrFunc, CustomCurvesPerChannel)
{
    TCustomCurves curves;
    curves.RedLow = 0;
    curves.RedHigh = 100;
    curves.GreenLow = 0;
    curves.GreenHigh = 200;
    curves.BlueLow = 50;
    curves.BlueHigh = 100;
    ResetCurve(curves.Red);
    ResetCurve(curves.Green);
    ResetCurve(curves.Blue);
    float floats[4097], top;
    uint8_t bytes[4097];
    // One table serves as the expectation for all channels, because the three curves are the same
    // and only the levels differ.
    BuildCurveLut(curves.Green, floats, bytes);
    top = static_cast<float>(floats[4095] * 1000.0 / 255.0);

    TAImage color, mono;
    color.Resize(2, 1, true);
    mono.Resize(2, 1, false);
    for (TAImage* image : {&color, &mono}) {
        for (TBWImage* p : {image->Main.get(), image->Red.get(), image->Blue.get()}) {
            if (p == nullptr) continue;
            p->Data[0] = 100.0f;
            p->Data[1] = 50.0f;
        }
        ScaleTrFuncCustomCurve(*image, 1000.0, curves);
    }
    EXPECT_EQ(color.Red->Data[0], top);
    EXPECT_EQ(color.Blue->Data[0], top);
    EXPECT_EQ(color.Blue->Data[1], static_cast<float>(floats[0] * 1000.0 / 255.0));
    // Main runs from 0 to 200, so 100 is only half way and 50 a quarter: below the top, and still
    // in order.
    EXPECT_LT(color.Main->Data[0], top);
    EXPECT_GT(color.Main->Data[0], color.Main->Data[1]);
    // A mono image takes the green levels.
    EXPECT_EQ(mono.Main->Data[0], color.Main->Data[0]);
    EXPECT_EQ(mono.Main->Data[1], color.Main->Data[1]);
}

TEST(ScaleTrFunc, CustomCurvesMaskedTakeTheOtherStretchOutside)
{
    TAImage image, other;
    image.Resize(6, 4, false);
    test::FillRandom(image, 7);
    other.Resize(6, 4, false);
    test::FillRandom(other, 8);
    other.SetLevels(0, 1000, 0);
    image.Mask.Allocate();
    image.Mask.SetValue(2, 1, 65535);
    image.Mask.BoundsValid = false;
    TCustomCurves curves;
    curves.GreenHigh = 1000;
    TAImage inside;
    image.CopyTo(inside);
    // The copy stretched as a whole gives the expected value inside. Outside, the other image
    // supplies its own random pixels with a linear stretch, so 600 there becomes 30.
    ScaleTrFuncCustomCurve(inside, 50.0, curves);
    ScaleTrFuncCustomCurveMasked(image, other, 50.0, curves);
    EXPECT_EQ(image.Main->GetPixelFast(2, 1), inside.Main->GetPixelFast(2, 1));
    EXPECT_FLOAT_EQ(image.Main->GetPixelFast(4, 3), other.Main->GetPixelFast(4, 3) / 1000.0f * 50.0f);
}

TEST(ScaleTrFunc, CurveTexts)
{
    TCurvePoints red, green, blue;
    ResetCurve(red);
    ResetCurve(green);
    ResetCurve(blue);
    // Only green is changed, so that its place in the joined text, characters 24 to 47 of 72, can
    // be told from its neighbours.
    green.Count = 2;
    green.X[1] = 0.8f;
    green.Y[1] = 0.9f;
    RoundCurve(green);
    const std::string text = CustomCurvesToText(red, green, blue);
    ASSERT_EQ(text.size(), 72u);
    EXPECT_EQ(text.substr(24, 24), CurveToText(green));

    TCurvePoints r2, g2, b2;
    CustomCurvesFromText(text, r2, g2, b2);
    EXPECT_EQ(CustomCurvesToText(r2, g2, b2), text);

    // A short text: red whole, green cut (the default curve), blue absent.
    CustomCurvesFromText(text.substr(0, 30), r2, g2, b2);
    EXPECT_EQ(CurveToText(r2), CurveToText(red));
    EXPECT_EQ(CurveToText(g2), "300649000000000000000000");
    EXPECT_EQ(CurveToText(b2), "300649000000000000000000");
}

// ---- Normalisation ----

class Normalization : public ::testing::Test
{
protected:
    // Tests change frame_ in place, so both files are loaded afresh for each of them.
    void SetUp() override
    {
        LoadFits(frame_, "a8280271.fits");
        LoadFits(reference_, "comp.fits");
    }
    TAImage frame_;
    TAImage reference_;
};

TEST_F(Normalization, PresetLevels)
{
    const TNormalizationLevels one = GetNormalizationLevels(frame_, 1);
    EXPECT_EQ(one.Offset, frame_.Background);
    EXPECT_EQ(one.Background, 0.5);
    EXPECT_EQ(one.Spread, 1.0);
    const TNormalizationLevels two = GetNormalizationLevels(frame_, 2);
    EXPECT_EQ(two.Offset, 0.0);
    EXPECT_EQ(two.Background, frame_.Main->BackgroundAndNoise().Background);
    EXPECT_EQ(two.Spread, frame_.Main->BackgroundAndNoise().Noise);
}

TEST_F(Normalization, OffsetMatchesTheBackground)
{
    const TNormalizationLevels ref = GetNormalizationLevels(reference_, 1);
    // Mode 1 only shifts the values, so the factor returned is exactly 1.
    EXPECT_EQ(NormalizeToLevels(frame_, 1, ref), 1.0);
    EXPECT_NEAR(GetNormalizationLevels(frame_, 1).Offset, ref.Offset, 1.0);
}

TEST_F(Normalization, ScaleMatchesTheBackground)
{
    const TNormalizationLevels ref = GetNormalizationLevels(reference_, 2);
    const TNormalizationLevels own = GetNormalizationLevels(frame_, 2);
    const double factor = NormalizeToLevels(frame_, 2, ref);
    EXPECT_DOUBLE_EQ(factor, ref.Background / own.Background);
    EXPECT_NEAR(GetNormalizationLevels(frame_, 2).Background, ref.Background, ref.Background * 1e-5);
}

TEST_F(Normalization, OffsetAndScaleMatchBackgroundAndSpread)
{
    const TNormalizationLevels ref = GetNormalizationLevels(reference_, 3);
    const TNormalizationLevels own = GetNormalizationLevels(frame_, 3);
    EXPECT_DOUBLE_EQ(NormalizeToLevels(frame_, 3, ref), ref.Spread / own.Spread);
    const TNormalizationLevels now = GetNormalizationLevels(frame_, 3);
    // The absolute part keeps the allowance from vanishing when the reference background is near
    // zero.
    EXPECT_NEAR(now.Background, ref.Background, std::fabs(ref.Background) * 1e-4 + 1e-3);
    EXPECT_NEAR(now.Spread, ref.Spread, ref.Spread * 1e-3);
}

TEST_F(Normalization, ModesOutsideTheRangeTakeTheNearerEnd)
{
    for (const auto& [outside, inside] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{7, 3}}) {
        TAImage a, b;
        frame_.CopyTo(a);
        frame_.CopyTo(b);
        NormalizeLike(a, reference_, outside);
        NormalizeLike(b, reference_, inside);
        EXPECT_TRUE(SamePixels(a, b)) << outside;
        // Without this check, a call that did nothing in either mode would pass.
        EXPECT_FALSE(SamePixels(a, frame_)) << outside;
    }
}

TEST_F(Normalization, ScaleWithoutSkyLeavesTheImage)
{
    TAImage dark;
    dark.Resize(64, 64, false);
    test::FillPlaneWith(*dark.Main, 0.0f);
    *dark.Main->PixelPtr(30, 30) = 5000.0f;
    TAImage before;
    dark.CopyTo(before);
    // The factor would be the reference background divided by this frame's own, which is zero
    // here; the call reports 1.0 and changes nothing.
    EXPECT_EQ(NormalizeToLevels(dark, 2, GetNormalizationLevels(reference_, 2)), 1.0);
    EXPECT_TRUE(SamePixels(dark, before));

    // A reference below zero would turn the frame upside down.
    TNormalizationLevels negative;
    negative.Background = -100.0;
    EXPECT_EQ(NormalizeToLevels(frame_, 2, negative), 1.0);
    TNormalizationLevels notANumber;
    // NaN fails every ordered comparison, so a test for values at or below zero alone would let it
    // through into the pixels.
    notANumber.Background = std::nan("");
    TAImage frameBefore;
    frame_.CopyTo(frameBefore);
    EXPECT_EQ(NormalizeToLevels(frame_, 2, notANumber), 1.0);
    EXPECT_TRUE(SamePixels(frame_, frameBefore));
}

TEST_F(Normalization, StretchWithoutASpreadLeavesTheImage)
{
    TAImage before;
    frame_.CopyTo(before);
    for (const double spread : {0.0, std::nan("")}) {
        // Only the spread is spoilt. A factor of 0 would flatten the frame to one value, and NaN
        // would reach all its pixels. As the frame has to stay unchanged, the second round starts
        // from the same data.
        TNormalizationLevels reference = GetNormalizationLevels(reference_, 3);
        reference.Spread = spread;
        EXPECT_EQ(NormalizeToLevels(frame_, 3, reference), 1.0);
        EXPECT_TRUE(SamePixels(frame_, before));
    }
}

} // namespace
} // namespace ov
