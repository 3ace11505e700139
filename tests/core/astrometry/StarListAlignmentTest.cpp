/*
 * Checks how two star lists are aligned: by segments for a shift and turn, by triangles for a
 * polynomial, and by MatchToCatalog, which copies catalogue data to the matched stars. The fields
 * come from MakePatternField with fixed seeds, as a list A, its moved copy B and the known
 * transform Truth, so each result can be compared with the transform that made the field. Pairs of
 * lists from different seeds serve as fields that must not match.
 */
#include "astrometry/StarAlignment.h"
#include "base/geometry/TPoly2D.h"
#include "base/stars/TStarList.h"

#include "PatternFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov {
namespace {

using test::TField;
using test::TFieldSpec;

TField ShiftedField(int32_t stars, double dx, double dy, double angleDeg = 0.0, uint32_t seed = 31)
{
    TFieldSpec fieldSpec;
    fieldSpec.Stars = stars;
    fieldSpec.Seed = seed;
    fieldSpec.ShiftX = dx;
    fieldSpec.ShiftY = dy;
    fieldSpec.AngleDeg = angleDeg;
    TField field;
    MakePatternField(fieldSpec, field);
    return field;
}

TEST(MinSideFraction, GrowsWithTheStarCount)
{
    // The counts stand on both sides of each step: 9 and 10, 19 and 20. The fraction changes at 10
    // and at 20 stars and stays at 0.2 above.
    const std::pair<int32_t, double> cases[] = {{0, 0.1},   {9, 0.1},  {10, 0.15},
                                                {19, 0.15}, {20, 0.2}, {100, 0.2}};
    for (const auto& [count, fraction] : cases)
        EXPECT_EQ(MinSideFraction(count), fraction) << count;
}

TEST(MatchSegments, ShiftIsTheTransformAboutTheCentre)
{
    // B lies at A + (-10, 5): the finder's transform about any origin is
    // the plain shift.
    const TField field = ShiftedField(30, -10.0, 5.0);
    for (const int32_t mode : {0, 1, 2}) {
        float tx, ty, e, h;
        ASSERT_TRUE(field.A.MatchSegments(field.B, 1000, 1000, 30, 5.0f, mode, 2, tx, ty, e, h)) << mode;
        EXPECT_NEAR(tx, -10.0f, 0.01f);
        EXPECT_NEAR(ty, 5.0f, 0.01f);
        EXPECT_NEAR(e, 1.0f, 1e-5f);
        EXPECT_NEAR(h, 0.0f, 1e-5f);
    }
}

TEST(MatchSegments, OriginModesMoveTheTurnCentre)
{
    // Turned by 4 degrees about the field centre (500, 500): about that
    // origin (mode 1) there is no shift left.
    const TField field = ShiftedField(30, 0.0, 0.0, 4.0);
    struct TCase
    {
        int32_t Mode;
        double Ox, Oy;
    };
    // About the corner the same turn leaves a shift of some 36 and 34 pixels. Mode 2 turns about
    // (1000 - 1) / 2 = 499.5, half a pixel off the centre, which leaves about 0.035 pixel; that is
    // more than the tolerance of 0.02, so modes 1 and 2 cannot be mistaken for each other.
    for (const TCase c : {TCase{0, 0.0, 0.0}, TCase{1, 500.0, 500.0}, TCase{2, 499.5, 499.5}}) {
        float tx, ty, e, h;
        ASSERT_TRUE(field.A.MatchSegments(field.B, 1000, 1000, 30, 5.0f, c.Mode, 2, tx, ty, e, h));
        // The truth about the origin: T(O + p) - O.
        double x0, y0;
        field.Truth.Apply(c.Ox, c.Oy, x0, y0);
        EXPECT_NEAR(tx, x0 - c.Ox, 0.02) << c.Mode;
        EXPECT_NEAR(ty, y0 - c.Oy, 0.02) << c.Mode;
        EXPECT_NEAR(std::atan2(h, e) * 180.0 / M_PI, -4.0, 0.01);
    }
}

TEST(MatchSegments, SmallEqualListsNeedOneStarLessThanTheirCount)
{
    struct TCase
    {
        int32_t CountA, CountB;
        bool Matched;
    };
    const TField field = ShiftedField(3, 7.0, 2.0);
    // Two lists of two or of three stars match, while two against three do not, though the first
    // two stars agree exactly. A single star on each side gives no segment.
    for (const TCase c : {TCase{2, 2, true}, TCase{3, 3, true}, TCase{2, 3, false}, TCase{1, 1, false}}) {
        TStarList a, b;
        field.A.CopyTo(a);
        a.Truncate(c.CountA);
        // B in the order of A's counterparts.
        for (int32_t i = 0; i < c.CountB; ++i) {
            const TStarItem& s = field.A.Items()[i];
            test::AddPoint(b, s.Xc + 7.0, s.Yc + 2.0, 1.0);
        }
        float tx, ty, e, h;
        EXPECT_EQ(a.MatchSegments(b, 1000, 1000, 30, 5.0f, 1, 2, tx, ty, e, h), c.Matched)
            << c.CountA << " " << c.CountB;
        // The shift is compared only after a match; the test expects nothing of the outputs
        // otherwise.
        if (c.Matched) {
            EXPECT_NEAR(tx, 7.0f, 0.02f);
        }
    }
}

TEST(MatchSegments, RefusesUnrelatedLists)
{
    // Two first lists from different seeds, so no common transform links their stars.
    const TField one = ShiftedField(30, 0.0, 0.0, 0.0, 41);
    const TField other = ShiftedField(30, 0.0, 0.0, 0.0, 42);
    float tx, ty, e, h;
    EXPECT_FALSE(one.A.MatchSegments(other.A, 1000, 1000, 30, 5.0f, 1, 2, tx, ty, e, h));
}

// A field whose B positions carry a quadratic distortion of up to half a
// pixel at the edges: a linear fit leaves it, a quadratic one takes it.
TField DistortedField(int32_t stars)
{
    TField field = ShiftedField(stars, 3.0, -2.0, 0.0, 50);
    for (TStarItem& s : field.B.Items()) {
        // Runs from -1 to 1 across 1000 pixels: at 750 it is 0.5 and the star moves by 0.125
        // pixel. Only the x position is bent, so the quadratic term is looked for in the first
        // polynomial alone.
        const double u = (s.Xc - 500.0) / 500.0;
        s.Xc += static_cast<float>(0.5 * u * u);
    }
    return field;
}

TEST(MatchTriangles, TheScoreChoosesTheOrderOfTheFit)
{
    struct TCase
    {
        int32_t Stars;
        bool Cubic;     // the flag after the fit
        bool Quadratic; // quadratic terms fitted
    };
    // Order 3 asked: a score below 7.5 fits linearly (the flag Init set
    // stays), below 11.5 quadratically (the flag cleared), else cubically.
    for (const TCase c : {TCase{6, true, false}, TCase{8, false, true}, TCase{16, true, true}}) {
        const TField field = DistortedField(c.Stars);
        TPoly2D p, q;
        const double score = field.A.MatchTriangles(field.B, 0, 0, c.Stars, 180.0f, 2, 3, p, q);
        // Keeps the case in its range: with 8 stars the score must pass 7.5, with 16 it must pass
        // 15.5, well above 11.5.
        ASSERT_GT(score, c.Stars - 0.5) << c.Stars;
        EXPECT_EQ(p.cubic, c.Cubic) << c.Stars;
        EXPECT_EQ(p.cxx != 0.0, c.Quadratic) << c.Stars;
        EXPECT_NEAR(p.cx, 1.0, 0.01);
        EXPECT_NEAR(q.cy, 1.0, 0.01);
    }
}

TEST(MatchTriangles, OrderZeroGivesTheRefinedSimilarityInPixels)
{
    const TField field = ShiftedField(20, 12.0, -4.0, 30.0);
    TPoly2D p, q;
    const double score = field.A.MatchTriangles(field.B, 1000, 1000, 20, 180.0f, 2, 0, p, q);
    EXPECT_GT(score, 19.9);
    // An error of 1e-5 in a factor amounts to 0.01 pixel over 1000 pixels, within the 0.02 allowed
    // for the constant terms.
    EXPECT_NEAR(p.cx, field.Truth.A, 1e-5);
    EXPECT_NEAR(p.cy, field.Truth.B, 1e-5);
    EXPECT_NEAR(p.c0, field.Truth.C, 0.02);
    EXPECT_NEAR(q.cx, field.Truth.D, 1e-5);
    EXPECT_NEAR(q.c0, field.Truth.F, 0.02);
    EXPECT_EQ(p.C, 499.5);
}

TEST(MatchTriangles, NoMatchLeavesThePolynomialsAlone)
{
    const TField one = ShiftedField(20, 0.0, 0.0, 0.0, 61);
    const TField other = ShiftedField(20, 0.0, 0.0, 0.0, 62);
    TPoly2D p, q;
    // Values no fit has set, so that any writing to the polynomials shows. A caller can tell the
    // failure by the score of exactly 0 and keep its earlier polynomials.
    p.c0 = 123.0;
    q.cy = 7.0;
    EXPECT_EQ(one.A.MatchTriangles(other.A, 1000, 1000, 20, 180.0f, 2, 1, p, q), 0.0);
    EXPECT_EQ(p.c0, 123.0);
    EXPECT_EQ(q.cy, 7.0);
}

TEST(MatchToCatalog, CopiesTheDataOfATurnedAndScaledCatalogue)
{
    TFieldSpec fieldSpec;
    fieldSpec.Stars = 25;
    fieldSpec.Seed = 70;
    fieldSpec.AngleDeg = 160.0;
    fieldSpec.Scale = 1.3;
    fieldSpec.ShiftX = 40.0;
    TField field;
    MakePatternField(fieldSpec, field);
    for (int32_t i = 0; i < field.B.Count(); ++i) {
        // Each catalogue star is named after its index, so the name found on a star of A tells
        // which one its data came from; Counterpart holds the right index.
        field.B.Items()[i].SetName("S" + std::to_string(i));
        field.B.Items()[i].RA = i;
    }
    ASSERT_TRUE(field.A.MatchToCatalog(field.B, 2.0));
    for (int32_t i = 0; i < field.A.Count(); ++i) {
        const TStarItem& s = field.A.Items()[i];
        EXPECT_TRUE(s.AstroRef && s.PhotoRef && s.HasRADec);
        EXPECT_EQ(s.GetName(), "S" + std::to_string(field.Counterpart[i]));
    }
    // Beyond 1.5 in scale nothing is found, and the flags stay cleared.
    fieldSpec.Scale = 1.6;
    // Only the scale differs from the field matched above, so the refusal is due to 1.6 alone.
    MakePatternField(fieldSpec, field);
    EXPECT_FALSE(field.A.MatchToCatalog(field.B, 2.0));
    EXPECT_EQ(field.A.CountAstrometricRefs(), 0);
}

TEST(MatchToCatalog, NeedsFiveStarsOnEachSide)
{
    TField field = ShiftedField(6, 1.0, 1.0);
    field.A.Items()[0].AstroRef = true;
    TStarList four;
    field.A.CopyTo(four);
    four.Truncate(4);
    four.Items()[0].AstroRef = true;
    // With four stars of its own the list is left untouched, and the flag set before survives.
    EXPECT_FALSE(four.MatchToCatalog(field.B, 2.0));
    EXPECT_TRUE(four.Items()[0].AstroRef);
    TStarList catalogue;
    field.B.CopyTo(catalogue);
    catalogue.Truncate(4);
    // Here the list has enough stars and the catalogue has not: the flags are already cleared when
    // the match is given up. A caller that needs the old references must save them first.
    EXPECT_FALSE(field.A.MatchToCatalog(catalogue, 2.0));
    EXPECT_FALSE(field.A.Items()[0].AstroRef);
    EXPECT_TRUE(field.A.MatchToCatalog(field.B, 2.0));
}

} // namespace
} // namespace ov
