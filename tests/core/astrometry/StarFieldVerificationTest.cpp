// The check that a trial field's fit is the sky of the image and not a
// chance alignment: the fit without outlying pairs, and the count of
// matched stars against what stars at random positions would match.

#include "astrometry/StarFieldVerification.h"

#include "SyntheticSky.h"
#include "base/geometry/PlateFits.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace ov {
namespace star_field_verification_test {

using test::TFrameTruth;

TEST(StarFieldChance, LogBinomialTail)
{
    struct TCase
    {
        int32_t N, K;
        double P, Expected;
    };
    // Exact sums of the binomial terms.
    const TCase cases[] = {{10, 1, 0.1, -0.1862045457},
                           {50, 5, 1e-3, -8.6902025019},
                           {11, 8, 1e-4, -29.7826318727},
                           {47, 3, 0.0123, -1.6950232611},
                           {20, 0, 0.3, 0.0},
                           {5, 5, 1.0, 0.0}};
    for (const TCase& c : cases)
        EXPECT_NEAR(LogBinomialTail(c.N, c.K, c.P), c.Expected, 1e-9) << c.N << " " << c.K << " " << c.P;
    EXPECT_EQ(LogBinomialTail(5, 6, 0.5), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(LogBinomialTail(5, 1, 0.0), -std::numeric_limits<double>::infinity());
}

// A frame of a degree, 1000 x 750 pixels, turned by 30 degrees, with the
// catalogue stars that fall on it: Field holds them, Pairs the first Count
// with their pixel positions moved by seeded noise of Noise pixels.
class StarFieldVerification : public ::testing::Test
{
protected:
    void SetUp() override
    {
        truth_.RA = 150.0;
        truth_.Dec = 20.0;
        truth_.Rotation = 30.0;
        std::mt19937_64 rng(3);
        std::uniform_real_distribution<double> unit(-0.6, 0.6);
        while (field_.Count() < 40) {
            const double ra = truth_.RA + unit(rng) / std::cos(truth_.Dec * test::kSkyRad);
            const double dec = truth_.Dec + unit(rng);
            double x, y;
            if (!truth_.SkyToPixel(ra, dec, x, y) || x < 0 || y < 0 || x >= truth_.Width ||
                y >= truth_.Height)
                continue;
            field_.AddStarRaDec(x, y, ra, dec);
        }
    }

    void MakePairs(int32_t count, double noise, uint32_t seed = 5)
    {
        std::mt19937_64 rng(seed);
        std::normal_distribution<double> offset(0.0, noise);
        pairs_.Clear();
        for (int32_t i = 0; i < count; ++i) {
            const TStarItem& s = *field_.GetItem(i);
            pairs_.AddStarRaDec(s.Xc + offset(rng), s.Yc + offset(rng), s.RA, s.Dec);
        }
    }

    // The given stars: those of the pairs, then Random ones anywhere.
    TStarList GivenStars(int32_t random) const
    {
        TStarList given;
        pairs_.CopyTo(given);
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int32_t i = 0; i < random; ++i)
            given.AddStarRaDec(unit(rng) * truth_.Width, unit(rng) * truth_.Height, 0.0, 0.0);
        return given;
    }

    TFieldCheck Check(int32_t minStars) const
    {
        TFieldCheck check;
        check.Width = truth_.Width;
        check.Height = truth_.Height;
        check.MinStars = minStars;
        check.Tolerance = 2.46;
        return check;
    }

    double WorstPixels(const TPlateConstants& plate) const
    {
        TAImage image;
        EXPECT_TRUE(image.Wcs.SetFromAffine(plate));
        image.HasWcs = true;
        return test::WorstPixelError(image, truth_);
    }

    TFrameTruth truth_;
    TStarList field_;
    TStarList pairs_;
};

// A faint star 8 arcseconds (2.2 pixels) from a bright one, paired with the
// bright one's catalogue position, leaves the fit and no longer bends it.
TEST_F(StarFieldVerification, APairFarOffTheFitIsDropped)
{
    MakePairs(8, 0.1);
    TStarItem& neighbour = *pairs_.GetItem(5);
    neighbour.Xc += 1.6f;
    neighbour.Yc -= 1.5f;
    TPlateConstants plain;
    ASSERT_TRUE(FitPlateConstants(500.0, 375.0, pairs_, plain));
    const TFieldVerdict verdict = VerifyStarField(pairs_, GivenStars(0), field_, Check(5));
    EXPECT_TRUE(verdict.Accepted);
    EXPECT_EQ(verdict.Pairs, 7);
    EXPECT_LT(verdict.Sigma, 0.2);
    EXPECT_LT(WorstPixels(verdict.Plate), 0.3);
    EXPECT_GT(WorstPixels(plain), 0.6);

    // Not below the least number of stars.
    EXPECT_EQ(VerifyStarField(pairs_, GivenStars(0), field_, Check(8)).Pairs, 8);
}

// The finder's six pairs are all the least number of stars keeps, and one is
// a faint star 8 arcseconds (2.2 pixels) off a bright one, paired with the
// bright one's catalogue position: the outlier test may drop none of them.
// Paired again, every given star with its nearest catalogue star, the
// forty stars of the field take over and the wrong pair gives way.
TEST_F(StarFieldVerification, EveryGivenStarIsPairedAgainUntilThePairsSettle)
{
    MakePairs(40, 0.1);
    TStarList given = GivenStars(10);
    const TStarItem& bright = *pairs_.GetItem(5);
    const double faintX = bright.Xc + 1.6, faintY = bright.Yc - 1.5;
    given.AddStarRaDec(faintX, faintY, 0.0, 0.0);
    TStarList finder;
    for (int32_t i = 0; i < 6; ++i) {
        const TStarItem& s = *pairs_.GetItem(i);
        if (i == 5)
            finder.AddStarRaDec(faintX, faintY, s.RA, s.Dec);
        else
            finder.AddStarRaDec(s.Xc, s.Yc, s.RA, s.Dec);
    }
    TPlateConstants plain;
    ASSERT_TRUE(FitPlateConstants(500.0, 375.0, finder, plain));
    EXPECT_GT(WorstPixels(plain), 0.5);

    const TFieldVerdict v = VerifyStarField(finder, given, field_, Check(6));
    EXPECT_TRUE(v.Accepted);
    EXPECT_GE(v.Pairs, 38);
    EXPECT_LT(v.Sigma, 0.2);
    EXPECT_LT(WorstPixels(v.Plate), 0.15);
    EXPECT_GE(v.Matched, 39);
}

// Forty true stars whose positions lie 0.3 pixel off, as measured stars do,
// of which the finder paired twelve: every one of them is paired and kept,
// none taken for a wrong pair, and the fit is that of all forty. An outlier
// test of three standard deviations in distance drops a true pair in about
// ninety, and each drop narrows the radius in which the stars are paired
// again: the fit then rests on the closest pairs alone, and its worst point
// lies up to 0.15 pixel farther off than a fit of all pairs.
TEST_F(StarFieldVerification, TruePairsWithNoiseStayInTheFit)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        MakePairs(40, 0.3, seed);
        TPlateConstants all;
        ASSERT_TRUE(FitPlateConstants(500.0, 375.0, pairs_, all));
        TStarList finder;
        for (int32_t i = 0; i < 12; ++i) {
            const TStarItem& s = *pairs_.GetItem(i);
            finder.AddStarRaDec(s.Xc, s.Yc, s.RA, s.Dec);
        }
        const TFieldVerdict v = VerifyStarField(finder, GivenStars(10), field_, Check(5));
        EXPECT_TRUE(v.Accepted) << "seed " << seed;
        EXPECT_GE(v.Pairs, 39) << "seed " << seed;
        EXPECT_GE(v.Matched, 39) << "seed " << seed;
        EXPECT_LT(WorstPixels(v.Plate), WorstPixels(all) + 0.05) << "seed " << seed;
    }
}

// Matches count against how many of the given stars would match at random
// within the radius the fit supports: the same six pairs are the field among
// eleven given stars, no proof among fifty, and no proof when they spread
// over the finder's whole tolerance, as the pairs of a chance alignment do.
TEST_F(StarFieldVerification, MatchesAreWeighedAgainstChance)
{
    struct TCase
    {
        int32_t Pairs;
        double Noise;
        int32_t Random;
        bool Accepted;
    };
    const TCase cases[] = {{6, 0.1, 5, true}, {6, 0.1, 44, false}, {9, 0.1, 41, true}, {6, 1.4, 5, false}};
    for (const TCase& c : cases) {
        MakePairs(c.Pairs, c.Noise);
        const TFieldVerdict v = VerifyStarField(pairs_, GivenStars(c.Random), field_, Check(5));
        EXPECT_EQ(v.Accepted, c.Accepted) << c.Pairs << " pairs, noise " << c.Noise << ", " << c.Random
                                          << " more: chance 10^" << v.LogChance;
        EXPECT_EQ(v.Catalogue, 40);
        EXPECT_DOUBLE_EQ(v.Radius, c.Noise < 1.0 ? kMinMatchRadius : 2.46);
    }

    // Fewer matches than the least number of stars, however unlikely.
    MakePairs(7, 0.1);
    const TFieldVerdict v = VerifyStarField(pairs_, GivenStars(0), field_, Check(8));
    EXPECT_EQ(v.Matched, 7);
    EXPECT_FALSE(v.Accepted);
}

} // namespace star_field_verification_test
} // namespace ov
