#pragma once

#include "base/geometry/SipFit.h"

#include <array>
#include <cstdint>

namespace ov {

class TFitsStrings;
struct TAlignMatrix;
struct TPlateConstants;

// The astrometric solution that every document image holds by value: a
// gnomonic (TAN) projection with a linear CD matrix, optionally corrected by
// SIP polynomials. With u = x - CRPIX1 and v = y - CRPIX2 (pixel offsets from
// the reference pixel), the standard coordinates in radians are
// xi = CD11 u + CD12 v, eta = CD21 u + CD22 v.
//
// TWcsSolution.cpp holds the record, its default state and the small
// operations that keep it consistent; a record is meaningful once InitDefault
// has run. The projection is in WcsProjection.cpp, the FITS keywords in
// WcsHeader.cpp, the updates for flipped, scaled, cropped and rotated images in
// WcsTransforms.cpp and the polynomial operations in SipPoly.cpp.
//
//   TWcsSolution w;
//   if (w.ReadFromHeader(header)) {  // false: no usable solution
//       double ra, dec;
//       w.PixelToSkyDeg(10.0, 20.0, ra, dec);
//       image.FlipHorizontal();       // the pixels change ...
//       w.Flip(width, height, false); // ... and so does the solution
//       w.WriteToHeader(header);
//   }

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

    // The sum of coefficient x term over the first ten terms, plus the last
    // five with the order-4 flag.
    double Evaluate(double u, double v) const;

    // The polynomial from the coefficients of a distortion fit, which works in
    // units of 1000 pixels (SipFit.h): each slot is scaled by 0.001 per degree
    // of its term. Slots 10 to 14 are taken, and the order-4 flag set, only
    // with Order4.
    void FromCoefficients(bool order4, const TSipCoefficients& coefficients);

    // The mirrored polynomials, by the parity of each term:
    // P(u, v) becomes -P(-u, v).
    void MirrorUNegate();
    // P(u, v) becomes P(-u, v).
    void MirrorU();
    // P(u, v) becomes -P(u, -v).
    void MirrorVNegate();
    // P(u, v) becomes P(u, -v).
    void MirrorV();

    // The polynomial of a correction on a grid scaled by S (S x P(u/S, v/S)):
    // a term of degree n is multiplied by S^(1 - n).
    void Rescale(double s);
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

    // The CD matrix has a non-zero determinant and a finite inverse; a
    // singular matrix maps the whole image onto one line of the sky.
    bool HasInvertibleCD() const;

    // --- Projection (WcsProjection.cpp) ---

    // RA and Dec in radians of the pixel (X, Y), 0-based, rows from the
    // bottom. The SIP corrections are evaluated at the uncorrected offsets.
    void PixelToSky(double x, double y, double& ra, double& dec) const;
    // The same in degrees.
    void PixelToSkyDeg(double x, double y, double& ra, double& dec) const;
    // The pixel of RA and Dec in radians. False, with the position still
    // computed, for a point more than about 82.8 deg from the reference point;
    // false, with the linear position, when inverting the SIP correction
    // (five fixed-point rounds) moves more than 1000 pixels or diverges.
    bool SkyToPixel(double ra, double dec, double& x, double& y) const;
    // The same, RA and Dec in degrees.
    bool SkyToPixelDeg(double ra, double dec, double& x, double& y) const;

    // --- FITS keywords (WcsHeader.cpp) ---

    // ReadLinear and, only when it succeeds, ReadSip; the result of ReadLinear.
    bool ReadFromHeader(const TFitsStrings& header);
    // The reference point and the CD matrix. The SIP part is cleared first.
    // The matrix comes from the first of these that the header holds:
    //   CD1_1, CD1_2, CD2_1, CD2_2 (all four);
    //   CD001001 ... CD002002 (all four);
    //   CDELT1, CDELT2 and PC001001 ... PC002002 (all six);
    //   any of PC1_1 ... PC2_2 with CDELT1, CDELT2 (missing CDELTi 1, missing
    //   PCi_j of the identity);
    //   CDELT1 and CDELT2 with the rotation CROTA2 (0 when missing);
    //   any of CD1_1 ... CD2_2 (the missing ones 0).
    // CRVALi and row i of the matrix are in the unit of CUNITi: degrees when
    // it is missing or blank, "deg", "arcmin", "arcsec", "mas" or "rad" (in
    // any case). A LONPOLE other than the TAN default (180 deg, or 0 at a
    // reference point on the pole) turns the matrix about the reference
    // point, as the FITS standard places the celestial pole.
    // False, leaving a partly filled solution, when CRPIX1, CRPIX2, CRVAL1 or
    // CRVAL2 is missing, when no group is present, when the matrix is not
    // invertible, when a unit is none of those, or when CTYPE1 or CTYPE2 is
    // there but not "RA---TAN" or "DEC--TAN" (each with or without "-SIP"):
    // other sky axes and projections hold no solution here.
    bool ReadLinear(const TFitsStrings& header);
    // The A and B coefficients (A_p_q and B_p_q, a missing card is 0) when the
    // header passes its SIP test; a polynomial is of order 4 when it has any
    // order-4 card. The SIP part is cleared first; the result is the test's.
    bool ReadSip(const TFitsStrings& header);
    // EQUINOX, CTYPE1/2 (with "-SIP" when the SIP flag is set), CRVAL1/2 and
    // CD1_1 ... CD2_2 in degrees, CRPIX1/2 1-based; then the SIP cards, or
    // without SIP CDELT1, CDELT2, CROTA1 = 0 and CROTA2. Every card replaces
    // one of the same keyword. The PC matrix cards, CUNIT1, CUNIT2, LONPOLE,
    // LATPOLE and all earlier SIP cards (A, B, AP, BP) are removed first,
    // since they would contradict the solution written (in degrees, with the
    // default pole: LONPOLE = 180 is written only where a reference point on
    // the pole would make other readers take 0); other cards, such as an old
    // CDELT1 beside SIP terms, stay.
    void WriteToHeader(TFitsStrings& header) const;
    // A_ORDER (4 or 3), the ten coefficients A_0_0 ... A_0_3 and with the
    // order-4 flag the five of order 4; then the same for B.
    void WriteSip(TFitsStrings& header) const;

    // --- Plate solutions and image transforms (WcsTransforms.cpp) ---

    // The solution of a linear plate fit: CRVAL at the tangent point, CRPIX
    // where xi = eta = 0, CD from the constants; no SIP. False when the
    // constants are singular (the reference pixel then comes from a
    // determinant of 1e-9).
    bool SetFromAffine(const TPlateConstants& plate);
    // After the image is mirrored left-right (Vertical false) or top-bottom.
    void Flip(int32_t width, int32_t height, bool vertical);
    // After the pixel grid became x' = (x - OX) SX, y' = (y - OY) SY (a crop by
    // the offsets followed by a resize). Nothing when SX x SY is 0. The SIP
    // terms are rescaled exactly for equal factors and refitted otherwise.
    void Rescale(int32_t width, int32_t height, double sx, double sy, double ox, double oy);
    // After the image is resampled through the map of new pixel positions to
    // old ones [Cos, Sin, TX; -Sin, Cos, TY]. The SIP terms stay for no turn,
    // are mirrored for a half turn and are refitted otherwise. Raises
    // "Inverse align matrix", leaving the solution unchanged, when Sin and Cos
    // are both about 0.
    void Rotate(int32_t width, int32_t height, double tx, double ty, double sinA, double cosA);
    // Refits A and B, which describe the old grid, for the new grid: T maps
    // offsets from the (already updated) reference pixel on the new grid to
    // offsets on the old one, without translation. The fit samples a 15 x 15
    // grid over 0..Width x 0..Height; the SIP flag becomes whether it
    // succeeded.
    void RefitSip(int32_t width, int32_t height, const TAlignMatrix& t);
    // Both diagonal terms get the mean magnitude of the two, both off-diagonal
    // terms likewise, each keeping its sign (a zero term stays 0).
    void MakeSquareCD();
};

// The gnomonic projection about (CRVAL1, Dec0) of RA and Dec (radians) to
// standard coordinates (radians). False for a point more than about 82.8 deg
// from the reference point (cosine of the distance up to 0.125), projected
// with the capped scale 8.
bool TanProject(double ra, double dec, double crval1, double sinDec0, double cosDec0, double& xi,
                double& eta);
// The inverse projection; RA is brought into 0..2 pi by one turn.
void TanDeproject(double xi, double eta, double crval1, double sinDec0, double cosDec0, double& ra,
                  double& dec);

// The scales and the rotation of a CD matrix, all in degrees, such that
// CD = [CDELT1 cos r, -CDELT2 sin r; CDELT1 sin r, CDELT2 cos r] (the reading
// of CDELT and CROTA2): CDELT2 > 0, CDELT1 signed by the parity of the matrix
// (negative for the usual sky orientation), the rotation in -180..180 deg; a
// skewed matrix gives the mean angle of its columns.
void CDToScaleRotation(double cd11, double cd12, double cd21, double cd22, double& cdelt1, double& cdelt2,
                       double& rotation);

// The field of parameter Index as the astrometry windows number them:
// 0 CRVAL1, 1 CRVAL2, 2 CRPIX1, 3 CRPIX2, 4 CD11, 5 CD12, 6 CD21, 7 CD22;
// null for any other index.
double* WcsFieldPtr(TWcsSolution& wcs, int32_t index);
const double* WcsFieldPtr(const TWcsSolution& wcs, int32_t index);

// Coefficient slot Index (0 to 14) of P; null for any other index.
double* PolyCoefPtr(TSipPoly& p, int32_t index);
const double* PolyCoefPtr(const TSipPoly& p, int32_t index);

} // namespace ov
