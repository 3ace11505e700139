#pragma once

#include <array>
#include <cstdint>

namespace ov {

class TAMatrix;
class TPointPairList;

// The SIP distortion fit works in units of 1000 pixels, so that the normal
// equations stay well scaled: u and v are pixel offsets x 0.001, the fitted
// values stay in pixels. Its coefficients come in the slot order of a SIP
// polynomial (suffix p_q is the coefficient of u^p v^q):
//   slot   0    1    2    3    4    5    6    7    8    9   10   11   12   13   14
//   term   1    u    v    uv   u^2  v^2  u^2v uv^2 u^3  v^3  u^3v uv^3 u^2v^2 u^4 v^4
//   suffix 0_0  1_0  0_1  1_1  2_0  0_2  2_1  1_2  3_0  0_3  3_1  1_3  2_2  4_0  0_4
// The fit itself is TPointPairList::FitPolynomial.
inline constexpr int32_t kSipTermCount = 15;
using TSipCoefficients = std::array<double, kSipTermCount>;

// The term sets of the fit; each fills the first n slots of a term vector.
enum class TPolyTermKind : int32_t
{
    PolyTerms2 = 0,     // 1, u, v, uv, u^2, v^2
    PolyTerms3Pure = 1, // the six, then u^3, v^3 (slots 6 and 7 until shifted)
    PolyTerms3 = 2,     // the six, then u^2v, uv^2, u^3, v^3
    PolyTerms4 = 3,     // the ten, then u^3v, uv^3, u^2v^2, u^4, v^4
};

// The number of terms n of a kind: 6, 8, 10 or 15.
int32_t PolyTermCount(TPolyTermKind kind);
// Writes the n terms of Kind at (U, V) to the first n slots of Terms.
void PolyTermValues(TPolyTermKind kind, double u, double v, TSipCoefficients& terms);

// All 15 coefficients 0.
void SipClearTerms(TSipCoefficients& coefficients);
// Every coefficient below 1e-4 in magnitude becomes 0.
void SipDropTinyTerms(TSipCoefficients& coefficients);
// Moves the pure cubic terms of a PolyTerms3Pure fit from slots 6 and 7 to
// their places 8 and 9, leaving 6 and 7 zero.
void PolyShiftCubicTerms(TSipCoefficients& coefficients);

// The unweighted least-squares system of one axis: Design becomes n x Count,
// column i holding the terms of Kind at (X1 x 0.001, Y1 x 0.001) of pair i,
// and Rhs Count x 1 with X2 (UseX) or Y2 of each pair.
void PolyDesignMatrix(bool useX, TPolyTermKind kind, const TPointPairList& pairs, TAMatrix& design,
                      TAMatrix& rhs);

} // namespace ov
