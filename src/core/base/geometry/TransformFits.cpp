/*
 * Fits polynomial transforms to weighted point pairs by repeated linear least squares. Each public
 * fit calls one shared loop with its term count and number of rounds; the loop solves X and then Y
 * with the same weights, then reweights the pairs from both results. The order of terms in
 * PolyTerms must match the order in which a solution is stored.
 */
#include "base/geometry/TransformFits.h"

#include "base/TAMatrix.h"
#include "base/geometry/TPointPairList.h"
#include "base/geometry/TPoly2D.h"

#include <cmath>
#include <cstdint>

namespace ov {

namespace {

// Term counts, which are also the fewest pairs a fit takes.
constexpr int32_t kLinearTerms = 3;
constexpr int32_t kQuadraticTerms = 6;
constexpr int32_t kCubicTerms = 10;

void BuildDesign(bool useX, const TPointPairList& pairs, TAMatrix& rhs, TAMatrix& design,
                 const std::vector<double>& weights, int32_t terms, bool cubic)
{
    const int32_t count = pairs.Count();
    design.SetSize(terms, count);
    rhs.SetSize(count, 1);
    TPolyTerms values{};
    for (int32_t i = 0; i < count; ++i) {
        const TPointPair& pair = pairs.Get(i);
        // Both sides are scaled by the root because the solver minimises squared errors: a weight
        // of 4 gives a factor of 2, which counts the pair's squared error four times. Weights must
        // not be negative.
        const double factor = std::sqrt(weights[i]);
        PolyTerms(pair.X1, pair.Y1, cubic, values);
        for (int32_t k = 0; k < terms; ++k)
            design.Put(k, i, values[k] * factor);
        rhs.Put(i, 0, (useX ? pair.X2 : pair.Y2) * factor);
    }
}

// Solves one axis and stores the coefficients in Poly, in the order c0, cx,
// cy, cxx, cyy, cxy, cxxx, cyyy, cxxy, cxyy; false when the normal matrix is
// singular or the solution not finite.
bool FitTransformAxis(bool useX, const TPointPairList& pairs, const std::vector<double>& weights,
                      int32_t terms, TPoly2D& poly)
{
    TAMatrix design;
    TAMatrix rhs;
    BuildDesign(useX, pairs, rhs, design, weights, terms, terms == kCubicTerms);
    if (!design.SolveLeastSquares(rhs, true)) return false;
    // Slot k receives the coefficient of terms[k] in PolyTerms; index 5, for example, is xy and
    // goes to cxy.
    double* const slots[kCubicTerms] = {&poly.c0,  &poly.cx,   &poly.cy,   &poly.cxx,  &poly.cyy,
                                        &poly.cxy, &poly.cxxx, &poly.cyyy, &poly.cxxy, &poly.cxyy};
    for (int32_t k = 0; k < terms; ++k) {
        const double value = rhs.Get(k, 0);
        // Coefficients before a non-finite one are already stored by then, so the caller passes a
        // working copy.
        if (!std::isfinite(value)) return false;
        *slots[k] = value;
    }
    if (terms == kQuadraticTerms) poly.cubic = false;
    if (terms == kCubicTerms) poly.cubic = true;
    return true;
}

bool FitTransform(const TPointPairList& pairs, int32_t terms, int32_t rounds, TPoly2D& px, TPoly2D& py)
{
    if (pairs.Count() < terms) return false;
    // Working copies keep px and py unchanged when a later round fails, or when X solves and Y
    // does not.
    TPoly2D fitX = px;
    TPoly2D fitY = py;
    std::vector<double> weights(pairs.Count(), 1.0);
    for (int32_t round = 0; round < rounds; ++round) {
        if (!FitTransformAxis(true, pairs, weights, terms, fitX)) return false;
        if (!FitTransformAxis(false, pairs, weights, terms, fitY)) return false;
        // Needs both axes of this round, because a pair has one weight that serves X and Y alike.
        // Residual 0 gives a weight of about 6.0, residual 1 about 0.019.
        pairs.ComputeWeights(fitX, fitY, weights);
    }
    px = fitX;
    py = fitY;
    return true;
}

} // namespace

void PolyTerms(double x, double y, bool cubic, TPolyTerms& terms)
{
    terms[0] = 1.0;
    terms[1] = x;
    terms[2] = y;
    terms[3] = x * x;
    terms[4] = y * y;
    terms[5] = x * y;
    // Entries 6 to 9 keep their old contents here, so readers must stop after six terms.
    if (!cubic) return;
    terms[6] = x * x * x;
    terms[7] = y * y * y;
    terms[8] = x * x * y;
    terms[9] = x * y * y;
}

void BuildLinearDesign(bool useX, const TPointPairList& pairs, TAMatrix& rhs, TAMatrix& design,
                       const std::vector<double>& weights)
{
    BuildDesign(useX, pairs, rhs, design, weights, kLinearTerms, false);
}

void BuildPolyDesign(bool useX, const TPointPairList& pairs, TAMatrix& rhs, TAMatrix& design,
                     const std::vector<double>& weights, bool cubic)
{
    BuildDesign(useX, pairs, rhs, design, weights, cubic ? kCubicTerms : kQuadraticTerms, cubic);
}

bool FitLinearTransform(const TPointPairList& pairs, TPoly2D& px, TPoly2D& py)
{
    return FitTransform(pairs, kLinearTerms, 10, px, py);
}

bool FitQuadraticTransform(const TPointPairList& pairs, TPoly2D& px, TPoly2D& py)
{
    return FitTransform(pairs, kQuadraticTerms, 15, px, py);
}

bool FitCubicTransform(const TPointPairList& pairs, TPoly2D& px, TPoly2D& py)
{
    return FitTransform(pairs, kCubicTerms, 20, px, py);
}

} // namespace ov
