/*
 * Checks a least-squares style fit that turns pixel offsets and their measured corrections into
 * two 15-slot polynomials, one per axis. Most fit tests run a round trip: known coefficients are
 * evaluated at chosen offsets, the results are stored as pairs, and the fitted coefficients are
 * compared with the known ones. The first tests cover the building blocks instead: clearing,
 * dropping and shifting slots, term values and the design matrix. The helpers share one slot order
 * and one scale, where offsets are multiplied by 0.001 before powers are taken. Failure tests
 * require a false result together with coefficients that are all zero.
 */
#include "base/geometry/SipFit.h"

#include "base/TAMatrix.h"
#include "base/geometry/TPointPairList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ov {
namespace {

// Slot k is the coefficient of u^p v^q, p_q being its keyword suffix.
struct Exponents
{
    int p;
    int q;
};
// The order isn't sorted by power: the mixed cubics u^2 v and u v^2 take slots 6 and 7, ahead of
// u^3 and v^3 in slots 8 and 9. The tests below index slots by number, so changing this table
// changes what they expect.
constexpr Exponents kSlots[kSipTermCount] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {2, 1}, {1, 2},
                                             {3, 0}, {0, 3}, {3, 1}, {1, 3}, {2, 2}, {4, 0}, {0, 4}};

double Term(int32_t slot, double u, double v)
{
    // A zero exponent makes pow return 1 even for a zero base, so slot 0 is the constant term at
    // the origin too.
    return std::pow(u, kSlots[slot].p) * std::pow(v, kSlots[slot].q);
}

// The SIP polynomial of Coefficients at a pixel offset (fit units inside).
double Evaluate(const TSipCoefficients& coefficients, double x, double y)
{
    // Only the offsets are scaled; the sum stays in pixels. With just slot 1 set to 2.0, an offset
    // of x = 500 gives u = 0.5 and a correction of 1 pixel.
    double sum = 0.0;
    for (int32_t k = 0; k < kSipTermCount; ++k)
        sum += coefficients[k] * Term(k, x * 0.001, y * 0.001);
    return sum;
}

// Pixel offsets spread irregularly over +-1500 pixels.
void ScatteredOffset(int32_t i, double& x, double& y)
{
    // The fractional part of an irrational step gives fixed, repeatable points without a random
    // generator. For i = 0 the fractions 0.13 and 0.71 give (-1110, 630). A longer list begins
    // with the same points as a shorter one.
    x = -1500.0 + 3000.0 * std::fmod(0.13 + i * 0.6180339887, 1.0);
    y = -1500.0 + 3000.0 * std::fmod(0.71 + i * 0.4142135624, 1.0);
}

// The offset is stored as the first point and the two corrections as the second. They carry no
// noise, so a fit with the right terms can reproduce them up to rounding and the ridge.
std::unique_ptr<TPointPairList> PairsOf(int32_t count, const TSipCoefficients& a, const TSipCoefficients& b)
{
    auto list = std::make_unique<TPointPairList>();
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        ScatteredOffset(i, x, y);
        list->Add(x, y, Evaluate(a, x, y), Evaluate(b, x, y));
    }
    return list;
}

// The 15 x 15 grid over +-2000 pixels on which a solution is refitted.
std::unique_ptr<TPointPairList> GridPairsOf(const TSipCoefficients& a, const TSipCoefficients& b)
{
    auto list = std::make_unique<TPointPairList>();
    for (int32_t j = 0; j < 15; ++j) {
        for (int32_t i = 0; i < 15; ++i) {
            // Fifteen nodes have 14 gaps, so i = 0 and i = 14 fall on -2000 and 2000 and i = 7 on
            // 0. In fit units the grid spans -2 to 2.
            const double x = -2000.0 + i * 4000.0 / 14.0;
            const double y = -2000.0 + j * 4000.0 / 14.0;
            list->Add(x, y, Evaluate(a, x, y), Evaluate(b, x, y));
        }
    }
    return list;
}

// Tests pass a non-zero fill such as 7.0 into a call to prove that it overwrites each slot, even
// those it must leave at zero.
TSipCoefficients Filled(double value)
{
    TSipCoefficients c;
    c.fill(value);
    return c;
}

// A typical distortion in fit units (pixels of correction at 1000 pixels),
// every term present.
constexpr TSipCoefficients kDistortionA = {0.3, -0.8, 0.45, 1.2,   -0.7, 0.9, 0.35, -0.25,
                                           0.6, -0.4, 0.15, -0.12, 0.18, 0.1, -0.08};
// Differs from the first set in every slot, so a fit that mixed up the two axes would fail. No
// value is near zero, which lets a test tell a fitted slot from an unused one.
constexpr TSipCoefficients kDistortionB = {-0.2,  0.5,  -0.6, -0.9, 0.8,   0.4,  -0.3, 0.45,
                                           -0.55, 0.65, -0.1, 0.14, -0.16, 0.09, 0.11};

TEST(SipCoefficients, ClearDropTinyAndShiftCubicTerms)
{
    TSipCoefficients c = Filled(7.0);
    SipClearTerms(c);
    EXPECT_EQ(c, Filled(0.0));

    c = Filled(0.0);
    // The limit applies to the magnitude and is strict: 1e-4 and -1e-4 survive, while 9.99e-5 of
    // either sign becomes exactly zero.
    c[0] = 1e-4;
    c[1] = 9.99e-5;
    c[2] = -9.99e-5;
    c[3] = -1e-4;
    c[14] = 3.0;
    SipDropTinyTerms(c);
    EXPECT_EQ(c[0], 1e-4);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_EQ(c[3], -1e-4);
    EXPECT_EQ(c[14], 3.0);

    // Each slot holds its index plus one, so a value tells where it came from: the 7 and 8 of
    // slots 6 and 7 must turn up in slots 8 and 9. Slots 5 and 10 show that the neighbours stay
    // put.
    for (int32_t k = 0; k < kSipTermCount; ++k)
        c[k] = k + 1.0;
    PolyShiftCubicTerms(c);
    EXPECT_EQ(c[5], 6.0);
    EXPECT_EQ(c[6], 0.0);
    EXPECT_EQ(c[7], 0.0);
    EXPECT_EQ(c[8], 7.0);
    EXPECT_EQ(c[9], 8.0);
    EXPECT_EQ(c[10], 11.0);
}

TEST(SipTerms, EachKindFillsItsTermsInSlotOrder)
{
    // Unequal magnitudes and a negative v expose swapped exponents: u^2 v is -1.734 but u v^2 is
    // 0.612.
    const double u = 1.7;
    const double v = -0.6;
    struct Case
    {
        TPolyTermKind kind;
        int32_t n;
    };
    const Case cases[] = {
        {TPolyTermKind::PolyTerms2, 6}, {TPolyTermKind::PolyTerms3, 10}, {TPolyTermKind::PolyTerms4, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(PolyTermCount(c.kind), c.n);
        // The marker -99 shows that slots past the term count are left unwritten, not zeroed.
        TSipCoefficients terms = Filled(-99.0);
        PolyTermValues(c.kind, u, v, terms);
        for (int32_t k = 0; k < c.n; ++k)
            EXPECT_NEAR(terms[k], Term(k, u, v), 1e-15)
                << "kind " << static_cast<int>(c.kind) << " slot " << k;
        for (int32_t k = c.n; k < kSipTermCount; ++k)
            EXPECT_EQ(terms[k], -99.0);
    }
    // The pure cubic kind keeps u^3 and v^3 in slots 6 and 7 until shifted.
    EXPECT_EQ(PolyTermCount(TPolyTermKind::PolyTerms3Pure), 8);
    TSipCoefficients terms = Filled(-99.0);
    PolyTermValues(TPolyTermKind::PolyTerms3Pure, u, v, terms);
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_NEAR(terms[k], Term(k, u, v), 1e-15) << k;
    EXPECT_NEAR(terms[6], u * u * u, 1e-15);
    EXPECT_NEAR(terms[7], v * v * v, 1e-15);
    EXPECT_EQ(terms[8], -99.0);
}

TEST(SipTerms, DesignMatrixHoldsOnePairPerColumnInFitUnits)
{
    TPointPairList pairs;
    pairs.Add(1000.0, -500.0, 3.0, -4.0);
    pairs.Add(-200.0, 2500.0, 5.0, 6.0);
    TAMatrix design;
    TAMatrix rhs;
    // Starts from a wrong size and a stale element, since the call has to resize the matrix and
    // overwrite what it held.
    design.SetSize(3, 3);
    design.Put(0, 0, 9.0);
    // The flag picks the right-hand side: true takes the X2 corrections (3, 5), false the Y2
    // corrections (-4, 6). The design depends on the offsets alone.
    PolyDesignMatrix(true, TPolyTermKind::PolyTerms3, pairs, design, rhs);
    ASSERT_EQ(design.Rows(), 10);
    ASSERT_EQ(design.Cols(), 2);
    ASSERT_EQ(rhs.Rows(), 2);
    ASSERT_EQ(rhs.Cols(), 1);
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_NEAR(design.Get(k, 0), Term(k, 1.0, -0.5), 1e-15) << k;
        // The tolerance is wider here because v = 2.5 gives terms up to 15.625, where rounding is
        // larger in absolute size.
        EXPECT_NEAR(design.Get(k, 1), Term(k, -0.2, 2.5), 1e-14) << k;
    }
    EXPECT_EQ(rhs.Get(0, 0), 3.0);
    EXPECT_EQ(rhs.Get(1, 0), 5.0);
    // Reuses the filled matrices, so the design must also shrink from 10 rows to 6.
    PolyDesignMatrix(false, TPolyTermKind::PolyTerms2, pairs, design, rhs);
    EXPECT_EQ(design.Rows(), 6);
    EXPECT_EQ(rhs.Get(0, 0), -4.0);
    EXPECT_EQ(rhs.Get(1, 0), 6.0);
}

// The number of pairs chooses the terms; slots outside them stay exactly 0.
TEST(SipFit, PairCountChoosesTheFittedSlots)
{
    const std::set<int32_t> kind0 = {0, 1, 2, 3, 4, 5};
    // Slots 6 and 7 are absent: this kind has the pure cubics but not the mixed ones.
    const std::set<int32_t> kind1 = {0, 1, 2, 3, 4, 5, 8, 9};
    const std::set<int32_t> kind2 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::set<int32_t> kind3 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    struct Case
    {
        int32_t count;
        bool allowOrder4;
        std::set<int32_t> slots;
    };
    // Each kind needs at least one pair more than it has terms: 6 terms from 7 pairs, 8 from 9, 10
    // from 11 and 15 from 16. The counts sit on both sides of these steps, and the flag holds the
    // fit at cubic however many pairs there are.
    const Case cases[] = {
        {7, true, kind0},  {8, true, kind0},   {9, true, kind1},  {10, true, kind1},    {11, true, kind2},
        {15, true, kind2}, {16, false, kind2}, {16, true, kind3}, {1000, false, kind2}, {1000, true, kind3},
    };
    for (const Case& c : cases) {
        const auto pairs = PairsOf(c.count, kDistortionA, kDistortionB);
        TSipCoefficients x = Filled(7.0);
        TSipCoefficients y = Filled(7.0);
        ASSERT_TRUE(pairs->FitPolynomial(c.allowOrder4, x, y)) << c.count;
        for (int32_t k = 0; k < kSipTermCount; ++k) {
            if (c.slots.count(k) != 0) {
                // The data contain every term, so a slot that takes part in the fit should come
                // out clearly non-zero. This checks the choice of slots, not their accuracy.
                EXPECT_GT(std::fabs(x[k]), 1e-6) << c.count << " slot " << k;
                EXPECT_GT(std::fabs(y[k]), 1e-6) << c.count << " slot " << k;
            } else {
                EXPECT_EQ(x[k], 0.0) << c.count << " slot " << k;
                EXPECT_EQ(y[k], 0.0) << c.count << " slot " << k;
            }
        }
    }
}

TEST(SipFit, FewerThanSevenPairsFailWithZeroCoefficients)
{
    // Six pairs would match the six quadratic terms exactly, yet they are still refused, as no
    // pair would be left over.
    for (int32_t count : {0, 1, 6}) {
        const auto pairs = PairsOf(count, kDistortionA, kDistortionB);
        TSipCoefficients x = Filled(7.0);
        TSipCoefficients y = Filled(7.0);
        EXPECT_FALSE(pairs->FitPolynomial(true, x, y)) << count;
        EXPECT_EQ(x, Filled(0.0));
        EXPECT_EQ(y, Filled(0.0));
    }
}

// An affine correction comes back in slots 0 to 2 (the linear ones x 1000 in
// fit units); the ridge leaves no bias on the higher terms when the data need
// none, and the clean fit removes their rounding dust.
TEST(SipFit, AffineCorrectionIsRecoveredInTheLinearSlots)
{
    TSipCoefficients a{};
    TSipCoefficients b{};
    a[0] = 0.5;
    a[1] = 2.0;  // 0.002 per pixel
    a[2] = -3.0; // -0.003 per pixel
    b[0] = -1.25;
    b[1] = 1.0;
    b[2] = 4.0;
    // The counts reach each kind of fit: 8 is quadratic, 10 pure cubic, and 40 or 225 full cubic
    // or quartic depending on the flag.
    for (const int32_t count : {8, 10, 40, 225}) {
        for (const bool allowOrder4 : {false, true}) {
            const auto pairs = PairsOf(count, a, b);
            TSipCoefficients x{};
            TSipCoefficients y{};
            ASSERT_TRUE(pairs->FitPolynomial(allowOrder4, x, y));
            for (int32_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(x[k], a[k], 1e-9) << count << " slot " << k;
                EXPECT_NEAR(y[k], b[k], 1e-9) << count << " slot " << k;
            }
            for (int32_t k = 3; k < kSipTermCount; ++k) {
                EXPECT_NEAR(x[k], 0.0, 1e-9) << count << " slot " << k;
                EXPECT_NEAR(y[k], 0.0, 1e-9) << count << " slot " << k;
            }
            // The plain fit may leave up to 1e-9 in the unneeded slots; after the clean fit they
            // must equal zero exactly, with the linear terms still intact.
            ASSERT_TRUE(pairs->FitPolynomialClean(allowOrder4, x, y));
            for (int32_t k = 3; k < kSipTermCount; ++k) {
                EXPECT_EQ(x[k], 0.0) << count << " slot " << k;
                EXPECT_EQ(y[k], 0.0) << count << " slot " << k;
            }
            EXPECT_NEAR(x[1], 2.0, 1e-9);
            EXPECT_NEAR(y[2], 4.0, 1e-9);
        }
    }
}

// Slots from terms upward are expected to be zero, whatever truth holds there.
void ExpectRecovered(const TSipCoefficients& fitted, const TSipCoefficients& truth, int32_t terms,
                     double tolerance, const std::string& what)
{
    for (int32_t k = 0; k < kSipTermCount; ++k)
        EXPECT_NEAR(fitted[k], k < terms ? truth[k] : 0.0, tolerance) << what << " slot " << k;
}

// A cubic distortion on the refit grid: the fit finds each coefficient in its
// slot, up to the small pull of the ridge on the higher terms.
TEST(SipFit, CubicDistortionIsRecoveredFromItsCorrections)
{
    TSipCoefficients a = kDistortionA;
    TSipCoefficients b = kDistortionB;
    // Removing the quartic part makes the full cubic kind an exact model. The grid has 225 pairs,
    // so allowing order 4 brings in five more terms, which must then come out near zero.
    for (int32_t k = 10; k < kSipTermCount; ++k) {
        a[k] = 0.0;
        b[k] = 0.0;
    }
    const auto pairs = GridPairsOf(a, b);
    for (const bool allowOrder4 : {false, true}) {
        TSipCoefficients x{};
        TSipCoefficients y{};
        ASSERT_TRUE(pairs->FitPolynomialClean(allowOrder4, x, y));
        ExpectRecovered(x, a, 10, 2e-3, "A");
        ExpectRecovered(y, b, 10, 2e-3, "B");
        for (int32_t i = 0; i < pairs->Count(); ++i) {
            const TPointPair& p = pairs->Get(i);
            // Also compares corrections in pixels. The tolerance is wider than for coefficients
            // because a coefficient error is multiplied by up to 8 for a cubic term at the grid
            // edge, where u = 2.
            EXPECT_NEAR(Evaluate(x, p.X1, p.Y1), p.X2, 5e-3) << i;
            EXPECT_NEAR(Evaluate(y, p.X1, p.Y1), p.Y2, 5e-3) << i;
        }
    }
}

TEST(SipFit, QuarticDistortionNeedsOrderFour)
{
    const auto pairs = GridPairsOf(kDistortionA, kDistortionB);
    TSipCoefficients x{};
    TSipCoefficients y{};
    ASSERT_TRUE(pairs->FitPolynomial(true, x, y));
    ExpectRecovered(x, kDistortionA, 15, 2e-3, "A");
    ExpectRecovered(y, kDistortionB, 15, 2e-3, "B");
    // Without order 4 the quartic terms are missing and the cubic fit is off.
    ASSERT_TRUE(pairs->FitPolynomial(false, x, y));
    EXPECT_EQ(x[13], 0.0);
    // Takes the largest miss over the grid. At the corner u = v = 2 the quartic terms of the first
    // set add up to 0.23 * 16 = 3.68 pixels, and the lower terms can absorb only part of such a
    // shape.
    double worst = 0.0;
    for (int32_t i = 0; i < pairs->Count(); ++i) {
        const TPointPair& p = pairs->Get(i);
        worst = std::max(worst, std::fabs(Evaluate(x, p.X1, p.Y1) - p.X2));
    }
    EXPECT_GT(worst, 0.5);
}

// Nine or ten pairs fit the pure cubic terms, which land in the u^3 and v^3
// slots. With so few pairs the ridge pulls the cubic terms by about 2%.
TEST(SipFit, PureCubicFitPlacesItsTermsInTheCubicSlots)
{
    TSipCoefficients a{};
    TSipCoefficients b{};
    a[1] = 1.0;
    a[8] = 0.5; // u^3
    b[2] = -1.0;
    b[9] = -0.3; // v^3
    for (const int32_t count : {9, 10}) {
        const auto pairs = PairsOf(count, a, b);
        TSipCoefficients x{};
        TSipCoefficients y{};
        ASSERT_TRUE(pairs->FitPolynomialClean(true, x, y));
        // The tolerance leaves room for the ridge: 2% of the 0.5 in slot 8 is 0.01.
        ExpectRecovered(x, a, 10, 0.03, "A " + std::to_string(count));
        ExpectRecovered(y, b, 10, 0.03, "B " + std::to_string(count));
    }
}

// Offsets that do not span the plane leave the linear terms undetermined:
// the fit fails with zero coefficients instead of returning an arbitrary or
// NaN solution.
TEST(SipFit, DegeneratePairsFail)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::string what;
        int32_t count;
        std::function<void(int32_t, double&, double&)> offset;
    };
    // On a line the columns for 1, u and v are dependent: with y = 250, v is 0.25 times the
    // constant column. More pairs don't help, so the counts range from 9 to 1000 to cover
    // different kinds of fit.
    const Case cases[] = {
        {"horizontal line", 20, [](int32_t i, double& x, double& y) { x = i * 100.0 - 1000.0, y = 250.0; }},
        {"vertical line", 9, [](int32_t i, double& x, double& y) { x = -40.0, y = i * 37.0; }},
        {"sloped line", 1000,
         [](int32_t i, double& x, double& y) {
             x = -1000.0 + 2000.0 * i / 999.0;
             y = 0.5 * x + 10.0;
         }},
        {"steep line", 225,
         [](int32_t i, double& x, double& y) {
             x = 0.37 * (i - 112);
             y = 3.1 * x - 7.3;
         }},
        {"one point", 16, [](int32_t, double& x, double& y) { x = 123.4, y = -56.7; }},
        {"two points", 30,
         [](int32_t i, double& x, double& y) {
             // Thirty pairs but only two distinct offsets, and two points always lie on one line.
             x = i % 2 ? 123.4 : -400.0;
             y = i % 2 ? -56.7 : 300.0;
         }},
        {"NaN offset", 20,
         [nan](int32_t i, double& x, double& y) {
             // The other 19 offsets do span the plane, so the single NaN alone must make the fit
             // fail.
             ScatteredOffset(i, x, y);
             if (i == 5) x = nan;
         }},
    };
    for (const Case& c : cases) {
        for (const bool allowOrder4 : {false, true}) {
            auto pairs = std::make_unique<TPointPairList>();
            for (int32_t i = 0; i < c.count; ++i) {
                double x = 0.0;
                double y = 0.0;
                c.offset(i, x, y);
                // Finite offsets give finite corrections, so in the line and point cases the
                // failure has to come from the geometry.
                pairs->Add(x, y, 0.1 * x + 0.2, 0.3 - 0.002 * x * y);
            }
            TSipCoefficients x = Filled(7.0);
            TSipCoefficients y = Filled(7.0);
            EXPECT_FALSE(pairs->FitPolynomial(allowOrder4, x, y)) << c.what;
            EXPECT_EQ(x, Filled(0.0)) << c.what;
            EXPECT_EQ(y, Filled(0.0)) << c.what;
            EXPECT_FALSE(pairs->FitPolynomialClean(allowOrder4, x, y)) << c.what;
            EXPECT_EQ(x, Filled(0.0)) << c.what;
        }
    }
}

TEST(SipFit, NonFiniteCorrectionsFail)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    for (const double bad : values) {
        auto pairs = PairsOf(20, kDistortionA, kDistortionB);
        auto spoiled = std::make_unique<TPointPairList>();
        for (int32_t i = 0; i < pairs->Count(); ++i) {
            const TPointPair& p = pairs->Get(i);
            // Only the Y2 value of pair 3 is spoiled. The X2 data stay solvable, yet both
            // coefficient sets must come back zero, since the fit succeeds or fails as a whole.
            spoiled->Add(p.X1, p.Y1, p.X2, i == 3 ? bad : p.Y2);
        }
        TSipCoefficients x = Filled(7.0);
        TSipCoefficients y = Filled(7.0);
        EXPECT_FALSE(spoiled->FitPolynomial(true, x, y)) << bad;
        EXPECT_EQ(x, Filled(0.0));
        EXPECT_EQ(y, Filled(0.0));
    }
}

} // namespace
} // namespace ov
