// Detection and measurement against star fields of known truth: Gaussian
// stars at sub-pixel positions on a sky with a gradient, photon noise and
// read noise.

#include "SyntheticStars.h"
#include "base/stars/StarSearch.h"
#include "base/stars/TStarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace ov {
namespace {

using test::TSkySpec;
using test::TTrueStar;

constexpr double kGain = 1.5;      // electrons per ADU
constexpr double kReadNoise = 8.0; // electrons

TSkySpec FieldSky(uint32_t seed)
{
    TSkySpec skySpec;
    skySpec.Sky = 1000.0;
    skySpec.GradientX = 0.4;
    skySpec.GradientY = -0.25;
    skySpec.Gain = kGain;
    skySpec.ReadNoise = kReadNoise;
    skySpec.PhotonNoise = true;
    skySpec.Seed = seed;
    return skySpec;
}

struct TErrors
{
    int32_t Count = 0;
    double CentroidSquares = 0.0;
    double CentroidMax = 0.0;
    double FwhmSum = 0.0;
    double FwhmMaxError = 0.0;
    double FluxBias = 0.0;        // mean of (measured - truth) / truth
    double FluxPullSquares = 0.0; // of (measured - truth) / (Flux / SN)
    double FluxPullMax = 0.0;
};

// Measures every true star from its nearest pixel with CalcStar, aperture
// diameter at least 3 FWHM.
TErrors MeasureField(double sigma, uint32_t seed, bool floatData)
{
    const auto truth = test::GridStars(600, 480, 60, 60000.0, sigma, seed);
    TSkySpec skySpec = FieldSky(seed);
    skySpec.Round = !floatData;
    TAImage image;
    test::MakeField(image, 600, 480, truth, skySpec);
    const double fwhm = 2.3548 * sigma;
    const int32_t aperture = static_cast<int32_t>(std::ceil(3.0 * fwhm));
    TErrors e;
    for (const TTrueStar& t : truth) {
        TStarItem s;
        s.Init(static_cast<int32_t>(std::lround(t.X)), static_cast<int32_t>(std::lround(t.Y)), aperture, 3,
               10, kStarNotGiven);
        image.CalcStar(s, true, true, true, false, kReadNoise * kReadNoise, kGain);
        const double dc = std::hypot(s.Xc - t.X, s.Yc - t.Y);
        e.CentroidSquares += dc * dc;
        e.CentroidMax = std::max(e.CentroidMax, dc);
        e.FwhmSum += s.FWHM;
        e.FwhmMaxError = std::max(e.FwhmMaxError, std::fabs(s.FWHM - fwhm));
        // The light beyond the aperture's radius (at least 3.5 sigma) is
        // below 0.25 % and is left in the truth.
        const double r = s.Aperture / 2.0;
        const double inside = t.Flux * (1.0 - std::exp(-r * r / (2.0 * sigma * sigma)));
        e.FluxBias += (s.Flux - inside) / inside;
        const double pull = (s.Flux - inside) / (s.Flux / s.SN);
        e.FluxPullSquares += pull * pull;
        e.FluxPullMax = std::max(e.FluxPullMax, std::fabs(pull));
        ++e.Count;
    }
    return e;
}

TEST(SyntheticField, CalcStarMeasuresPositionWidthAndFlux)
{
    for (const double sigma : {1.0, 1.5, 2.0, 3.0}) {
        const TErrors e = MeasureField(sigma, 100 + static_cast<uint32_t>(sigma * 10), false);
        ASSERT_GT(e.Count, 50);
        const double centroidRms = std::sqrt(e.CentroidSquares / e.Count);
        const double meanFwhm = e.FwhmSum / e.Count;
        const double pullRms = std::sqrt(e.FluxPullSquares / e.Count);
        std::printf("sigma %.1f: centroid rms %.3f max %.3f, FWHM mean %.3f (true %.3f) max error %.3f, "
                    "flux bias %.4f, pull rms %.2f max %.2f\n",
                    sigma, centroidRms, e.CentroidMax, meanFwhm, 2.3548 * sigma, e.FwhmMaxError,
                    e.FluxBias / e.Count, pullRms, e.FluxPullMax);
        // Centroid: the thresholded circle centroid at S/N of some hundreds
        // is good to a few hundredths of a pixel, the threshold's cut
        // through pixels that a sub-pixel offset makes uneven adds at most
        // a tenth.
        EXPECT_LT(centroidRms, 0.1) << sigma;
        EXPECT_LT(e.CentroidMax, 0.2) << sigma;
        // FWHM: half-height walks start from the peak pixel, which for a
        // star half a pixel off reads low and lies off-centre, so single
        // stars miss by up to about a pixel; the mean, with pixel
        // integration (sigma^2 + 1/12), lies within 12 % of 2.3548 sigma.
        EXPECT_NEAR(meanFwhm, 2.3548 * sigma, 0.12 * 2.3548 * sigma) << sigma;
        EXPECT_LT(e.FwhmMaxError, 1.2) << sigma;
        // Flux: unbiased to 0.5 % for apertures of 3 FWHM, and the S/N the
        // gain and read noise predict describes the scatter: the errors in
        // units of Flux / SN have an rms near 1.
        EXPECT_LT(std::fabs(e.FluxBias / e.Count), 0.005) << sigma;
        EXPECT_GT(pullRms, 0.6) << sigma;
        EXPECT_LT(pullRms, 1.5) << sigma;
        EXPECT_LT(e.FluxPullMax, 4.5) << sigma;
    }
}

TEST(SyntheticField, DetectionFindsTheFieldWithFewFalseStars)
{
    // Random positions and brightnesses (blends included), sigma 1 to 2.5.
    const auto truth = test::RandomStars(400, 800, 600, 10.0, 3000.0, 300000.0, 1.0, 2.5, 21);
    TAImage image;
    test::MakeField(image, 800, 600, truth, FieldSky(22));
    TStarList found;
    DetectStars(image, found, 1000, kStarNotGiven, kStarNotGiven, 12.0, kStarNotGiven, kStarNotGiven, -998877,
                0, 0, true, false);
    int32_t matched = 0, bright = 0, brightMatched = 0;
    for (const TTrueStar& t : truth) {
        const bool hit = found.FindNear(t.X, t.Y, 1.5) >= 0;
        matched += hit;
        if (t.Flux > 20000.0) {
            ++bright;
            brightMatched += hit;
        }
    }
    int32_t spurious = 0;
    for (const TStarItem& s : found.Items()) {
        bool near = false;
        for (const TTrueStar& t : truth)
            near = near || (std::fabs(s.Xc - t.X) <= 3.0 && std::fabs(s.Yc - t.Y) <= 3.0);
        spurious += !near;
    }
    std::printf("found %d of %zu (%d of %d bright), %d spurious\n", matched, truth.size(), brightMatched,
                bright, spurious);
    // Stars of a few thousand ADU over sigma up to 2.5 sit near the
    // threshold; the bright ones are missed only where they blend.
    EXPECT_GT(brightMatched, 0.9 * bright);
    EXPECT_GT(matched, 0.75 * truth.size());
    EXPECT_LE(spurious, 3);
}

} // namespace
} // namespace ov
