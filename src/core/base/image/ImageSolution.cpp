/*
 * Keeps an image's sky solution in step with changes to its pixel grid and answers questions of
 * position, direction and scale from it. Each answer depends on HasWcs: without a solution the
 * outputs are zero or come from a fallback. The transforms hand Wcs the current size, so their
 * order relative to a resize of the pixels matters. Directions are found numerically, by
 * projecting a short step on the sky back to pixels.
 */
#include "base/geometry/AngleUnits.h"
#include "base/geometry/AngularDistance.h"
#include "base/image/TAImage.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

// The sky step that NorthAngle and SkyDirectionOffset follow: 20 arcseconds,
// long enough for the 0.01-pixel rounding of SkyToPixelDeg to matter little.
constexpr double kProbeArcsec = 20.0;
constexpr double kProbeDeg = kProbeArcsec / 3600.0;

} // namespace

void TAImage::FlipWcs(bool vertical)
{
    if (!HasWcs) return;
    Wcs.Flip(Width(), Height(), vertical);
    // A transform can leave a matrix that has no inverse; HasWcs then drops, and the later
    // conversions stop using the solution.
    HasWcs = Wcs.HasInvertibleCD();
}

void TAImage::RescaleWcs(double scaleX, double scaleY, double offsetX, double offsetY)
{
    // A zero scale on either axis would collapse the solution, so the call leaves it as it was.
    if (!HasWcs || scaleX * scaleY == 0.0) return;
    Wcs.Rescale(Width(), Height(), scaleX, scaleY, offsetX, offsetY);
    HasWcs = Wcs.HasInvertibleCD();
}

void TAImage::RotateWcs(double angle, double tx, double ty)
{
    TransformWcs(tx, ty, std::sin(angle), std::cos(angle));
}

void TAImage::TransformWcs(double tx, double ty, double sinA, double cosA)
{
    if (!HasWcs) return;
    Wcs.Rotate(Width(), Height(), tx, ty, sinA, cosA);
    HasWcs = Wcs.HasInvertibleCD();
}

void TAImage::PixelToSky(double x, double y, double& ra, double& dec) const
{
    ra = 0.0;
    dec = 0.0;
    if (HasWcs) Wcs.PixelToSky(x, y, ra, dec);
}

void TAImage::PixelToSkyDeg(double x, double y, double& ra, double& dec) const
{
    ra = 0.0;
    dec = 0.0;
    if (HasWcs) Wcs.PixelToSkyDeg(x, y, ra, dec);
}

bool TAImage::SkyToPixel(double ra, double dec, double& x, double& y) const
{
    x = 0.0;
    y = 0.0;
    return HasWcs && Wcs.SkyToPixel(ra, dec, x, y);
}

bool TAImage::SkyToPixelDeg(double ra, double dec, double& x, double& y) const
{
    x = 0.0;
    y = 0.0;
    if (!HasWcs) return false;
    const bool ok = Wcs.SkyToPixelDeg(ra, dec, x, y);
    // Rounds to hundredths of a pixel, also after a failed projection; only the result tells
    // whether x and y are usable.
    x = RoundToDecade(x, -2);
    y = RoundToDecade(y, -2);
    return ok;
}

bool TAImage::CenterCoordinates(bool useHeader, double& ra, double& dec) const
{
    if (HasWcs) {
        // Pixel centres lie on whole numbers: a width of 101 has its centre at 50.
        PixelToSkyDeg((Width() - 1) / 2.0, (Height() - 1) / 2.0, ra, dec);
        return true;
    }
    if (useHeader) return Header.GetRaDecParsed(ra, dec);
    ra = -1.0;
    dec = -1.0;
    return false;
}

double TAImage::NorthAngle() const
{
    if (!HasWcs) return 0.0;
    const double px = Width() / 2.0;
    const double py = Height() / 2.0;
    double ra, dec, x2, y2;
    PixelToSkyDeg(px, py, ra, dec);
    SkyToPixelDeg(ra, dec + kProbeDeg, x2, y2);
    // The arguments are swapped against the usual atan2(y, x), so the angle counts from the +y
    // axis: north along +y gives 0, north along +x gives -90 degrees.
    return -std::atan2(x2 - px, y2 - py) * kDegPerRad;
}

bool TAImage::SkyDirectionOffset(double angle, double length, double& dx, double& dy) const
{
    dx = 0.0;
    dy = 0.0;
    if (!HasWcs) return false;
    const double px = Width() / 2.0;
    const double py = Height() / 2.0;
    double ra, dec, x2, y2;
    PixelToSkyDeg(px, py, ra, dec);
    const double a = angle * kRadPerDeg;
    // Dividing by cos(dec) keeps the step 20 arcseconds long on the sky: at declination 60 the
    // right ascension must change by 40.
    const bool ok = SkyToPixelDeg(ra + kProbeDeg * std::sin(a) / std::cos(dec * kRadPerDeg),
                                  dec + kProbeDeg * std::cos(a), x2, y2);
    // Length is in arcseconds: 60 gives three times the probe's pixel offset.
    dx = (x2 - px) * length / kProbeArcsec;
    dy = (y2 - py) * length / kProbeArcsec;
    return ok;
}

double TAImage::FieldWidth() const
{
    if (!HasWcs) return 0.0;
    const double w = Width();
    const double h = Height();
    double ra1, dec1, ra2, dec2;
    PixelToSky(0.0, h / 2.0, ra1, dec1);
    PixelToSky(w - 1.0, h / 2.0, ra2, dec2);
    // The outer pixel centres are only w - 1 steps apart; the factor adds about one pixel. For w =
    // 1000, 999 * 1.001 gives 999.999 pixels. The result is in radians.
    return AngularDistanceRad(ra1, ra2, dec1, dec2) * (w + 1.0) / w;
}

double TAImage::FieldHeight() const
{
    if (!HasWcs) return 0.0;
    const double w = Width();
    const double h = Height();
    double ra1, dec1, ra2, dec2;
    PixelToSky(w / 2.0, 0.0, ra1, dec1);
    PixelToSky(w / 2.0, h - 1.0, ra2, dec2);
    return AngularDistanceRad(ra1, ra2, dec1, dec2) * (h + 1.0) / h;
}

double TAImage::FieldSize() const
{
    return (FieldWidth() + FieldHeight()) / 2.0;
}

double TAImage::PixelScaleArcsec() const
{
    // 1800 is 3600 arcseconds halved for the mean of both axes: one degree over 1000 pixels each
    // way gives 3.6.
    return (FieldWidth() * kDegPerRad / Width() + FieldHeight() * kDegPerRad / Height()) * 1800.0;
}

} // namespace ov
