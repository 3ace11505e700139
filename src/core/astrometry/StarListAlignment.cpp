/*
 * Finds the transform that carries this star list onto another by comparing the patterns the stars
 * form. Each matcher adds both lists to a finder, calls Prepare and then Find, and accepts the
 * result only when the score passes a threshold. MatchSegments hands back the finder's shift and
 * its E and H terms, MatchTriangles fills two polynomials up to cubic order, and MatchToCatalog
 * uses the transform at once to copy catalogue data into this list's stars.
 */
#include "astrometry/StarAlignment.h"
#include "astrometry/TSegmentFinder.h"
#include "astrometry/TTriangleFinder.h"
#include "base/NumericHelpers.h"
#include "base/geometry/TPointPairList.h"
#include "base/geometry/TPoly2D.h"
#include "base/geometry/TransformFits.h"
#include "base/stars/TStarList.h"

#include <algorithm>
#include <memory>

namespace ov {

namespace {

// The finders' largest length: no upper limit in practice.
constexpr float kNoMaxLength = 1000000.0f;

// The finders' scale range from a tolerance in percent: 1/K .. K.
double ScaleLimit(int32_t percent)
{
    // 20 percent gives K = 1.2, a range of about 0.833 to 1.2. The lower clamp leaves a small
    // range around 1 even for a tolerance of 0.
    return ClampReal(percent / 100.0 + 1.0, 1.002, 1000000.0);
}

} // namespace

// The shortest triangle side as a share of the stars' extent, used by MatchTriangles when no image
// size is given. An extent of 1000 with 12 stars gives 150.
double MinSideFraction(int32_t count)
{
    if (count <= 9) return 0.1;
    if (count >= 20) return 0.2;
    return 0.15;
}

bool TStarList::MatchSegments(const TStarList& other, int32_t w, int32_t h, int32_t n, float maxRotation,
                              int32_t originMode, int32_t scalePercent, float& tx, float& ty, float& e,
                              float& hOut) const
{
    n = std::min(n, 35);
    double ox = 0.0, oy = 0.0;
    // The origin is subtracted from both lists, so tx and ty refer to it. Mode 1 halves in
    // integers and other nonzero modes take the pixel centre: a width of 100 gives 50 or 49.5, a
    // width of 101 gives 50 in both.
    if (originMode == 1) {
        ox = w / 2;
        oy = h / 2;
    } else if (originMode != 0) {
        ox = (w - 1) / 2.0;
        oy = (h - 1) / 2.0;
    }
    auto finder = std::make_unique<TSegmentFinder>();
    for (int32_t i = 0; i < Count(); ++i)
        finder->AddStarA(static_cast<float>(items_[i].Xc - ox), static_cast<float>(items_[i].Yc - oy), i);
    for (int32_t i = 0; i < other.Count(); ++i)
        finder->AddStarB(static_cast<float>(other.items_[i].Xc - ox),
                         static_cast<float>(other.items_[i].Yc - oy), i);
    const double k = ScaleLimit(scalePercent);
    // For a 1000 x 800 image the shortest segment is 320 pixels, and the last argument of Prepare
    // comes to 1.72.
    const float minLength = static_cast<float>(0.4 * std::min(w, h));
    finder->Prepare(n, minLength, n, minLength, kNoMaxLength, maxRotation,
                    static_cast<float>((w + h) / 2500.0 + 1.0));
    finder->Find(static_cast<float>(1.0 / k), static_cast<float>(k), false);

    // Very short lists cannot reach the usual score. With two stars counted on each side the
    // threshold drops to 1.5, so a score of 2 is enough.
    double threshold = 3.5;
    if (finder->CountA >= 1 && finder->CountA <= 3 && finder->CountB == finder->CountA)
        threshold = finder->CountA - 0.5;
    const bool matched = finder->Score > threshold;
    if (matched) finder->Refine();
    // The outputs are written on failure too, so they mean something only when the result is true.
    // Refine has to run before they are read.
    tx = finder->TX;
    ty = finder->TY;
    e = finder->E;
    hOut = finder->H;
    return matched;
}

double TStarList::MatchTriangles(const TStarList& other, int32_t w, int32_t h, int32_t n, float maxRotation,
                                 int32_t scalePercent, int32_t order, TPoly2D& p, TPoly2D& q) const
{
    n = std::min(n, 100);
    const int32_t countA = std::min(n, Count());
    const int32_t countB = std::min(n, other.Count());
    auto finder = std::make_unique<TTriangleFinder>();
    for (int32_t i = 0; i < countA; ++i)
        finder->AddStarA(items_[i].Xc, items_[i].Yc, i);
    for (int32_t i = 0; i < countB; ++i)
        finder->AddStarB(other.items_[i].Xc, other.items_[i].Yc, i);

    double minLengthA, minLengthB, tolerance;
    // Without an image size the extents of the stars used stand in for it. Extents of 900 and 1100
    // give w = h = 1000 and a tolerance of about 1.71; w and h also set the polynomials' size
    // below.
    if (w <= 0 || h <= 0) {
        const double extentA = Extent(countA);
        const double extentB = other.Extent(countB);
        w = h = RoundClamped(extentA + extentB) / 2;
        minLengthA = extentA * MinSideFraction(countA);
        minLengthB = extentB * MinSideFraction(countB);
        tolerance = (extentA + extentB) / 2800.0 + 1.0;
    } else {
        minLengthA = minLengthB = 0.4 * std::min(w, h);
        tolerance = (w + h) / 2000.0 + 1.0;
    }
    const int32_t triangleStars = std::min(n, 35);
    finder->Prepare(triangleStars, static_cast<float>(minLengthA), triangleStars,
                    static_cast<float>(minLengthB), kNoMaxLength, maxRotation, static_cast<float>(tolerance));
    const double k = ScaleLimit(scalePercent);
    finder->Find(static_cast<float>(1.0 / k), static_cast<float>(k), maxRotation,
                 static_cast<float>(tolerance), false, false, false);
    const double score = finder->Score;
    // Returns before p and q are touched, so on a result of 0 they still hold what the caller
    // passed in.
    if (score <= 4.5) return 0.0;

    const int32_t size = std::max(w, h);
    p.Init(size, order > 2);
    q.Init(size, order > 2);
    if (order <= 0) {
        finder->Refine();
        p.SetLinear(finder->E, finder->H, finder->TX);
        q.SetLinear(-finder->H, finder->E, finder->TY);
        return score;
    }
    // A higher order needs a better score to support its extra coefficients. With order 3
    // requested, a score of 6 gives a linear fit, 9 a quadratic and 12 a cubic one.
    const int32_t used = score < 7.5 ? 1 : score < 11.5 ? std::min(order, 2) : order;
    auto pairs = std::make_unique<TPointPairList>();
    for (int32_t i = 0; i < finder->Pairs.Count; ++i) {
        float xa, ya, xb, yb;
        finder->GetStarPair(finder->Pairs.A[i], finder->Pairs.B[i], xa, ya, xb, yb);
        // Both stars of a pair are normalised alike, after Init has set the size and before a fit
        // writes its result to p and q.
        pairs->Add(p.Normalize(xa), q.Normalize(ya), p.Normalize(xb), q.Normalize(yb));
    }
    if (used == 1)
        FitLinearTransform(*pairs, p, q);
    else if (used == 2)
        FitQuadraticTransform(*pairs, p, q);
    else
        FitCubicTransform(*pairs, p, q);
    return score;
}

bool TStarList::MatchToCatalog(const TStarList& catalogue, double maxDistance)
{
    const int32_t count = Count();
    // A list this short keeps its old reference flags, whereas a catalogue that is too short fails
    // only after they are cleared.
    if (count < 5) return false;
    ClearReferenceFlags();
    if (catalogue.Count() < 5) return false;
    // Lists of up to 29 stars need 5, those of 30 to 39 need 6, and longer ones 7.
    const int32_t required = ClampInt(count / 10 + 3, 5, 7);

    auto finder = std::make_unique<TSegmentFinder>();
    const int32_t countA = std::min(count, 30);
    const int32_t countB = std::min(catalogue.Count(), 30);
    for (int32_t i = 0; i < countA; ++i)
        finder->AddStarA(items_[i].Xc, items_[i].Yc, i);
    for (int32_t i = 0; i < countB; ++i)
        finder->AddStarB(catalogue.items_[i].Xc, catalogue.items_[i].Yc, i);
    finder->Prepare(countA, 10.0f, countB, 10.0f, kNoMaxLength, 180.0f, 2.0f);
    finder->Find(static_cast<float>(1.0 / 1.5), 1.5f, true);
    // Written as a negated comparison so that a score that is not a number is refused as well.
    if (!(finder->Score > required - 0.5)) return false;
    const double e = finder->E, h = finder->H;
    // The finder saw at most 30 stars, but the data goes to every star of this list that lands
    // within maxDistance of a catalogue star. The others keep their values with the flags cleared,
    // and the result is true even if none is that close.
    CopyCatalogDataByTransform(catalogue, e, h, finder->TX, -h, e, finder->TY, maxDistance);
    return true;
}

} // namespace ov
