/*
 * Sets up the astrometric record, derives its stored values and gives indexed access to its
 * fields. The declination sine and cosine and the inverse CD matrix are stored copies, so a change
 * to CRVAL2 or a CD term reaches them only through UpdateDerived. The index lookups return
 * pointers into the caller's record, and a write through one updates no other field.
 */
#include "base/wcs/TWcsSolution.h"

#include "base/PlaneGeometry.h"
#include "base/geometry/AngleUnits.h"

#include <cmath>
#include <cstddef>

namespace ov {

namespace {

// The solution's parameters in the order the astrometry windows number them.
constexpr std::array<double TWcsSolution::*, 8> kWcsFields = {
    &TWcsSolution::CRVAL1, &TWcsSolution::CRVAL2, &TWcsSolution::CRPIX1, &TWcsSolution::CRPIX2,
    &TWcsSolution::CD11,   &TWcsSolution::CD12,   &TWcsSolution::CD21,   &TWcsSolution::CD22};

} // namespace

void TSipPoly::Clear()
{
    Coef.fill(0.0);
    Order4 = false;
}

void TWcsSolution::InitDefault(int32_t width, int32_t height)
{
    // Pixel centres are 0-based: width 5 gives 2.0, the middle pixel, and width 4 gives 1.5,
    // between pixels 1 and 2.
    CRPIX1 = (width - 1) / 2.0;
    CRPIX2 = (height - 1) / 2.0;
    CRVAL1 = 270.0 * kRadPerDeg;
    CRVAL2 = 55.0 * kRadPerDeg;
    CD11 = -1e-5;
    CD12 = 0.0;
    CD21 = 0.0;
    CD22 = 1e-5;
    // Must follow the CD and CRVAL2 assignments; here the determinant is -1e-10, so iCD11 becomes
    // -1e5.
    UpdateDerived();
    ClearSip();
}

void TWcsSolution::ClearSip()
{
    A.Clear();
    B.Clear();
    HasSip = false;
}

void TWcsSolution::UpdateDerived()
{
    SinCosSafe(CRVAL2, sinDec0, cosDec0);
    const double det = CD11 * CD22 - CD12 * CD21;
    iCD11 = CD22 / det;
    iCD12 = -CD12 / det;
    iCD21 = -CD21 / det;
    iCD22 = CD11 / det;
}

bool TWcsSolution::HasOrder4() const
{
    return A.Order4 || B.Order4;
}

void TWcsSolution::GetRefPixel(double& x, double& y) const
{
    x = CRPIX1;
    y = CRPIX2;
}

bool TWcsSolution::HasInvertibleCD() const
{
    // Computed from the CD terms, not the stored inverse, so the answer holds even while the
    // derived fields are stale.
    const double det = CD11 * CD22 - CD12 * CD21;
    if (det == 0.0 || !std::isfinite(det)) return false;
    // A determinant near the smallest doubles still overflows the inverse.
    for (double term : {CD11, CD12, CD21, CD22})
        if (!std::isfinite(term / det)) return false;
    return true;
}

void TWcsSolution::ScaleCD(double f)
{
    CD11 *= f;
    CD12 *= f;
    CD21 *= f;
    CD22 *= f;
}

double* WcsFieldPtr(TWcsSolution& wcs, int32_t index)
{
    return const_cast<double*>(WcsFieldPtr(static_cast<const TWcsSolution&>(wcs), index));
}

const double* WcsFieldPtr(const TWcsSolution& wcs, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(kWcsFields.size())) return nullptr;
    return &(wcs.*kWcsFields[static_cast<std::size_t>(index)]);
}

double* PolyCoefPtr(TSipPoly& p, int32_t index)
{
    return const_cast<double*>(PolyCoefPtr(static_cast<const TSipPoly&>(p), index));
}

const double* PolyCoefPtr(const TSipPoly& p, int32_t index)
{
    if (index < 0 || index >= kSipTerms) return nullptr;
    // Slots 10 to 14 are reachable with Order4 off, but Evaluate ignores them until that flag is
    // set.
    return &p.Coef[static_cast<std::size_t>(index)];
}

} // namespace ov
