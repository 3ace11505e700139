/*
 * Checks the removal of gradients and vignetting that is modelled from brightness levels near the
 * image corners. The building blocks are tested on exact input: the level of one window, the plane
 * through three points and the cubic fall-off fitted to inner and outer levels. The complete
 * removals then run on synthetic images and are judged by how close the largest and smallest
 * pixels come, by the constant a flat image turns into, and by finite results on planes a few
 * pixels wide.
 */
#include "imaging/GradientCorners.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov::gradient_corners_test {

using test::PaintPlane;

// Largest over smallest pixel.
double Flatness(const TBWImage& p)
{
    const auto [lo, hi] = std::minmax_element(p.Data, p.Data + p.Count);
    return *hi / *lo;
}

TEST(CornerModels, AFlatImageBecomesVPlusOne)
{
    // A flat plane has nothing to remove, yet the results are not the input: the two single
    // removals raise 250 by 1 and the automatic one raises it by 2.
    const struct
    {
        void (*Remove)(TAImage&);
        float Expected;
    } cases[] = {{RemoveCornerGradient, 251.0f}, {RemoveVignetting, 251.0f}, {RemoveGradientAuto, 252.0f}};
    for (const auto& c : cases) {
        TAImage image;
        image.Resize(120, 90, true);
        for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
            p->Fill(250.0f);
        c.Remove(image);
        for (const TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
            for (int32_t i = 0; i < p->Count; ++i)
                ASSERT_FLOAT_EQ(p->Data[i], c.Expected);
    }
}

TEST(CornerWindowLevel, TakesTheThirtyToFortyPercentBandAndRepeats)
{
    TBWImage p;
    p.SetSize(200, 100);
    // Each pixel holds its column: the window of width 100 about x = 100
    // spans 50 .. 149, whose 30 .. 40 % band lies about 80 .. 90.
    PaintPlane(p, [](int32_t x, int32_t) { return x; });
    // The expected level is the middle of the band: 50 + 0.35 x 100 = 85.
    const float level = CornerWindowLevel(p, 100, 50, 100, 20);
    EXPECT_NEAR(level, 85.0f, 1.5f);
    // The equality is exact, so the choice of samples must not vary between calls on the same
    // window.
    EXPECT_EQ(CornerWindowLevel(p, 100, 50, 100, 20), level);
}

TEST(PlaneThroughPoints, RecoversAnExactPlane)
{
    const auto z = [](double x, double y) { return 2.5 * x - 3.0 * y + 7.0; };
    const TPlaneCoefficients c =
        PlaneThroughPoints({11, 12, z(11, 12)}, {400, 30, z(400, 30)}, {50, 300, z(50, 300)});
    EXPECT_NEAR(c.A, 2.5, 1e-12);
    EXPECT_NEAR(c.B, -3.0, 1e-12);
    EXPECT_NEAR(c.C, 7.0, 1e-9);
    // Points in line or nearly so give finite coefficients.
    for (const double e : {0.0, 1e-10}) {
        // At e = 0 the third point falls on the first with a different height, so no plane fits;
        // at 1e-10 the divisor is tiny but not 0.
        const TPlaneCoefficients d = PlaneThroughPoints({0, 0, 1}, {1, 0, 2}, {0, e, 3});
        EXPECT_TRUE(std::isfinite(d.A) && std::isfinite(d.B) && std::isfinite(d.C)) << e;
    }
}

TEST(FitVignetting, RecoversTheCubicFallOffFromExactLevels)
{
    const double z = 5000.0;
    const double ks[4] = {3e-6, 1e-6, 0.5e-6, 1.2e-6};
    const double rhoInner = 1e6, rhoOuter = 8e6;
    float inner[4], outer[4];
    for (int32_t i = 0; i < 4; ++i) {
        // The third argument of the fit is a cubed radius: 1e6 and 8e6 stand for radii 100 and
        // 200. The first corner gets 4997 and 4976, a slope of 21 / 7e6 = 3e-6. Rounding the
        // levels to float shifts a slope by at most about 7e-11, which sets the tolerance below.
        inner[i] = static_cast<float>(z - ks[i] * rhoInner);
        outer[i] = static_cast<float>(z - ks[i] * rhoOuter);
    }
    const TVignettingModel m = FitVignetting(inner, outer, rhoInner, rhoOuter);
    ASSERT_TRUE(m.Valid);
    // The two middle slopes, 1e-6 and 1.2e-6.
    EXPECT_NEAR(m.K, 1.1e-6, 1e-10);
    EXPECT_NEAR(m.Z, z, 1e-3);
    // Equal radii leave no distance to take a slope over, and the model has to report that through
    // Valid.
    EXPECT_FALSE(FitVignetting(inner, outer, 5.0, 5.0).Valid);
}

TEST(CornerModels, FlattenALinearGradientAndAVignetting)
{
    TAImage image;
    image.Resize(400, 300, false);
    // The ramp runs from 1000 to about 1289, a ratio of 1.29.
    PaintPlane(*image.Main, [](int32_t x, int32_t y) { return 1000 + 0.5 * x + 0.3 * y; });
    ASSERT_GT(Flatness(*image.Main), 1.2);
    RemoveCornerGradient(image);
    EXPECT_LT(Flatness(*image.Main), 1.01);

    // 5000 - k r^3 about the centre, 20 % darker in the corners. The window
    // levels are low quantiles of sloping windows, so the fit is close, not
    // exact.
    const double k = 1000.0 / std::pow(250.0, 3);
    // The corner pixel (0, 0) lies 250 from the centre, where the cubic term reaches 1000: 5000
    // falls to 4000, a ratio of 1.25.
    PaintPlane(*image.Main,
               [&](int32_t x, int32_t y) { return 5000 - k * std::pow(std::hypot(x - 200, y - 150), 3); });
    ASSERT_GT(Flatness(*image.Main), 1.2);
    RemoveVignetting(image);
    EXPECT_LT(Flatness(*image.Main), 1.04);
}

TEST(CornerModels, TinyPlanesStayFinite)
{
    // On such sides the corner windows have hardly any room to differ, so the models meet
    // coinciding points and radii.
    for (const int32_t side : {1, 2, 3, 7}) {
        TAImage image;
        image.Resize(side, side + 1, false);
        PaintPlane(*image.Main, [](int32_t x, int32_t y) { return 10 + x + 2 * y; });
        RemoveGradientAuto(image);
        for (int32_t i = 0; i < image.PixelCount(); ++i)
            ASSERT_TRUE(std::isfinite(image.Main->Data[i])) << side;
    }
}

} // namespace ov::gradient_corners_test
