/*
 * Checks a triangle matcher on star lists whose true transformation is known. Stars go into the
 * two lists one by one, Prepare builds triangles from them, Find looks for the best transformation
 * within limits on scale and rotation, and Refine improves the one found. The calls have to come
 * in that order, as each works on what the one before left in the finder. The tests read the
 * outcome straight from its public fields: score, coefficients and pairs. Generated fields have
 * fixed seeds, so that the score limits can be strict.
 */
#include "astrometry/TTriangleFinder.h"

#include "PatternFields.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace ov {
namespace {

using test::TField;
using test::TFieldSpec;

// Sets Mirror before the first star goes in and leaves Prepare to the caller, because the tests
// differ in the limits they pass to it.
std::unique_ptr<TTriangleFinder> LoadedTriangleFinder(const TStarList& a, const TStarList& b,
                                                      bool mirror = false)
{
    auto f = std::make_unique<TTriangleFinder>();
    f->Mirror = mirror;
    for (const TStarItem& s : a.Items())
        f->AddStarA(s.Xc, s.Yc, s.Serial);
    for (const TStarItem& s : b.Items())
        f->AddStarB(s.Xc, s.Yc, s.Serial);
    return f;
}

TField Field(double angleDeg, bool mirror = false, int32_t stars = 20)
{
    TFieldSpec fieldSpec;
    fieldSpec.Stars = stars;
    fieldSpec.Origin = -500.0;
    fieldSpec.AngleDeg = angleDeg;
    fieldSpec.Mirror = mirror;
    fieldSpec.Seed = 5;
    TField field;
    MakePatternField(fieldSpec, field);
    return field;
}

// Every pair of the best match is a true counterpart.
void ExpectTruePairs(const TTriangleFinder& f, const TField& field)
{
    // A match without pairs passes this loop unchecked, so the callers also put a lower limit on
    // the score.
    for (int32_t i = 0; i < f.Pairs.Count; ++i)
        EXPECT_EQ(field.Counterpart[f.Pairs.A[i]], f.Pairs.B[i]) << i;
}

TEST(TTriangleFinder, IdenticalSetsScoreOnePerStarAndALittleMore)
{
    const TField field = Field(0.0);
    auto f = LoadedTriangleFinder(field.A, field.A);
    f->Prepare(0, 400.0f, 0, 400.0f, 1e6f, 5.0f, 2.0f);
    f->Find(0.98f, 1.02f, 5.0f, 2.0f, false, false, false);
    // The small surplus is really tested: floats near 20 lie about 0.0000019 apart and
    // EXPECT_FLOAT_EQ allows four such steps, so a score of exactly 20, five steps away, would
    // fail.
    EXPECT_FLOAT_EQ(f->Score, 20.00001f);
    EXPECT_FLOAT_EQ(f->E, 1.0f);
    EXPECT_NEAR(f->H, 0.0f, 1e-6);
    EXPECT_NEAR(f->TX, 0.0f, 1e-3);
    EXPECT_NEAR(f->TY, 0.0f, 1e-3);
    EXPECT_FALSE(f->BestIsAffine);
    EXPECT_EQ(f->Pairs.Count, 20);
    for (int32_t i = 0; i < f->Pairs.Count; ++i)
        EXPECT_EQ(f->Pairs.A[i], f->Pairs.B[i]);
    EXPECT_FALSE(f->TriangleAccelerator->Overflow);
}

TEST(TTriangleFinder, TrianglesHaveTheirApexOppositeTheLongestSide)
{
    const TField field = Field(0.0);
    auto f = LoadedTriangleFinder(field.A, field.A);
    f->Prepare(0, 100.0f, 0, 100.0f, 1e6f, 30.0f, 2.0f);
    // Without triangles the loop below would pass and check nothing.
    ASSERT_GT(f->TriangleCountA, 100);
    for (int32_t i = 0; i < f->TriangleCountA; ++i) {
        const TPatTriangle& t = f->TrianglesA[i];
        const TPatternStar& v = f->StarsA[t.Apex];
        const TPatternStar& p = f->StarsA[t.StarP];
        const TPatternStar& q = f->StarsA[t.StarQ];
        const double vp = std::hypot(p.X - v.X, p.Y - v.Y);
        const double vq = std::hypot(q.X - v.X, q.Y - v.Y);
        const double pq = std::hypot(q.X - p.X, q.Y - p.Y);
        ASSERT_GE(pq, vp);
        ASSERT_GE(pq, vq);
        ASSERT_GE(std::min(vp, vq), 3.0);
        // Long2 is the longest side in half pixels, rounded: 50.3 pixels give 101.
        EXPECT_EQ(t.Long2, std::lrint(2 * pq));
        // The ratios are the apex sides in ten-thousandths of the longest side: 30 to 50 pixels
        // gives 6000. The tolerance is the half unit lost by rounding plus a little for float
        // arithmetic.
        EXPECT_NEAR(t.Ratio1, 10000 * vp / pq, 0.51);
        EXPECT_NEAR(t.Ratio2, 10000 * vq / pq, 0.51);
        // P and Q in the one turning order: the cross product is not positive.
        EXPECT_LE((p.X - v.X) * (q.Y - v.Y) - (p.Y - v.Y) * (q.X - v.X), 0.0);
        // Angle is the direction from Q to P in tenths of a degree, so 45 degrees is 450 and the
        // tolerance of 5 is half a degree.
        EXPECT_NEAR(t.Angle, 10.0 * std::atan2(p.Y - q.Y, p.X - q.X) * 180.0 / std::numbers::pi, 5.0);
    }
}

TEST(TTriangleFinder, ApexSidesShorterThanThreePixelsAreRefused)
{
    // In mirror mode three stars stay three: one triangle or none.
    struct TCase
    {
        float Near; // distance of the apex from its nearer neighbour
        int32_t Triangles;
    };
    // The longest side runs from (0, 0) to (100, 5), about 100.1 pixels, which makes the third
    // star the apex and Near its shorter side. 2.9 is refused and 3.0 accepted, so the limit
    // itself is allowed.
    for (const TCase c : {TCase{2.0f, 0}, TCase{2.9f, 0}, TCase{3.0f, 1}, TCase{10.0f, 1}}) {
        TTriangleFinder f;
        f.Mirror = true;
        f.AddStarA(0.0f, 0.0f, 0);
        f.AddStarA(100.0f, 5.0f, 1);
        f.AddStarA(c.Near, 0.0f, 2);
        f.Prepare(0, 1.0f, 0, 1.0f, 1e6f, 180.0f, 2.0f);
        EXPECT_EQ(f.TriangleCountA, c.Triangles) << c.Near;
    }
}

// Two stars alone form no triangle, so outside mirror mode such small sets are doubled with
// synthetic stars: 2 become 4 and 3 become 6.
TEST(TTriangleFinder, TwoAndThreeStarSetsAreCompletedAndMatch)
{
    for (const int32_t count : {2, 3}) {
        TStarList a, b;
        const double xs[3] = {100.0, 400.0, 250.0};
        const double ys[3] = {100.0, 180.0, 420.0};
        for (int32_t i = 0; i < count; ++i) {
            test::AddPoint(a, xs[i], ys[i], 1.0);
            test::AddPoint(b, xs[i] + 7.5, ys[i] - 3.25, 1.0);
        }
        auto f = LoadedTriangleFinder(a, b);
        f->Prepare(0, 100.0f, 0, 100.0f, 1e6f, 10.0f, 2.0f);
        EXPECT_EQ(f->CountA, count == 2 ? 4 : 6);
        EXPECT_GT(f->TriangleCountA, 0);
        f->Find(0.98f, 1.02f, 10.0f, 2.0f, false, false, false);
        // The synthetic stars count in the score: it must pass 3.5 for two stars and 5.5 for
        // three, which the real stars alone could not reach.
        EXPECT_GT(f->Score, 2.0f * count - 0.5f) << count;
        EXPECT_NEAR(f->TX, 7.5f, 1e-3);
        EXPECT_NEAR(f->TY, -3.25f, 1e-3);
        EXPECT_NEAR(f->E, 1.0f, 1e-5);
        // Synthetic stars keep the identifier of the star they came from.
        EXPECT_EQ(f->StarsA[count].Id, f->StarsA[0].Id);
    }
}

// Both finders get the same field and a rotation limit of 180 degrees, so the turn of 20 degrees
// is not what stops the plain one. A few stars may still agree by chance, hence a limit of 6 out
// of 20 and not 0.
TEST(TTriangleFinder, MirroredCopyMatchesOnlyInMirrorMode)
{
    const TField field = Field(20.0, true);
    auto plain = LoadedTriangleFinder(field.A, field.B, false);
    plain->Prepare(0, 300.0f, 0, 300.0f, 1e6f, 180.0f, 2.0f);
    plain->Find(0.98f, 1.02f, 180.0f, 2.0f, false, false, false);
    EXPECT_LT(plain->Score, 6.0f);

    auto mirror = LoadedTriangleFinder(field.A, field.B, true);
    mirror->Prepare(0, 300.0f, 0, 300.0f, 1e6f, 180.0f, 2.0f);
    mirror->Find(0.98f, 1.02f, 180.0f, 2.0f, false, false, false);
    EXPECT_GT(mirror->Score, 19.9f);
    EXPECT_TRUE(mirror->BestIsAffine);
    ExpectTruePairs(*mirror, field);
    // The first row of the affine solution is the truth's.
    EXPECT_NEAR(mirror->E, field.Truth.A, 1e-4);
    EXPECT_NEAR(mirror->H, field.Truth.B, 1e-4);
    EXPECT_NEAR(mirror->TX, field.Truth.C, 0.05);
}

TEST(TTriangleFinder, TurnedFieldMatchesWithFlipWithinALimit)
{
    struct TCase
    {
        float MaxRotation;
        bool AllowFlip;
        bool Found;
    };
    const TField field = Field(180.0);
    // At a limit of 40 degrees the half turn is found only with the flip. At 46 the flip no longer
    // helps, so its own limit lies between the two. At 180 the rotation limit alone admits the
    // turn.
    for (const TCase c : {TCase{40.0f, true, true}, TCase{40.0f, false, false}, TCase{46.0f, true, false},
                          TCase{180.0f, false, true}}) {
        auto f = LoadedTriangleFinder(field.A, field.B);
        f->Prepare(0, 300.0f, 0, 300.0f, 1e6f, c.MaxRotation, 2.0f);
        f->Find(0.98f, 1.02f, c.MaxRotation, 2.0f, c.AllowFlip, false, false);
        EXPECT_EQ(f->Score > 15.0f, c.Found) << c.MaxRotation << " " << c.AllowFlip;
    }
}

TEST(TTriangleFinder, ScanFindsWhatTheShapeTableFinds)
{
    TFieldSpec fieldSpec;
    fieldSpec.Stars = 25;
    fieldSpec.AngleDeg = 63.0;
    fieldSpec.Scale = 0.985;
    fieldSpec.Outliers = 0.3;
    fieldSpec.Seed = 21;
    TField field;
    MakePatternField(fieldSpec, field);
    float scores[2], tx[2];
    // The flag doubles as the index of the results: 0 for the table, 1 for the scan.
    for (const bool scan : {false, true}) {
        auto f = LoadedTriangleFinder(field.A, field.B);
        f->Prepare(0, 300.0f, 0, 300.0f, 1e6f, 180.0f, 2.0f);
        f->Find(0.97f, 1.03f, 180.0f, 2.0f, false, scan, true);
        EXPECT_FLOAT_EQ(f->PenaltyWeight, 1.0f / 12.0f);
        ExpectTruePairs(*f, field);
        scores[scan] = f->Score;
        tx[scan] = f->TX;
    }
    // Keeps two equally poor matches from passing as agreement.
    EXPECT_GT(scores[0], 17.0f);
    EXPECT_FLOAT_EQ(scores[0], scores[1]);
    EXPECT_NEAR(tx[0], tx[1], 0.5f);
}

TEST(TTriangleFinder, ErrorsNameTheirStep)
{
    const TField field = Field(0.0);
    auto f = LoadedTriangleFinder(field.A, field.A);
    f->Prepare(0, 300.0f, 0, 300.0f, 1e6f, 180.0f, 2.0f);
    // Gives the text of an EOrvetica, or an empty string when the call returns normally, so
    // success and failure are compared in the same way.
    const auto message = [](auto call) {
        try {
            call();
        } catch (const EOrvetica& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { f->Find(0.005f, 1.1f, 180.0f, 2.0f, false, false, false); }), "Find scale min");
    EXPECT_EQ(message([&] { f->Find(0.9f, 100.5f, 180.0f, 2.0f, false, false, false); }), "Find scale max");
    float x1, y1, x2, y2;
    EXPECT_EQ(message([&] { f->GetStarPair(20, 0, x1, y1, x2, y2); }), "GetStarPair");
    EXPECT_EQ(message([&] { f->GetStarPair(0, -1, x1, y1, x2, y2); }), "GetStarPair");
    // With 20 stars in each list the valid indices are 0 to 19; the last pair must still be
    // readable.
    EXPECT_EQ(message([&] { f->GetStarPair(19, 19, x1, y1, x2, y2); }), "");
    EXPECT_EQ(x1, field.A.Items()[19].Xc);
    EXPECT_EQ(y2, field.A.Items()[19].Yc);
}

// Prepare and Find have to get through empty lists without throwing, and Refine then has nothing
// to move.
TEST(TTriangleFinder, EmptySetsGiveNoScore)
{
    TTriangleFinder f;
    f.Prepare(0, 10.0f, 0, 10.0f, 1e6f, 180.0f, 2.0f);
    EXPECT_EQ(f.TriangleCountA, 0);
    f.Find(0.9f, 1.1f, 180.0f, 2.0f, false, false, false);
    EXPECT_EQ(f.Score, 0.0f);
    EXPECT_FALSE(f.Refine());
}

TEST(TTriangleFinder, RefineReturnsWhetherItStillMoved)
{
    const TField field = Field(10.0);
    auto f = LoadedTriangleFinder(field.A, field.B);
    f->Prepare(0, 300.0f, 0, 300.0f, 1e6f, 30.0f, 2.0f);
    f->Find(0.98f, 1.02f, 30.0f, 2.0f, false, false, false);
    ASSERT_GT(f->Score, 19.9f);
    // Off by 0.6 pixel: more than 50 steps of 0.01 pixel.
    f->TX += 0.6f;
    // Refine starts from the coefficients as they stand in the finder, shifted TX included. The
    // first call moves them back, and the second finds nothing left to gain.
    EXPECT_TRUE(f->Refine());
    EXPECT_FALSE(f->Refine());
    const auto map = [&](double x, double y, double& u, double& v) { f->Transform().Apply(x, y, u, v); };
    EXPECT_LT(test::WorstCornerError(field, map), 0.03);
}

} // namespace
} // namespace ov
