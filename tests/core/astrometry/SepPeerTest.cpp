// Aperture sums against SEP's exact circular overlap (sep_sum_circle with
// subpix 0) at the same positions, radii and background.

#include "SyntheticStars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#ifdef ORVETICA_TEST_SEP
extern "C" {
#include <sep.h>
}
#endif

namespace ov {
namespace {

#ifdef ORVETICA_TEST_SEP

// Gross sum and overlap area, so that callers can subtract the same background from both programs'
// results.
struct TSepSum
{
    double Sum;
    double Area;
};

// SEP reads the plane's own pixels through the pointer, without a copy, which is why the type must
// be given as float. The empty braces leave the mask and noise pointers null, and with no noise
// model the error result is not used.
TSepSum SepSumCircle(const TBWImage& plane, double x, double y, double r)
{
    sep_image im{};
    im.data = plane.Data;
    im.dtype = SEP_TFLOAT;
    im.w = plane.Width;
    im.h = plane.Height;
    im.noise_type = SEP_NOISE_NONE;
    double sum = 0.0, err = 0.0, area = 0.0;
    short flag = 0;
    const int status = sep_sum_circle(&im, x, y, r, 0, 0, 0, &sum, &err, &area, &flag);
    EXPECT_EQ(status, 0);
    return {sum, area};
}

// Puts 40 stars on an 8 by 5 grid, 50 and 60 pixels apart and about 50 from the edges, so the
// largest circle of radius 12 stays inside the image. The random offsets vary where the circles
// cut the pixels.
TEST(SepPeer, ApertureFluxAgreesWithExactOverlap)
{
    std::vector<test::TTrueStar> truth;
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> offset(-0.5, 0.5);
    for (int32_t i = 0; i < 40; ++i)
        truth.push_back({50.0 + 50 * (i % 8) + offset(rng), 50.0 + 60 * (i / 8) + offset(rng),
                         60000.0 + 4000.0 * i, 1.2 + 0.05 * i});
    test::TSkySpec skySpec;
    skySpec.Sky = 800.0;
    skySpec.GradientX = 0.3;
    skySpec.ReadNoise = 6.0;
    skySpec.PhotonNoise = true;
    skySpec.Round = false;
    skySpec.Seed = 78;
    TAImage image;
    test::MakeField(image, 450, 340, truth, skySpec);

    double worst = 0.0;
    for (const test::TTrueStar& t : truth) {
        // The sky level under the star, following the gradient: 815 at X = 50. Both sums use it,
        // so an error in it would not favour either side.
        const double background = 800.0 + 0.3 * t.X;
        for (const double r : {3.0, 3.7, 4.5, 6.0, 8.25, 12.0}) {
            double area, sum;
            image.ApertureSum(t.X, t.Y, r, background, area, sum);
            const TSepSum sep = SepSumCircle(*image.Main, t.X, t.Y, r);
            // The area depends on geometry alone and must agree almost to rounding, while the net
            // flux may differ by 0.5 %.
            EXPECT_NEAR(area, sep.Area, 1e-9 * sep.Area) << r;
            const double ours = sum - background * area;
            const double theirs = sep.Sum - background * sep.Area;
            const double relative = std::fabs(ours - theirs) / theirs;
            worst = std::max(worst, relative);
            EXPECT_LT(relative, 0.005) << "star at " << t.X << ", " << t.Y << " radius " << r;
        }
    }
    std::printf("largest relative flux difference to SEP: %.5f\n", worst);
}

TEST(SepPeer, GrossSumsOnASkyWithAGradientAgree)
{
    TAImage image;
    test::TSkySpec skySpec;
    skySpec.Sky = 500.0;
    skySpec.GradientX = 1.5;
    skySpec.GradientY = -0.7;
    skySpec.ReadNoise = 20.0;
    skySpec.Round = false;
    skySpec.Seed = 9;
    test::MakeField(image, 200, 200, {}, skySpec);
    for (const double r : {3.0, 5.5, 10.0, 20.0}) {
        double area, sum;
        image.ApertureSum(100.37, 99.81, r, 0.0, area, sum);
        const TSepSum sep = SepSumCircle(*image.Main, 100.37, 99.81, r);
        EXPECT_NEAR(sum, sep.Sum, 0.001 * sep.Sum) << r;
    }
}

#else

// Keeps the test's name in builds without SEP, where it shows up as skipped instead of vanishing.
TEST(SepPeer, ApertureFluxAgreesWithExactOverlap)
{
    GTEST_SKIP() << "SEP (libsep-dev) is not installed";
}

#endif

} // namespace
} // namespace ov
