/*
 * Checks the search for the turn, scale and shift between two star sets by matching segments, that
 * is, pairs of stars. Sets A and B are loaded first, Prepare builds and sorts their segments
 * within length and rotation limits, Find scores candidate transforms within a scale range, and
 * Refine then improves the one found. The fields are generated with a known transform, so the
 * score, the star pairs and the fitted terms can be compared with the truth.
 */
#include "astrometry/TSegmentFinder.h"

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

std::unique_ptr<TSegmentFinder> LoadedSegmentFinder(const TStarList& a, const TStarList& b)
{
    auto f = std::make_unique<TSegmentFinder>();
    for (const TStarItem& s : a.Items())
        f->AddStarA(s.Xc, s.Yc, s.Serial);
    for (const TStarItem& s : b.Items())
        f->AddStarB(s.Xc, s.Yc, s.Serial);
    return f;
}

// A field of N stars in a 1000 pixel square about the origin (the frame the
// alignment uses), and its copy turned by AngleDeg.
TField TurnedField(double angleDeg, int32_t stars = 20)
{
    TFieldSpec fieldSpec;
    fieldSpec.Stars = stars;
    fieldSpec.Origin = -500.0;
    fieldSpec.AngleDeg = angleDeg;
    fieldSpec.Seed = 11;
    TField field;
    MakePatternField(fieldSpec, field);
    return field;
}

TEST(FastArcTan2Seg, FollowsTheArctangentClosely)
{
    // Steps of 7 from -179 end at 178 and never land on an axis, which is why the axes are checked
    // separately below. The tolerance of 0.0075 radians is about 0.43 degrees.
    for (int32_t deg = -179; deg <= 180; deg += 7) {
        const double a = deg * std::numbers::pi / 180.0;
        EXPECT_NEAR(FastArcTan2Seg(std::sin(a) * 30.0, std::cos(a) * 30.0), a, 0.0075) << deg;
    }
    // The axes come out as the approximation has them, not as exact values.
    EXPECT_NEAR(FastArcTan2Seg(0.0, 1.0), 0.0, 1e-6);
    EXPECT_NEAR(FastArcTan2Seg(1.0, 0.0), std::numbers::pi / 2, 1e-6);
    EXPECT_NEAR(FastArcTan2Seg(0.0, -1.0), std::numbers::pi, 1e-5);
    EXPECT_LT(FastArcTan2Seg(-1.0, -1.0), 0.0);
    // PointAngleDeg takes x first, while FastArcTan2Seg takes y first: (0, -2) here is straight
    // down, -90 degrees.
    EXPECT_NEAR(PointAngleDeg(1.0, 1.0), 45.0, 0.1);
    EXPECT_NEAR(PointAngleDeg(0.0, -2.0), -90.0, 0.1);
}

TEST(TSegmentFinder, IdenticalSetsScoreOnePerStarWithTheIdentity)
{
    const TField field = TurnedField(0.0);
    auto f = LoadedSegmentFinder(field.A, field.A);
    // The second and fourth arguments are the minimum segment lengths of A and B, the fifth is the
    // maximum length and the sixth the rotation limit in degrees.
    f->Prepare(0, 400.0f, 0, 400.0f, 1e6f, 5.0f, 2.0f);
    f->Find(0.98f, 1.02f, false);
    EXPECT_FLOAT_EQ(f->Score, 20.0f);
    EXPECT_FLOAT_EQ(f->E, 1.0f);
    EXPECT_NEAR(f->H, 0.0f, 1e-6);
    EXPECT_NEAR(f->TX, 0.0f, 1e-3);
    EXPECT_NEAR(f->TY, 0.0f, 1e-3);
    ASSERT_EQ(f->Pairs.Count, 20);
    for (int32_t i = 0; i < f->Pairs.Count; ++i)
        EXPECT_EQ(f->Pairs.A[i], f->Pairs.B[i]);
    // The segment pair comes first.
    EXPECT_EQ(f->Pairs.A[0], f->BestSegmentA.Star1);
    EXPECT_EQ(f->Pairs.A[1], f->BestSegmentA.Star2);
}

TEST(TSegmentFinder, UnlimitedRotationScoresEveryDirection)
{
    const TField field = TurnedField(123.0);
    auto f = LoadedSegmentFinder(field.A, field.B);
    f->Prepare(0, 400.0f, 0, 400.0f, 1e6f, 180.0f, 2.0f);
    // With a limit of 180 degrees the stored angle is 0 although the field is turned, so it cannot
    // be read as a direction after such a Prepare.
    EXPECT_EQ(f->SegmentsA[0].Angle, 0);
    f->Find(0.98f, 1.02f, false);
    EXPECT_NEAR(f->Score, 20.0f, 1e-3);
    // H and E are the sine and cosine terms, both times the scale, which cancels here. The sign is
    // opposite to AngleDeg, and atan2 is needed because the cosine of 123 degrees is negative.
    EXPECT_NEAR(std::atan2(f->H, f->E) * 180.0 / std::numbers::pi, -123.0, 0.01);
}

struct TFlipCase
{
    double AngleDeg;
    float MaxRotation;
    bool AllowFlip;
    bool Found;
};

class SegmentFlip : public ::testing::TestWithParam<TFlipCase>
{
};

TEST_P(SegmentFlip, TurnedFieldIsFoundWithinTheLimits)
{
    const TFlipCase c = GetParam();
    const TField field = TurnedField(c.AngleDeg);
    auto f = LoadedSegmentFinder(field.A, field.B);
    f->Prepare(0, 400.0f, 0, 400.0f, 1e6f, c.MaxRotation, 2.0f);
    f->Find(0.98f, 1.02f, c.AllowFlip);
    // A full match scores 20, one per star, so 10 separates a real solution from chance agreement.
    EXPECT_EQ(f->Score > 10.0f, c.Found) << f->Score;
}

// AllowFlip admits a half turn, not a mirror image: 175 degrees is found under a limit of 10
// because it is 5 short of 180. The last case shows that the flip does not help when the limit is
// as wide as 50.
INSTANTIATE_TEST_SUITE_P(
    Turns, SegmentFlip,
    ::testing::Values(TFlipCase{8.0, 10.0f, false, true}, TFlipCase{12.0, 10.0f, false, false},
                      TFlipCase{180.0, 10.0f, true, true}, TFlipCase{180.0, 10.0f, false, false},
                      TFlipCase{175.0, 10.0f, true, true}, TFlipCase{180.0, 50.0f, true, false}));

TEST(TSegmentFinder, FewStarsReduceTheMinimumLength)
{
    // Four stars 100 to 316 pixels apart: of a minimum of 1000 only 1 % counts.
    TStarList stars;
    for (int32_t i = 0; i < 4; ++i)
        test::AddPoint(stars, 100.0 * i, 50.0 * (i % 2), 1.0);
    auto f = LoadedSegmentFinder(stars, stars);
    f->Prepare(0, 1000.0f, 0, 1000.0f, 1e6f, 180.0f, 2.0f);
    // The four stars form 4 x 3 / 2 = 6 pairs, all longer than the reduced minimum of 10 pixels. A
    // holds each pair once and B holds it in both directions, hence 12.
    EXPECT_EQ(f->SegmentCountA, 6);
    EXPECT_EQ(f->SegmentCountB, 12);
    // Five stars keep their minimum; too few segments are made again with a
    // tenth of it (only the pairs 200 pixels or more apart), and a tenth of
    // 5000 still gives none.
    test::AddPoint(stars, 150.0, 120.0, 1.0);
    auto g = LoadedSegmentFinder(stars, stars);
    g->Prepare(0, 2000.0f, 0, 5000.0f, 1e6f, 180.0f, 2.0f);
    int32_t longPairs = 0;
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t k = j + 1; k < 5; ++k)
            if (std::hypot(stars.Items()[j].Xc - stars.Items()[k].Xc,
                           stars.Items()[j].Yc - stars.Items()[k].Yc) >= 200.0)
                ++longPairs;
    // Three pairs qualify, two of them exactly 200 pixels long, so the limit is inclusive. For B a
    // tenth of 5000 is 500, beyond the longest pair of about 304.
    EXPECT_EQ(g->SegmentCountA, longPairs);
    EXPECT_GT(longPairs, 0);
    EXPECT_EQ(g->SegmentCountB, 0);
}

TEST(TSegmentFinder, SegmentsAreSortedAndEnteredBothWays)
{
    const TField field = TurnedField(0.0);
    auto f = LoadedSegmentFinder(field.A, field.A);
    f->Prepare(0, 100.0f, 0, 100.0f, 600.0f, 30.0f, 2.0f);
    for (int32_t i = 1; i < f->SegmentCountA; ++i)
        EXPECT_LE(f->SegmentsA[i - 1].Length, f->SegmentsA[i].Length);
    for (int32_t i = 1; i < f->SegmentCountB; ++i)
        EXPECT_LE(f->SegmentsB[i - 1].Length, f->SegmentsB[i].Length);
    EXPECT_EQ(f->SegmentCountB % 2, 0);
    // The list is sorted, so checking its last and first entries bounds all the lengths.
    EXPECT_LE(f->SegmentsB[f->SegmentCountB - 1].Length, 600);
    EXPECT_GE(f->SegmentsB[0].Length, 100);
    // Each B segment's reverse is there with the turned angle.
    const TPatSegment s = f->SegmentsB[0];
    bool reverse = false;
    for (int32_t i = 0; i < f->SegmentCountB; ++i) {
        const TPatSegment& r = f->SegmentsB[i];
        reverse = reverse || (r.Star1 == s.Star2 && r.Star2 == s.Star1 &&
                              r.Angle == (s.Angle > 0 ? s.Angle - 180 : s.Angle + 180));
    }
    EXPECT_TRUE(reverse);
}

TEST(TSegmentFinder, ScaleLimitsAreChecked)
{
    const TField field = TurnedField(0.0);
    auto f = LoadedSegmentFinder(field.A, field.A);
    f->Prepare(0, 400.0f, 0, 400.0f, 1e6f, 5.0f, 2.0f);
    struct TCase
    {
        float Min, Max;
        const char* Error;
    };
    // The range has to enclose 1 with some room on both sides and stay within 0.01 to 100; the
    // call after the loop shows that these two ends are themselves allowed.
    for (const TCase c : {TCase{0.005f, 1.1f, "Find scale min"}, TCase{0.9995f, 1.1f, "Find scale min"},
                          TCase{0.9f, 1.0f, "Find scale max"}, TCase{0.9f, 101.0f, "Find scale max"}}) {
        try {
            f->Find(c.Min, c.Max, false);
            ADD_FAILURE() << c.Error;
        } catch (const EOrvetica& e) {
            EXPECT_EQ(std::string(e.what()), c.Error);
        }
    }
    EXPECT_NO_THROW(f->Find(0.01f, 100.0f, false));
}

TEST(TSegmentFinder, StarsBeyondTheSetsAreIgnored)
{
    TSegmentFinder f;
    for (int32_t i = 0; i < 101; ++i)
        f.AddStarA(static_cast<float>(i), 0.0f, i);
    for (int32_t i = 0; i < 251; ++i)
        f.AddStarB(static_cast<float>(i), 1.0f, i);
    EXPECT_EQ(f.CountA, 100);
    EXPECT_EQ(f.CountB, 250);
    EXPECT_EQ(f.StarsA[99].Id, 99);
    EXPECT_EQ(f.StarsB[249].Id, 249);
    f.Clear();
    EXPECT_EQ(f.CountA, 0);
    EXPECT_EQ(f.CountB, 0);
}

TEST(TSegmentFinder, NoSegmentPairLeavesScoreZero)
{
    const TField field = TurnedField(0.0);
    auto f = LoadedSegmentFinder(field.A, field.A);
    // B segments of at most 10 pixels: none.
    f->Prepare(0, 400.0f, 0, 1.0f, 10.0f, 5.0f, 2.0f);
    f->Find(0.98f, 1.02f, false);
    // Find returns normally when nothing matches and leaves E at 0 rather than an identity, so
    // Score has to be checked before the transform is used.
    EXPECT_EQ(f->Score, 0.0f);
    EXPECT_EQ(f->Pairs.Count, 0);
    EXPECT_EQ(f->E, 0.0f);
}

TEST(TSegmentFinder, RefineMovesANudgedTransformBack)
{
    // The truth: a turn of 3 degrees, scale 1.01 and a shift.
    TFieldSpec fieldSpec;
    fieldSpec.Stars = 25;
    fieldSpec.Origin = -500.0;
    fieldSpec.AngleDeg = 3.0;
    fieldSpec.Scale = 1.01;
    fieldSpec.ShiftX = 12.3;
    fieldSpec.ShiftY = -4.6;
    TField field;
    MakePatternField(fieldSpec, field);
    auto f = LoadedSegmentFinder(field.A, field.B);
    f->Prepare(0, 400.0f, 0, 400.0f, 1e6f, 10.0f, 2.0f);
    f->Find(0.95f, 1.05f, false);
    ASSERT_NEAR(f->Score, 25.0f, 1e-3);
    // The shift moves every point by 0.2 pixels; the change of E adds about 0.05 pixels at 500
    // pixels from the origin.
    f->TX += 0.2f;
    f->E *= 1.0001f;
    // Transform is called anew for each point, so the same lambda measures the error both before
    // and after Refine.
    const auto map = [&](double x, double y, double& u, double& v) { f->Transform().Apply(x, y, u, v); };
    EXPECT_GT(test::WorstCornerError(field, map), 0.2);
    f->Refine();
    EXPECT_LT(test::WorstCornerError(field, map), 0.03);
}

} // namespace
} // namespace ov
