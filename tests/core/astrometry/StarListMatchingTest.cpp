/*
 * Checks star-list matching against answers known in advance. For the triple-matching tests,
 * ImageList supplies image stars and CatalogueOf sends them through a chosen affine transform, so
 * catalogue star i always belongs to image star i. The match writes its fit, flags and catalogue
 * data into the image list, where the tests compare them by index with the chosen transform. The
 * position, shift and reference-value tests mostly use a few hand-placed stars whose distances can
 * be worked out on paper. Each test builds its own lists, so no order between tests matters.
 */
#include "astrometry/StarListMatching.h"
#include "base/stars/TStarList.h"

#include "PatternFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ov {
namespace {

using test::TField;
using test::TFieldSpec;

TEST(NextStarTriple, RunsThroughEveryOrderOfEveryCombination)
{
    std::vector<std::tuple<int32_t, int32_t, int32_t>> seen;
    // The caller supplies the first triple. The loop can use (0, 0, 0) as its end mark because a
    // real triple has three different indexes.
    int32_t i = 0, j = 1, k = 2;
    do {
        seen.emplace_back(i, j, k);
        NextStarTriple(6, i, j, k);
    } while (i != 0 || j != 0 || k != 0);
    // Six stars give 20 combinations of three, each in 6 orders, hence 120 triples.
    ASSERT_EQ(seen.size(), 6u * 20u);
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> start = {
        {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {0, 1, 3}, {0, 3, 1}};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), seen.begin()));
    EXPECT_EQ(seen.back(), std::make_tuple(5, 4, 3));
    const std::set<std::tuple<int32_t, int32_t, int32_t>> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), seen.size());
    for (const auto& [a, b, c] : seen) {
        EXPECT_TRUE(a != b && b != c && a != c);
        EXPECT_LT(std::max({a, b, c}), 6);
    }
    // Combinations in lexicographic order: (0, 1, 2), (0, 1, 3), ... (3, 4, 5).
    std::vector<std::tuple<int32_t, int32_t, int32_t>> combinations;
    // Each combination fills six consecutive entries, the first in ascending order, so a step of 6
    // picks one entry per combination.
    for (size_t n = 0; n < seen.size(); n += 6) {
        auto [a, b, c] = seen[n];
        combinations.emplace_back(a, b, c);
    }
    EXPECT_TRUE(std::is_sorted(combinations.begin(), combinations.end()));
    // Three stars give one combination, fewer none beyond the start.
    i = 2, j = 1, k = 0;
    NextStarTriple(3, i, j, k);
    EXPECT_EQ(std::make_tuple(i, j, k), std::make_tuple(0, 0, 0));
}

TEST(AffineFromThreePairs, MapsTheThreePointsExactly)
{
    const double sx[3] = {10.0, 200.0, 50.0};
    const double sy[3] = {20.0, 40.0, 300.0};
    const test::TAffine truth{0.9, -0.3, 15.0, 0.2, 1.1, -7.0};
    double dx[3], dy[3];
    for (int32_t i = 0; i < 3; ++i)
        truth.Apply(sx[i], sy[i], dx[i], dy[i]);
    double m[6];
    ASSERT_TRUE(AffineFromThreePairs(sx, sy, dx, dy, m));
    // Coefficients come as x' = m0 x + m1 y + m2 and y' = m3 x + m4 y + m5. The first point (10,
    // 20) goes to (9 - 6 + 15, 2 + 22 - 7) = (18, 17).
    const double expected[6] = {0.9, -0.3, 15.0, 0.2, 1.1, -7.0};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-12) << i;
}

TEST(AffineFromThreePairs, DeclinesCollinearAndEqualLaterY)
{
    const double d[3] = {1.0, 2.0, 3.0};
    double m[6] = {7, 7, 7, 7, 7, 7};
    const double collinearX[3] = {0.0, 10.0, 20.0};
    const double collinearY[3] = {0.0, 5.0, 10.0};
    EXPECT_FALSE(AffineFromThreePairs(collinearX, collinearY, d, d, m));
    const double x[3] = {0.0, 10.0, 20.0};
    // These points are not collinear; the refusal comes only from the second and third y being
    // equal. Callers must therefore expect false for some solvable triples, depending on the order
    // of the points.
    const double equalLater[3] = {5.0, 30.0, 30.0};
    EXPECT_FALSE(AffineFromThreePairs(x, equalLater, d, d, m));
    // A refused call leaves the caller's coefficients alone, here after two refusals in a row.
    EXPECT_EQ(m[0], 7.0);
    // Equal y of the first two points is fine.
    const double equalFirst[3] = {30.0, 30.0, 5.0};
    EXPECT_TRUE(AffineFromThreePairs(x, equalFirst, d, d, m));
}

// An image list and a catalogue list made from it through Transform, with
// catalogue data in every catalogue star.
void CatalogueOf(const TStarList& image, const test::TAffine& t, TStarList& catalogue)
{
    // Clearing first keeps index i the same in both lists, which the name and position checks rely
    // on. The two arguments must be different lists, or the image stars would be lost here.
    catalogue.Clear();
    for (int32_t i = 0; i < image.Count(); ++i) {
        const TStarItem& s = image.Items()[i];
        double x, y;
        t.Apply(s.Xc, s.Yc, x, y);
        test::AddPoint(catalogue, x, y, s.Flux);
        TStarItem& c = catalogue.Items()[i];
        c.RA = 100.0 + i * 0.01;
        c.Dec = 20.0 - i * 0.01;
        c.Mag = 10.0 + 0.1 * i;
        c.BV = 0.5f;
        c.SetName("C" + std::to_string(i));
    }
}

TStarList ImageList(int32_t n, uint32_t seed)
{
    TFieldSpec fieldSpec;
    fieldSpec.Stars = n;
    fieldSpec.Seed = seed;
    TField field;
    MakePatternField(fieldSpec, field);
    TStarList list;
    field.A.CopyTo(list);
    return list;
}

TEST(MatchCatalogByTriples, FourStarsAreNeverMatched)
{
    TStarList image = ImageList(4, 3);
    // Set beforehand to show that a failed match does not wipe flags the image already had.
    image.Items()[0].AstroRef = true;
    TStarList catalogue;
    CatalogueOf(image, {}, catalogue);
    EXPECT_FALSE(image.MatchCatalogByTriples(catalogue, catalogue, 4.0, true));
    EXPECT_TRUE(image.Items()[0].AstroRef);
    EXPECT_FALSE(image.Items()[0].HasRADec);
}

TEST(MatchCatalogByTriples, ShiftedCopyGivesTheShiftAndAllData)
{
    TStarList image = ImageList(25, 4);
    TStarList catalogue;
    CatalogueOf(image, {1.0, 0.0, 10.0, 0.0, 1.0, -5.0}, catalogue);
    ASSERT_TRUE(image.MatchCatalogByTriples(catalogue, catalogue, 4.0, false));
    const double expected[6] = {1.0, 0.0, 10.0, 0.0, 1.0, -5.0};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(image.Transform[i], expected[i], 1e-4) << i;
    EXPECT_NEAR(image.MatchQuality, 1.0, 1e-6);
    for (int32_t i = 0; i < image.Count(); ++i) {
        const TStarItem& s = image.Items()[i];
        EXPECT_TRUE(s.HasRADec && s.HasMag && s.AstroRef && s.PhotoRef) << i;
        EXPECT_EQ(s.GetName(), "C" + std::to_string(i));
        // The expected values repeat the expressions in CatalogueOf, so exact equality requires
        // the catalogue data to be copied, not recomputed from the fitted transform.
        EXPECT_EQ(s.RA, 100.0 + i * 0.01);
        EXPECT_EQ(s.Mag, 10.0 + 0.1 * i);
        EXPECT_EQ(s.BV, 0.5f);
    }
}

TEST(MatchCatalogByTriples, MirroredAndTurnedCataloguesPass)
{
    struct TCase
    {
        const char* Name;
        test::TAffine Transform;
        bool Wide;
        bool Found;
    };
    const double c = std::cos(0.4), s = std::sin(0.4);
    // The last two rows share one transform and differ only in Wide, so that flag alone decides
    // whether unequal x and y scales are accepted.
    const TCase cases[] = {
        {"mirror", {-1.0, 0.0, 1200.0, 0.0, 1.0, 30.0}, false, true},
        {"turn and scale", {1.3 * c, -1.3 * s, 50.0, 1.3 * s, 1.3 * c, -40.0}, false, true},
        {"pixel aspect 1.5", {1.5, 0.0, 0.0, 0.0, 1.0, 0.0}, false, false},
        {"pixel aspect 1.5, wide", {1.5, 0.0, 0.0, 0.0, 1.0, 0.0}, true, true},
    };
    for (const TCase& t : cases) {
        TStarList image = ImageList(20, 6);
        TStarList catalogue;
        CatalogueOf(image, t.Transform, catalogue);
        EXPECT_EQ(image.MatchCatalogByTriples(catalogue, catalogue, 3.0, t.Wide), t.Found) << t.Name;
        if (!t.Found) continue;
        const double expected[6] = {t.Transform.A, t.Transform.B, t.Transform.C,
                                    t.Transform.D, t.Transform.E, t.Transform.F};
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_NEAR(image.Transform[i], expected[i], 1e-3) << t.Name << " " << i;
        EXPECT_EQ(image.CountAstrometricRefs(), 20) << t.Name;
    }
}

TEST(MatchCatalogByTriples, CopiesFromTheFullCatalogueWithinTheTolerance)
{
    TStarList image = ImageList(20, 8);
    TStarList full;
    CatalogueOf(image, {1.0, 0.0, 3.0, 0.0, 1.0, 4.0}, full);
    // The search list lacks the last star, which still gets its data from Full.
    TStarList cut;
    full.CopyTo(cut);
    // Keeps stars 0 to 18, so index 19 exists only in the full list.
    cut.Truncate(19);
    // One image star lies 5 pixels from its catalogue star: beyond the tolerance.
    image.Items()[5].Xc += 5.0f;
    ASSERT_TRUE(image.MatchCatalogByTriples(cut, full, 3.0, false));
    EXPECT_TRUE(image.Items()[19].HasRADec);
    EXPECT_EQ(image.Items()[19].GetName(), "C19");
    EXPECT_FALSE(image.Items()[5].HasRADec);
    EXPECT_FALSE(image.Items()[5].AstroRef);
}

TEST(FindNearestRaDec, LooksOnlyWithinAThousandthOfADegreeInDec)
{
    TStarList list;
    list.AddStarRaDec(0, 0, 10.0, 20.002);
    list.AddStarRaDec(0, 0, 10.0015, 20.0);
    list.AddStarRaDec(0, 0, 10.0005, 20.0009);
    // Star 0 is 0.002 off in Dec and drops out. Star 2 is about 0.0010 degrees away and star 1
    // about 0.0014, so star 2 wins.
    EXPECT_EQ(list.FindNearestRaDec(10.0, 20.0, 0.01), 2);
    list.Delete(2);
    EXPECT_EQ(list.FindNearestRaDec(10.0, 20.0, 0.01), 1);
    // Strictly within the radius (the RA difference shrinks with cos Dec).
    EXPECT_EQ(list.FindNearestRaDec(10.0, 20.0, 0.0015 * std::cos(20.0 * M_PI / 180.0) - 1e-9), -1);
    list.Delete(1);
    // Even a radius of one degree does not widen the Dec band: the remaining star is 0.002 off.
    EXPECT_EQ(list.FindNearestRaDec(10.0, 20.0, 1.0), -1);
}

TEST(CopyCatalogDataByRaDec, GivesDataToTheStarsItFinds)
{
    TStarList image;
    image.AddStarRaDec(10, 10, 50.0, -10.0);
    image.AddStarRaDec(20, 20, 51.0, -10.0);
    TStarList catalogue;
    catalogue.AddStarRaDec(0, 0, 50.0002, -10.0001);
    catalogue.Items()[0].Mag = 12.5;
    catalogue.Items()[0].SetName("Ref");
    // The tolerance is 1/1800 degree, or 2 arcseconds; the catalogue star lies about 0.8
    // arcseconds from the first image star.
    EXPECT_TRUE(image.CopyCatalogDataByRaDec(catalogue, 1.0 / 1800.0));
    EXPECT_EQ(image.Items()[0].GetName(), "Ref");
    // The catalogue position replaces the star's own 50.0.
    EXPECT_EQ(image.Items()[0].RA, 50.0002);
    EXPECT_TRUE(image.Items()[0].HasMag && image.Items()[0].PhotoRef);
    // A star without a partner ends up without HasRADec, although it was added with a position.
    EXPECT_FALSE(image.Items()[1].HasRADec);
    TStarList far;
    far.AddStarRaDec(0, 0, 70.0, -10.0);
    EXPECT_FALSE(image.CopyCatalogDataByRaDec(far, 1.0 / 1800.0));
}

TEST(FindBestShift, FindsTheShiftMostStarsAgreeOn)
{
    TStarList reference = ImageList(12, 12);
    double dx, dy, score;
    int32_t iThis, iOther;
    reference.FindBestShift(reference, 20.0, dx, dy, score, iThis, iOther);
    EXPECT_EQ(dx, 0.0);
    EXPECT_EQ(dy, 0.0);
    // The score is the number of agreeing stars plus a bonus that shrinks as the shift grows. At
    // 0.15 or less here, the bonus cannot outweigh one more star.
    EXPECT_NEAR(score, 12.0 + (50.0 + 50.0 + 50.0) * 0.001, 1e-9);
    EXPECT_EQ(iThis, iOther);

    TStarList current;
    reference.CopyTo(current);
    current.Shift(-3.5, 2.25);
    current.Delete(4);
    reference.FindBestShift(current, 20.0, dx, dy, score, iThis, iOther);
    // The result is the shift that carries the other list onto this one, so its sign is opposite
    // to the Shift applied above.
    EXPECT_NEAR(dx, 3.5, 1e-5);
    EXPECT_NEAR(dy, -2.25, 1e-5);
    EXPECT_NEAR(score, 11.0 + (150.0 - 2.0 * std::hypot(3.5, 2.25)) * 0.001, 1e-5);
    // Beyond the largest shift nothing is found.
    reference.FindBestShift(current, 4.0, dx, dy, score, iThis, iOther);
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(dx, 0.0);
    // With nothing found the indexes still point at the last stars, and at -1 for an empty list,
    // so the score has to be checked before they are used.
    EXPECT_EQ(iThis, reference.Count() - 1);
    EXPECT_EQ(iOther, current.Count() - 1);
    TStarList empty;
    reference.FindBestShift(empty, 20.0, dx, dy, score, iThis, iOther);
    EXPECT_EQ(iOther, -1);
}

TEST(ReferenceValues, MedianAndInterpolationOverAstrometricReferences)
{
    TStarList list;
    EXPECT_EQ(list.MedianRefValue(), 1.0);
    EXPECT_EQ(list.InterpolateRefValue(0, 0), 0.0);
    EXPECT_EQ(list.MinDistanceTo(3, 4), 1e12);
    list.AddStarRaDec(0, 0, 0, 0);
    list.Items()[0].EPos = 0.3f;
    // A single reference still gives the default 1.0, not its own 0.3.
    EXPECT_EQ(list.MedianRefValue(), 1.0);
    list.AddStarRaDec(100, 0, 0, 0);
    list.Items()[1].EPos = 0.5f;
    list.AddStarRaDec(0, 100, 0, 0);
    list.Items()[2].EPos = 0.9f;
    list.AddStarRaDec(50, 50, 0, 0);
    list.Items()[3].EPos = 7.0f; // not a reference
    list.Items()[3].AstroRef = false;
    EXPECT_FLOAT_EQ(list.MedianRefValue(), 0.5f);
    list.Items()[3].AstroRef = true;
    // With an even count the two middle values of 0.3, 0.5, 0.9 and 7.0 are averaged, giving 0.7.
    EXPECT_FLOAT_EQ(list.MedianRefValue(), (0.5f + 0.9f) / 2.0f);
    list.Items()[3].AstroRef = false;
    // At a reference star its own value, elsewhere a weighted mean.
    EXPECT_NEAR(list.InterpolateRefValue(100, 0), 0.5, 1e-5);
    // Weights are 1 / (squared distance + 0.01). All three references are equally far from (50,
    // 50), so the result is their plain mean, about 0.567. The non-reference star sits exactly
    // there and would pull the value to nearly 7 if it were counted.
    const double w0 = 1.0 / (2500 + 2500 + 0.01), w1 = 1.0 / (2500 + 2500 + 0.01), w2 = w0;
    EXPECT_NEAR(list.InterpolateRefValue(50, 50), (0.3 * w0 + 0.5 * w1 + 0.9 * w2) / (w0 + w1 + w2), 1e-6);
    EXPECT_NEAR(list.MinDistanceTo(3, 4), 5.0, 1e-6);
}

} // namespace
} // namespace ov
