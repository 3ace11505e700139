/*
 * Exercises a dense matrix of doubles from element access up to weighted least squares. Small
 * helpers build matrices from row-ordered lists, read them back and compare error texts, so that
 * most tests state their contents as plain lists. The later tests build on the earlier operations:
 * a fit forms a normal matrix with its transpose, inverts it and replaces the right-hand side with
 * the parameters. Wrong shapes raise EOrvetica, whereas a singular matrix is reported by a false
 * result, and the tests check that inputs survive such failures.
 */
#include "base/TAMatrix.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ov {
namespace {

// Fills the matrix row by row. The list must hold at least rows * cols values, because its index
// is not checked.
TAMatrix MakeMatrix(int32_t rows, int32_t cols, const std::vector<double>& values)
{
    TAMatrix m;
    m.SetSize(rows, cols);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c)
            m.Put(r, c, values[static_cast<size_t>(r) * cols + c]);
    }
    return m;
}

// Reads the elements in the same row order that MakeMatrix takes, so the two can be compared
// directly.
std::vector<double> Elements(const TAMatrix& m)
{
    std::vector<double> values;
    for (int32_t r = 0; r < m.Rows(); ++r) {
        for (int32_t c = 0; c < m.Cols(); ++c)
            values.push_back(m.Get(r, c));
    }
    return values;
}

// Passes only if the action raises EOrvetica with exactly this text. An exception of another type
// is not caught here and fails the test in the framework.
void ExpectError(const std::function<void()>& action, const std::string& text)
{
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << text << "\"";
    } catch (const EOrvetica& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

// A failed ASSERT leaves only this helper; the calling test goes on after it.
void ExpectIdentity(const TAMatrix& m, double tolerance)
{
    ASSERT_EQ(m.Rows(), m.Cols());
    for (int32_t r = 0; r < m.Rows(); ++r) {
        for (int32_t c = 0; c < m.Cols(); ++c) {
            EXPECT_NEAR(m.Get(r, c), r == c ? 1.0 : 0.0, tolerance) << "(" << r << ", " << c << ")";
        }
    }
}

TEST(TAMatrix, NewMatrixIsEmptyAndSetSizeAlwaysClears)
{
    TAMatrix m;
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_EQ(m.Cols(), 0);
    ExpectError([&] { m.Get(0, 0); }, "Matrix: Wrong indexes");

    m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    // Setting the size the matrix already has must still clear it.
    m.SetSize(2, 3);
    EXPECT_EQ(Elements(m), std::vector<double>(6, 0.0));

    // A nonzero element is stored first, so that a value left over from the old shape would show.
    m.Put(1, 2, 7.0);
    m.SetSize(3, 2);
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m.Cols(), 2);
    EXPECT_EQ(Elements(m), std::vector<double>(6, 0.0));
}

TEST(TAMatrix, IndexesOutsideTheMatrixRaise)
{
    TAMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    // Rows lie one after another: 1 * 3 + 2 = 5.
    EXPECT_EQ(m.IndexOf(1, 2), 5u);
    EXPECT_EQ(m.Get(1, 0), 4.0);
    // Each index has to be checked by itself. For (0, 3) the position would be 0 * 3 + 3 = 3,
    // which lies inside the six elements although the column does not exist.
    const std::vector<std::pair<int32_t, int32_t>> bad = {{2, 0}, {0, 3}, {-1, 0}, {0, -1}, {2, 3}};
    for (const auto& [r, c] : bad) {
        SCOPED_TRACE(std::to_string(r) + ", " + std::to_string(c));
        ExpectError([&] { m.IndexOf(r, c); }, "Matrix: Wrong indexes");
        ExpectError([&] { m.Get(r, c); }, "Matrix: Wrong indexes");
        ExpectError([&] { m.Put(r, c, 1.0); }, "Matrix: Wrong indexes");
    }
    ExpectError([&] { m.SetSize(-1, 2); }, "Matrix: Wrong indexes");
    // None of the refused calls, the negative SetSize included, may have changed the contents.
    EXPECT_EQ(Elements(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(TAMatrix, CleanTinyZeroesOnlyMagnitudesBelowTheLimit)
{
    // The limit is 1e-12 and the comparison is strict, so both elements of exactly that magnitude
    // stay.
    TAMatrix m = MakeMatrix(1, 5, {5e-13, -9.9e-13, 1e-12, -1e-12, 0.5});
    m.CleanTiny();
    EXPECT_EQ(Elements(m), (std::vector<double>{0.0, 0.0, 1e-12, -1e-12, 0.5}));
}

TEST(TAMatrix, MultiplyFormsTheProductAndChecksShapes)
{
    const TAMatrix a = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    const TAMatrix b = MakeMatrix(3, 2, {7, 8, 9, 10, 11, 12});
    TAMatrix p;
    p.Multiply(a, b);
    EXPECT_EQ(p.Rows(), 2);
    EXPECT_EQ(p.Cols(), 2);
    // The first element is 1 * 7 + 2 * 9 + 3 * 11 = 58.
    EXPECT_EQ(Elements(p), (std::vector<double>{58, 64, 139, 154}));

    TAMatrix untouched = MakeMatrix(1, 1, {42});
    // Two 2 x 3 matrices do not fit, as 3 columns meet 2 rows. The shapes must be checked before
    // the target is resized, or the 42 would be lost.
    ExpectError([&] { untouched.Multiply(a, a); }, "Matrix: Multiplication size mismatch");
    EXPECT_EQ(Elements(untouched), std::vector<double>{42});

    // A matrix may be its own operand.
    TAMatrix m = MakeMatrix(2, 2, {1, 2, 3, 4});
    // Writing results straight into m would spoil operands still needed: the first element becomes
    // 7, but the next one, 1 * 2 + 2 * 4 = 10, needs the old 1.
    m.Multiply(m, m);
    EXPECT_EQ(Elements(m), (std::vector<double>{7, 10, 15, 22}));
}

TEST(TAMatrix, ProductsSumFromTheFirstTermOn)
{
    // (1e16 + 1) - 1e16 is 0 in this order; any other order gives 1.
    const TAMatrix row = MakeMatrix(1, 3, {1e16, 1, -1e16});
    const TAMatrix ones = MakeMatrix(3, 1, {1, 1, 1});
    TAMatrix p;
    p.Multiply(row, ones);
    EXPECT_EQ(p.Get(0, 0), 0.0);
    // Here the terms are squares: 1e16 + 1 rounds back to 1e16, and adding the last 1e16 gives
    // 2e16.
    p.MultiplyTransposed(MakeMatrix(1, 3, {1e8, 1, -1e8}), false);
    EXPECT_EQ(p.Get(0, 0), 2e16);
}

TEST(TAMatrix, MultiplyTransposedNeedsAtLeastAsManyColumnsAsRows)
{
    TAMatrix n;
    // Three rows but only two columns would make the 3 x 3 product singular, so the call is
    // refused and n stays empty.
    ExpectError(
        [&] {
            n.MultiplyTransposed(MakeMatrix(3, 2, {1, 2, 3, 4, 5, 6}), false);
        },
        "Matrix: MultiTrans size");
    EXPECT_EQ(n.Rows(), 0);

    n.MultiplyTransposed(MakeMatrix(2, 2, {1, 2, 3, 4}), false);
    // The product is the matrix times its own transpose: 1 + 4 = 5, 1 * 3 + 2 * 4 = 11 and 9 + 16
    // = 25.
    EXPECT_EQ(Elements(n), (std::vector<double>{5, 11, 11, 25}));

    // The ridge is switched on but changes nothing, because a result with two rows has only
    // diagonal elements that it spares.
    n.MultiplyTransposed(MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}), true);
    EXPECT_EQ(Elements(n), (std::vector<double>{14, 32, 32, 77}));
}

TEST(TAMatrix, RidgeSparesTheFirstThreeParameters)
{
    // A zero matrix contributes nothing to the product, so what remains is the ridge alone. Seven
    // rows are enough to reach all three of its levels: 0 for rows 0 to 2, 0.0002 for rows 3 to 5
    // and 0.0062 from row 6.
    TAMatrix zero;
    zero.SetSize(7, 7);
    TAMatrix n;
    n.MultiplyTransposed(zero, true);
    const std::vector<double> expected = {0, 0, 0, 0.0002, 0.0002, 0.0002, 0.0062};
    for (int32_t r = 0; r < 7; ++r) {
        for (int32_t c = 0; c < 7; ++c) {
            if (r == c) {
                EXPECT_DOUBLE_EQ(n.Get(r, c), expected[r]) << r;
            } else {
                EXPECT_EQ(n.Get(r, c), 0.0);
            }
        }
    }
    n.MultiplyTransposed(zero, false);
    EXPECT_EQ(Elements(n), std::vector<double>(49, 0.0));

    // On a real normal matrix the ridge only adds to the diagonal.
    TAMatrix m;
    // Ten columns for eight rows satisfy the shape rule of MultiplyTransposed.
    m.SetSize(8, 10);
    for (int32_t r = 0; r < 8; ++r) {
        for (int32_t c = 0; c < 10; ++c)
            m.Put(r, c, std::sin(r * 10.0 + c));
    }
    TAMatrix plain;
    TAMatrix ridged;
    plain.MultiplyTransposed(m, false);
    ridged.MultiplyTransposed(m, true);
    for (int32_t r = 0; r < 8; ++r) {
        for (int32_t c = 0; c < 8; ++c) {
            const double added = r != c ? 0.0 : r >= 6 ? 0.0062 : r >= 3 ? 0.0002 : 0.0;
            // The difference of two rounded sums need not equal the ridge exactly, hence the small
            // tolerance.
            EXPECT_NEAR(ridged.Get(r, c) - plain.Get(r, c), added, 1e-15) << r << ", " << c;
            // Symmetry, in contrast, must be exact to the last bit.
            EXPECT_EQ(plain.Get(r, c), plain.Get(c, r));
        }
    }
}

TEST(TAMatrix, AugmentAppendsTheIdentity)
{
    TAMatrix m;
    m.Augment(MakeMatrix(2, 2, {1, 2, 3, 4}));
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Cols(), 4);
    EXPECT_EQ(Elements(m), (std::vector<double>{1, 2, 1, 0, 3, 4, 0, 1}));
    // A matrix that is not square is refused, and m keeps the four columns of the earlier result.
    ExpectError([&] { m.Augment(MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6})); }, "Matrix: Augmented");
    EXPECT_EQ(m.Cols(), 4);
}

TEST(TAMatrix, PivotRowTakesTheFirstLargestMagnitudeAtOrBelowTheColumn)
{
    // In column 1 the search starts at row 1 and sees 2, -5 and 5. The magnitudes of the last two
    // are equal, so the earlier row 2 wins; the 1 in row 0 is not considered.
    const TAMatrix m = MakeMatrix(4, 2, {9, 1, 1, 2, -3, -5, 3, 5});
    EXPECT_EQ(m.PivotRow(0), 0);
    EXPECT_EQ(m.PivotRow(1), 2);
    // No row is left to search from 4 on, which gives -1 instead of an error.
    EXPECT_EQ(m.PivotRow(4), -1);
    EXPECT_EQ(MakeMatrix(3, 1, {1, -3, 3}).PivotRow(0), 1);
}

TEST(TAMatrix, SwapRowsExchangesRowsAndChecksThemUnlessEqual)
{
    TAMatrix m = MakeMatrix(2, 2, {1, 2, 3, 4});
    // Row 2 does not exist, but equal indexes return before the range check, so nothing is raised.
    m.SwapRows(2, 2);
    EXPECT_EQ(Elements(m), (std::vector<double>{1, 2, 3, 4}));
    m.SwapRows(0, 1);
    EXPECT_EQ(Elements(m), (std::vector<double>{3, 4, 1, 2}));
    ExpectError([&] { m.SwapRows(0, 2); }, "Matrix: Swap rows");
    ExpectError([&] { m.SwapRows(-1, 1); }, "Matrix: Swap rows");
    EXPECT_EQ(Elements(m), (std::vector<double>{3, 4, 1, 2}));
}

TEST(TAMatrix, InvertChecksShapes)
{
    TAMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    ExpectError([&] { m.Invert(); }, "Matrix: Invert must be square");
    // The augmented form needs twice as many columns as rows; two rows would call for four
    // columns, not three.
    ExpectError([&] { m.InvertAugmented(); }, "Matrix: Invert augmented");
    EXPECT_EQ(Elements(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(TAMatrix, InverseTimesOriginalIsTheIdentity)
{
    const TAMatrix a = MakeMatrix(3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2});
    TAMatrix inverse = a;
    ASSERT_TRUE(inverse.Invert());
    // The determinant is 4, so the elements of the inverse are multiples of a quarter.
    const std::vector<double> expected = {0.75, 0.5, 0.25, 0.5, 1.0, 0.5, 0.25, 0.5, 0.75};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(Elements(inverse)[i], expected[i], 1e-15) << i;
    TAMatrix product;
    product.Multiply(inverse, a);
    ExpectIdentity(product, 1e-15);

    // The zero in the first pivot position forces a row exchange; without one the elimination
    // would divide by zero.
    TAMatrix swap = MakeMatrix(2, 2, {0, 1, 1, 0});
    ASSERT_TRUE(swap.Invert());
    EXPECT_EQ(Elements(swap), (std::vector<double>{0, 1, 1, 0}));
}

TEST(TAMatrix, ElementsOfAnInverseBelowTheLimitAreExactlyZero)
{
    // Element (0, 1) of the exact inverse is 0; elimination leaves about
    // -2.2e-16 there, which must be cleaned away.
    const TAMatrix a = MakeMatrix(3, 3, {0.7, 0, 0.3, 1, 3, 0, 0, 0, 0.3});
    TAMatrix inverse = a;
    ASSERT_TRUE(inverse.Invert());
    EXPECT_EQ(inverse.Get(0, 1), 0.0);
    // Holds for the whole inverse: an element is either exactly 0 or at least 1e-12 in magnitude.
    for (double e : Elements(inverse))
        EXPECT_TRUE(e == 0.0 || std::fabs(e) >= 1e-12) << e;
    TAMatrix product;
    product.Multiply(a, inverse);
    ExpectIdentity(product, 1e-14);
}

TEST(TAMatrix, SingularMatricesAreReportedAndLeftUnchanged)
{
    // The first and third matrices have a row that is twice another one, and the second has no
    // nonzero pivot at all.
    const std::vector<TAMatrix> singular = {
        MakeMatrix(2, 2, {1, 2, 2, 4}),
        MakeMatrix(2, 2, {0, 0, 0, 0}),
        MakeMatrix(3, 3, {1, 0, 2, 0, 1, 0, 2, 0, 4}),
        // Rounding leaves a pivot of about 1e-16 instead of 0.
        MakeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
        // Regular, but its inverse is beyond the range of doubles.
        MakeMatrix(1, 1, {1e-310}),
    };
    for (size_t i = 0; i < singular.size(); ++i) {
        // Invert works in place, so a copy is inverted and then compared with the input that a
        // failure has to preserve.
        TAMatrix m = singular[i];
        EXPECT_FALSE(m.Invert()) << i;
        EXPECT_EQ(Elements(m), Elements(singular[i])) << i;
    }

    // The same failure must come through when the caller augments the matrix and inverts it in
    // that form directly.
    TAMatrix augmented;
    augmented.Augment(MakeMatrix(2, 2, {1, 2, 2, 4}));
    EXPECT_FALSE(augmented.InvertAugmented());
}

TEST(TAMatrix, IllConditionedButRegularMatricesAreInverted)
{
    // The Hilbert matrix of order 8 has a condition number of about 1.5e10.
    TAMatrix h;
    h.SetSize(8, 8);
    for (int32_t r = 0; r < 8; ++r) {
        for (int32_t c = 0; c < 8; ++c)
            h.Put(r, c, 1.0 / (r + c + 1));
    }
    TAMatrix inverse = h;
    ASSERT_TRUE(inverse.Invert());
    // The exact first element of the inverse of a Hilbert matrix is its order squared, here 64.
    EXPECT_NEAR(inverse.Get(0, 0), 64.0, 1e-4);
    TAMatrix product;
    product.Multiply(h, inverse);
    // The tolerance is far wider than in the tests above because the condition number magnifies
    // rounding errors.
    ExpectIdentity(product, 1e-3);

    // Parameters in very different units.
    TAMatrix scaled = MakeMatrix(2, 2, {1e-9, 2e6, 3e-9, 4e6});
    // The determinant is 4e-3 - 6e-3 = -2e-3, so the inverse has 4e6 / -2e-3 = -2e9 in its first
    // corner and 1e-9 / -2e-3 = -5e-7 in its last. A tiny first column alone must not count as
    // singular.
    ASSERT_TRUE(scaled.Invert());
    EXPECT_NEAR(scaled.Get(0, 0), -2e9, 1e-3);
    EXPECT_NEAR(scaled.Get(1, 1), -0.5e-6, 1e-20);
}

// y = 1 + 2x - 0.5x^2 at 20 points with weights; one outlier carries weight 0.
struct QuadraticSamples
{
    // One row per parameter and one column per observation.
    TAMatrix design;
    // One row per observation; a successful fit replaces it with one row per parameter.
    TAMatrix rhs;
};

QuadraticSamples MakeQuadraticSamples()
{
    QuadraticSamples s;
    // Twenty samples on the curve, with x from -2 to 2.75, and the outlier at index 20.
    const int32_t count = 21;
    s.design.SetSize(3, count);
    s.rhs.SetSize(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        const double x = -2.0 + 0.25 * i;
        const double weight = i == 20 ? 0.0 : 0.5 + 0.1 * (i % 4);
        const double y = i == 20 ? 100.0 : 1.0 + 2.0 * x - 0.5 * x * x;
        // The normal equations multiply two scaled factors, so the root put into each of them
        // yields the full weight. At weight 0 the whole column and its right-hand side vanish.
        const double root = std::sqrt(weight);
        s.design.Put(0, i, root);
        s.design.Put(1, i, x * root);
        s.design.Put(2, i, x * x * root);
        s.rhs.Put(i, 0, y * root);
    }
    return s;
}

TEST(TAMatrix, LeastSquaresRecoversAWeightedQuadratic)
{
    // Three parameters are all spared by the ridge, so both settings must give the same answer.
    for (bool ridge : {false, true}) {
        // Built anew for each pass, since solving overwrites the right-hand side.
        QuadraticSamples s = MakeQuadraticSamples();
        ASSERT_TRUE(s.design.SolveLeastSquares(s.rhs, ridge));
        ASSERT_EQ(s.rhs.Rows(), 3);
        ASSERT_EQ(s.rhs.Cols(), 1);
        EXPECT_NEAR(s.rhs.Get(0, 0), 1.0, 1e-9);
        EXPECT_NEAR(s.rhs.Get(1, 0), 2.0, 1e-9);
        EXPECT_NEAR(s.rhs.Get(2, 0), -0.5, 1e-9);
    }
}

TEST(TAMatrix, LeastSquaresReportsASingularFitAndKeepsTheRightHandSide)
{
    // Every sample at the same x: constant, linear and quadratic terms cannot
    // be told apart.
    TAMatrix design;
    TAMatrix rhs;
    design.SetSize(3, 5);
    rhs.SetSize(5, 1);
    for (int32_t i = 0; i < 5; ++i) {
        design.Put(0, i, 1.0);
        design.Put(1, i, 2.0);
        design.Put(2, i, 4.0);
        rhs.Put(i, 0, 1.0 + i);
    }
    // The rows of the design are multiples of one another (1, 2, 4), so the normal matrix has rank
    // 1 and no inverse.
    EXPECT_FALSE(design.SolveLeastSquares(rhs, false));
    EXPECT_EQ(rhs.Rows(), 5);
    EXPECT_EQ(Elements(rhs), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(TAMatrix, LeastSquaresRaisesOnShapesThatDoNotFit)
{
    QuadraticSamples s = MakeQuadraticSamples();
    TAMatrix shortRhs = MakeMatrix(2, 1, {1, 2});
    // The design has 21 observations but the right-hand side only 2 rows.
    ExpectError([&] { s.design.SolveLeastSquares(shortRhs, false); }, "Matrix: Multiplication size mismatch");
    EXPECT_EQ(Elements(shortRhs), (std::vector<double>{1, 2}));

    // Here the right-hand side fits, with 2 rows for 2 observations, but three parameters cannot
    // be determined from two observations.
    TAMatrix fewObservations = MakeMatrix(3, 2, {1, 1, 0, 1, 0, 0});
    ExpectError([&] { fewObservations.SolveLeastSquares(shortRhs, false); }, "Matrix: MultiTrans size");
}

} // namespace
} // namespace ov

namespace ov {
namespace {

// Observations on a straight line leave the constant and the two linear terms
// dependent. Summed over a thousand observations, rounding leaves a pivot a
// few times the machine precision instead of zero: that is still a failure.
TEST(TAMatrixSingular, CollinearObservationsOverManyPointsFail)
{
    const int32_t n = 1000;
    TAMatrix design;
    design.SetSize(10, n);
    TAMatrix rhs;
    rhs.SetSize(n, 1);
    for (int32_t k = 0; k < n; ++k) {
        // u runs from -1 to 1 and v = 0.5 * u + 0.01, so v is a combination of the constant and u.
        const double u = (-1000.0 + 2000.0 * k / (n - 1)) / 1000.0;
        const double v = (0.5 * u * 1000.0 + 10.0) / 1000.0;
        const double terms[10] = {1.0, u, v, u * v, u * u, v * v, u * u * v, u * v * v, u * u * u, v * v * v};
        for (int32_t i = 0; i < 10; ++i)
            design.Put(i, k, terms[i]);
        rhs.Put(k, 0, 0.1 * u + 0.2);
    }
    // The ridge cannot rescue this fit: the dependent terms 1, u and v are the first three
    // parameters, to which it adds nothing.
    for (const bool ridge : {false, true}) {
        TAMatrix copy = rhs;
        EXPECT_FALSE(design.SolveLeastSquares(copy, ridge)) << ridge;
        EXPECT_EQ(copy.Rows(), n);
    }
}

} // namespace
} // namespace ov
