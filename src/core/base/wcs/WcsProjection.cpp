// The gnomonic (TAN) projection and the mapping between pixels and the sky.

#include "base/wcs/TWcsSolution.h"

#include "base/geometry/AngleUnits.h"
#include "base/wcs/SipEvaluate.h"

#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Below this cosine of the distance from the reference point (about 82.8 deg)
// the projection is capped: the scale 1/c would run off towards infinity.
constexpr double kMinCosDistance = 0.125;

// The move beyond which the inversion of the SIP correction counts as
// diverged.
constexpr double kMaxSipInverseMove = 1000.0;

} // namespace

bool TanProject(double ra, double dec, double crval1, double sinDec0, double cosDec0, double& xi, double& eta)
{
    const double dRa = ra - crval1;
    const double sinDec = std::sin(dec);
    const double cosDec = std::cos(dec);
    const double cosDRa = std::cos(dRa);
    const double c = sinDec * sinDec0 + cosDec * cosDec0 * cosDRa;
    const bool near = c > kMinCosDistance;
    const double scale = near ? 1.0 / c : 1.0 / kMinCosDistance;
    xi = cosDec * std::sin(dRa) * scale;
    eta = (sinDec * cosDec0 - cosDec * sinDec0 * cosDRa) * scale;
    return near;
}

void TanDeproject(double xi, double eta, double crval1, double sinDec0, double cosDec0, double& ra,
                  double& dec)
{
    const double f = cosDec0 - eta * sinDec0;
    ra = crval1 + std::atan2(xi, f);
    if (ra < 0.0) ra += kTwoPi;
    if (ra > kTwoPi) ra -= kTwoPi;
    // atan2 with a denominator >= 0 is the arc tangent of the quotient, and it
    // gives the pole instead of a division by zero where xi = f = 0.
    dec = std::atan2(sinDec0 + eta * cosDec0, std::sqrt(xi * xi + f * f));
}

void TWcsSolution::PixelToSky(double x, double y, double& ra, double& dec) const
{
    double u = x - CRPIX1;
    double v = y - CRPIX2;
    if (HasSip) {
        const double a = A.Evaluate(u, v);
        const double b = B.Evaluate(u, v);
        u += a;
        v += b;
    }
    const double xi = CD11 * u + CD12 * v;
    const double eta = CD21 * u + CD22 * v;
    TanDeproject(xi, eta, CRVAL1, sinDec0, cosDec0, ra, dec);
}

void TWcsSolution::PixelToSkyDeg(double x, double y, double& ra, double& dec) const
{
    PixelToSky(x, y, ra, dec);
    ra /= kRadPerDeg;
    dec /= kRadPerDeg;
}

bool TWcsSolution::SkyToPixel(double ra, double dec, double& x, double& y) const
{
    double xi = 0.0;
    double eta = 0.0;
    bool ok = TanProject(ra, dec, CRVAL1, sinDec0, cosDec0, xi, eta);
    const double p = iCD11 * xi + iCD12 * eta;
    const double q = iCD21 * xi + iCD22 * eta;
    double u = p;
    double v = q;
    if (HasSip) {
        for (int32_t round = 0; round < kSipInverseRounds; ++round) {
            u = p - SipEvaluate(A, u, v);
            v = q - SipEvaluate(B, u, v);
        }
        // Written so that a NaN from a diverging iteration fails as well.
        if (!(std::fabs(u - p) <= kMaxSipInverseMove && std::fabs(v - q) <= kMaxSipInverseMove)) {
            u = p;
            v = q;
            ok = false;
        }
    }
    x = u + CRPIX1;
    y = v + CRPIX2;
    return ok;
}

bool TWcsSolution::SkyToPixelDeg(double ra, double dec, double& x, double& y) const
{
    return SkyToPixel(ra * kRadPerDeg, dec * kRadPerDeg, x, y);
}

} // namespace ov
