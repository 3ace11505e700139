#include "astrometry/StarPatterns.h"

#include "base/geometry/TPointPairList.h"

#include <cmath>
#include <numbers>

namespace ov {

double FastArcTan2Seg(double y, double x)
{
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
    for (int32_t step = 0; step < maxSteps; ++step) {
        moved = RefineSimilarityStep(pairs, spread, t);
        if (!moved) break;
    }
    return moved;
}

} // namespace ov
