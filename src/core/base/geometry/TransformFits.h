#pragma once

#include <array>
#include <vector>

namespace ov {

class TAMatrix;
class TPointPairList;
struct TPoly2D;

// Iteratively reweighted least-squares fits of the polynomial transform
// (PX, PY) between two star fields. The pairs hold coordinates already
// normalised by the polynomials: PX is fitted to X2 and PY to Y2 as functions
// of (X1, Y1). The caller initialises both polynomials with one size, cubic
// for the cubic fit only.

// The terms of a transform at (X, Y) in coefficient order: 1, x, y, x^2, y^2,
// xy, and when Cubic x^3, y^3, x^2 y, x y^2.
using TPolyTerms = std::array<double, 10>;
void PolyTerms(double x, double y, bool cubic, TPolyTerms& terms);

// The weighted system of one axis of a linear transform (Weights holds one
// weight per pair): Design becomes
// 3 x Count with column i holding (1, X1, Y1) of pair i times sqrt(Weights[i]),
// Rhs Count x 1 with X2 (UseX) or Y2 times the same factor.
void BuildLinearDesign(bool useX, const TPointPairList& pairs, TAMatrix& rhs, TAMatrix& design,
                       const std::vector<double>& weights);
// The same with the 6 terms of a quadratic or the 10 of a cubic transform.
void BuildPolyDesign(bool useX, const TPointPairList& pairs, TAMatrix& rhs, TAMatrix& design,
                     const std::vector<double>& weights, bool cubic);

// Each fit starts from equal weights and refits a fixed number of rounds,
// weighting the pairs by 0.019 / sqrt(residual + 1e-5) after each round
// (TPointPairList::ComputeWeights). It needs at least as many pairs as terms:
//   linear     1, x, y                       > 2 pairs   10 rounds
//   quadratic  + x^2, y^2, xy                > 5 pairs   15 rounds
//   cubic      + x^3, y^3, x^2 y, x y^2      > 9 pairs   20 rounds
// On success the fitted coefficients are in PX and PY (the linear fit leaves
// the higher ones as they were; the quadratic fit turns the cubic flag off,
// the cubic fit on) and the result is true. With too few pairs, or when a
// round's normal equations are singular, the result is false and PX and PY
// are left as they were.
bool FitLinearTransform(const TPointPairList& pairs, TPoly2D& px, TPoly2D& py);
bool FitQuadraticTransform(const TPointPairList& pairs, TPoly2D& px, TPoly2D& py);
bool FitCubicTransform(const TPointPairList& pairs, TPoly2D& px, TPoly2D& py);

} // namespace ov
