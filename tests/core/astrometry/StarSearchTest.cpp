/*
 * Checks star detection and the measurements built on it against synthetic images whose true
 * positions, fluxes and widths are known. A typical test builds a truth list, renders it into a
 * TAImage with test::MakeField over a noisy sky, runs a search and compares the resulting
 * TStarList with the truth. Many expected numbers follow from the Gaussian profile, with a FWHM of
 * 2.3548 sigma and a peak of flux / (2 pi sigma^2). Small hand-set planes cover the saturation and
 * peak rules, and the last tests cover airmass, position uncertainty and growth curves.
 */
#include "base/stars/StarSearch.h"

#include "SyntheticStars.h"
#include "astrometry/StarStatistics.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace ov {
namespace {

using test::TSkySpec;
using test::TTrueStar;

// The sky level of 400 is what the background and peak checks below count on; a change here moves
// their expected numbers.
TSkySpec NoisySearchSky(uint32_t seed = 5)
{
    return test::NoisySky(400.0, 8.0, seed);
}

// Stars of differing brightness on a grid, far enough apart not to blend.
std::vector<TTrueStar> GridOfBrightnesses(int32_t w, int32_t h, int32_t step, double sigma, uint32_t seed)
{
    auto stars = test::GridStars(w, h, step, 1.0, sigma, seed);
    // Flux rises by 7 % per star and starts over after 40 stars, so it runs from 3000 up to 3000 x
    // 1.07^39, about 42000. On larger grids several stars share the highest flux, so a test must
    // not expect one unique brightest star.
    for (size_t i = 0; i < stars.size(); ++i)
        stars[i].Flux = 3000.0 * std::pow(1.07, double(i % 40));
    return stars;
}

// Resets GlobalOptions before a test, so that earlier changes do not reach it, and again
// afterwards, so that its own changes do not leak into later tests. A test that writes to
// GlobalOptions belongs on this fixture.
class GlobalOptionsReset : public ::testing::Test
{
protected:
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }
};

// Limits that are not given are derived from the image size. The default aperture is 2 x factor +
// 4.5 before rounding; the factors 1 for this image, 0.5 for 400 x 400 and 0.625 for 600 x 400 all
// fit (width + height) / 1600.
TEST(StarSearchLimits, DefaultsFollowTheImageSize)
{
    TAImage image;
    image.Resize(800, 800, false);
    const TStarSearchLimits l = TStarSearchLimits::WithDefaults(
        image, kStarNotGiven, kStarNotGiven, kStarNotGiven, kStarNotGiven, kStarNotGiven, -998877, 0, 0);
    EXPECT_DOUBLE_EQ(l.FwhmMin, 1.3);
    EXPECT_DOUBLE_EQ(l.FwhmMax, 11.0);
    EXPECT_EQ(l.SNMin, 5.0);
    EXPECT_EQ(l.AduMax, 1e20);
    EXPECT_EQ(l.RoundnessLimit, 2.0);
    EXPECT_EQ(l.Aperture, 6); // Round(6.5): halves to even
    EXPECT_EQ(l.Gap, 1);
    EXPECT_EQ(l.Ring, 10); // Round(9.5)
    // Explicit values are kept. Their order is FWHM minimum and maximum, S/N minimum, ADU maximum,
    // roundness limit, aperture, gap and ring.
    const TStarSearchLimits given = TStarSearchLimits::WithDefaults(image, 2, 9, 7, 60000, 3, 8, 3, 5);
    EXPECT_EQ(given.FwhmMin, 2.0);
    EXPECT_EQ(given.AduMax, 60000.0);
    EXPECT_EQ(given.Aperture, 8);
    EXPECT_EQ(given.Ring, 5);
    struct Case
    {
        double given, used;
    };
    // A roundness limit below 1 is read as the inverse ratio, so 0.25 becomes 1 / 0.25 = 4. A very
    // small value falls back to the default: 0.05 gives 2, not 20.
    for (const Case c : {Case{0.5, 2.0}, Case{0.05, 2.0}, Case{0.25, 4.0}, Case{3.0, 3.0}, Case{1.0, 1.0}}) {
        const TStarSearchLimits r =
            TStarSearchLimits::WithDefaults(image, 2, 9, 7, 60000, c.given, kStarNotGiven, 0, 0);
        EXPECT_EQ(r.RoundnessLimit, c.used) << c.given;
    }
}

TEST(StarSearch, ThresholdFactorFromTheSNMinimum)
{
    struct Case
    {
        double sn;
        int32_t k;
    };
    // The factor is the largest of 3, 4, 6, 8, 11, 15 and 20 that lies strictly below the S/N, and
    // 3 at the least. A value equal to a step still gets the step before it: 8 gives 6, while 10
    // gives 8.
    const Case cases[] = {{1, 3},  {4, 3},   {4.1, 4}, {6, 4},   {6.5, 6}, {8, 6},
                          {10, 8}, {12, 11}, {15, 11}, {16, 15}, {20, 15}, {21, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(FinderThresholdFactor(c.sn), c.k) << c.sn;
}

TEST(DetectStars, FillsMeasuredCandidatesWithinTheLimits)
{
    const auto truth = GridOfBrightnesses(400, 400, 40, 1.5, 3);
    TAImage image;
    test::MakeField(image, 400, 400, truth, NoisySearchSky());
    TStarList list;
    // The list starts with an unrelated star, so the exact count below also shows that a search
    // empties the list first.
    list.AddPixelStar(1, 1, 1, 1, 1, 0.0);
    // After the star number come the limits in the order of WithDefaults, then two flags: centroid
    // the candidates, and skip the top rows. Asking for 200 stars puts the early stop far above
    // what this grid holds.
    DetectStars(image, list, 200, kStarNotGiven, kStarNotGiven, 12.0, kStarNotGiven, kStarNotGiven, -998877,
                0, 0, true, false);
    EXPECT_EQ(list.Count(), static_cast<int32_t>(truth.size()));
    for (const TStarItem& s : list.Items()) {
        EXPECT_EQ(s.Aperture, 6); // Round(2 x 0.5 + 4.5): halves to even
        EXPECT_NEAR(s.Background, 400.0, 5.0);
        EXPECT_GT(s.Flux, 0.0);
        EXPECT_LT(std::fabs(s.Xc - s.X), 1.0);
        // Half-height walks from the peak pixel of a star up to half a pixel
        // off it read 2.3548 sigma = 3.5 within about a pixel.
        EXPECT_GT(s.FWHM, 2.5);
        EXPECT_LT(s.FWHM, 4.5);
    }
    EXPECT_EQ(list.GetItem(0)->Serial, 1);
}

TEST(DetectStars, LeavesOutSaturatedSmallAndTopStars)
{
    // One star for the ADU limit, one ordinary star that should survive, and one at y = 30 for the
    // skipped top rows.
    std::vector<TTrueStar> truth = {
        {100.0, 100.0, 80000.0, 1.5}, {200.0, 100.0, 20000.0, 1.5}, {100.0, 30.0, 20000.0, 1.5}};
    TAImage image;
    test::MakeField(image, 300, 200, truth, NoisySearchSky());
    // A star whose peak reaches the ADU maximum, its neighbours below it.
    const float peak = image.Main->GetPixel(100, 100);
    TStarList list;
    DetectStars(image, list, 10, kStarNotGiven, kStarNotGiven, 12.0, peak, kStarNotGiven, -998877, 0, 0, true,
                false);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindNearInt(100, 100, 2), -1);
    // Skip top: rows below Round(0.22 x 200) = 44.
    DetectStars(image, list, 10, kStarNotGiven, kStarNotGiven, 12.0, kStarNotGiven, kStarNotGiven, -998877, 0,
                0, true, true);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindNearInt(100, 30, 2), -1);
    // A FWHM range that excludes these stars.
    DetectStars(image, list, 10, 5.0, 9.0, 12.0, kStarNotGiven, kStarNotGiven, -998877, 0, 0, true, false);
    // A sigma of 1.5 means a FWHM of about 3.5, below the minimum of 5.
    EXPECT_EQ(list.Count(), 0);
    // Without centroid the candidate's position and score are kept.
    DetectStars(image, list, 10, kStarNotGiven, kStarNotGiven, 12.0, kStarNotGiven, kStarNotGiven, -998877, 0,
                0, false, false);
    // A wrong count has to end the test here, because the next check dereferences item 0.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->Xc, float(list.GetItem(0)->X));
}

TEST(DetectStars, StopsBeyondTwiceNAndAHundred)
{
    const auto truth = test::GridStars(600, 600, 30, 20000.0, 1.3, 8);
    // The field must hold more stars than the larger stop of 161, or the counts below would show
    // the end of the grid instead of the stop.
    ASSERT_GT(truth.size(), 300u);
    TAImage image;
    test::MakeField(image, 600, 600, truth, NoisySearchSky());
    TStarList list;
    DetectStars(image, list, 10, kStarNotGiven, kStarNotGiven, 12.0, kStarNotGiven, kStarNotGiven, -998877, 0,
                0, true, false);
    // The search ends at the first star beyond max(2 n, 100). For n = 10 that is 100 + 1, and for
    // n = 80 below it is 160 + 1.
    EXPECT_EQ(list.Count(), 101);
    DetectStars(image, list, 80, kStarNotGiven, kStarNotGiven, 12.0, kStarNotGiven, kStarNotGiven, -998877, 0,
                0, true, false);
    EXPECT_EQ(list.Count(), 161);
}

TEST(FindStars, TheFamilyReturnsSortedTruncatedLists)
{
    const auto truth = GridOfBrightnesses(600, 400, 40, 1.6, 4);
    TAImage image;
    test::MakeField(image, 600, 400, truth, NoisySearchSky());
    const auto checkSorted = [](const TStarList& l) {
        for (int32_t i = 1; i < l.Count(); ++i)
            EXPECT_GE(l.GetItem(i - 1)->Flux, l.GetItem(i)->Flux);
    };
    const auto stars = image.FindStarsDefault(20, false);
    EXPECT_EQ(stars->Count(), 20);
    checkSorted(*stars);
    // Spread: the first 20 cover all four quadrants.
    int32_t quadrants[4] = {};
    for (const TStarItem& s : stars->Items())
        ++quadrants[TStarList::ImageQuadrant(s.Xc, s.Yc, 600, 400)];
    // An even spread would put 5 of the 20 stars in each quadrant; one fewer is tolerated.
    for (const int32_t q : quadrants)
        EXPECT_GE(q, 4);

    // The centre is the middle half of each axis: 150 to 450 of 600 columns and 100 to 300 of 400
    // rows.
    const auto centre = image.FindStarsInCentre(6, true, false);
    EXPECT_EQ(centre->Count(), 6);
    for (const TStarItem& s : centre->Items()) {
        EXPECT_GE(s.X, 150);
        EXPECT_LE(s.X, 450);
        EXPECT_GE(s.Y, 100);
        EXPECT_LE(s.Y, 300);
    }

    const auto measured = image.FindMeasuredStars(30, false);
    EXPECT_EQ(measured->Count(), 30);
    checkSorted(*measured);
    for (const TStarItem& s : measured->Items()) {
        EXPECT_GE(s.SN, 1.5f);
        EXPECT_GT(s.PSNR, 20.0f);
    }
    // The brightest detected is the brightest of the truth, measured in the
    // default aperture of radius 3 (Round(2 x 0.625 + 4.5) = 6).
    double brightest = 0.0;
    for (const TTrueStar& t : truth)
        brightest = std::max(brightest, t.Flux);
    // The share of a Gaussian's flux within radius r is 1 - exp(-r^2 / (2 sigma^2)). With r = 3
    // and sigma = 1.6 that is 1 - exp(-1.758), about 0.83, so the measured flux stays well below
    // the true one.
    const double inside = brightest * (1.0 - std::exp(-9.0 / (2.0 * 1.6 * 1.6)));
    EXPECT_EQ(measured->GetItem(0)->Aperture, 6);
    EXPECT_NEAR(measured->GetItem(0)->Flux, inside, 0.03 * inside);

    // In this search Flux holds the peak pixel value, sky included, and not a sum over the
    // aperture.
    const auto peaks = image.FindStarsAbovePeak(50, 900.0);
    ASSERT_GT(peaks->Count(), 0);
    for (const TStarItem& s : peaks->Items()) {
        EXPECT_GE(s.Flux, 900.5);
        // The peak of the 5 x 5 square about the centroid.
        EXPECT_GE(s.Flux, image.Main->GetPixel(RoundClamped(s.Xc), RoundClamped(s.Yc)));
        // A star of flux 42000 peaks at about 42000 / (2 pi x 2.56) + 400 = 3000, so 10000
        // separates peaks from the summed fluxes of the bright stars.
        EXPECT_LT(s.Flux, 10000.0);
    }
}

TEST_F(GlobalOptionsReset, FindStarsWithOptionsUsesTheStarOptions)
{
    const auto truth = GridOfBrightnesses(400, 400, 40, 1.5, 6);
    TAImage image;
    test::MakeField(image, 400, 400, truth, NoisySearchSky());
    // These settings must reappear in the stars found. The aperture of 9 differs from the size
    // default of 6 for this image, so a match cannot come from the defaults.
    GlobalOptions.Stars.D_APE = 9;
    GlobalOptions.Stars.R_GAP = 3;
    GlobalOptions.Stars.R_BKG = 7;
    const auto all =
        image.FindStarsWithOptions(200, kStarNotGiven, kStarNotGiven, 5.0, 1e9, kStarNotGiven, 2.0);
    ASSERT_GT(all->Count(), 50);
    for (const TStarItem& s : all->Items()) {
        EXPECT_EQ(s.Aperture, 9);
        EXPECT_EQ(s.Gap, 3);
        EXPECT_EQ(s.Ring, 7);
    }
    // An S/N window keeps the middle of the list.
    const double mid = all->GetItem(all->Count() / 2)->SN;
    // The fourth and fifth arguments bound the S/N from below and above. The window is centred on
    // the S/N of a listed star, so it should not come back empty.
    const auto window = image.FindStarsWithOptions(200, kStarNotGiven, kStarNotGiven, mid - 5.0, mid + 5.0,
                                                   kStarNotGiven, 2.0);
    ASSERT_GT(window->Count(), 0);
    EXPECT_LT(window->Count(), all->Count());
    for (const TStarItem& s : window->Items()) {
        EXPECT_GE(s.SN, mid - 5.0);
        EXPECT_LE(s.SN, mid + 5.0);
    }
    // Read noise lowers the S/N of the same stars.
    GlobalOptions.Stars.SNReadout = 30.0;
    const auto noisy =
        image.FindStarsWithOptions(200, kStarNotGiven, kStarNotGiven, 5.0, 1e9, kStarNotGiven, 2.0);
    ASSERT_GT(noisy->Count(), 0);
    EXPECT_LT(noisy->GetItem(0)->SN, all->GetItem(0)->SN);
}

TEST(FindBrightest, SkipsSaturatedStarsAndFallsBackOnBlankImages)
{
    // The first star would peak at about 3e6 / 14.1 = 212000 and saturates once clamped, while the
    // second peaks near 4600 with the sky. The third has the highest flux but lies 4 pixels from
    // the left edge, and neither search may return it.
    std::vector<TTrueStar> truth = {
        {60.0, 60.0, 3e6, 1.5}, {140.0, 90.0, 60000.0, 1.5}, {4.0, 90.0, 9e6, 1.5}};
    TAImage image;
    test::MakeField(image, 200, 150, truth, NoisySearchSky());
    image.Main->ClampValues(0.0f, 65535.0f);
    // The finder's candidate is the first pixel of the flat top in row order,
    // and the centroid about it leans that way.
    const TPoint brightest = image.FindBrightestStar(1.0);
    EXPECT_NEAR(brightest.x, 60, 1);
    EXPECT_NEAR(brightest.y, 60, 1);
    const TPoint unsaturated = image.FindBrightestUnsaturatedStar(1.0, 65535.0);
    EXPECT_EQ(unsaturated.x, 140);
    EXPECT_EQ(unsaturated.y, 90);
    image.Main->Fill(0.0f);
    // On a blank image the two searches differ: this one reports (-1, -1), while FindBrightestStar
    // below falls back to the image centre, (200 / 2, 150 / 2).
    const TPoint none = image.FindBrightestUnsaturatedStar(1.0, 65535.0);
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.y, -1);
    const TPoint centre = image.FindBrightestStar(1.0);
    EXPECT_EQ(centre.x, 100);
    EXPECT_EQ(centre.y, 75);
    // Without stars, the pixel whose 3 x 3 sum stands out from its
    // surroundings: every 3 x 3 square holding the hot pixel ties, and the
    // first in row order wins.
    image.Main->SetPixel(33, 44, 100.0f);
    // The squares holding (33, 44) have their centres from (32, 43) to (34, 45), and row order
    // meets (32, 43) first.
    const TPoint hot = image.FindBrightestStar(1.0);
    EXPECT_EQ(hot.x, 32);
    EXPECT_EQ(hot.y, 43);
}

TEST(FindStarsByPSNR, KeepsStarsAbove25dB)
{
    // The second star adds a peak of only about 200 / (2 pi x 1.96) = 16 to the sky of 400, too
    // faint for the 25 dB limit.
    std::vector<TTrueStar> truth = {{60.0, 60.0, 80000.0, 1.4}, {140.0, 60.0, 200.0, 1.4}};
    TAImage image;
    test::MakeField(image, 200, 120, truth, NoisySearchSky());
    TStarList list;
    list.AddPixelStar(1, 1, 1, 1, 1, 0.0);
    ASSERT_TRUE(image.FindStarsByPSNR(list));
    const int32_t bright = list.FindNearInt(60, 60, 1);
    ASSERT_GE(bright, 0);
    EXPECT_EQ(list.FindNearInt(140, 60, 2), -1);
    for (const TStarItem& s : list.Items()) {
        // This search stores the PSNR in SN as well, so SN is not a separate measurement here.
        EXPECT_EQ(s.SN, s.PSNR);
        EXPECT_GE(s.PSNR, 25.0f);
        EXPECT_EQ(s.Aperture, 5);
        EXPECT_EQ(s.Gap, 2);
        EXPECT_EQ(s.Ring, 8);
    }
    EXPECT_GT(list.GetItem(bright)->PSNR, 60.0f);
    TAImage blank;
    TSkySpec flat;
    test::MakeField(blank, 200, 120, {}, flat);
    // A search without a result returns false and still empties the list, so the stars of the
    // earlier search do not survive it.
    EXPECT_FALSE(blank.FindStarsByPSNR(list));
    EXPECT_EQ(list.Count(), 0);
}

TEST(DeleteSaturatedStars, NeedsTwoPixelsAtTheLevel)
{
    TBWImage plane;
    plane.SetSize(30, 30);
    plane.Fill(10.0f);
    plane.SetPixel(5, 5, 1000.0f); // one hot pixel
    plane.SetPixel(15, 15, 1000.0f);
    plane.SetPixel(16, 15, 1000.0f);
    plane.SetPixel(0, 25, 1000.0f); // mirrored: (1, 25) reads (-1, 25)... and itself
    plane.SetPixel(1, 25, 1000.0f);
    TStarList list;
    for (const TPoint p : {TPoint{5, 5}, TPoint{15, 15}, TPoint{0, 25}})
        list.AddPixelStar(p.x, p.y, 5, 1, 5, 0.0);
    // A level of zero turns the removal off; otherwise all three stars would go, since the whole
    // plane lies above zero.
    plane.DeleteSaturatedStars(list, 0.0);
    EXPECT_EQ(list.Count(), 3);
    plane.DeleteSaturatedStars(list, 1000.0);
    ASSERT_EQ(list.Count(), 1);
    // The star on the single hot pixel stays, while the two with a pair of pixels at the level are
    // removed.
    EXPECT_EQ(list.GetItem(0)->X, 5);
}

TEST(PeakIn5x5, FirstStrictlyHigherValue)
{
    TBWImage plane;
    plane.SetSize(20, 20);
    plane.Fill(1.0f);
    EXPECT_EQ(plane.PeakIn5x5(10, 10).x, 10);
    plane.SetPixel(12, 9, 5.0f);
    plane.SetPixel(8, 11, 5.0f);
    const TPoint p = plane.PeakIn5x5(10, 10);
    EXPECT_EQ(p.x, 12); // the lower row is met first
    EXPECT_EQ(p.y, 9);
    plane.SetPixel(10, 10, 5.0f);
    EXPECT_EQ(plane.PeakIn5x5(10, 10).x, 10); // equal values do not move it
    // Mirrored reads at the edge.
    plane.SetPixel(1, 0, 9.0f);
    // The value 9 at (1, 0) is first met as its mirror image at (-1, 0). The returned position can
    // therefore lie outside the image, and a caller near an edge has to allow for that.
    EXPECT_EQ(plane.PeakIn5x5(0, 0).x, -1);
}

TEST(MeasureStarStatistics, MediansOfTheMeasuredStars)
{
    TAImage two;
    test::MakeField(two, 300, 200, {{80.0, 80.0, 50000.0, 1.5}, {200.0, 120.0, 50000.0, 1.5}},
                    NoisySearchSky());
    // Two stars are too few for statistics, and the result is zero throughout.
    const TAImage::TStarStatistics none = two.MeasureStarStatistics(-1, true);
    EXPECT_EQ(none.Count, 0);
    EXPECT_EQ(none.FWHM, 0.0);
    EXPECT_EQ(none.PSNR, 0.0);
    EXPECT_EQ(none.Roundness, 0.0);
    EXPECT_EQ(none.Angle, 0.0);

    const auto truth = test::GridStars(500, 400, 50, 60000.0, 1.7, 9);
    TAImage image;
    test::MakeField(image, 500, 400, truth, NoisySearchSky());
    const TAImage::TStarStatistics s = image.MeasureStarStatistics(-1, true);
    // At most 50 stars enter the statistics, however many the field holds.
    EXPECT_EQ(s.Count, static_cast<int32_t>(std::min<size_t>(truth.size(), 50)));
    EXPECT_NEAR(s.FWHM, 2.3548 * 1.7, 0.5);
    EXPECT_GT(s.Roundness, 0.8);
    EXPECT_GT(s.PSNR, 40.0);
    EXPECT_GE(s.Angle, -90.0);
    EXPECT_LE(s.Angle, 90.0);
    // K above the count takes the last star instead of reading past the list.
    const TAImage::TStarStatistics last = image.MeasureStarStatistics(1000, false);
    EXPECT_GT(last.FWHM, 0.0);
}

TEST_F(GlobalOptionsReset, AirmassFromHeaderOrSite)
{
    TAImage image;
    image.Resize(100, 100, false);
    image.Header.SetMinimal();
    const double jd = 2460000.5;
    // Zero stands for an unknown airmass, as a real one is about 1 or more.
    EXPECT_EQ(image.GetAirmass(jd), 0.0); // no coordinates
    image.Header.SetFloat("AIRMASS", 1.234, true);
    image.HasWcs = true; // a solution does not override the card
    EXPECT_DOUBLE_EQ(image.GetAirmass(jd), 1.234);

    TAImage pointed;
    pointed.Resize(100, 100, false);
    pointed.Header.SetMinimal();
    // A target on the meridian at the site's latitude stands at the zenith.
    const double lat = 48.0, lon = 11.0;
    // Taking the local sidereal time as right ascension makes the hour angle zero at jd.
    const double ra = SiderealTimeLocal(jd, lon);
    pointed.Header.SetRaDec(ra, lat, true);
    EXPECT_EQ(pointed.GetAirmass(jd), 0.0); // the site was never set
    GlobalOptions.Observatory.Lon = lon;
    GlobalOptions.Observatory.Lat = lat;
    EXPECT_NEAR(pointed.GetAirmass(jd), 1.0, 1e-3);
    // A Julian date of 1.0 is not accepted as an observing time, even with coordinates and site
    // known.
    EXPECT_EQ(pointed.GetAirmass(1.0), 0.0);
    // Two hours later: the altitude the site's horizon gives.
    double az, alt;
    EquToHor(ra, lat, lon, lat, jd + 2.0 / 24.0, az, alt);
    EXPECT_NEAR(pointed.GetAirmass(jd + 2.0 / 24.0), AirmassPickering(alt), 1e-5); // header texts to 0.1 s
    // In two hours the sky turns by about 30 degrees. At latitude 48 that leaves the target near
    // altitude 70, where the airmass is about 1 / sin 70 = 1.06.
    EXPECT_GT(pointed.GetAirmass(jd + 2.0 / 24.0), 1.05);
}

TEST(PositionUncertainty, FallsWithPSNR)
{
    TAImage image;
    image.Resize(100, 100, false);
    image.HasWcs = true;
    image.Wcs.CRVAL1 = 1.0;
    image.Wcs.CRVAL2 = 0.5;
    image.Wcs.CRPIX1 = image.Wcs.CRPIX2 = 49.5;
    // The matrix is in radians per pixel: 2 arcseconds converted to degrees and then to radians.
    const double scale = 2.0 / 3600.0 * std::numbers::pi / 180.0;
    image.Wcs.CD11 = scale;
    image.Wcs.CD22 = scale;
    image.Wcs.CD12 = image.Wcs.CD21 = 0.0;
    // The matrix was written field by field, so the derived values are refreshed before the pixel
    // scale is read.
    image.Wcs.UpdateDerived();
    const double pixel = image.PixelScaleArcsec();
    ASSERT_NEAR(pixel, 2.0, 0.01);
    struct Case
    {
        float psnr;
        double factor;
    };
    // The factor stays at 0.23 pixels up to 35 dB and at 0.04 from 60 dB, with a straight line
    // between: 47.5 dB is halfway and gives (0.23 + 0.04) / 2 = 0.135.
    for (const Case c : {Case{20, 0.23}, Case{30, 0.23}, Case{35, 0.23}, Case{47.5, 0.135}, Case{60, 0.04},
                         Case{80, 0.04}}) {
        TStarItem s;
        s.PSNR = c.psnr;
        EXPECT_NEAR(image.PositionUncertainty(s), c.factor * pixel, 1e-12) << c.psnr;
    }
}

TEST(StarGrowthCurves, FluxGrowsWithTheAperture)
{
    const std::vector<TTrueStar> truth = {{50.0, 50.0, 40000.0, 1.5}, {130.0, 60.0, 10000.0, 1.5}};
    TAImage image;
    TSkySpec skySpec;
    skySpec.Sky = 200.0;
    skySpec.Round = false;
    test::MakeField(image, 200, 120, truth, skySpec);
    TStarList list;
    for (const TTrueStar& t : truth)
        list.AddPixelStar(int32_t(t.X), int32_t(t.Y), 6, 1, 8, kStarNotGiven);
    const std::unique_ptr<TBWImage> curves = StarGrowthCurves(image, list, 16, 3, 8, 0.0, 1.0);
    // Diameter r takes the three columns from 3 r, so diameters up to 16 need 3 x 17 = 51. There
    // is one row per star and a last row for their mean.
    ASSERT_EQ(curves->Width, 51);
    ASSERT_EQ(curves->Height, 3);
    // Columns 0 to 8 belong to diameters 0 to 2, below the smallest one measured, and hold the
    // filler value 1.
    for (int32_t x = 0; x < 9; ++x)
        EXPECT_EQ(curves->GetPixel(x, 0), 1.0f);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(curves->GetPixel(10, i), 9.0f); // diameter 3 against itself
        for (int32_t r = 4; r <= 16; ++r) {
            EXPECT_GE(curves->GetPixel(3 * r, i), curves->GetPixel(3 * r - 3, i) - 1.0f) << r;
            EXPECT_LE(curves->GetPixel(3 * r + 1, i), 9.0f);
        }
        // Column 48 is the flux in diameter 16. Its radius of 8 is more than 5 sigma, so
        // practically the full flux is inside.
        EXPECT_NEAR(curves->GetPixel(48, i), truth[i].Flux, 0.01 * truth[i].Flux);
    }
    for (int32_t x = 0; x < 51; ++x)
        EXPECT_FLOAT_EQ(curves->GetPixel(x, 2), (curves->GetPixel(x, 0) + curves->GetPixel(x, 1)) / 2.0f)
            << x;
}

} // namespace
} // namespace ov
