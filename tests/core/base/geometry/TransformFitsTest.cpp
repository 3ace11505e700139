/*
 * Checks the least-squares fits that find two polynomials, one for X and one for Y, mapping the
 * first points of a pair list onto their matches. The lower-level tests fix the order of the
 * polynomial terms and the layout of the weighted equations that the solver receives. The fit
 * tests generate pairs from known coefficients and expect the linear, quadratic and cubic fits to
 * recover them. The last tests require a fit that cannot be solved to return false and leave both
 * polynomials as they were.
 */
#include "base/geometry/TransformFits.h"

#include "base/TAMatrix.h"
#include "base/geometry/TPointPairList.h"
#include "base/geometry/TPoly2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ov {
namespace {

using Transform = std::function<double(double, double)>;

// Count first points spread irregularly over the normalised square [-1, 1]^2,
// matched to (FX, FY) of them.
std::unique_ptr<TPointPairList> TransformPairsOf(int32_t count, const Transform& fx, const Transform& fy)
{
    auto pairs = std::make_unique<TPointPairList>();
    for (int32_t i = 0; i < count; ++i) {
        // Taking the fractional part of irregular multiples gives scattered but repeatable points,
        // so no random generator is needed. The first point is x = -1 + 2 x 0.13 = -0.74, y = -1 +
        // 2 x 0.71 = 0.42.
        const double x = -1.0 + 2.0 * std::fmod(0.13 + i * 0.6180339887, 1.0);
        const double y = -1.0 + 2.0 * std::fmod(0.71 + i * 0.4142135624, 1.0);
        pairs->Add(x, y, fx(x, y), fy(x, y));
    }
    return pairs;
}

// The coefficients in fit order c0, cx, cy, cxx, cyy, cxy, cxxx, cyyy, cxxy, cxyy.
std::vector<double> Coefficients(const TPoly2D& p)
{
    // The result has ten entries whatever the cubic flag says, so leftover cubic coefficients
    // remain visible to the comparisons.
    return {p.c0, p.cx, p.cy, p.cxx, p.cyy, p.cxy, p.cxxx, p.cyyy, p.cxxy, p.cxyy};
}

// The length of expected decides how many coefficients are checked: three entries compare the
// linear part and leave the higher terms alone.
void ExpectCoefficients(const TPoly2D& p, const std::vector<double>& expected, double tolerance,
                        const char* what)
{
    const std::vector<double> actual = Coefficients(p);
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " coefficient " << k;
}

// The ten terms are computed each time but summed just over the given coefficients, so vectors of
// 3, 6 or 10 entries describe linear, quadratic or cubic transforms.
double Eval(const std::vector<double>& c, double x, double y)
{
    TPolyTerms t{};
    PolyTerms(x, y, true, t);
    double sum = 0.0;
    for (size_t k = 0; k < c.size(); ++k)
        sum += c[k] * t[k];
    return sum;
}

TEST(PolyTerms, ListsTheTermsInCoefficientOrder)
{
    TPolyTerms t{};
    // The marker value shows which slots PolyTerms writes when the cubic terms are off.
    t.fill(-7.0);
    PolyTerms(2.0, 3.0, false, t);
    const double quadratic[] = {1.0, 2.0, 3.0, 4.0, 9.0, 6.0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(t[k], quadratic[k]) << k;
    EXPECT_EQ(t[6], -7.0); // untouched without the cubic terms
    PolyTerms(2.0, 3.0, true, t);
    // At (2, 3) the last four are 2^3 = 8, 3^3 = 27, 2^2 x 3 = 12 and 2 x 3^2 = 18, so swapping
    // the two mixed terms would be noticed.
    const double cubic[] = {1.0, 2.0, 3.0, 4.0, 9.0, 6.0, 8.0, 27.0, 12.0, 18.0};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(t[k], cubic[k]) << k;
}

TEST(BuildDesign, ColumnsAreWeightedTermsOfEachPair)
{
    TPointPairList pairs;
    pairs.Add(2.0, 3.0, 5.0, 7.0);
    pairs.Add(-1.0, 0.5, 11.0, 13.0);
    // Each equation is multiplied by the square root of its weight, because least squares squares
    // the error and so brings the full weight back.
    const std::vector<double> weights{4.0, 0.25}; // factors 2 and 0.5
    TAMatrix design;
    TAMatrix rhs;
    BuildLinearDesign(true, pairs, rhs, design, weights);
    // The design has one row per term and one column per pair, while the right-hand side has one
    // row per pair.
    ASSERT_EQ(design.Rows(), 3);
    ASSERT_EQ(design.Cols(), 2);
    ASSERT_EQ(rhs.Rows(), 2);
    ASSERT_EQ(rhs.Cols(), 1);
    EXPECT_EQ(design.Get(0, 0), 2.0);
    EXPECT_EQ(design.Get(1, 0), 4.0);
    EXPECT_EQ(design.Get(2, 0), 6.0);
    EXPECT_EQ(design.Get(0, 1), 0.5);
    EXPECT_EQ(design.Get(1, 1), -0.5);
    EXPECT_EQ(design.Get(2, 1), 0.25);
    // The leading true selects X2 as the target: 2 x 5 = 10 and 0.5 x 11 = 5.5.
    EXPECT_EQ(rhs.Get(0, 0), 10.0);
    EXPECT_EQ(rhs.Get(1, 0), 5.5);

    // The first argument false switches the target to Y2, giving 2 x 7 = 14. The same matrices are
    // reused and must take on the new size.
    BuildPolyDesign(false, pairs, rhs, design, weights, false);
    ASSERT_EQ(design.Rows(), 6);
    EXPECT_EQ(design.Get(3, 0), 8.0);  // x^2
    EXPECT_EQ(design.Get(4, 0), 18.0); // y^2
    EXPECT_EQ(design.Get(5, 0), 12.0); // xy
    EXPECT_EQ(rhs.Get(0, 0), 14.0);
    EXPECT_EQ(rhs.Get(1, 0), 6.5);

    BuildPolyDesign(true, pairs, rhs, design, weights, true);
    ASSERT_EQ(design.Rows(), 10);
    ASSERT_EQ(design.Cols(), 2);
    EXPECT_EQ(design.Get(6, 0), 16.0); // x^3
    EXPECT_EQ(design.Get(7, 0), 54.0); // y^3
    EXPECT_EQ(design.Get(8, 0), 24.0); // x^2 y
    EXPECT_EQ(design.Get(9, 0), 36.0); // x y^2
    // For the second pair x y^2 = -1 x 0.25, and the factor 0.5 makes it -0.125.
    EXPECT_EQ(design.Get(9, 1), -0.125);
}

TEST(FitLinearTransform, RecoversALinearTransformAndKeepsTheHigherCoefficients)
{
    const std::vector<double> cx{0.01, 0.98, -0.17};
    const std::vector<double> cy{-0.02, 0.17, 0.98};
    // Three pairs are the fewest that determine three coefficients; forty check the overdetermined
    // case.
    for (int32_t count : {3, 40}) {
        const auto pairs = TransformPairsOf(
            count, [&](double x, double y) { return Eval(cx, x, y); },
            [&](double x, double y) { return Eval(cy, x, y); });
        TPoly2D px;
        TPoly2D py;
        px.Init(2000, false);
        py.Init(2000, false);
        px.cxy = 0.5; // not the linear fit's to change
        ASSERT_TRUE(FitLinearTransform(*pairs, px, py)) << count;
        ExpectCoefficients(px, cx, 1e-13, "x");
        ExpectCoefficients(py, cy, 1e-13, "y");
        EXPECT_EQ(px.cxy, 0.5);
        // The scale set by Init must survive the fit: (2000 - 1) / 2 = 999.5.
        EXPECT_EQ(px.C, 999.5);
        EXPECT_FALSE(px.cubic);
    }
}

TEST(FitLinearTransform, ReweightingSuppressesAnOutlier)
{
    const std::vector<double> cx{0.01, 0.98, -0.17};
    const std::vector<double> cy{-0.02, 0.17, 0.98};
    auto pairs = TransformPairsOf(
        19, [&](double x, double y) { return Eval(cx, x, y); },
        [&](double x, double y) { return Eval(cy, x, y); });
    // Just the X of the match is wrong, by 0.5, so this pair disturbs px while its Y still agrees
    // with the true transform.
    pairs->Add(0.2, 0.3, Eval(cx, 0.2, 0.3) + 0.5, Eval(cy, 0.2, 0.3));
    TPoly2D px;
    TPoly2D py;
    px.Init(1000, false);
    py.Init(1000, false);
    ASSERT_TRUE(FitLinearTransform(*pairs, px, py));
    // One unweighted solution for comparison: the outlier pulls the constant
    // by about 0.5 / 20.
    TAMatrix design;
    TAMatrix rhs;
    BuildLinearDesign(true, *pairs, rhs, design, std::vector<double>(pairs->Count(), 1.0));
    ASSERT_TRUE(design.SolveLeastSquares(rhs, false));
    // The solver leaves the solution in rhs, where row 0 is the constant term.
    const double plainError = std::fabs(rhs.Get(0, 0) - cx[0]);
    EXPECT_GT(plainError, 0.02);
    EXPECT_LT(std::fabs(px.c0 - cx[0]), plainError / 5.0);
    EXPECT_LT(std::fabs(px.cx - cx[1]), 3e-3);
    EXPECT_LT(std::fabs(px.cy - cx[2]), 3e-3);
    // The Y equations agree with one another exactly, so whatever weight the outlier gets cannot
    // move this solution.
    ExpectCoefficients(py, cy, 1e-12, "y");
}

TEST(FitQuadraticTransform, RecoversAQuadraticTransformAndClearsTheCubicFlag)
{
    const std::vector<double> cx{0.01, 0.98, -0.17, 0.031, -0.022, 0.047};
    const std::vector<double> cy{-0.02, 0.17, 0.98, -0.013, 0.041, 0.006};
    // The small ridge on the quadratic terms pulls them a little toward 0,
    // the more so the fewer pairs there are.
    const struct
    {
        int32_t count;
        double tolerance;
    } cases[] = {{6, 1e-3}, {60, 1e-4}};
    // Six pairs are the minimum for six terms. The tolerances are far wider than in the linear
    // test because of the ridge, not because of rounding.
    for (const auto& c : cases) {
        const auto pairs = TransformPairsOf(
            c.count, [&](double x, double y) { return Eval(cx, x, y); },
            [&](double x, double y) { return Eval(cy, x, y); });
        TPoly2D px;
        TPoly2D py;
        // Starting with the cubic flag set makes its clearing by the fit visible.
        px.Init(2000, true);
        py.Init(2000, true);
        ASSERT_TRUE(FitQuadraticTransform(*pairs, px, py)) << c.count;
        ExpectCoefficients(px, cx, c.tolerance, "x");
        ExpectCoefficients(py, cy, c.tolerance, "y");
        EXPECT_FALSE(px.cubic);
        EXPECT_FALSE(py.cubic);
    }
}

TEST(FitCubicTransform, RecoversACubicTransformAndSetsTheCubicFlag)
{
    const std::vector<double> cx{0.01, 0.98, -0.17, 0.031, -0.022, 0.047, 0.012, -0.008, 0.019, -0.015};
    const std::vector<double> cy{-0.02, 0.17, 0.98, -0.013, 0.041, 0.006, -0.011, 0.016, 0.004, 0.021};
    for (int32_t count : {10, 100}) {
        const auto pairs = TransformPairsOf(
            count, [&](double x, double y) { return Eval(cx, x, y); },
            [&](double x, double y) { return Eval(cy, x, y); });
        TPoly2D px;
        TPoly2D py;
        // The flag starts off, so the checks below prove that the fit sets it.
        px.Init(3000, false);
        py.Init(3000, false);
        ASSERT_TRUE(FitCubicTransform(*pairs, px, py)) << count;
        EXPECT_TRUE(px.cubic);
        EXPECT_TRUE(py.cubic);
        // The largest distance between a predicted point and its match judges the fit by what it
        // does to points, which works even where the coefficients themselves are not recovered
        // closely.
        double worst = 0.0;
        for (int32_t i = 0; i < pairs->Count(); ++i)
            worst = std::max(worst, pairs->Get(i).Residual(px, py));
        if (count == 10) {
            // Ten pairs fix ten terms, but the ridge on the cubic terms
            // trades a little of the fit for smaller cubic coefficients.
            EXPECT_LT(worst, 1e-3);
        } else {
            ExpectCoefficients(px, cx, 1e-4, "x");
            ExpectCoefficients(py, cy, 1e-4, "y");
            EXPECT_LT(worst, 1e-4);
        }
    }
}

TEST(TransformFits, RefuseTooFewPairsOrDegeneratePairsLeavingThePolynomials)
{
    const Transform ident = [](double x, double) { return x; };
    const Transform identY = [](double, double y) { return y; };
    // The three lists are each one pair short of the minimum: 3 for linear, 6 for quadratic and 10
    // for cubic.
    const auto two = TransformPairsOf(2, ident, identY);
    const auto five = TransformPairsOf(5, ident, identY);
    const auto nine = TransformPairsOf(9, ident, identY);
    // Enough pairs, but all on the line y = x: the linear terms are not fixed.
    auto onLine = std::make_unique<TPointPairList>();
    // With x equal to y in each pair, the rows for those two terms are identical, so countless cx
    // and cy combinations fit equally well.
    for (int32_t i = 0; i < 30; ++i)
        onLine->Add(-0.9 + 0.06 * i, -0.9 + 0.06 * i, 0.1 * i, 0.2 * i);

    using Fit = bool (*)(const TPointPairList&, TPoly2D&, TPoly2D&);
    struct Case
    {
        const char* name;
        Fit fit;
        const TPointPairList* pairs;
    };
    const Case cases[] = {
        {"linear, 2 pairs", FitLinearTransform, two.get()},
        {"quadratic, 5 pairs", FitQuadraticTransform, five.get()},
        {"cubic, 9 pairs", FitCubicTransform, nine.get()},
        {"linear, pairs on a line", FitLinearTransform, onLine.get()},
        {"quadratic, pairs on a line", FitQuadraticTransform, onLine.get()},
        {"cubic, pairs on a line", FitCubicTransform, onLine.get()},
    };
    for (const Case& c : cases) {
        TPoly2D px;
        TPoly2D py;
        // The two flags start out different, so a refused fit that still set or cleared them would
        // change at least one.
        px.Init(100, false);
        py.Init(100, true);
        px.SetLinear(2.0, 3.0, 4.0);
        py.cxx = 5.0;
        // Copies are taken after the coefficients are planted, and the comparisons below are
        // exact, over all ten coefficients and the flag.
        const TPoly2D keptX = px;
        const TPoly2D keptY = py;
        EXPECT_FALSE(c.fit(*c.pairs, px, py)) << c.name;
        EXPECT_EQ(Coefficients(px), Coefficients(keptX)) << c.name;
        EXPECT_EQ(Coefficients(py), Coefficients(keptY)) << c.name;
        EXPECT_EQ(px.cubic, keptX.cubic) << c.name;
        EXPECT_EQ(py.cubic, keptY.cubic) << c.name;
    }
}

TEST(TransformFits, NonFinitePairFailsTheFit)
{
    auto pairs = TransformPairsOf(
        20, [](double x, double) { return x; }, [](double, double y) { return y; });
    // Twenty good pairs would be plenty, so the failure comes from this one. Its NaN makes the
    // sums it enters NaN as well.
    pairs->Add(0.1, 0.2, std::nan(""), 0.2);
    TPoly2D px;
    TPoly2D py;
    px.Init(100, false);
    py.Init(100, false);
    EXPECT_FALSE(FitLinearTransform(*pairs, px, py));
    EXPECT_EQ(px.cx, 0.0);
    // The bad value is in X, yet py keeps its 0 from Init too, instead of the 1 that the good
    // pairs would give: a failed fit stores neither polynomial.
    EXPECT_EQ(py.cy, 0.0);
}

} // namespace
} // namespace ov
