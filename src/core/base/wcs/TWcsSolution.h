#pragma once

#include <array>
#include <cstdint>

namespace ov {

// The astrometric solution that every document image holds by value: a
// gnomonic (TAN) projection with a linear CD matrix, optionally corrected by
// SIP polynomials. With u = x - CRPIX1 and v = y - CRPIX2 (pixel offsets from
// the reference pixel), the standard coordinates in radians are
// xi = CD11 u + CD12 v, eta = CD21 u + CD22 v.
//
// This file holds the record, its default state and the small operations that
// keep it consistent; a record is meaningful once InitDefault has run.

inline constexpr int32_t kSipTerms = 15;

// FITS keyword suffix of each coefficient slot: "p_q" is the coefficient of
// u^p v^q.
inline constexpr std::array<const char*, kSipTerms> kSipKeySuffixes = {
    "0_0", "1_0", "0_1", "1_1", "2_0", "0_2", "2_1", "1_2", "3_0", "0_3", "3_1", "1_3", "2_2", "4_0", "0_4"};

// One SIP polynomial. Coefficient slots hold the terms in this order:
// 1, u, v, uv, u^2, v^2, u^2 v, u v^2, u^3, v^3, u^3 v, u v^3, u^2 v^2, u^4, v^4.
struct TSipPoly
{
    std::array<double, kSipTerms> Coef{};
    // The last five terms take part in evaluation and are written to the header.
    bool Order4 = false;

    // All coefficients 0, order-4 flag off.
    void Clear();
};

struct TWcsSolution
{
    double CRVAL1 = 0.0; // right ascension of the reference point, radians
    double CRVAL2 = 0.0; // declination of the reference point, radians
    double CRPIX1 = 0.0; // reference pixel, 0-based (the header's value minus 1)
    double CRPIX2 = 0.0;
    double sinDec0 = 0.0; // derived from CRVAL2
    double cosDec0 = 0.0;
    double CD11 = 0.0; // linear part, radians per pixel
    double CD12 = 0.0;
    double CD21 = 0.0;
    double CD22 = 0.0;
    double iCD11 = 0.0; // inverse of the CD matrix (derived)
    double iCD12 = 0.0;
    double iCD21 = 0.0;
    double iCD22 = 0.0;
    TSipPoly A;          // SIP correction of u
    TSipPoly B;          // SIP correction of v
    bool HasSip = false; // A and B are applied

    // The placeholder solution of a new image: reference pixel at the centre
    // of a Width x Height image, RA 270 deg, Dec 55 deg, CD = [-1e-5, 0; 0, 1e-5]
    // radians per pixel, no SIP; derived fields updated.
    void InitDefault(int32_t width, int32_t height);

    // Clears A and B and the SIP flag.
    void ClearSip();

    // Recomputes sinDec0, cosDec0 and the inverse CD matrix; call it after
    // every change of CRVAL2 or the CD matrix. The inverse divides by the CD
    // determinant without a test: a singular matrix gives infinities or NaN.
    void UpdateDerived();

    // The order-4 flag of A or of B is set.
    bool HasOrder4() const;

    // The reference pixel, 0-based.
    void GetRefPixel(double& x, double& y) const;

    // Multiplies the four CD terms by F. The derived fields are left stale
    // until the caller runs UpdateDerived.
    void ScaleCD(double f);
};

// The field of parameter Index as the astrometry windows number them:
// 0 CRVAL1, 1 CRVAL2, 2 CRPIX1, 3 CRPIX2, 4 CD11, 5 CD12, 6 CD21, 7 CD22;
// null for any other index.
double* WcsFieldPtr(TWcsSolution& wcs, int32_t index);
const double* WcsFieldPtr(const TWcsSolution& wcs, int32_t index);

// Coefficient slot Index (0 to 14) of P; null for any other index.
double* PolyCoefPtr(TSipPoly& p, int32_t index);
const double* PolyCoefPtr(const TSipPoly& p, int32_t index);

} // namespace ov
