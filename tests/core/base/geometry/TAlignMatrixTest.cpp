/*
 * Checks the six-number affine transform TAlignMatrix: its field layout, setters, inverse,
 * composition, turns and zooms about an image centre, and the texts and flags read back from it.
 * Most tests build a matrix, then compare either its six fields or the image of chosen points with
 * values worked out by hand. Centre-based operations take an image width and height, whose centre
 * lies at ((w - 1) / 2, (h - 1) / 2). A tolerance of 0.0 marks results that must be exact, while
 * tests that involve sines, cosines or inverses of general matrices allow small rounding errors.
 */
#include "base/geometry/TAlignMatrix.h"
#include "core/support/TestNumbers.h"

#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace ov {
namespace {

using test::kPi;

// The arguments follow the declared field order because the braces fill the fields by position;
// reordering the fields would silently change what the tests here build.
TAlignMatrix Make(double a11, double a12, double tx, double a21, double a22, double ty)
{
    return TAlignMatrix{a11, a12, tx, a21, a22, ty};
}

// EXPECT_NEAR accepts a difference equal to the tolerance, so 0.0 asks for equality and a NaN in a
// field fails.
void ExpectMatrix(const TAlignMatrix& m, const TAlignMatrix& expected, double tolerance)
{
    EXPECT_NEAR(m.A11, expected.A11, tolerance);
    EXPECT_NEAR(m.A12, expected.A12, tolerance);
    EXPECT_NEAR(m.TX, expected.TX, tolerance);
    EXPECT_NEAR(m.A21, expected.A21, tolerance);
    EXPECT_NEAR(m.A22, expected.A22, tolerance);
    EXPECT_NEAR(m.TY, expected.TY, tolerance);
}

// The source point goes into the message because a test may call this for several points.
void ExpectMaps(const TAlignMatrix& m, double x, double y, double xOut, double yOut, double tolerance)
{
    double px = 0.0;
    double py = 0.0;
    m.Apply(x, y, px, py);
    EXPECT_NEAR(px, xOut, tolerance) << "(" << x << ", " << y << ")";
    EXPECT_NEAR(py, yOut, tolerance) << "(" << x << ", " << y << ")";
}

TEST(TAlignMatrix, FieldsComeInTheOrderOfTheTransform)
{
    const TAlignMatrix m = Make(1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
    // (A11 x + A12 y + TX, A21 x + A22 y + TY)
    ExpectMaps(m, 10.0, 100.0, 213.0, 546.0, 0.0);
    // ApplyLinear leaves out TX and TY, so the results are 3 and 6 smaller than those of Apply.
    double x = 0.0;
    double y = 0.0;
    m.ApplyLinear(10.0, 100.0, x, y);
    EXPECT_EQ(x, 210.0);
    EXPECT_EQ(y, 540.0);
    x = 10.0;
    y = 100.0;
    // Input and output share the same variables here. If x were overwritten before y was computed,
    // y would become 4 x 213 + 5 x 100 + 6 = 1358 instead of 546.
    m.ApplyInPlace(x, y);
    EXPECT_EQ(x, 213.0);
    EXPECT_EQ(y, 546.0);
    static_assert(sizeof(TAlignMatrix) == 6 * sizeof(double));
    // The size check rules out padding and these addresses fix the order, so the fields lie as six
    // consecutive doubles, row by row.
    EXPECT_EQ(&m.A11 + 1, &m.A12);
    EXPECT_EQ(&m.A11 + 2, &m.TX);
    EXPECT_EQ(&m.A11 + 3, &m.A21);
    EXPECT_EQ(&m.A11 + 5, &m.TY);
}

TEST(TAlignMatrix, SettersBuildTheirMatrices)
{
    // Starting from nines exposes a setter that forgets to write one of the fields.
    TAlignMatrix m = Make(9, 9, 9, 9, 9, 9);
    m.SetIdentity();
    ExpectMatrix(m, Make(1, 0, 0, 0, 1, 0), 0.0);
    m.SetTranslation(3.5, -2.0);
    ExpectMatrix(m, Make(1, 0, 3.5, 0, 1, -2.0), 0.0);
    m.AddTranslation(0.5, 1.0);
    ExpectMatrix(m, Make(1, 0, 4.0, 0, 1, -1.0), 0.0);
    // The translation (4, -1) from the step before must vanish: the Set methods replace the whole
    // matrix, while AddTranslation builds on what is there.
    m.SetScale(2.5);
    ExpectMatrix(m, Make(2.5, 0, 0, 0, 2.5, 0), 0.0);
    m.SetScaleXY(2.0, 3.0);
    ExpectMatrix(m, Make(2.0, 0, 0, 0, 3.0, 0), 0.0);
    // The shift comes first in the argument list, then the cosine and sine parts. The sine goes to
    // A12 as it is and to A21 negated.
    m.SetSimilarity(1.0, 2.0, 0.6, 0.8);
    ExpectMatrix(m, Make(0.6, 0.8, 1.0, -0.8, 0.6, 2.0), 0.0);
    // With a 0 x 0 size the turn is about the origin, so the shift stays (1, 2) with no correction
    // for a centre.
    m.SetRotation(kPi / 6.0, 1.0, 2.0, 0, 0);
    ExpectMatrix(m, Make(std::cos(kPi / 6.0), 0.5, 1.0, -0.5, std::cos(kPi / 6.0), 2.0), 1e-15);
}

TEST(TAlignMatrix, InverseOfScaleAndShift)
{
    TAlignMatrix m = Make(2, 0, 10, 0, 2, 20);
    m.Invert();
    // Undoing x' = 2 x + 10 gives x = 0.5 x' - 5, so the shift is scaled as well as negated.
    ExpectMatrix(m, Make(0.5, 0, -5, 0, 0.5, -10), 0.0);
}

TEST(TAlignMatrix, InverseComposedWithTheTransformIsIdentity)
{
    const TAlignMatrix m = Make(1.2, -0.35, 17.5, 0.4, 0.9, -230.25);
    TAlignMatrix inverse = m;
    inverse.Invert();
    ExpectMatrix(AlignMatrixCompose(inverse, m), Make(1, 0, 0, 0, 1, 0), 1e-13);
    ExpectMatrix(AlignMatrixCompose(m, inverse), Make(1, 0, 0, 0, 1, 0), 1e-13);
    double x = 0.0;
    double y = 0.0;
    m.Apply(123.0, -45.0, x, y);
    ExpectMaps(inverse, x, y, 123.0, -45.0, 1e-12);
}

TEST(TAlignMatrix, SingularInverseRaisesAndLeavesTheTransform)
{
    // The second matrix has proportional rows, 1 x 4 - 2 x 2 = 0. The NaN case matters because
    // every ordered comparison with NaN is false, so a plain "determinant below limit" test would
    // let it through.
    const TAlignMatrix cases[] = {
        Make(0, 0, 1, 0, 0, 2),
        Make(1, 2, 3, 2, 4, 5),
        Make(1e-7, 0, 1, 0, 1e-6, 2), // determinant 1e-13
        Make(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 1, 0),
    };
    for (const TAlignMatrix& original : cases) {
        TAlignMatrix m = original;
        try {
            m.Invert();
            ADD_FAILURE() << "no error for A11 = " << original.A11;
        } catch (const EOrvetica& e) {
            EXPECT_EQ(std::string(e.what()), "Inverse align matrix");
        }
        // A11 is left out of the comparison because it is NaN in the last case, and NaN does not
        // equal itself.
        EXPECT_EQ(m.A12, original.A12);
        EXPECT_EQ(m.TX, original.TX);
        EXPECT_EQ(m.A22, original.A22);
        EXPECT_EQ(m.TY, original.TY);
    }
    // Together with the 1e-13 case above this brackets the limit for a usable determinant. The
    // inverse has A11 = A22 / det = 1e-6 / 2e-12 = 5e5.
    TAlignMatrix justRegular = Make(2e-6, 0, 1, 0, 1e-6, 2); // determinant 2e-12
    justRegular.Invert();
    EXPECT_NEAR(justRegular.A11, 5e5, 1e-6);
}

TEST(TAlignMatrix, ComposeAppliesTheRightOperandFirst)
{
    const TAlignMatrix m = Make(0, 1, 5, -1, 0, 0); // a quarter turn, then x + 5
    const TAlignMatrix n = Make(2, 0, 1, 0, 3, -1);
    const TAlignMatrix mn = AlignMatrixCompose(m, n);
    double nx = 0.0;
    double ny = 0.0;
    // n takes (4, 7) to (2 x 4 + 1, 3 x 7 - 1) = (9, 20), and m takes that to (20 + 5, -9) = (25,
    // -9). Small integers keep both steps exact.
    n.Apply(4.0, 7.0, nx, ny);
    double x = 0.0;
    double y = 0.0;
    m.Apply(nx, ny, x, y);
    ExpectMaps(mn, 4.0, 7.0, x, y, 0.0);
    ExpectMaps(mn, 4.0, 7.0, 25.0, -9.0, 0.0);
}

TEST(TAlignMatrix, RotationAboutTheCentreKeepsTheCentre)
{
    TAlignMatrix m;
    m.SetRotation(kPi / 2.0, 0.0, 0.0, 101, 101);
    ExpectMaps(m, 50.0, 50.0, 50.0, 50.0, 1e-12);
    // A quarter turn of (x, y) about the centre: (cx + dy, cy - dx).
    ExpectMaps(m, 60.0, 50.0, 50.0, 40.0, 1e-12);
    // With a shift the centre lands on centre + shift.
    m.SetRotation(0.3, 4.0, -6.0, 200, 100);
    ExpectMaps(m, 99.5, 49.5, 103.5, 43.5, 1e-12);
    double dx = 0.0;
    double dy = 0.0;
    // CenterShift reports how far the centre moves, which is the shift passed to SetRotation. TX
    // and TY differ from it, since they also hold the correction for turning about the centre.
    m.CenterShift(200, 100, dx, dy);
    EXPECT_NEAR(dx, 4.0, 1e-12);
    EXPECT_NEAR(dy, -6.0, 1e-12);
}

TEST(TAlignMatrix, ScaleAboutTheCentreKeepsTheCentre)
{
    TAlignMatrix m;
    // An 11 x 21 image has its centre at (5, 10), and keeping it in place needs TX = 5 - 3 x 5 =
    // -10 and TY = 10 - 3 x 10 = -20.
    m.SetScaleAboutCenter(3.0, 11, 21);
    ExpectMatrix(m, Make(3, 0, -10, 0, 3, -20), 0.0);
    ExpectMaps(m, 5.0, 10.0, 5.0, 10.0, 0.0);
    // Without a size there is no centre to keep.
    m.SetScaleAboutCenter(3.0, 0, 21);
    // One missing side is enough to drop the centre on both axes; the height of 21 alone would
    // otherwise give TY = -20.
    ExpectMatrix(m, Make(3, 0, 0, 0, 3, 0), 0.0);
}

TEST(TAlignMatrix, ZoomAboutTheCentreHalvesOrDoublesAfterTheTransform)
{
    const int32_t w = 201;
    const int32_t h = 101;
    struct Case
    {
        double v;
        double factor;
    };
    // Positive v enlarges by 1 + v and negative v shrinks by 1 / (1 - v), so 2 gives 3 and -3
    // gives 1/4.
    const Case cases[] = {{-1.0, 0.5}, {1.0, 2.0}, {2.0, 3.0}, {-3.0, 0.25}};
    for (const Case& c : cases) {
        // A new matrix is the identity, so the scale after the zoom is the zoom factor itself.
        TAlignMatrix m;
        m.ZoomAboutCenter(c.v, w, h);
        EXPECT_NEAR(m.Scale(), c.factor, 1e-15) << c.v;
        ExpectMaps(m, 100.0, 50.0, 100.0, 50.0, 1e-12);
        ExpectMaps(m, 110.0, 50.0, 100.0 + 10.0 * c.factor, 50.0, 1e-12);
    }
    // Self := Z x Self: the zoom acts on where the shift already moved a point.
    TAlignMatrix shifted;
    shifted.SetTranslation(10.0, 0.0);
    shifted.ZoomAboutCenter(1.0, w, h);
    // The shift moves x from 100 to 110, and doubling the distance from the centre at 100 gives
    // 120. Zooming first would leave 100 in place and end at 110.
    ExpectMaps(shifted, 100.0, 50.0, 120.0, 50.0, 1e-12);
    TAlignMatrix unchanged = Make(1.5, 0.2, 3, -0.2, 1.5, 4);
    unchanged.ZoomAboutCenter(0.0, w, h);
    ExpectMatrix(unchanged, Make(1.5, 0.2, 3, -0.2, 1.5, 4), 0.0);
}

TEST(TAlignMatrix, RotateAboutTheCentreActsAfterTheTransform)
{
    TAlignMatrix m;
    m.SetTranslation(5.0, 0.0);
    m.RotateAboutCenter(kPi, 101, 101);
    // (50, 50) is shifted to (55, 50), then turned half about the centre.
    ExpectMaps(m, 50.0, 50.0, 45.0, 50.0, 1e-12);
    TAlignMatrix unchanged = Make(1.5, 0.2, 3, -0.2, 1.5, 4);
    unchanged.RotateAboutCenter(0.0, 101, 101);
    ExpectMatrix(unchanged, Make(1.5, 0.2, 3, -0.2, 1.5, 4), 0.0);
}

TEST(TAlignMatrix, NearestSimilarityGivesScaleAndAngle)
{
    const double angle = 30.0 * kPi / 180.0;
    TAlignMatrix m;
    // The similarity has scale 2 and angle 30 degrees. The shift (7, 8) is there to show that it
    // has no influence on either.
    m.SetSimilarity(7.0, 8.0, 2.0 * std::cos(angle), 2.0 * std::sin(angle));
    EXPECT_DOUBLE_EQ(m.ScaleCos(), 2.0 * std::cos(angle));
    EXPECT_DOUBLE_EQ(m.ScaleSin(), 2.0 * std::sin(angle));
    EXPECT_DOUBLE_EQ(m.Scale(), 2.0);
    EXPECT_DOUBLE_EQ(m.Angle(), angle);
    // A shear averages out: (A11 + A22)/2 and (A12 - A21)/2.
    const TAlignMatrix sheared = Make(1.0, 0.3, 0, 0.1, 3.0, 0);
    EXPECT_DOUBLE_EQ(sheared.ScaleCos(), 2.0);
    EXPECT_DOUBLE_EQ(sheared.ScaleSin(), 0.1);
}

TEST(TAlignMatrix, MaxEdgeShiftAddsRotationAndScaleAtTheCornerRadius)
{
    TAlignMatrix m;
    m.SetSimilarity(0.0, 0.0, 1.1 * std::cos(0.1), 1.1 * std::sin(0.1));
    // r = sqrt(30^2 + 40^2) = 50: 50 x 0.1 + |55 - 50|.
    EXPECT_NEAR(m.MaxEdgeShift(60, 80), 10.0, 1e-12);
    // Turning the other way and shrinking must add up in the same way: 50 x 0.1 + |45 - 50| = 10.
    // Signed terms would give -10.
    m.SetSimilarity(0.0, 0.0, 0.9 * std::cos(-0.1), 0.9 * std::sin(-0.1));
    EXPECT_NEAR(m.MaxEdgeShift(60, 80), 10.0, 1e-12);
    m.SetTranslation(100.0, 100.0);
    EXPECT_EQ(m.MaxEdgeShift(60, 80), 0.0);
}

TEST(TAlignMatrix, ShiftTextsShowTheCentreShiftWithOneDecimal)
{
    TAlignMatrix m;
    m.SetTranslation(12.34, -0.06);
    EXPECT_EQ(m.ShiftXText(100, 100), "12.3");
    EXPECT_EQ(m.ShiftYText(100, 100), "-0.1");
    // A scale about the origin moves the centre (49.5, 24.5) too.
    m.SetScale(2.0);
    // The centre goes from 49.5 to 99, a shift of 49.5, although TX is 0.
    EXPECT_EQ(m.ShiftXText(100, 50), "49.5");
    EXPECT_EQ(m.ShiftYText(100, 50), "24.5");
}

TEST(TAlignMatrix, AngleTextHidesTinyAnglesUnlessForced)
{
    struct Case
    {
        double degrees;
        bool force;
        const char* text;
    };
    // Angles that round to 0.00 are hidden unless forced, with 0.0049 and 0.006 on either side of
    // the limit. A forced -0.004 must show no minus sign.
    const Case cases[] = {
        {0.004, false, ""},      {0.004, true, "0.00°"}, {-0.004, true, "0.00°"},
        {0.006, false, "0.01°"}, {1.5, false, "1.50°"},  {-30.0, false, "-30.00°"},
        {0.0, true, "0.00°"},    {0.0, false, ""},       {-0.0049, false, ""},
    };
    for (const Case& c : cases) {
        TAlignMatrix m;
        m.SetRotation(c.degrees * kPi / 180.0, 0.0, 0.0, 0, 0);
        EXPECT_EQ(m.AngleText(c.force), c.text) << c.degrees << " " << c.force;
    }
}

TEST(TAlignMatrix, ScaleTextHidesScalesNearOneUnlessForced)
{
    struct Case
    {
        double scale;
        bool force;
        const char* text;
    };
    // 1.00004 and 0.99996 round to 1.0000 at four decimals and are hidden, while a deviation of
    // 0.0001 already shows.
    const Case cases[] = {
        {1.00004, false, ""},      {1.0001, false, "1.0001"}, {0.99996, false, ""},
        {0.9999, false, "0.9999"}, {1.0, true, "1.0000"},     {12.5, false, "12.5000"},
    };
    for (const Case& c : cases) {
        TAlignMatrix m;
        m.SetScale(c.scale);
        EXPECT_EQ(m.ScaleText(c.force), c.text) << c.scale << " " << c.force;
    }
}

TEST(TAlignMatrix, ClassifiesShiftsAndRotScalesWithinOneMillionth)
{
    struct Case
    {
        TAlignMatrix m;
        bool rotScale;
        bool translation;
    };
    // Entries off by 9e-7 still count as unchanged and entries off by 2e-6 do not, which brackets
    // the limit from both sides and in both signs.
    const Case cases[] = {
        {Make(1, 0, 0, 0, 1, 0), false, false},
        {Make(1, 0, 3, 0, 1, 0), false, true},
        {Make(1, 0, 0, 0, 1, -0.5), false, true},
        {Make(1 + 9e-7, -9e-7, 9e-7, 9e-7, 1 - 9e-7, -9e-7), false, false},
        {Make(1 + 2e-6, 0, 0, 0, 1, 0), true, false},
        {Make(1, 0, 0, 2e-6, 1, 0), true, false},
        {Make(1, 0, 2e-6, 0, 1, 0), false, true},
        {Make(0.5, 0, 3, 0, 0.5, 0), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.HasRotScale(), c.rotScale) << c.m.A11 << " " << c.m.A21 << " " << c.m.TX;
        EXPECT_EQ(c.m.HasTranslation(), c.translation) << c.m.TX << " " << c.m.TY;
        // Both answers follow from the two flags: the identity has neither, a pure shift has
        // translation alone, and a scale with a shift, as in the last case, is neither of them.
        EXPECT_EQ(c.m.IsIdentity(), !c.rotScale && !c.translation);
        EXPECT_EQ(c.m.IsPureShift(), !c.rotScale && c.translation);
    }
}

TEST(TAlignMatrix, ImageCentreIsNeverNegative)
{
    double cx = -1.0;
    double cy = -1.0;
    ImageCenterOf(101, 52, cx, cy);
    EXPECT_EQ(cx, 50.0);
    EXPECT_EQ(cy, 25.5);
    // (0 - 1) / 2 would be -0.5, so an empty side is raised to 0; a single pixel has its centre at
    // 0 anyway.
    ImageCenterOf(0, 1, cx, cy);
    EXPECT_EQ(cx, 0.0);
    EXPECT_EQ(cy, 0.0);
}

} // namespace
} // namespace ov
