/*
 * Finds the transformation that lays star set A on star set B by comparing triangles of similar
 * shape. Prepare, called once both sets are filled, builds the triangles of each and indexes the
 * stars and triangles of B. Find then takes each triangle of A, looks up those of B with nearly
 * the same side ratios, and has ScorePair turn every acceptable pair into a trial projection. The
 * trial that brings the most stars of A close to stars of B stays in Score, Pairs and the
 * coefficients, for Refine to work on.
 */
#include "astrometry/TTriangleFinder.h"

#include "astrometry/StarListMatching.h"
#include "base/PlaneGeometry.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ov {

namespace {

constexpr double kSin60 = 0.86602540378443865;
// The least distance of the y of a triangle's P and Q for the affine solution.
constexpr float kMinVertexDy = 0.0105f;

double Distance(const TPatternStar& a, const TPatternStar& b)
{
    const double dx = static_cast<double>(b.X) - a.X;
    const double dy = static_cast<double>(b.Y) - a.Y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

TTriangleFinder::TTriangleFinder()
    : StarAccelerator(std::make_unique<TStarAccelerator>()),
      TriangleAccelerator(std::make_unique<TTriangleAccelerator>()), TrianglesA(kMaxTriangles + 1),
      TrianglesB(kMaxTriangles + 1)
{
    Clear();
}

void TTriangleFinder::Clear()
{
    ClearSets();
    TriangleCountA = 0;
    TriangleCountB = 0;
    TriangleAccelerator->Clear();
}

// Adds made-up stars to a set too small to give several triangles: 3 become 6 and 2 become 4. Each
// carries the Id of the star it derives from. Other counts, or a capacity too small, leave the set
// unchanged.
void TTriangleFinder::CompleteSmallSet(TPatternStar* stars, int32_t& count, int32_t capacity) const
{
    if (count == 3 && !Mirror && capacity >= 6) {
        // A copy turned slightly about the centroid gives the lone triangle
        // neighbours of nearly its own shape.
        const double cx = (static_cast<double>(stars[0].X) + stars[1].X + stars[2].X) / 3.0;
        const double cy = (static_cast<double>(stars[0].Y) + stars[1].Y + stars[2].Y) / 3.0;
        const double c = std::cos(0.05);
        const double s = std::sin(0.05);
        for (int32_t i = 0; i < 3; ++i) {
            const double x = stars[i].X - cx;
            const double y = stars[i].Y - cy;
            stars[count++] = {static_cast<float>(x * c + y * s + cx), static_cast<float>(-x * s + y * c + cy),
                              stars[i].Id};
        }
    } else if (count == 2 && capacity >= 4) {
        // Each new star lies 0.4 of the separation in from one end, turned 0.1 radian off the line
        // so that the triangles have an area: (0, 0) and (100, 0) add about (39.8, -4) and (60.2,
        // 4).
        const double vx = 0.4 * (static_cast<double>(stars[1].X) - stars[0].X);
        const double vy = 0.4 * (static_cast<double>(stars[1].Y) - stars[0].Y);
        const double c = std::cos(0.1);
        const double s = std::sin(0.1);
        const double g = vx * c + vy * s;
        const double h = -vx * s + vy * c;
        const TPatternStar s0 = stars[0];
        const TPatternStar s1 = stars[1];
        stars[count++] = {static_cast<float>(s0.X + g), static_cast<float>(s0.Y + h), s0.Id};
        stars[count++] = {static_cast<float>(s1.X - g), static_cast<float>(s1.Y - h), s1.Id};
    }
}

int32_t TTriangleFinder::Triangulate(const TPatternStar* stars, int32_t n, double minLength, double maxLength,
                                     std::vector<TPatTriangle>& triangles)
{
    TPairTable& table = pairTable_;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) {
            const float d = static_cast<float>(Distance(stars[i], stars[j]));
            table.Distance[i][j] = d;
            table.Distance[j][i] = d;
            if (rotationLimited_) {
                const int32_t dir =
                    RoundClamped(10.0 * PointAngleDeg(static_cast<double>(stars[j].X) - stars[i].X,
                                                      static_cast<double>(stars[j].Y) - stars[i].Y));
                table.Direction[i][j] = dir;
                // The opposite direction in tenths of a degree, kept within half a turn either
                // way: 300 becomes -1500 and -300 becomes 1500.
                table.Direction[j][i] = dir >= 0 ? dir - 1800 : dir + 1800;
            }
        }

    int32_t count = 0;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = j + 1; k < n; ++k)
            for (int32_t l = k + 1; l < n; ++l) {
                const double jk = table.Distance[j][k];
                const double jl = table.Distance[j][l];
                const double kl = table.Distance[k][l];
                if (jk > maxLength || jl > maxLength || kl > maxLength) continue;
                // Drops the triangle only when all three sides are too short, whereas a single
                // side above maxLength is enough in the test before.
                if (jk < minLength && jl < minLength && kl < minLength) continue;
                int32_t v, p, q;
                // The apex v is chosen to face the longest side, which thus runs between p and q;
                // of equal sides, kl is preferred.
                if (!(jk > kl) && !(jl > kl)) {
                    v = j, p = k, q = l;
                } else if (jl > jk) {
                    v = k, p = l, q = j;
                } else {
                    v = l, p = j, q = k;
                }
                const TPatternStar& sv = stars[v];
                const double cross = (static_cast<double>(stars[p].X) - sv.X) * (stars[q].Y - sv.Y) -
                                     (static_cast<double>(stars[p].Y) - sv.Y) * (stars[q].X - sv.X);
                // The order of p and q must follow from the shape alone, or the ratios of matching
                // triangles would not agree. Without Mirror, both sets get the same sense of
                // rotation, so a reflected triangle has its ratios exchanged. With Mirror, the
                // longer leg comes first, which a reflection does not alter.
                if (Mirror) {
                    if (table.Distance[v][q] > table.Distance[v][p]) std::swap(p, q);
                } else if (cross > 0.0) {
                    std::swap(p, q);
                }
                const double vp = table.Distance[v][p];
                const double vq = table.Distance[v][q];
                // As the longest side is no shorter than these legs, this also keeps the divisions
                // below away from zero.
                if (vp < 3.0 || vq < 3.0) continue;
                if (count >= kMaxTriangles) throw EOrvetica("MakeTriangles max");
                const double longest = table.Distance[p][q];
                TPatTriangle& t = triangles[count++];
                // Stored doubled to keep half units: 50.3 becomes 101. The ratios are in
                // ten-thousandths, so sides 30, 40 and 50 give 6000 and 8000, and no leg can
                // exceed 10000.
                t.Long2 = RoundClamped(2.0 * longest);
                t.Angle = static_cast<int16_t>(rotationLimited_ ? table.Direction[q][p] : 0);
                t.Ratio1 = static_cast<int16_t>(RoundClamped(10000.0 * vp / longest));
                t.Ratio2 = static_cast<int16_t>(RoundClamped(10000.0 * vq / longest));
                // The area as a percentage of an equilateral triangle on the longest side: 100 for
                // an equilateral one, near 0 for a flat one. ScorePair uses it to choose the kind
                // of solution.
                t.Area = static_cast<uint8_t>(
                    Mirror
                        ? std::min(RoundClamped(100.0 * std::fabs(cross) / (longest * longest * kSin60)), 255)
                        : 0);
                t.Apex = static_cast<uint8_t>(v);
                t.StarP = static_cast<uint8_t>(p);
                t.StarQ = static_cast<uint8_t>(q);
            }
    return count;
}

int32_t TTriangleFinder::TriangulateSet(const TPatternStar* stars, int32_t n, double minLength,
                                        double maxLength, std::vector<TPatTriangle>& triangles)
{
    int32_t count = Triangulate(stars, n, minLength, maxLength, triangles);
    // The second pass starts again at slot 0 and replaces the first. Above 5 stars 3 * n is at
    // least 18, so the limit of 10 decides; smaller sets had their minimum lowered in Prepare.
    if (count < 3 * n && count < 10 && n > 5)
        count = Triangulate(stars, n, minLength * 0.1, maxLength, triangles);
    return count;
}

void TTriangleFinder::Prepare(int32_t na, float minLenA, int32_t nb, float minLenB, float maxLenB,
                              float maxRotation, float tolerance)
{
    CompleteSmallSet(StarsA.data(), CountA, kMaxStarsA);
    CompleteSmallSet(StarsB.data(), CountB, kMaxStarsB);
    // Must be set before the triangulation, which records directions only under a limit and
    // otherwise stores angle 0.
    rotationLimited_ = maxRotation < 179.5f;

    if (na <= 0) na = CountA;
    na = std::min({na, CountA, kMaxSetStars});
    if (na <= 5) minLenA *= 0.01f;
    TriangleCountA = TriangulateSet(StarsA.data(), na, minLenA, 1000000.0, TrianglesA);

    if (nb <= 0) nb = CountB;
    nb = std::min({nb, CountB, kMaxSetStars});
    if (nb <= 5) minLenB *= 0.01f;
    TriangleCountB = TriangulateSet(StarsB.data(), nb, minLenB, maxLenB, TrianglesB);

    EnterStarsB(*StarAccelerator, tolerance);
    // Entries are indices into TrianglesB, so those of an earlier set would point at the wrong
    // triangles.
    TriangleAccelerator->Clear();
    for (int32_t i = 0; i < TriangleCountB; ++i)
        TriangleAccelerator->AddTriangle(TrianglesB[i].Ratio1, TrianglesB[i].Ratio2, i);
}

double TTriangleFinder::ScoreProjection(const double (&m)[6], int32_t skip1, int32_t skip2, int32_t skip3,
                                        double tolerance, TStarPairs& trial) const
{
    const double weight = PenaltyWeight;
    double score = 0.0;
    // Runs over the whole of set A, including stars beyond those used for triangles. The skipped
    // ones are vertices that the projection fits by construction and the caller has already
    // counted.
    for (int32_t i = 0; i < CountA; ++i) {
        if (i == skip1 || i == skip2 || i == skip3) continue;
        const TPatternStar& a = StarsA[i];
        double u;
        const int32_t b = LandingStar(*StarAccelerator, m[0] * a.X + m[1] * a.Y + m[2],
                                      m[3] * a.X + m[4] * a.Y + m[5], tolerance, u);
        if (b < 0) continue;
        trial.Add(i, b);
        const double r = u / tolerance;
        // A hit counts nearly 1 whatever its miss: at weight 1/8 it gives 0.969 at half the
        // tolerance and 0.875 at the full one. The number of hits therefore weighs far more than
        // their closeness.
        score += 1.0 - r * r * weight;
    }
    return score;
}

void TTriangleFinder::ScorePair(const TPatTriangle& a, const TPatTriangle& b, double tolerance,
                                TStarPairs& trial)
{
    trial.Clear();
    trial.Add(a.StarP, b.StarP);
    trial.Add(a.StarQ, b.StarQ);
    double m[6];
    double score;
    const bool affine = Mirror && a.Area > 30;
    if (affine) {
        const TPatternStar& p = StarsA[a.StarP];
        TPatternStar& q = StarsA[a.StarQ];
        // Changes the star in StarsA itself, so later trials see the moved position too: with p.Y
        // = 100, a q.Y of 100.005 becomes about 100.0105.
        if (std::fabs(q.Y - p.Y) < kMinVertexDy) q.Y = q.Y >= p.Y ? p.Y + kMinVertexDy : p.Y - kMinVertexDy;
        const TPatternStar& v = StarsA[a.Apex];
        const TPatternStar& vb = StarsB[b.Apex];
        const TPatternStar& pb = StarsB[b.StarP];
        const TPatternStar& qb = StarsB[b.StarQ];
        const double sx[3] = {v.X, p.X, q.X};
        const double sy[3] = {v.Y, p.Y, q.Y};
        const double dx[3] = {vb.X, pb.X, qb.X};
        const double dy[3] = {vb.Y, pb.Y, qb.Y};
        if (!AffineFromThreePairs(sx, sy, dx, dy, m)) return;
        trial.Add(a.Apex, b.Apex);
        score = 3.0 + ScoreProjection(m, a.StarP, a.StarQ, a.Apex, tolerance, trial);
    } else {
        const TPatternStar& p = StarsA[a.StarP];
        const TPatternStar& q = StarsA[a.StarQ];
        TSimilarity t;
        SimilarityFromTwoPairs(p.X, p.Y, StarsB[b.StarP].X, StarsB[b.StarP].Y, q.X, q.Y, StarsB[b.StarQ].X,
                               StarsB[b.StarQ].Y, t.E, t.H, t.TX, t.TY);
        m[0] = t.E;
        m[1] = t.H;
        m[2] = t.TX;
        m[3] = -t.H;
        m[4] = t.E;
        m[5] = t.TY;
        // Two vertices fix a similarity, so the base is 2 and the apex is not skipped: it has to
        // land on a star like the rest. The affine case fits all three and starts from 3.
        score = 2.0 + ScoreProjection(m, a.StarP, a.StarQ, -1, tolerance, trial);
    }
    const float trialScore = static_cast<float>(score);
    // Written as a negation so that a NaN score is refused as well. The small amount added on
    // storing makes a later trial beat the best by a margin, so among equals the first one stays.
    if (!(trialScore > Score)) return;
    Score = trialScore + 0.00001f;
    Pairs = trial;
    TX = static_cast<float>(m[2]);
    TY = static_cast<float>(m[5]);
    E = static_cast<float>(m[0]);
    H = static_cast<float>(m[1]);
    BestTriangleA = a;
    BestTriangleB = b;
    BestIsAffine = affine;
}

void TTriangleFinder::Find(float scaleMin, float scaleMax, float maxRotation, float tolerance, bool allowFlip,
                           bool useScan, bool lightPenalty)
{
    PenaltyWeight = lightPenalty ? 1.0f / 12.0f : 1.0f / 8.0f;
    BestTriangleA = TrianglesA[0];
    BestTriangleB = TrianglesB[0];
    BestIsAffine = false;
    StartSearch(scaleMin, scaleMax);
    const double tol = std::min(tolerance, kMaxTolerance);
    const int32_t maxTurn = RoundClamped(maxRotation * 10.0);
    // Treats a half turn as no turn when the limit is 45 degrees or less: a difference of 1750
    // tenths folds to 50 and passes a limit of 100.
    const bool foldFlip = maxTurn <= 450 && allowFlip;

    TStarPairs trial;
    for (int32_t ia = 0; ia < TriangleCountA; ++ia) {
        // A copy: the affine solution may move a stored vertex of set A.
        const TPatTriangle a = TrianglesA[ia];
        // Bounds for the longest side in B, in the same doubled units: 200 with scales 0.9 to 1.1
        // admits 180 to 220.
        const int32_t lo = RoundClamped(a.Long2 * static_cast<double>(scaleMin));
        const int32_t hi = RoundClamped(a.Long2 * static_cast<double>(scaleMax));
        const uint16_t* cell = nullptr;
        const int32_t candidates =
            useScan ? TriangleCountB : TriangleAccelerator->GetCell(a.Ratio1, a.Ratio2, cell);
        for (int32_t c = 0; c < candidates; ++c) {
            const TPatTriangle& b = TrianglesB[useScan ? c : cell[c]];
            if (b.Long2 < lo || b.Long2 > hi) continue;
            if (std::abs(b.Ratio1 - a.Ratio1) > kRatioReach || std::abs(b.Ratio2 - a.Ratio2) > kRatioReach)
                continue;
            int32_t turn = std::abs(a.Angle - b.Angle);
            // Takes the shorter way round: angles 1700 and -1700 differ by 3400, which is a turn
            // of 200.
            if (turn > 1800) turn = 3600 - turn;
            if (foldFlip && turn > 900) turn = 1800 - turn;
            // Angles are all 0 when Prepare was given no real rotation limit, so a limit passed
            // only to Find has no effect.
            if (turn <= maxTurn) ScorePair(a, b, tol, trial);
        }
    }
}

bool TTriangleFinder::Refine()
{
    return RefinePairs();
}

void TTriangleFinder::GetStarPair(int32_t a, int32_t b, float& xa, float& ya, float& xb, float& yb) const
{
    // Throws before any output is written, so the caller's variables keep their values on a bad
    // index.
    if (a < 0 || a >= CountA || b < 0 || b >= CountB) throw EOrvetica("GetStarPair");
    xa = StarsA[a].X;
    ya = StarsA[a].Y;
    xb = StarsB[b].X;
    yb = StarsB[b].Y;
}

} // namespace ov
