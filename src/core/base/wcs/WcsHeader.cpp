// Reading the world-coordinate solution from FITS keywords and writing it back.

#include "base/fits/TFitsStrings.h"
#include "base/geometry/AngleUnits.h"
#include "base/wcs/TWcsSolution.h"
#include "vcl/TextHelpers.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <string_view>

namespace ov {

namespace {

// A 2 x 2 matrix in degrees per pixel, row by row: 11, 12, 21, 22.
using TMatrix2 = std::array<double, 4>;

// Four cards of one matrix and how many of them exist.
struct TMatrixCards
{
    TMatrix2 Value{};
    std::array<bool, 4> Found{};
    int32_t Count = 0;
};

TMatrixCards ReadMatrixCards(const TFitsStrings& header, const std::array<const char*, 4>& keys)
{
    TMatrixCards m;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        m.Value[i] = header.GetFloat(keys[i], m.Found[i]);
        if (m.Found[i]) ++m.Count;
    }
    return m;
}

// Row i of the PC matrix scaled by CDELTi.
TMatrix2 ScaledRows(const TMatrix2& pc, double cdelt1, double cdelt2)
{
    return {pc[0] * cdelt1, pc[1] * cdelt1, pc[2] * cdelt2, pc[3] * cdelt2};
}

// The linear part in degrees per pixel; false when the header has none. The
// old groups count only when complete, first complete group first. The forms
// of the FITS world-coordinate standard come where the old groups would fail:
// PCi_j with CDELTi, whose missing cards default to the identity and to 1, and
// an incomplete CDi_j, whose missing cards default to 0.
bool ReadCDMatrix(const TFitsStrings& header, TMatrix2& cd)
{
    const TMatrixCards cdCards = ReadMatrixCards(header, {"CD1_1", "CD1_2", "CD2_1", "CD2_2"});
    if (cdCards.Count == 4) {
        cd = cdCards.Value;
        return true;
    }
    const TMatrixCards cdOld = ReadMatrixCards(header, {"CD001001", "CD001002", "CD002001", "CD002002"});
    if (cdOld.Count == 4) {
        cd = cdOld.Value;
        return true;
    }
    bool hasCdelt1 = false;
    bool hasCdelt2 = false;
    const double cdelt1 = header.GetFloat("CDELT1", hasCdelt1);
    const double cdelt2 = header.GetFloat("CDELT2", hasCdelt2);
    const bool hasCdelt = hasCdelt1 && hasCdelt2;
    const TMatrixCards pcOld = ReadMatrixCards(header, {"PC001001", "PC001002", "PC002001", "PC002002"});
    if (hasCdelt && pcOld.Count == 4) {
        cd = ScaledRows(pcOld.Value, cdelt1, cdelt2);
        return true;
    }
    const TMatrixCards pc = ReadMatrixCards(header, {"PC1_1", "PC1_2", "PC2_1", "PC2_2"});
    if (pc.Count > 0) {
        constexpr TMatrix2 kIdentity = {1.0, 0.0, 0.0, 1.0};
        TMatrix2 m = pc.Value;
        for (std::size_t i = 0; i < m.size(); ++i)
            if (!pc.Found[i]) m[i] = kIdentity[i];
        cd = ScaledRows(m, hasCdelt1 ? cdelt1 : 1.0, hasCdelt2 ? cdelt2 : 1.0);
        return true;
    }
    if (hasCdelt) {
        bool found = false;
        const double rho = header.GetFloat("CROTA2", found) * kRadPerDeg;
        const double c = std::cos(rho);
        const double s = std::sin(rho);
        cd = {cdelt1 * c, -cdelt2 * s, cdelt1 * s, cdelt2 * c};
        return true;
    }
    if (cdCards.Count > 0) {
        cd = cdCards.Value; // the missing cards read as 0
        return true;
    }
    return false;
}

// The sky axes a solution is read for. A header that names other axes
// (galactic, ecliptic, helioprojective) or another projection (SIN, ZEA, ...)
// holds no solution of ours, rather than one that puts the image elsewhere on
// the sky; an axis the header does not name is taken as RA or Dec in TAN.
bool HasTanSkyAxes(const TFitsStrings& header)
{
    bool found1 = false;
    bool found2 = false;
    const std::string ctype1 = header.GetString("CTYPE1", found1);
    const std::string ctype2 = header.GetString("CTYPE2", found2);
    return (!found1 || ctype1 == "RA---TAN" || ctype1 == "RA---TAN-SIP") &&
           (!found2 || ctype2 == "DEC--TAN" || ctype2 == "DEC--TAN-SIP");
}

// Degrees per unit of the axis's CUNITi card: 1 when the card is missing or
// blank; false for a unit that is no angle this reader knows.
bool ReadAxisUnit(const TFitsStrings& header, const char* keyword, double& degrees)
{
    struct TUnit
    {
        std::string_view name;
        double degrees;
    };
    static constexpr TUnit kUnits[] = {{"deg", 1.0},           {"degree", 1.0},          {"degrees", 1.0},
                                       {"arcmin", 1.0 / 60.0}, {"arcsec", 1.0 / 3600.0}, {"mas", 1.0 / 3.6e6},
                                       {"rad", kDegPerRad}};
    bool found = false;
    const std::string text(TrimText(header.GetString(keyword, found)));
    degrees = 1.0;
    if (text.empty()) return true;
    for (const TUnit& unit : kUnits) {
        if (SameTextIgnoringCase(text, unit.name)) {
            degrees = unit.degrees;
            return true;
        }
    }
    return false;
}

// Cosine and sine of an angle in degrees, exact for multiples of 90 deg.
void CosSinDeg(double degrees, double& c, double& s)
{
    const double a = std::remainder(degrees, 360.0);
    if (a == 0.0 || a == 90.0 || a == -90.0 || a == 180.0 || a == -180.0) {
        c = a == 0.0 ? 1.0 : (a == 180.0 || a == -180.0) ? -1.0 : 0.0;
        s = a == 90.0 ? 1.0 : a == -90.0 ? -1.0 : 0.0;
        return;
    }
    c = std::cos(a * kRadPerDeg);
    s = std::sin(a * kRadPerDeg);
}

// The FITS world-coordinate standard turns the native sphere of the
// projection so that the celestial pole stands at native longitude LONPOLE,
// 180 deg by default for a zenithal projection such as TAN, or 0 when the
// reference point is the pole itself (Dec0 = 90 deg). Only the default is what
// the projection of TWcsSolution computes; any other is a turn of the tangent
// plane about the reference point by LONPOLE - 180 deg, which is folded into
// the CD matrix: the standard coordinates become R (LONPOLE - 180) CD (u, v)
// with R (a) = [cos a, sin a; -sin a, cos a]. LATPOLE cannot change a TAN
// solution: the native pole is the reference point, so the celestial pole
// lies at latitude Dec0 there.
TMatrix2 TurnedForPole(const TFitsStrings& header, double crval2Degrees, const TMatrix2& cd)
{
    bool found = false;
    double lonpole = header.GetFloat("LONPOLE", found);
    if (!found) lonpole = crval2Degrees >= 90.0 ? 0.0 : 180.0;
    if (lonpole == 180.0) return cd;
    double c = 1.0;
    double s = 0.0;
    CosSinDeg(lonpole - 180.0, c, s);
    return {c * cd[0] + s * cd[2], c * cd[1] + s * cd[3], c * cd[2] - s * cd[0], c * cd[3] - s * cd[1]};
}

void ReadPoly(const TFitsStrings& header, const std::string& prefix, TSipPoly& p)
{
    constexpr int32_t kFirstOrder4Slot = 10;
    for (int32_t k = 0; k < kSipTerms; ++k) {
        bool found = false;
        const auto slot = static_cast<std::size_t>(k);
        p.Coef[slot] = header.GetFloat(prefix + kSipKeySuffixes[slot], found);
        if (found && k >= kFirstOrder4Slot) p.Order4 = true;
    }
}

void WritePoly(TFitsStrings& header, const std::string& prefix, const TSipPoly& p)
{
    constexpr int32_t kOrder3Terms = 10;
    header.SetInteger(prefix + "ORDER", p.Order4 ? 4 : 3, true);
    const int32_t terms = p.Order4 ? kSipTerms : kOrder3Terms;
    for (int32_t k = 0; k < terms; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        header.SetFloat(prefix + kSipKeySuffixes[slot], p.Coef[slot], true);
    }
}

} // namespace

bool TWcsSolution::ReadFromHeader(const TFitsStrings& header)
{
    if (!ReadLinear(header)) return false;
    ReadSip(header);
    return true;
}

bool TWcsSolution::ReadLinear(const TFitsStrings& header)
{
    ClearSip();
    double unit1 = 1.0;
    double unit2 = 1.0;
    if (!HasTanSkyAxes(header) || !ReadAxisUnit(header, "CUNIT1", unit1) ||
        !ReadAxisUnit(header, "CUNIT2", unit2))
        return false;
    bool found1 = false;
    bool found2 = false;
    const double crpix1 = header.GetFloat("CRPIX1", found1);
    const double crpix2 = header.GetFloat("CRPIX2", found2);
    if (!found1 || !found2) return false;
    CRPIX1 = crpix1 - 1.0;
    CRPIX2 = crpix2 - 1.0;
    const double crval1 = header.GetFloat("CRVAL1", found1) * unit1;
    const double crval2 = header.GetFloat("CRVAL2", found2) * unit2;
    CRVAL1 = crval1 * kRadPerDeg;
    CRVAL2 = crval2 * kRadPerDeg;
    if (!found1 || !found2) return false;
    TMatrix2 cd{};
    if (!ReadCDMatrix(header, cd)) return false;
    // CUNITi is the unit of world axis i: of CRVALi and of row i of the matrix.
    cd = TurnedForPole(header, crval2, ScaledRows(cd, unit1, unit2));
    CD11 = cd[0];
    CD12 = cd[1];
    CD21 = cd[2];
    CD22 = cd[3];
    ScaleCD(kRadPerDeg);
    UpdateDerived();
    return HasInvertibleCD();
}

bool TWcsSolution::ReadSip(const TFitsStrings& header)
{
    ClearSip();
    if (!header.HasSipSolution()) return false;
    HasSip = true;
    ReadPoly(header, "A_", A);
    ReadPoly(header, "B_", B);
    return true;
}

void TWcsSolution::WriteToHeader(TFitsStrings& header) const
{
    // Cards that would contradict the ones written: standard readers take a PC
    // matrix over the CD cards, and old polynomial cards (an order-4 term of a
    // polynomial now of order 3, the terms of a solution now without SIP, the
    // inverse polynomials of a solution since flipped) would come back when
    // the header is read again.
    // Units and a pole of their own would apply to the degrees written here.
    for (const char* key : {"PC1_1", "PC1_2", "PC2_1", "PC2_2", "PC001001", "PC001002", "PC002001",
                            "PC002002", "CUNIT1", "CUNIT2", "LONPOLE", "LATPOLE"})
        header.DeleteKey(key);
    header.DeleteSipKeys();
    header.SetFloat("EQUINOX", 2000.0, true);
    const char* suffix = HasSip ? "-SIP" : "";
    header.SetString("CTYPE1", std::string("RA---TAN") + suffix, true);
    header.SetString("CTYPE2", std::string("DEC--TAN") + suffix, true);
    header.SetFloat("CRVAL1", CRVAL1 * kDegPerRad, true);
    header.SetFloat("CRVAL2", CRVAL2 * kDegPerRad, true);
    header.SetFloat("CRPIX1", CRPIX1 + 1.0, true);
    header.SetFloat("CRPIX2", CRPIX2 + 1.0, true);
    // At the pole itself other readers would take a pole of 0 deg by default.
    bool found = false;
    if (header.GetFloat("CRVAL2", found) >= 90.0) header.SetFloat("LONPOLE", 180.0, true);
    const TMatrix2 cd = {CD11 * kDegPerRad, CD12 * kDegPerRad, CD21 * kDegPerRad, CD22 * kDegPerRad};
    header.SetFloat("CD1_1", cd[0], true);
    header.SetFloat("CD1_2", cd[1], true);
    header.SetFloat("CD2_1", cd[2], true);
    header.SetFloat("CD2_2", cd[3], true);
    if (HasSip) {
        WriteSip(header);
        return;
    }
    double cdelt1 = 0.0;
    double cdelt2 = 0.0;
    double rotation = 0.0;
    CDToScaleRotation(cd[0], cd[1], cd[2], cd[3], cdelt1, cdelt2, rotation);
    header.SetFloat("CDELT1", cdelt1, true);
    header.SetFloat("CDELT2", cdelt2, true);
    header.SetFloat("CROTA1", 0.0, true);
    header.SetFloat("CROTA2", rotation, true);
}

void TWcsSolution::WriteSip(TFitsStrings& header) const
{
    WritePoly(header, "A_", A);
    WritePoly(header, "B_", B);
}

void CDToScaleRotation(double cd11, double cd12, double cd21, double cd22, double& cdelt1, double& cdelt2,
                       double& rotation)
{
    cdelt1 = std::sqrt(cd11 * cd11 + cd21 * cd21);
    cdelt2 = std::sqrt(cd12 * cd12 + cd22 * cd22);
    const double s = cd11 * cd22 - cd12 * cd21 < 0.0 ? -1.0 : 1.0;
    cdelt1 *= s;
    // The angle of each column of CD = [CDELT1 cos r, -CDELT2 sin r;
    // CDELT1 sin r, CDELT2 cos r] over the full circle, averaged along the
    // shorter arc: arc tangents of quotients would fold turns beyond 90 deg
    // and mirrored images (positive determinant) onto wrong angles.
    const double fromColumn2 = std::atan2(-cd12, cd22);
    const double fromColumn1 = std::atan2(s * cd21, s * cd11);
    const double r = fromColumn2 + std::remainder(fromColumn1 - fromColumn2, 2.0 * std::numbers::pi) / 2.0;
    rotation = std::remainder(r, 2.0 * std::numbers::pi) * kDegPerRad;
}

} // namespace ov
