/*
 * Checks the pixel arithmetic of the deconvolution steps, mostly on small constant planes whose
 * results can be worked out by hand. A step changes its first image in place and reads the others.
 * The numbers passed to it belong to the main, red and blue planes in that order, and a mono image
 * uses just the main ones. The last test chains the steps on a large random colour image, so each
 * step works on what the one before it left behind.
 */
#include "imaging/DeconvolutionSteps.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// One pixel through a step: the step's images hold the given values at
// (0, 0) of their main planes.
struct TStepCase
{
    std::string Name;
    // Self fills the plane the step overwrites, Other the plane it gets as const.
    float Self;
    float Other;
    std::function<void(TAImage& self, const TAImage& other)> Step;
    float Expected;
};

TEST(DeconvolutionSteps, PixelCases)
{
    const float ln1e9 = static_cast<float>(std::log(1e9));
    // The ratio is scale * (observed - background) / model, so 2 * (30 - 10) / 4 = 10; when both
    // terms are 0 the scale itself must come out, not NaN. Between low and high the weight is
    // linear: level 15 in 10 .. 20 gives 0.5, so damping moves Q = 3 halfway to 1, and protecting
    // moves X = 3 halfway to the reference 15, which is 9. Subtracting 0 leaves even 1e-8 alone,
    // although 3 - 5 is raised to 1e-6.
    const TStepCase cases[] = {
        {"ratio: model 0 and observed at the background give the scale", 0.0f, 20.0f,
         [](TAImage& e, const TAImage& o) { DeconvRatioImage(e, o, 3.0, 1, 1, 20.0, 0, 0); }, 3.0f},
        {"ratio: observed over model", 4.0f, 30.0f,
         [](TAImage& e, const TAImage& o) { DeconvRatioImage(e, o, 2.0, 1, 1, 10.0, 0, 0); }, 10.0f},
        {"subtract 0 leaves tiny values", 1e-8f, 0.0f,
         [](TAImage& x, const TAImage&) { DeconvSubtractBackground(x, 0.0, 5.0, 5.0); }, 1e-8f},
        {"subtract floors at 1e-6", 3.0f, 0.0f,
         [](TAImage& x, const TAImage&) { DeconvSubtractBackground(x, 5.0, 0, 0); }, 1e-6f},
        {"subtract", 30.0f, 0.0f, [](TAImage& x, const TAImage&) { DeconvSubtractBackground(x, 5.0, 0, 0); },
         25.0f},
        {"damp: low = high is off", 3.0f, 5.0f,
         [](TAImage& q, const TAImage& r) { DeconvDampLowLevels(q, r, 10, 10, 0, 0, 0, 0); }, 3.0f},
        {"damp: below low gives 1", 3.0f, 5.0f,
         [](TAImage& q, const TAImage& r) { DeconvDampLowLevels(q, r, 10, 20, 0, 0, 0, 0); }, 1.0f},
        {"damp: at low gives 1", 3.0f, 10.0f,
         [](TAImage& q, const TAImage& r) { DeconvDampLowLevels(q, r, 10, 20, 0, 0, 0, 0); }, 1.0f},
        {"damp: halfway gives (Q + 1) / 2", 3.0f, 15.0f,
         [](TAImage& q, const TAImage& r) { DeconvDampLowLevels(q, r, 10, 20, 0, 0, 0, 0); }, 2.0f},
        {"damp: at high keeps Q", 3.0f, 20.0f,
         [](TAImage& q, const TAImage& r) { DeconvDampLowLevels(q, r, 10, 20, 0, 0, 0, 0); }, 3.0f},
        {"protect: below low gives the reference", 3.0f, 5.0f,
         [](TAImage& x, const TAImage& r) { DeconvProtectLowLevels(x, r, 10, 20, 0, 0, 0, 0); }, 5.0f},
        {"protect: halfway", 3.0f, 15.0f,
         [](TAImage& x, const TAImage& r) { DeconvProtectLowLevels(x, r, 10, 20, 0, 0, 0, 0); }, 9.0f},
        {"protect: at high keeps X", 3.0f, 25.0f,
         [](TAImage& x, const TAImage& r) { DeconvProtectLowLevels(x, r, 10, 20, 0, 0, 0, 0); }, 3.0f},
        {"ME log: observed below the background floors the quotient", 1.0f, 5.0f,
         [](TAImage& r, const TAImage& b) {
             // A is 2, not 1, to show where the floor sits: a floor of 1e-9 on the quotient gives
             // 1 + ln(1e-9), while one on B - b before the division would give 1 + ln(5e-10),
             // about 0.69 lower.
             TAImage a;
             test::MakeBlank(a, 4, 3, false);
             a.Main->Fill(2.0f);
             StepMELog(r, a, b, 10.0, 0, 0);
         },
         1.0f - ln1e9},
        {"ME log: ln of (B - b) / A, A floored at 1e-9", 1.0f, 12.0f,
         [](TAImage& r, const TAImage& b) {
             // A stays blank here, so the divisor is the floor: (12 - 10) / 1e-9 = 2e9.
             TAImage a;
             test::MakeBlank(a, 4, 3, false);
             StepMELog(r, a, b, 10.0, 0, 0);
         },
         1.0f + static_cast<float>(std::log(2e9))},
    };
    for (const TStepCase& c : cases) {
        TAImage self, other;
        test::MakeBlank(self, 4, 3, false);
        test::MakeBlank(other, 4, 3, false);
        self.Main->Fill(c.Self);
        other.Main->Fill(c.Other);
        c.Step(self, other);
        // The tolerance is relative because two of the expected values are 1e-6 and 1e-8; a fixed
        // 1e-5 would accept 0 for both.
        EXPECT_NEAR(self.GetPixel(0, 0), c.Expected, 1e-5 * std::fabs(c.Expected)) << c.Name;
    }
}

// A constant 50 with sum 100: the exponent is capped at 40, and every pixel
// gets its share of the sum.
TEST(StepMeExpAndBkg, KeepsTheFluxAtTheSum)
{
    TAImage x;
    test::MakeBlank(x, 20, 10, false);
    x.Main->Fill(50.0f);
    // 100 shared by 20 * 10 equal pixels is 0.5 each, whatever value the exponentials have.
    StepMeExpAndBkg(x, 100.0, 0, 0, 0.0, 0, 0);
    for (int32_t i = 0; i < x.PixelCount(); ++i)
        ASSERT_NEAR(x.Main->Data[i], 0.5f, 1e-6f);
    // With a background and varying values: the flux above it is the sum.
    FillRandom(*x.Main, 1, -3.0f, 3.0f);
    StepMeExpAndBkg(x, 1000.0, 0, 0, 7.0, 0, 0);
    // The background is added after the scaling to the sum, so 7 per pixel has to come off before
    // the flux is compared: 1000 + 7 * 200 = 2400 in total.
    EXPECT_NEAR(x.Main->Sum() - 7.0 * x.PixelCount(), 1000.0, 1e-2);
}

// Exponentials that all vanish in float: no NaN, the flux still at the sum.
TEST(StepMeExpAndBkg, VanishingExponentialsStayFinite)
{
    TAImage x;
    test::MakeBlank(x, 10, 10, false);
    // exp(-200) is about 1e-87, far below the smallest float, so a plain float sum would be 0 and
    // the scaling would divide by it.
    x.Main->Fill(-200.0f);
    *x.Main->PixelPtr(3, 3) = -199.0f;
    StepMeExpAndBkg(x, 100.0, 0, 0, 1.0, 0, 0);
    for (int32_t i = 0; i < x.PixelCount(); ++i)
        ASSERT_TRUE(std::isfinite(x.Main->Data[i])) << i;
    // Only the differences between exponents matter: the pixel at -199 weighs e against 1 for each
    // of the other 99, so it gets 100 * e / (99 + e), about 2.67, on top of the background 1.
    const double e = std::exp(1.0);
    EXPECT_NEAR(x.Main->GetPixel(3, 3), 1.0 + 100.0 * e / (99.0 + e), 1e-3);
    EXPECT_NEAR(x.Main->GetPixel(0, 0), 1.0 + 100.0 / (99.0 + e), 1e-3);
}

TEST(DeconvolutionSteps, MonoIgnoresTheColourValues)
{
    TAImage mono, ref;
    test::MakeBlank(mono, 5, 5, false);
    test::MakeBlank(ref, 5, 5, false);
    mono.Main->Fill(4.0f);
    ref.Main->Fill(4.0f);
    // The main values are neutral and the colour values are not: subtract 0, ratio 1 * (4 - 0) / 4
    // = 1, then low = high switches damping and protection off. A colour value taken for the main
    // plane would move the result away from 1.
    DeconvSubtractBackground(mono, 0.0, 1.0, 2.0);
    DeconvRatioImage(mono, ref, 1.0, 5.0, 5.0, 0.0, 9.0, 9.0);
    DeconvDampLowLevels(mono, ref, 0, 0, 10, 20, 10, 20);
    DeconvProtectLowLevels(mono, ref, 0, 0, 10, 20, 10, 20);
    EXPECT_FLOAT_EQ(mono.GetPixel(2, 2), 1.0f);
    // 25 pixels share a sum of 25, so the plane stays at 1; a sum of 7 would give 0.28.
    StepMeExpAndBkg(mono, 25.0, 7.0, 7.0, 0.0, 3.0, 3.0);
    EXPECT_FLOAT_EQ(mono.GetPixel(2, 2), 1.0f);
}

// Steps between two images do the colour planes only when both are colour,
// each with its own values.
TEST(DeconvolutionSteps, ColourPlanesTakeTheirOwnValues)
{
    TAImage color, other, mono;
    test::MakeBlank(color, 6, 4, true);
    test::MakeBlank(other, 6, 4, true);
    test::MakeBlank(mono, 6, 4, false);
    color.Main->Fill(2.0f);
    color.Red->Fill(2.0f);
    color.Blue->Fill(2.0f);
    other.Main->Fill(12.0f);
    other.Red->Fill(22.0f);
    other.Blue->Fill(32.0f);
    mono.Main->Fill(12.0f);
    // The mono partner has no colour planes to read, so main becomes (12 - 2) / 2 = 5 while red
    // keeps its 2.
    DeconvRatioImage(color, mono, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0);
    EXPECT_FLOAT_EQ(color.Main->GetPixel(0, 0), 5.0f);
    EXPECT_FLOAT_EQ(color.Red->GetPixel(0, 0), 2.0f);
    // Main starts from the 5 just computed: 1 * (12 - 2) / 5 = 2. Red is 2 * (22 - 2) / 2 = 20 and
    // blue 3 * (32 - 2) / 2 = 45.
    DeconvRatioImage(color, other, 1.0, 2.0, 3.0, 2.0, 2.0, 2.0);
    EXPECT_FLOAT_EQ(color.Main->GetPixel(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(color.Red->GetPixel(0, 0), 20.0f);
    EXPECT_FLOAT_EQ(color.Blue->GetPixel(0, 0), 45.0f);
    // A step on a single image needs no partner and treats the planes by its own colour state; the
    // red value 0 leaves red at 20.
    DeconvSubtractBackground(color, 1.0, 0.0, 5.0);
    EXPECT_FLOAT_EQ(color.Main->GetPixel(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(color.Red->GetPixel(0, 0), 20.0f);
    EXPECT_FLOAT_EQ(color.Blue->GetPixel(0, 0), 40.0f);
}

// The plane jobs run at once on a large colour image; one thread gives the
// same planes.
TEST(DeconvolutionSteps, ThreadsDoNotChangeTheResult)
{
    auto run = [](bool threads) {
        // The guard has to live until the last step has run, so it is the first local of the
        // lambda.
        const test::TThreadsGuard guard(threads);
        auto r = std::make_unique<TAImage>();
        TAImage a, b, ref;
        for (TAImage* image : {r.get(), &a, &b, &ref})
            test::MakeBlank(*image, 820, 800, true);
        FillRandom(*r, 1);
        FillRandom(a, 2);
        FillRandom(b, 3);
        FillRandom(ref, 4);
        // The start values are made small because the log term is added to them and the result
        // then goes into an exponential.
        r->MultiplyConstant(1e-3);
        StepMELog(*r, a, b, 10.0, 20.0, 30.0);
        StepMeExpAndBkg(*r, 1e6, 2e6, 3e6, 1.0, 2.0, 3.0);
        DeconvRatioImage(*r, b, 1.0, 2.0, 3.0, 1.0, 2.0, 3.0);
        DeconvDampLowLevels(*r, ref, 100, 500, 200, 600, 300, 700);
        DeconvProtectLowLevels(*r, ref, 100, 500, 200, 600, 300, 700);
        DeconvSubtractBackground(*r, 0.5, 0.6, 0.7);
        return r;
    };
    // The run without threads is the reference; the fixed seeds give both runs the same input
    // planes.
    const std::unique_ptr<TAImage> one = run(false);
    const std::unique_ptr<TAImage> many = run(true);
    EXPECT_TRUE(SamePixels(*one, *many));
}

} // namespace
} // namespace ov
