#pragma once

#include "base/geometry/SipFit.h"
#include "base/geometry/TPoly2D.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov {

// A point (X1, Y1) of the first set and its match (X2, Y2) in the second.
struct TPointPair
{
    double X1 = 0.0;
    double Y1 = 0.0;
    double X2 = 0.0;
    double Y2 = 0.0;

    // Distance between the match and where the transform (PX, PY) puts the
    // first point.
    double Residual(const TPoly2D& px, const TPoly2D& py) const;
};

// The matched point pairs the least-squares fits work on: at most 1000,
// held inside the object.
class TPointPairList
{
public:
    static constexpr int32_t kCapacity = 1000;

    // Count = 0.
    void Clear();
    // Count = 0 and every stored pair zero.
    void Reset();
    int32_t Count() const { return count_; }
    // Appends a pair; silently ignored when the list is full.
    void Add(double x1, double y1, double x2, double y2);
    // Raises "PointPairList Get()" outside 0 .. Count - 1.
    const TPointPair& Get(int32_t i) const;
    // Weights = 0.019 / sqrt(residual + 1e-5) for every pair under the
    // transform (PX, PY); Weights is resized to Count.
    void ComputeWeights(const TPoly2D& px, const TPoly2D& py, std::vector<double>& weights) const;

    // Fits the two SIP distortion polynomials (SipFit.cpp): X1, Y1 are pixel
    // offsets from the reference pixel, X2 and Y2 the corrections that the A
    // and the B polynomial must produce there. The number of terms follows the
    // number of pairs; order 4 is used only when allowed. On success X and Y
    // hold the coefficients in fit units (offsets x 0.001). False, with both
    // arrays zero, for fewer than 7 pairs or pairs that fix no polynomial (all
    // on one line, too few distinct points).
    bool FitPolynomial(bool allowOrder4, TSipCoefficients& x, TSipCoefficients& y) const;
    // FitPolynomial, then every coefficient below 1e-4 in magnitude zeroed.
    bool FitPolynomialClean(bool allowOrder4, TSipCoefficients& x, TSipCoefficients& y) const;

private:
    int32_t count_ = 0;
    std::array<TPointPair, kCapacity> pairs_{};
};

} // namespace ov
