/*
 * Builds, combines, inverts and measures 2-D affine transforms held as six coefficients. The
 * setters overwrite the whole transform, while the rotate and zoom operations build a temporary
 * transform and compose it in front of the current one, so they act on its output. Operations
 * about the image centre set the linear part first and then correct the translation through one
 * shared helper. The measures reduce the matrix to its nearest similarity, from which the display
 * texts for angle and scale are formatted.
 */
#include "base/geometry/TAlignMatrix.h"

#include "base/NumericHelpers.h"
#include "base/PlaneGeometry.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"

#include <cmath>
#include <numbers>

namespace ov {

void TAlignMatrix::SetIdentity()
{
    *this = TAlignMatrix{};
}

void TAlignMatrix::SetTranslation(double tx, double ty)
{
    SetIdentity();
    TX = tx;
    TY = ty;
}

void TAlignMatrix::AddTranslation(double dx, double dy)
{
    TX += dx;
    TY += dy;
}

void TAlignMatrix::SetScale(double s)
{
    SetScaleXY(s, s);
}

void TAlignMatrix::SetScaleXY(double sx, double sy)
{
    SetIdentity();
    A11 = sx;
    A22 = sy;
}

namespace {

// Moves the translation so that the image centre lands where the linear part
// alone would have left it plus the current translation.
void KeepCenter(TAlignMatrix& m, int32_t w, int32_t h)
{
    // Without a usable size there is no centre to hold, so the translation stays as the caller set
    // it.
    if (w <= 0 || h <= 0) return;
    double cx = 0.0;
    double cy = 0.0;
    ImageCenterOf(w, h, cx, cy);
    double ox = 0.0;
    double oy = 0.0;
    m.ApplyLinear(cx, cy, ox, oy);
    // Subtracting the centre's linear displacement makes the full transform send the centre to
    // itself plus the translation held on entry. With scale 2, width 101 and TX 0, cx is 50 and ox
    // is 100, so TX becomes -50 and 2 * 50 - 50 gives 50 again.
    m.TX -= ox - cx;
    m.TY -= oy - cy;
}

} // namespace

void TAlignMatrix::SetScaleAboutCenter(double s, int32_t w, int32_t h)
{
    SetScale(s);
    KeepCenter(*this, w, h);
}

void TAlignMatrix::SetRotation(double angle, double tx, double ty, int32_t w, int32_t h)
{
    double s = 0.0;
    double c = 0.0;
    SinCosSafe(angle, s, c);
    // The translation must be in place before the centre correction, which adjusts it rather than
    // replacing it.
    SetSimilarity(tx, ty, c, s);
    KeepCenter(*this, w, h);
}

void TAlignMatrix::SetSimilarity(double tx, double ty, double c, double s)
{
    A11 = c;
    A12 = s;
    TX = tx;
    A21 = -s;
    A22 = c;
    TY = ty;
}

void TAlignMatrix::RotateAboutCenter(double angle, int32_t w, int32_t h)
{
    if (angle == 0.0) return;
    TAlignMatrix r;
    // The temporary rotation has no translation of its own, so the image centre is its fixed
    // point.
    r.SetRotation(angle, 0.0, 0.0, w, h);
    *this = AlignMatrixCompose(r, *this);
}

void TAlignMatrix::ZoomAboutCenter(double v, int32_t w, int32_t h)
{
    if (v == 0.0) return;
    // Opposite values undo each other: 0.5 gives a factor of 1.5 and -0.5 gives 1/1.5, and the
    // factor stays positive for large negative values.
    const double factor = v > 0.0 ? std::fabs(v) + 1.0 : 1.0 / (std::fabs(v) + 1.0);
    TAlignMatrix z;
    z.SetScaleAboutCenter(factor, w, h);
    *this = AlignMatrixCompose(z, *this);
}

void TAlignMatrix::Apply(double x, double y, double& xOut, double& yOut) const
{
    xOut = A11 * x + A12 * y + TX;
    yOut = A21 * x + A22 * y + TY;
}

void TAlignMatrix::ApplyLinear(double x, double y, double& xOut, double& yOut) const
{
    xOut = A11 * x + A12 * y;
    yOut = A21 * x + A22 * y;
}

void TAlignMatrix::ApplyInPlace(double& x, double& y) const
{
    const double x0 = x;
    const double y0 = y;
    Apply(x0, y0, x, y);
}

void TAlignMatrix::Invert()
{
    const double det = A11 * A22 - A12 * A21;
    // Written so that a NaN determinant is refused too.
    if (!(std::fabs(det) >= 1e-12)) throw EOrvetica("Inverse align matrix");
    const double d = 1.0 / det;
    // The copy is needed because each assignment below overwrites a coefficient that later ones
    // still read.
    const TAlignMatrix m = *this;
    A11 = m.A22 * d;
    A12 = -m.A12 * d;
    // The new translation is minus the inverse linear part applied to the old one: scale 2 with TX
    // 10 gives 0.5 and -5.
    TX = -(m.TX * m.A22 - m.TY * m.A12) * d;
    A21 = -m.A21 * d;
    A22 = m.A11 * d;
    TY = -(m.TY * m.A11 - m.TX * m.A21) * d;
}

double TAlignMatrix::ScaleCos() const
{
    return (A11 + A22) / 2.0;
}

double TAlignMatrix::ScaleSin() const
{
    // For a matrix from SetSimilarity this yields S itself, so Angle returns the sign convention
    // of SetRotation, within -pi to pi.
    return (A12 - A21) / 2.0;
}

double TAlignMatrix::Scale() const
{
    return HypotFloat(ScaleCos(), ScaleSin());
}

double TAlignMatrix::Angle() const
{
    return std::atan2(ScaleSin(), ScaleCos());
}

double TAlignMatrix::MaxEdgeShift(int32_t w, int32_t h) const
{
    const double r = HypotFloat(w / 2.0, h / 2.0);
    // Adds the arc and the radial stretch at half the diagonal, ignoring translation. For 800 x
    // 600, r is 500, so an angle of 0.01 and a scale of 1.002 give 5 + 1 = 6 pixels.
    return r * std::fabs(Angle()) + std::fabs(r * Scale() - r);
}

void TAlignMatrix::CenterShift(int32_t w, int32_t h, double& dx, double& dy) const
{
    double cx = 0.0;
    double cy = 0.0;
    ImageCenterOf(w, h, cx, cy);
    Apply(cx, cy, dx, dy);
    dx -= cx;
    dy -= cy;
}

std::string TAlignMatrix::ShiftXText(int32_t w, int32_t h) const
{
    double dx = 0.0;
    double dy = 0.0;
    CenterShift(w, h, dx, dy);
    return vcl::Format("%3.1f", {dx});
}

std::string TAlignMatrix::ShiftYText(int32_t w, int32_t h) const
{
    double dx = 0.0;
    double dy = 0.0;
    CenterShift(w, h, dx, dy);
    return vcl::Format("%3.1f", {dy});
}

std::string TAlignMatrix::AngleText(bool force) const
{
    const double degrees = Angle() * 180.0 / std::numbers::pi;
    // The limit is half the last printed decimal, so what is suppressed would read as zero.
    if (std::fabs(degrees) < 0.005 && !force) return {};
    return vcl::Format("%4.2f°", {degrees});
}

std::string TAlignMatrix::ScaleText(bool force) const
{
    const double scale = Scale();
    if (std::fabs(scale - 1.0) < 5e-5 && !force) return {};
    return vcl::Format("%6.4f", {scale});
}

bool TAlignMatrix::HasRotScale() const
{
    return !(IsOneEps(A11) && IsOneEps(A22) && IsZeroEps(A12) && IsZeroEps(A21));
}

bool TAlignMatrix::HasTranslation() const
{
    return !(IsZeroEps(TX) && IsZeroEps(TY));
}

bool TAlignMatrix::IsIdentity() const
{
    return !HasTranslation() && !HasRotScale();
}

bool TAlignMatrix::IsPureShift() const
{
    // An identity is not a pure shift: some translation has to be present.
    return HasTranslation() && !HasRotScale();
}

void ImageCenterOf(int32_t w, int32_t h, double& cx, double& cy)
{
    cx = FloatMax((w - 1.0) / 2.0, 0.0);
    cy = FloatMax((h - 1.0) / 2.0, 0.0);
}

TAlignMatrix AlignMatrixCompose(const TAlignMatrix& m, const TAlignMatrix& n)
{
    TAlignMatrix r;
    r.A11 = m.A11 * n.A11 + m.A12 * n.A21;
    r.A12 = m.A11 * n.A12 + m.A12 * n.A22;
    // N's translation passes through M's linear part before M's own is added, so swapping the
    // arguments generally changes the result.
    r.TX = m.A11 * n.TX + m.A12 * n.TY + m.TX;
    r.A21 = m.A21 * n.A11 + m.A22 * n.A21;
    r.A22 = m.A21 * n.A12 + m.A22 * n.A22;
    r.TY = m.A21 * n.TX + m.A22 * n.TY + m.TY;
    return r;
}

} // namespace ov
