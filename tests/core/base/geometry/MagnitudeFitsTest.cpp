/*
 * Checks fits of magnitude against the natural logarithm of flux, using stars that are flagged
 * PhotoRef and have a positive flux. StarListMagFitSums builds the normal equations and returns
 * how many points went in. FitMagnitudeScale fits both coefficients of mag = a + b ln(flux),
 * whereas FitMagnitudeZeroPoint keeps the standard slope and averages only the offset. Both fits
 * return false and zero their results when the references cannot determine them.
 */
#include "base/geometry/MagnitudeFits.h"

#include "base/stars/TStarList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace ov {
namespace {

// Equals -2.5 log10(flux) written per unit of ln(flux): a flux ratio of 100 has ln 4.605, which
// gives -5 magnitudes.
const double kSlope = -2.5 / std::numbers::ln10; // -1.0857...

TStarItem Reference(double flux, double mag)
{
    TStarItem s;
    s.Flux = flux;
    s.Mag = mag;
    s.PhotoRef = true;
    return s;
}

TStarItem Unflagged(double flux, double mag)
{
    TStarItem s = Reference(flux, mag);
    s.PhotoRef = false;
    return s;
}

TEST(StarListMagFitSums, SumsFlaggedMeasuredReferencesOnly)
{
    TStarList stars;
    stars.Add(Reference(100.0, 10.0));
    stars.Add(Unflagged(50.0, 3.0));
    stars.Add(Reference(0.0, 14.0));   // not measured
    stars.Add(Reference(-20.0, 15.0)); // not measured
    stars.Add(Reference(1000.0, 7.5));
    TGaussMatrix2 m{};
    TGaussRhs2 rhs{};
    // Two of the five stars count, those with fluxes 100 and 1000, so rhs[0] is 10 + 7.5 = 17.5.
    ASSERT_EQ(StarListMagFitSums(stars, m, rhs), 2);
    const double x1 = std::log(100.0);
    const double x2 = std::log(1000.0);
    EXPECT_EQ(m[0][0], 2.0);
    EXPECT_NEAR(m[0][1], x1 + x2, 1e-13);
    EXPECT_NEAR(m[1][1], x1 * x1 + x2 * x2, 1e-12);
    EXPECT_NEAR(rhs[0], 17.5, 1e-13);
    EXPECT_NEAR(rhs[1], 10.0 * x1 + 7.5 * x2, 1e-12);
}

TEST(StarListMagFitSums, OneReferenceIsJoinedByItselfOneMagnitudeBrighter)
{
    TStarList stars;
    stars.Add(Unflagged(5.0, 1.0));
    stars.Add(Reference(1000.0, 12.0));
    TGaussMatrix2 m{};
    TGaussRhs2 rhs{};
    // The count is 2 for one usable star because the added point is included. Without it the
    // matrix would be singular. A flux factor of 100^0.2, about 2.512, is one magnitude, so the
    // added point has magnitude 11.
    ASSERT_EQ(StarListMagFitSums(stars, m, rhs), 2);
    const double x1 = std::log(1000.0);
    const double x2 = std::log(1000.0 * std::pow(100.0, 0.2));
    EXPECT_NEAR(m[0][1], x1 + x2, 1e-13);
    EXPECT_NEAR(rhs[0], 12.0 + 11.0, 1e-13);
    EXPECT_NEAR(rhs[1], 12.0 * x1 + 11.0 * x2, 1e-12);
}

TEST(FitMagnitudeScale, OneReferenceGivesTheStandardSlope)
{
    TStarList stars;
    stars.Add(Reference(1000.0, 12.0));
    double a = 0.0, b = 0.0;
    ASSERT_TRUE(FitMagnitudeScale(stars, a, b));
    EXPECT_NEAR(b, kSlope, 1e-12);
    EXPECT_NEAR(b, -1.0857, 1e-4);
    // The line must pass through the star itself: 12 + 2.5 log10(1000) = 19.5.
    EXPECT_NEAR(a, 12.0 + 1.0857362047581294 * std::log(1000.0), 1e-11);
}

TEST(FitMagnitudeScale, OneMeasuredAmongUnmeasuredReferencesStillGivesTheStandardSlope)
{
    // The single reference case depends on measured references, not flagged ones. Three stars are
    // flagged here, but only the flux of 1000 counts, so the extra point is still needed.
    TStarList stars;
    stars.Add(Reference(0.0, 9.0));
    stars.Add(Reference(1000.0, 12.0));
    stars.Add(Reference(-3.0, 13.0));
    double a = 0.0, b = 0.0;
    ASSERT_TRUE(FitMagnitudeScale(stars, a, b));
    EXPECT_NEAR(b, kSlope, 1e-12);
    EXPECT_NEAR(a, 12.0 - kSlope * std::log(1000.0), 1e-11);
}

TEST(FitMagnitudeScale, RecoversScaleAndOffsetOfManyReferences)
{
    // Magnitudes that follow 20.3 - 1.1 ln(flux) exactly.
    TStarList stars;
    // The slope -1.1 differs from the standard -1.0857, so this passes only if the slope is really
    // fitted.
    for (double flux : {30.0, 150.0, 900.0, 4000.0, 25000.0})
        stars.Add(Reference(flux, 20.3 - 1.1 * std::log(flux)));
    stars.Add(Unflagged(77.0, 0.0)); // would spoil the line if used
    double a = 0.0, b = 0.0;
    ASSERT_TRUE(FitMagnitudeScale(stars, a, b));
    EXPECT_NEAR(a, 20.3, 1e-11);
    EXPECT_NEAR(b, -1.1, 1e-12);
}

TEST(FitMagnitudeScale, FailsWithZeroResultsWithoutUsableReferences)
{
    struct Case
    {
        const char* name;
        std::vector<TStarItem> stars;
    };
    // The last case has two usable references, so no extra point helps out, and their equal
    // ln(flux) leaves the slope undetermined.
    const Case cases[] = {
        {"empty list", {}},
        {"no flagged star", {Unflagged(100.0, 10.0), Unflagged(200.0, 9.0)}},
        {"only unmeasured references", {Reference(0.0, 10.0), Reference(-5.0, 11.0)}},
        {"two references of one flux", {Reference(100.0, 10.0), Reference(100.0, 10.5)}},
    };
    for (const Case& c : cases) {
        TStarList stars;
        for (const TStarItem& s : c.stars)
            stars.Add(s);
        double a = 3.0, b = 3.0;
        EXPECT_FALSE(FitMagnitudeScale(stars, a, b)) << c.name;
        EXPECT_EQ(a, 0.0) << c.name;
        EXPECT_EQ(b, 0.0) << c.name;
    }
}

TEST(FitMagnitudeZeroPoint, MeanZeroPointWithTheStandardSlope)
{
    TStarList stars;
    stars.Add(Reference(100.0, 10.0));
    // 2.5 log10(39.81) is almost exactly 4, so this star gives 11 + 4 = 15, like the first with 10
    // + 5. The unflagged star would give 30 and pull the mean to 20.
    stars.Add(Reference(39.81, 11.0));
    stars.Add(Unflagged(1.0, 30.0));
    double zp = 0.0, slope = 0.0;
    ASSERT_TRUE(FitMagnitudeZeroPoint(stars, zp, slope));
    EXPECT_NEAR(zp, 15.0, 1e-4);
    EXPECT_NEAR(zp, (15.0 + 11.0 + 2.5 * std::log10(39.81)) / 2.0, 1e-13);
    EXPECT_NEAR(slope, -1.0857, 1e-4);
    EXPECT_DOUBLE_EQ(slope, kSlope);
}

TEST(FitMagnitudeZeroPoint, UnmeasuredReferencesAreLeftOutOfTheMean)
{
    TStarList stars;
    stars.Add(Reference(0.0, 5.0));
    stars.Add(Reference(100.0, 10.0));
    stars.Add(Reference(-10.0, 5.0));
    double zp = 0.0, slope = 0.0;
    ASSERT_TRUE(FitMagnitudeZeroPoint(stars, zp, slope));
    // Unmeasured stars must be missing from the divisor too: 15 divided by all three flagged stars
    // would give 5.
    EXPECT_NEAR(zp, 15.0, 1e-13);
}

TEST(FitMagnitudeZeroPoint, FailsWithZeroResultsWithoutMeasuredReferences)
{
    TStarList noRefs;
    noRefs.Add(Unflagged(100.0, 10.0));
    TStarList unmeasured;
    unmeasured.Add(Reference(0.0, 10.0));
    unmeasured.Add(Reference(-1.0, 10.0));
    // Neither an unflagged star nor a flux of 0 or less can supply a zero point, and the standard
    // slope is withheld as well.
    for (const TStarList* stars : {&noRefs, &unmeasured}) {
        double zp = 1.0, slope = 1.0;
        EXPECT_FALSE(FitMagnitudeZeroPoint(*stars, zp, slope));
        EXPECT_EQ(zp, 0.0);
        EXPECT_EQ(slope, 0.0);
    }
}

} // namespace
} // namespace ov
