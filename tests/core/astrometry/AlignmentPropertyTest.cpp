// The star-pattern matchers over a table of seeded 30-star fields: shifts,
// turns, scale changes, a mirror, outliers, noise and coordinates that leave
// the accelerator's 2048-pixel grid. Each transform found must lie within
// 0.1 pixel of the truth at the field's corners; astroalign runs the same
// lists when installed, and the program must succeed at least as often and
// agree where both succeed.

#include "astrometry/TTriangleFinder.h"
#include "base/geometry/TPointPairList.h"
#include "base/geometry/TPoly2D.h"
#include "base/geometry/TransformFits.h"
#include "base/stars/TStarList.h"

#include "AstroalignPeer.h"
#include "PatternFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::TField;
using test::TFieldSpec;

} // namespace
} // namespace ov

namespace ov::test {
// The case's name where a failure names the field.
void PrintTo(const TFieldSpec& fieldSpec, std::ostream* out)
{
    *out << fieldSpec.Name;
}
} // namespace ov::test

namespace ov {
namespace {

std::vector<TFieldSpec> PropertyCases()
{
    std::vector<TFieldSpec> cases;
    const auto add = [&](const char* name, auto change) {
        TFieldSpec fieldSpec;
        fieldSpec.Name = name;
        fieldSpec.Seed = 100 + static_cast<uint32_t>(cases.size());
        fieldSpec.ShiftX = 37.5;
        fieldSpec.ShiftY = -21.25;
        change(fieldSpec);
        cases.push_back(fieldSpec);
    };
    add("shift", [](TFieldSpec&) {});
    add("turn37", [](TFieldSpec& s) { s.AngleDeg = 37.0; });
    add("turn180", [](TFieldSpec& s) { s.AngleDeg = 180.0; });
    add("scale102", [](TFieldSpec& s) {
        s.Scale = 1.02;
        s.AngleDeg = 4.0;
    });
    add("scale098", [](TFieldSpec& s) {
        s.Scale = 0.98;
        s.AngleDeg = -9.0;
    });
    add("mirror", [](TFieldSpec& s) {
        s.Mirror = true;
        s.AngleDeg = 20.0;
    });
    add("outliers30", [](TFieldSpec& s) {
        s.Outliers = 0.3;
        s.AngleDeg = 12.0;
    });
    add("noise02", [](TFieldSpec& s) {
        s.Noise = 0.2;
        s.AngleDeg = 70.0;
    });
    add("beyond2048", [](TFieldSpec& s) {
        s.Origin = -300.0;
        s.Size = 2600.0;
        s.AngleDeg = 15.0;
    });
    return cases;
}

// A transform found, as affine coefficients.
struct TOutcome
{
    bool Ok = false;
    test::TAffine Map;
};

// The largest distance of two transforms at A's field corners.
double CornerDistance(const TField& field, const test::TAffine& a, const test::TAffine& b)
{
    double worst = 0.0;
    for (const auto& c : field.Corners) {
        double ax, ay, bx, by;
        a.Apply(c[0], c[1], ax, ay);
        b.Apply(c[0], c[1], bx, by);
        worst = std::max(worst, std::hypot(ax - bx, ay - by));
    }
    return worst;
}

// The least-squares affine transform of the matched pairs of a mirror-mode
// triangle match (its own transform keeps only the first row).
bool FitPairs(const TTriangleFinder& f, int32_t size, TPoly2D& p, TPoly2D& q)
{
    p.Init(size, false);
    q.Init(size, false);
    auto pairs = std::make_unique<TPointPairList>();
    for (int32_t i = 0; i < f.Pairs.Count; ++i) {
        float xa, ya, xb, yb;
        f.GetStarPair(f.Pairs.A[i], f.Pairs.B[i], xa, ya, xb, yb);
        pairs->Add(p.Normalize(xa), q.Normalize(ya), p.Normalize(xb), q.Normalize(yb));
    }
    return FitLinearTransform(*pairs, p, q);
}

// The affine map in pixels of a linear polynomial pair.
test::TAffine PolyMap(const TPoly2D& p, const TPoly2D& q)
{
    float a11, a12, tx, a21, a22, ty;
    Poly2DToAffine(p, q, a11, a12, tx, a21, a22, ty);
    return {a11, a12, tx, a21, a22, ty};
}

TOutcome BySegments(const TField& field, const TFieldSpec& fieldSpec)
{
    const int32_t size = static_cast<int32_t>(fieldSpec.Size);
    float tx, ty, e, h;
    TOutcome o;
    o.Ok = field.A.MatchSegments(field.B, size, size, 30, 180.0f, 0, 3, tx, ty, e, h);
    o.Map = {e, h, tx, -h, e, ty};
    return o;
}

TOutcome ByTriangles(const TField& field, const TFieldSpec& fieldSpec)
{
    const int32_t size = static_cast<int32_t>(fieldSpec.Size);
    TPoly2D p, q;
    TOutcome o;
    o.Ok = field.A.MatchTriangles(field.B, size, size, 30, 180.0f, 3, 1, p, q) > 0.0;
    if (o.Ok) o.Map = PolyMap(p, q);
    return o;
}

TOutcome ByMirrorTriangles(const TField& field, const TFieldSpec& fieldSpec)
{
    auto f = std::make_unique<TTriangleFinder>();
    f->Mirror = true;
    for (const TStarItem& s : field.A.Items())
        f->AddStarA(s.Xc, s.Yc, 0);
    for (const TStarItem& s : field.B.Items())
        f->AddStarB(s.Xc, s.Yc, 0);
    const float length = static_cast<float>(0.4 * fieldSpec.Size);
    const float tolerance = static_cast<float>(fieldSpec.Size / 1000.0 + 1.0);
    f->Prepare(30, length, 30, length, 1e6f, 180.0f, tolerance);
    f->Find(1.0f / 1.03f, 1.03f, 180.0f, tolerance, false, false, true);
    TOutcome o;
    TPoly2D p, q;
    o.Ok = f->Score > 4.5f && FitPairs(*f, static_cast<int32_t>(fieldSpec.Size), p, q);
    if (o.Ok) o.Map = PolyMap(p, q);
    return o;
}

// What a matcher can reach with noisy positions: the least-squares fits of
// the true pairs, as an affine transform and as a similarity. Without noise
// both are the truth.
struct TBestFits
{
    test::TAffine Affine;
    test::TAffine Similarity;
};

TBestFits BestFits(const TField& field, const TFieldSpec& fieldSpec)
{
    TPoly2D p, q;
    p.Init(static_cast<int32_t>(fieldSpec.Size), false);
    q.Init(static_cast<int32_t>(fieldSpec.Size), false);
    auto pairs = std::make_unique<TPointPairList>();
    double n = 0, mx = 0, my = 0, mu = 0, mv = 0;
    for (int32_t i = 0; i < field.A.Count(); ++i) {
        const int32_t j = field.Counterpart[i];
        if (j < 0) continue;
        const TStarItem& a = field.A.Items()[i];
        const TStarItem& b = field.B.Items()[j];
        pairs->Add(p.Normalize(a.Xc), q.Normalize(a.Yc), p.Normalize(b.Xc), q.Normalize(b.Yc));
        n += 1, mx += a.Xc, my += a.Yc, mu += b.Xc, mv += b.Yc;
    }
    mx /= n, my /= n, mu /= n, mv /= n;
    double sxx = 0, se = 0, sh = 0;
    for (int32_t i = 0; i < field.A.Count(); ++i) {
        const int32_t j = field.Counterpart[i];
        if (j < 0) continue;
        const double x = field.A.Items()[i].Xc - mx, y = field.A.Items()[i].Yc - my;
        const double u = field.B.Items()[j].Xc - mu, v = field.B.Items()[j].Yc - mv;
        sxx += x * x + y * y;
        se += x * u + y * v;
        sh += y * u - x * v;
    }
    const double e = se / sxx, h = sh / sxx;
    TBestFits fits;
    fits.Similarity = {e, h, mu - e * mx - h * my, -h, e, mv + h * mx - e * my};
    EXPECT_TRUE(FitLinearTransform(*pairs, p, q));
    fits.Affine = PolyMap(p, q);
    return fits;
}

class AlignmentProperty : public ::testing::TestWithParam<TFieldSpec>
{
};

TEST_P(AlignmentProperty, TransformsLieWithinATenthOfAPixelAtTheCorners)
{
    const TFieldSpec fieldSpec = GetParam();
    TField field;
    MakePatternField(fieldSpec, field);
    // With noisy positions the truth itself is out of reach; each transform
    // is held to the least-squares fit of the true pairs in its own model.
    const TBestFits best = BestFits(field, fieldSpec);
    const double reach = fieldSpec.Noise > 0.0 ? 0.4 : 1e-3;
    EXPECT_LT(CornerDistance(field, best.Affine, field.Truth), reach);

    const TOutcome mirror = ByMirrorTriangles(field, fieldSpec);
    EXPECT_TRUE(mirror.Ok);
    EXPECT_LT(CornerDistance(field, mirror.Map, best.Affine), 0.1) << "mirror-mode triangles";
    // A similarity cannot lay a mirrored field on its original.
    if (fieldSpec.Mirror) return;
    EXPECT_LT(CornerDistance(field, best.Similarity, field.Truth), reach);
    const TOutcome segments = BySegments(field, fieldSpec);
    EXPECT_TRUE(segments.Ok);
    EXPECT_LT(CornerDistance(field, segments.Map, best.Similarity), 0.1) << "segments";
    const TOutcome triangles = ByTriangles(field, fieldSpec);
    EXPECT_TRUE(triangles.Ok);
    EXPECT_LT(CornerDistance(field, triangles.Map, best.Affine), 0.1) << "triangles";
}

INSTANTIATE_TEST_SUITE_P(Fields, AlignmentProperty, ::testing::ValuesIn(PropertyCases()),
                         [](const ::testing::TestParamInfo<TFieldSpec>& info) {
                             return std::string(info.param.Name);
                         });

#if defined(ORVETICA_TEST_PYTHON) && defined(ORVETICA_TEST_ASTROALIGN)
TEST(AstroalignPeer, SucceedsAtLeastAsOftenAndAgreesWhereBothSucceed)
{
    if (!test::AstroalignAvailable(ORVETICA_TEST_PYTHON)) GTEST_SKIP() << "astroalign is not installed";
    const std::vector<TFieldSpec> specs = PropertyCases();
    std::vector<TField> fields(specs.size());
    std::vector<test::TPeerCase> cases;
    for (size_t i = 0; i < specs.size(); ++i) {
        MakePatternField(specs[i], fields[i]);
        cases.push_back({specs[i].Name, &fields[i].A, &fields[i].B});
    }
    const auto peer = test::RunAstroalign(ORVETICA_TEST_PYTHON, ORVETICA_TEST_ASTROALIGN, cases);
    ASSERT_EQ(peer.size(), specs.size());
    int32_t ours = 0, theirs = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
        const TFieldSpec& fieldSpec = specs[i];
        const TField& field = fields[i];
        // The program's answer for the field: a similarity where one fits,
        // the mirror-mode triangles otherwise.
        const TOutcome o =
            fieldSpec.Mirror ? ByMirrorTriangles(field, fieldSpec) : BySegments(field, fieldSpec);
        const test::TPeerResult& r = peer.at(fieldSpec.Name);
        ours += o.Ok;
        theirs += r.Ok;
        if (!o.Ok || !r.Ok) continue;
        const test::TAffine a{r.M[0], r.M[1], r.M[2], r.M[3], r.M[4], r.M[5]};
        EXPECT_LT(CornerDistance(field, o.Map, a), 0.1) << fieldSpec.Name;
    }
    EXPECT_GE(ours, theirs);
    EXPECT_EQ(ours, static_cast<int32_t>(specs.size()));
}
#endif

} // namespace
} // namespace ov
