/*
 * Holds the steps shared by the pattern finders: collecting two star sets, looking up which B star
 * a projected A star lands on, and polishing the resulting similarity transform. EnterStarsB must
 * run on the current B set before LandingStar or RefinePairs, because it fills both the
 * accelerator and the bounding box they rely on. Polishing is a descent on a fixed grid of small
 * steps, judged by the summed distances of the matched pairs.
 */
#include "astrometry/StarPatterns.h"

#include "astrometry/StarAccelerators.h"
#include "base/geometry/TPointPairList.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

// The position in the array, not Id, is the star number that Pairs and the accelerator refer to.
void TPatternFinder::AddStarA(float x, float y, int32_t id)
{
    if (CountA >= kMaxStarsA) return;
    StarsA[CountA++] = {x, y, id};
}

void TPatternFinder::AddStarB(float x, float y, int32_t id)
{
    if (CountB >= kMaxStarsB) return;
    StarsB[CountB++] = {x, y, id};
}

void TPatternFinder::ClearSets()
{
    CountA = 0;
    CountB = 0;
    Score = 0.0f;
}

void TPatternFinder::StartSearch(float scaleMin, float scaleMax)
{
    // The old result is wiped before the limits are checked, so a raised exception leaves no
    // earlier match behind. The negated range tests also reject NaN.
    Score = 0.0f;
    Pairs.Clear();
    TX = TY = E = H = 0.0f;
    if (!(scaleMin >= 0.01f && scaleMin <= 0.999f)) throw EOrvetica("Find scale min");
    if (!(scaleMax >= 1.001f && scaleMax <= 100.0f)) throw EOrvetica("Find scale max");
}

void TPatternFinder::EnterStarsB(TStarAccelerator& accelerator, double tolerance)
{
    // The box starts inside out; with no B stars it stays so, and LandingStar then turns down
    // every position.
    MinX = MinY = 1e30f;
    MaxX = MaxY = -1e30f;
    accelerator.Clear();
    for (int32_t i = 0; i < CountB; ++i) {
        const TPatternStar& s = StarsB[i];
        MinX = std::min(MinX, s.X);
        MaxX = std::max(MaxX, s.X);
        MinY = std::min(MinY, s.Y);
        MaxY = std::max(MaxY, s.Y);
        accelerator.AddStar(RoundClamped(s.X), RoundClamped(s.Y), i, tolerance);
    }
}

int32_t TPatternFinder::LandingStar(const TStarAccelerator& accelerator, double x, double y, double tolerance,
                                    double& u) const
{
    if (x < MinX - tolerance || x > MaxX + tolerance || y < MinY - tolerance || y > MaxY + tolerance)
        return -1;
    int32_t block;
    const int32_t count = accelerator.GetBlock(RoundClamped(x), RoundClamped(y), block);
    for (int32_t c = 0; c < count; ++c) {
        const int32_t b = accelerator.BlockStars[block][c];
        const double dx = StarsB[b].X - x;
        const double dy = StarsB[b].Y - y;
        // The axis test spares the square root but is not enough alone: with a tolerance of 3,
        // offsets of 2.5 and 2.5 pass it, yet their distance is 3.54. U is meaningful only when a
        // star is returned.
        if (!(std::fabs(dy) <= tolerance && std::fabs(dx) <= tolerance)) continue;
        u = std::sqrt(dx * dx + dy * dy);
        if (u <= tolerance) return b;
    }
    return -1;
}

bool TPatternFinder::RefinePairs()
{
    std::array<TPointPair, TStarPairs::kCapacity> pairs;
    for (int32_t i = 0; i < Pairs.Count; ++i) {
        const TPatternStar& a = StarsA[Pairs.A[i]];
        const TPatternStar& b = StarsB[Pairs.B[i]];
        pairs[i] = {a.X, a.Y, b.X, b.Y};
    }
    // Scales the E and H steps to the size of the field: bounds 0..1000 and 0..800 give 900, so a
    // step of 0.01 / 900 shifts a point at coordinate 900 by about 0.01, like a TX step.
    const double spread = (std::fabs(MinX) + std::fabs(MaxX) + std::fabs(MinY) + std::fabs(MaxY)) / 2.0;
    TSimilarity t = Transform();
    const bool moved =
        RefineSimilarity({pairs.data(), static_cast<size_t>(Pairs.Count)}, spread, t, kRefineSteps);
    TX = t.TX;
    TY = t.TY;
    E = t.E;
    H = t.H;
    return moved;
}

double FastArcTan2Seg(double y, double x)
{
    // The small addend keeps both divisions defined at the origin, where c becomes 1 and the
    // result pi/2.
    const double b = std::fabs(y) + 1e-9;
    double c;
    double a;
    if (x > 0.0) {
        c = (x - b) / (x + b);
        a = std::numbers::pi / 4.0;
    } else {
        c = (x + b) / (b - x);
        a = 3.0 * std::numbers::pi / 4.0;
    }
    a += (0.18209 * c * c - 0.967488) * c;
    return y < 0.0 ? -a : a;
}

double PointAngleDeg(double dx, double dy)
{
    return 57.29577951308232 * FastArcTan2Seg(dy, dx);
}

namespace {

double SumOfDistancePowers(std::span<const TPointPair> pairs, double tx, double ty, double e, double h)
{
    double sum = 0.0;
    for (const TPointPair& p : pairs) {
        const double dx = e * p.X1 + h * p.Y1 + tx - p.X2;
        const double dy = -h * p.X1 + e * p.Y1 + ty - p.Y2;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The power 1.5 lets a poorly matched pair weigh less than squares would: a distance of 4
        // adds 8 instead of 16.
        sum += d * std::sqrt(d);
    }
    return sum;
}

} // namespace

bool RefineSimilarityStep(std::span<const TPointPair> pairs, double spread, TSimilarity& t)
{
    if (pairs.empty() || !(spread > 0.0)) return false;
    constexpr double kShiftStep = 0.01;
    const double s = 0.01 / spread;
    // Any finite sum beats this start value. If no sum is finite, the four indexes stay 0 and the
    // step reports no move.
    double best = HUGE_VAL;
    int32_t bestI = 0, bestJ = 0, bestK = 0, bestL = 0;
    for (int32_t l = -1; l <= 1; ++l)
        for (int32_t k = -1; k <= 1; ++k)
            for (int32_t j = -1; j <= 1; ++j)
                for (int32_t i = -1; i <= 1; ++i) {
                    const double sum = SumOfDistancePowers(pairs, t.TX + i * kShiftStep,
                                                           t.TY + j * kShiftStep, t.E + k * s, t.H + l * s);
                    if (sum < best) {
                        best = sum;
                        bestI = i;
                        bestJ = j;
                        bestK = k;
                        bestL = l;
                    }
                }
    if (bestI == 0 && bestJ == 0 && bestK == 0 && bestL == 0) return false;
    t.TX = static_cast<float>(t.TX + bestI * kShiftStep);
    t.TY = static_cast<float>(t.TY + bestJ * kShiftStep);
    t.E = static_cast<float>(t.E + bestK * s);
    t.H = static_cast<float>(t.H + bestL * s);
    return true;
}

bool RefineSimilarity(std::span<const TPointPair> pairs, double spread, TSimilarity& t, int32_t maxSteps)
{
    bool moved = false;
    // Each step changes TX and TY by at most 0.01, so the finders' 50 steps can correct a shift by
    // about half a pixel and no more.
    for (int32_t step = 0; step < maxSteps; ++step) {
        moved = RefineSimilarityStep(pairs, spread, t);
        if (!moved) break;
    }
    return moved;
}

} // namespace ov
