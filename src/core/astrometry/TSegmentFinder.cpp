/*
 * Finds the shift, rotation and scale that lay one star set onto another by trying pairs of
 * segments. Prepare turns both sets into segment tables sorted by length and enters the B stars
 * into the accelerator. Find walks the two tables together, derives a transform from each pair
 * within the length and turn limits, and lets ScoreTransform add up how well the remaining A stars
 * land on B stars. The best transform stays in the members together with its star pairs, where
 * Refine picks it up. The stars must therefore be entered first, followed by Prepare, Find and
 * Refine in that order.
 */
#include "astrometry/TSegmentFinder.h"

#include "base/PlaneGeometry.h"
#include "base/Stopwatch.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace ov {

namespace {

constexpr int32_t kInsertionSortLimit = 16;

void InsertionSortByLength(TPatSegment* v, int32_t lo, int32_t hi)
{
    for (int32_t i = lo + 1; i <= hi; ++i) {
        const TPatSegment s = v[i];
        int32_t j = i - 1;
        while (j >= lo && v[j].Length > s.Length) {
            v[j + 1] = v[j];
            --j;
        }
        v[j + 1] = s;
    }
}

// Ascending by Length: quicksort with a median-of-three pivot, short ranges
// by insertion; recursion on the smaller part keeps the stack shallow.
void SortByLength(TPatSegment* v, int32_t lo, int32_t hi)
{
    // A set without segments arrives as the range 0..-1; it skips this loop, and the insertion
    // sort then does nothing.
    while (hi - lo + 1 > kInsertionSortLimit) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (v[mid].Length < v[lo].Length) std::swap(v[mid], v[lo]);
        if (v[hi].Length < v[lo].Length) std::swap(v[hi], v[lo]);
        if (v[hi].Length < v[mid].Length) std::swap(v[hi], v[mid]);
        // The pivot is copied by value because the swaps below may move its element. The three
        // swaps above leave v[lo] <= pivot <= v[hi], so both scans stop inside the range without a
        // bounds test.
        const int32_t pivot = v[mid].Length;
        int32_t i = lo;
        int32_t j = hi;
        while (i <= j) {
            while (v[i].Length < pivot)
                ++i;
            while (v[j].Length > pivot)
                --j;
            if (i <= j) {
                std::swap(v[i], v[j]);
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            SortByLength(v, lo, j);
            lo = i;
        } else {
            SortByLength(v, i, hi);
            hi = j;
        }
    }
    InsertionSortByLength(v, lo, hi);
}

// The angle of the segment run the other way.
int16_t TurnedAngle(int16_t angle)
{
    // Keeps the result within -180..180: 30 becomes -150, -30 becomes 150 and 0 becomes 180. With
    // unlimited rotation the reversed B segments thus carry 180 rather than 0, which Find still
    // accepts because its limit is then at least 180.
    return static_cast<int16_t>(angle > 0 ? angle - 180 : angle + 180);
}

} // namespace

TSegmentFinder::TSegmentFinder()
    : Accelerator(std::make_unique<TStarAccelerator>()), SegmentsA(kMaxSegmentsA + 1),
      SegmentsB(kMaxSegmentsB + 1)
{
    Clear();
}

void TSegmentFinder::Clear()
{
    ClearSets();
    SegmentCountA = 0;
    SegmentCountB = 0;
}

int16_t TSegmentFinder::SegmentAngle(double dx, double dy) const
{
    if (!rotationLimited_) return 0;
    return static_cast<int16_t>(RoundClamped(57.29578 * FastArcTan2Seg(dy, dx)));
}

void TSegmentFinder::MakeSegmentsA(int32_t n, double minLength)
{
    SegmentCountA = 0;
    // Each pair of stars is stored in one direction only, since the B table holds both directions.
    // 40 stars give 40 * 39 / 2 = 780 segments.
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = j + 1; k < n; ++k) {
            const double dx = static_cast<double>(StarsA[k].X) - StarsA[j].X;
            const double dy = static_cast<double>(StarsA[k].Y) - StarsA[j].Y;
            const double length = std::sqrt(dx * dx + dy * dy);
            // Two stars on one spot define no transform.
            if (length < minLength || length <= 0.0) continue;
            if (SegmentCountA >= kMaxSegmentsA) throw EOrvetica("MakeSegmentA max");
            SegmentsA[SegmentCountA++] = {RoundClamped(length), SegmentAngle(dx, dy), static_cast<uint8_t>(j),
                                          static_cast<uint8_t>(k)};
        }
    // Find depends on this order to skip B segments for good and to leave its inner loop early.
    SortByLength(SegmentsA.data(), 0, SegmentCountA - 1);
}

void TSegmentFinder::MakeSegmentsB(int32_t n, double minLength, double maxLength)
{
    SegmentCountB = 0;
    // Squared limits let rejected pairs go without a square root.
    const double min2 = minLength * minLength;
    const double max2 = maxLength * maxLength;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = j + 1; k < n; ++k) {
            const TPatternStar& a = StarsB[j];
            const TPatternStar& b = StarsB[k];
            const double dx = static_cast<double>(b.X) - a.X;
            const double dy = static_cast<double>(b.Y) - a.Y;
            const double length2 = dx * dx + dy * dy;
            if (length2 < min2 || length2 > max2) continue;
            // Room for both directions is checked before either is written, so a segment never
            // enters the table without its reverse.
            if (SegmentCountB + 2 > kMaxSegmentsB) throw EOrvetica("MakeSegmentB");
            const int32_t length = RoundClamped(std::sqrt(length2));
            const int16_t angle = SegmentAngle(dx, dy);
            SegmentsB[SegmentCountB++] = {length, angle, static_cast<uint8_t>(j), static_cast<uint8_t>(k)};
            SegmentsB[SegmentCountB++] = {length, TurnedAngle(angle), static_cast<uint8_t>(k),
                                          static_cast<uint8_t>(j)};
        }
    SortByLength(SegmentsB.data(), 0, SegmentCountB - 1);
}

void TSegmentFinder::Prepare(int32_t na, float minLenA, int32_t nb, float minLenB, float maxLenB,
                             float maxRotation, float tolerance)
{
    if (na <= 0) na = CountA;
    na = std::min({na, CountA, kMaxSetStars});
    if (na <= 4) minLenA *= 0.01f;
    // Must be set before any segment is made, because SegmentAngle reads it and gives 0 when
    // rotation is free.
    rotationLimited_ = maxRotation < 179.5f;
    MakeSegmentsA(na, minLenA);
    // The second run starts again from zero and replaces the first table. Five stars with a
    // minimum of 200 that give only 6 segments are tried again with 20.
    if (SegmentCountA < 3 * na && SegmentCountA < 10 && na > 4) MakeSegmentsA(na, minLenA * 0.1f);

    MaxRotation = maxRotation;
    Tolerance = std::min(tolerance, kMaxTolerance);
    // The grid takes the tolerance as given: its radius stops at 15 pixels
    // anyway.
    EnterStarsB(*Accelerator, tolerance);

    if (nb <= 0) nb = CountB;
    nb = std::min({nb, CountB, kMaxSetStars});
    if (nb <= 4) minLenB *= 0.01f;
    MakeSegmentsB(nb, minLenB, maxLenB);
    // The B count includes both directions, so fewer than 10 means at most four star pairs.
    if (SegmentCountB < 6 * nb && SegmentCountB < 10 && nb > 4) MakeSegmentsB(nb, minLenB * 0.1f, maxLenB);
}

void TSegmentFinder::CopyTempStars(int32_t star1, int32_t star2)
{
    tempCount_ = 0;
    for (int32_t i = 0; i < CountA; ++i) {
        if (i == star1 || i == star2) continue;
        tempStars_[tempCount_++] = {StarsA[i].X, StarsA[i].Y, i};
    }
    // Fails when the segment's ends are not two different stars of the current set, for example
    // when set A has shrunk since Prepare.
    if (tempCount_ != CountA - 2) throw EOrvetica("CopyTempStars");
}

float TSegmentFinder::ScoreTransform(const TSimilarity& t, TStarPairs& trial) const
{
    const double tol = Tolerance;
    // With a Tolerance of 2 the weight is 0.2 / 2.2 = 0.091: a landing with u = 0 adds 1, one with
    // u = 2 adds 1 - 2.4 * 0.091 = 0.78.
    const double weight = 0.2 / (tol * 1.1);
    double score = 2.0;
    for (int32_t i = 0; i < tempCount_; ++i) {
        const TTempStar& a = tempStars_[i];
        double x, y, u;
        t.Apply(a.X, a.Y, x, y);
        const int32_t b = LandingStar(*Accelerator, x, y, tol, u);
        if (b < 0) continue;
        trial.Add(a.Number, b);
        score += 1.0 - (u + 0.1 * u * u) * weight;
    }
    return static_cast<float>(score);
}

void TSegmentFinder::Find(float scaleMin, float scaleMax, bool allowFlip)
{
    StartSearch(scaleMin, scaleMax);
    const int32_t maxTurn = RoundClamped(MaxRotation);
    const bool foldFlip = maxTurn < 46 && allowFlip;

    TStarPairs trial;
    int32_t start = 0;
    for (int32_t ia = 0; ia < SegmentCountA; ++ia) {
        const TPatSegment& sa = SegmentsA[ia];
        CopyTempStars(sa.Star1, sa.Star2);
        const TPatternStar& p1 = StarsA[sa.Star1];
        const TPatternStar& p2 = StarsA[sa.Star2];
        // A length of 500 with scales 1/1.02 to 1.02 accepts B lengths from 490 to 510.
        const int32_t lo = RoundClamped(sa.Length * static_cast<double>(scaleMin));
        const int32_t hi = RoundClamped(sa.Length * static_cast<double>(scaleMax));
        for (int32_t ib = start; ib < SegmentCountB; ++ib) {
            const TPatSegment& sb = SegmentsB[ib];
            if (sb.Length < lo) {
                // The A segments come in order of length: no later one
                // reaches this B segment either.
                start = ib + 1;
                continue;
            }
            if (sb.Length > hi) break;
            // The difference can pass 180 across the -180/180 seam: 170 and -175 differ by 345,
            // which is a turn of 15. With foldFlip a turn of 178 then counts as 2.
            int32_t turn = std::abs(sb.Angle - sa.Angle);
            if (turn > 180) turn = 360 - turn;
            if (foldFlip && turn > 90) turn = 180 - turn;
            if (turn > maxTurn) continue;

            const TPatternStar& q1 = StarsB[sb.Star1];
            const TPatternStar& q2 = StarsB[sb.Star2];
            TSimilarity t;
            SimilarityFromTwoPairs(p1.X, p1.Y, q1.X, q1.Y, p2.X, p2.Y, q2.X, q2.Y, t.E, t.H, t.TX, t.TY);
            trial.Clear();
            trial.Add(sa.Star1, sb.Star1);
            trial.Add(sa.Star2, sb.Star2);
            const float score = ScoreTransform(t, trial);
            // On equal scores the earlier pair stays. Transform, segments and Pairs are replaced
            // together so that they describe the same match.
            if (score > Score) {
                Score = score;
                TX = t.TX;
                TY = t.TY;
                E = t.E;
                H = t.H;
                BestSegmentA = sa;
                BestSegmentB = sb;
                Pairs = trial;
            }
        }
    }
}

void TSegmentFinder::Refine()
{
    const auto start = std::chrono::steady_clock::now();
    RefinePairs();
    // Timed on its own clock: the process-wide stopwatch would sleep first
    // and is not for several threads, and alignment runs this per frame.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Whole milliseconds with the fraction cut off, so a run shorter than one reports 0.
    ReportTimingValue("_opt_", elapsed.count());
}

} // namespace ov
