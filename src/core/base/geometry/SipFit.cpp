#include "base/geometry/SipFit.h"

#include "base/NumericHelpers.h"
#include "base/TAMatrix.h"
#include "base/geometry/TPointPairList.h"

#include <cmath>

namespace ov {

namespace {

// Below this many pairs the fit refuses; the kinds then follow the count.
constexpr int32_t kMinPairs = 7;

// The constant and linear terms carry no ridge, so first points that all lie
// on one line (fewer than three distinct points among them) leave them
// undetermined. The normal matrix is then singular, but rounding in its sums
// can hide that from the elimination, so the spread of the points is tested
// directly: the smaller principal variance must be a clear fraction of the
// larger one. NaN positions fail the test as well.
bool SpansPlane(const TPointPairList& pairs)
{
    const int32_t count = pairs.Count();
    double meanX = 0.0;
    double meanY = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        meanX += pairs.Get(i).X1;
        meanY += pairs.Get(i).Y1;
    }
    meanX /= count;
    meanY /= count;
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double dx = pairs.Get(i).X1 - meanX;
        const double dy = pairs.Get(i).Y1 - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    const double larger = (sxx + syy) / 2.0 + HypotFloat((sxx - syy) / 2.0, sxy);
    const double determinant = sxx * syy - sxy * sxy;
    return determinant > 1e-10 * larger * larger;
}

TPolyTermKind KindForPairs(int32_t pairs, bool allowOrder4)
{
    if (allowOrder4 && pairs > 15) return TPolyTermKind::PolyTerms4;
    if (pairs >= 11) return TPolyTermKind::PolyTerms3;
    if (pairs >= 9) return TPolyTermKind::PolyTerms3Pure;
    return TPolyTermKind::PolyTerms2;
}

// One axis: solves with the ridge on the higher terms and writes the solution
// into the coefficient slots of the kind. False when the normal matrix is
// singular or the solution is not finite (a NaN or infinity among the pairs).
bool FitAxis(const TPointPairList& pairs, bool useX, TPolyTermKind kind, TSipCoefficients& coefficients)
{
    TAMatrix design;
    TAMatrix rhs;
    PolyDesignMatrix(useX, kind, pairs, design, rhs);
    if (!design.SolveLeastSquares(rhs, true)) return false;
    const int32_t n = PolyTermCount(kind);
    for (int32_t i = 0; i < n; ++i) {
        const double value = rhs.Get(i, 0);
        if (!std::isfinite(value)) return false;
        coefficients[i] = value;
    }
    if (kind == TPolyTermKind::PolyTerms3Pure) PolyShiftCubicTerms(coefficients);
    return true;
}

} // namespace

int32_t PolyTermCount(TPolyTermKind kind)
{
    switch (kind) {
    case TPolyTermKind::PolyTerms2:
        return 6;
    case TPolyTermKind::PolyTerms3Pure:
        return 8;
    case TPolyTermKind::PolyTerms3:
        return 10;
    case TPolyTermKind::PolyTerms4:
        return 15;
    }
    return 0;
}

void PolyTermValues(TPolyTermKind kind, double u, double v, TSipCoefficients& terms)
{
    const double uu = u * u;
    const double vv = v * v;
    terms[0] = 1.0;
    terms[1] = u;
    terms[2] = v;
    terms[3] = u * v;
    terms[4] = uu;
    terms[5] = vv;
    if (kind == TPolyTermKind::PolyTerms2) return;
    if (kind == TPolyTermKind::PolyTerms3Pure) {
        terms[6] = uu * u;
        terms[7] = vv * v;
        return;
    }
    terms[6] = uu * v;
    terms[7] = u * vv;
    terms[8] = uu * u;
    terms[9] = vv * v;
    if (kind == TPolyTermKind::PolyTerms3) return;
    terms[10] = uu * u * v;
    terms[11] = u * vv * v;
    terms[12] = uu * vv;
    terms[13] = uu * uu;
    terms[14] = vv * vv;
}

void SipClearTerms(TSipCoefficients& coefficients)
{
    coefficients.fill(0.0);
}

void SipDropTinyTerms(TSipCoefficients& coefficients)
{
    for (double& c : coefficients) {
        if (std::fabs(c) < 1e-4) c = 0.0;
    }
}

void PolyShiftCubicTerms(TSipCoefficients& coefficients)
{
    coefficients[8] = coefficients[6];
    coefficients[9] = coefficients[7];
    coefficients[6] = 0.0;
    coefficients[7] = 0.0;
}

void PolyDesignMatrix(bool useX, TPolyTermKind kind, const TPointPairList& pairs, TAMatrix& design,
                      TAMatrix& rhs)
{
    const int32_t n = PolyTermCount(kind);
    const int32_t count = pairs.Count();
    design.SetSize(n, count);
    rhs.SetSize(count, 1);
    TSipCoefficients terms{};
    for (int32_t i = 0; i < count; ++i) {
        const TPointPair& pair = pairs.Get(i);
        rhs.Put(i, 0, useX ? pair.X2 : pair.Y2);
        PolyTermValues(kind, pair.X1 * 0.001, pair.Y1 * 0.001, terms);
        for (int32_t t = 0; t < n; ++t)
            design.Put(t, i, terms[t]);
    }
}

bool TPointPairList::FitPolynomial(bool allowOrder4, TSipCoefficients& x, TSipCoefficients& y) const
{
    SipClearTerms(x);
    SipClearTerms(y);
    if (count_ < kMinPairs || !SpansPlane(*this)) return false;
    const TPolyTermKind kind = KindForPairs(count_, allowOrder4);
    if (FitAxis(*this, true, kind, x) && FitAxis(*this, false, kind, y)) return true;
    SipClearTerms(x);
    SipClearTerms(y);
    return false;
}

bool TPointPairList::FitPolynomialClean(bool allowOrder4, TSipCoefficients& x, TSipCoefficients& y) const
{
    const bool fitted = FitPolynomial(allowOrder4, x, y);
    SipDropTinyTerms(x);
    SipDropTinyTerms(y);
    return fitted;
}

} // namespace ov
