/*
 * Maps sky positions to chart pixels and back, and builds centring, dragging and grid label
 * placement on that pair. The setters cache sines, cosines and the scale; ProjectVector turns a
 * direction until the view centre lies on the X axis and divides by depth, and PixelToRaDec undoes
 * the same steps in reverse, so the two must change together. SetCentre also reloads the site and
 * the centre's azimuth and altitude for the current JD, so a new date should be set before the
 * centre. The label finders sample pixels along the chart's edges and look for the pair that
 * encloses the wanted line.
 */
#include "atlas/TAChart.h"

#include "base/NumericHelpers.h"
#include "base/TimeUTC.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr double kChartTwoPi = 2.0 * std::numbers::pi;
constexpr double kChartHalfPi = 0.5 * std::numbers::pi;
// A sample of the RA label scan this close below a full turn has just jumped
// across RA 0.
constexpr double kChartRAJumpHigh = 6.183185307179587;

// A point of the projection plane is hidden when x + k falls below this.
constexpr double kChartHiddenLimit = 0.25;

// Brings a radian RA that came out of a degree wrap back below a full turn:
// 359.99999999999997 degrees can round up to exactly 2 pi.
double BelowFullTurn(double ra)
{
    return ra >= kChartTwoPi ? ra - kChartTwoPi : ra;
}

// The RA label test of one sample C after P; A is moved by a turn towards P.
bool ChartRAHit(double& a, double p, double c, bool atZero)
{
    // Moves A within half a turn of P so that they compare the short way round: with P = 0.05 and
    // A = 6.25, A becomes about -0.033. The caller keeps the moved value for the next samples.
    if (a > p + std::numbers::pi)
        a -= kChartTwoPi;
    else if (a < p - std::numbers::pi)
        a += kChartTwoPi;
    // The 0.1 radian limit stops the jump between samples on either side of RA 0 from matching a
    // distant line: P = 0.02 and C = 6.27 enclose A = 3 numerically, but A is too far from P.
    if (std::fabs(a - p) < 0.1 && ((a >= p && c > a) || (c <= a && a <= p))) return true;
    // The line at RA 0 falls inside that jump, where the test above misses it: with P = 6.27 and C
    // = 0.02, A is near 6.283 and C is not above it.
    return atZero && ((c > kChartRAJumpHigh && p < 0.1) || (p > kChartRAJumpHigh && c < 0.1));
}

bool ChartDecHit(double d, double p, double c)
{
    // Declination may rise or fall along a scan. When it rises, a value equal to C is left to the
    // next pair, where it is P and matches in either direction.
    return (p <= d && d < c) || (c <= d && d <= p);
}

// Sample K of a label scan (2 K pixels in from the edge), from At(K); the
// samples are worked out when first needed.
template <class At> double ChartScanSample(std::vector<double>& samples, size_t k, At at)
{
    // Filling every gap up to K keeps the index equal to the sample number, and makes it
    // unimportant which of two neighbouring samples a caller's argument list evaluates first.
    while (samples.size() <= k)
        samples.push_back(at(static_cast<int32_t>(samples.size())));
    return samples[k];
}

} // namespace

double RoundJulianDateToMinute(double jd)
{
    // Julian days begin at noon, so half a day is taken off to count from midnight. Only the day's
    // fraction is scaled to minutes: 12:00:29 gives 720.48, which rounds to 720.
    const double d = jd - 0.5;
    const double whole = std::trunc(d);
    return whole + std::nearbyint((d - whole) * 1440.0) / 1440.0 + 0.5;
}

void EquatorialToHorizontal(double ra, double dec, double lon, double lat, double jd, double& az, double& alt)
{
    double azDeg, altDeg;
    EquToHor(ra * kDegPerRad, dec * kDegPerRad, lon, lat, jd, azDeg, altDeg);
    az = BelowFullTurn(azDeg * kRadPerDeg);
    alt = altDeg * kRadPerDeg;
}

void HorizontalToEquatorial(double az, double alt, double lon, double lat, double jd, double& ra, double& dec)
{
    double raDeg, decDeg;
    HorToEqu(az * kDegPerRad, alt * kDegPerRad, lon, lat, jd, raDeg, decDeg);
    ra = BelowFullTurn(raDeg * kRadPerDeg);
    dec = decDeg * kRadPerDeg;
}

double MeanObliquity(double jd)
{
    static constexpr double kLaskar[] = {84381.448, -468.093, -0.0155,  1.99925, -0.005138, -0.0024967,
                                         -3.905e-5, 7.12e-7,  2.787e-7, 5.79e-9, 2.45e-10};
    // Time in thousands of Julian years from J2000, the unit these coefficients are scaled for.
    // The loop sums the polynomial from its highest power down, in arcseconds; at J2000 only the
    // first term remains, 84381.448 / 3600 = 23.4393 degrees.
    const double x = ClampReal(jd - kJ2000, -3500000.0, 8500000.0) / 365250.0;
    double eps = 0.0;
    for (int32_t i = 10; i >= 0; --i)
        eps = eps * x + kLaskar[i];
    return eps / 3600.0 * kRadPerDeg;
}

void EquatorialToEcliptic(double eps, double ra, double dec, double& lon, double& lat)
{
    const double se = std::sin(eps), ce = std::cos(eps);
    const double sd = std::sin(dec), cd = std::cos(dec);
    // Both arguments carry the factor cos(dec), which avoids tan(dec) and its overflow at the
    // poles while atan2 still finds the right quadrant. The result lies between -pi and pi.
    lon = std::atan2(std::sin(ra) * ce * cd + sd * se, std::cos(ra) * cd);
    // Rounding can push the sum just past 1, where asin would return NaN.
    lat = std::asin(ClampReal(sd * ce - cd * se * std::sin(ra), -1.0, 1.0));
}

void EclipticToEquatorial(double eps, double lon, double lat, double& ra, double& dec)
{
    const double se = std::sin(eps), ce = std::cos(eps);
    const double sb = std::sin(lat), cb = std::cos(lat);
    ra = std::atan2(std::sin(lon) * ce * cb - sb * se, std::cos(lon) * cb);
    dec = std::asin(ClampReal(sb * ce + cb * se * std::sin(lon), -1.0, 1.0));
}

void EclipticPointToEquatorial(double sinEps, double cosEps, double lon, double& ra, double& dec)
{
    const double sl = std::sin(lon);
    // This is the general conversion with latitude 0, where the sine terms of the latitude drop
    // out. Taking the obliquity as sine and cosine lets many points share one calculation.
    ra = std::atan2(sl * cosEps, std::cos(lon));
    dec = std::asin(ClampReal(sinEps * sl, -1.0, 1.0));
}

TAChart::TAChart()
{
    CentreX = (Width - 1) / 2.0;
    CentreY = (Height - 1) / 2.0;
    // SetCentre has to come before SetDate because it loads SiteLon, which the sidereal time
    // needs.
    SetCentre(90.0, 0.0);
    SetField(50.0);
    SetRotation(0.0);
    MagOffset = 0.0f;
    SetDate(RoundJulianDateToMinute(NowUTCJulian()));
    SetCompassLabels("N,NE,E,SE,S,SW,W,NW");
    SetPlanetLabels("MO,ME,VE,SU,MA,JU,SA,UR,NE,PL");
}

bool TAChart::IsOnScreen(double x, double y, int32_t margin) const
{
    return x >= -margin && y >= -margin && x < Width + margin && y < Height + margin;
}

void TAChart::SetDate(double jd)
{
    // Only the sidereal time follows the date. In the horizon mode the cached azimuth and altitude
    // of the centre stay, so the view keeps its direction and the sky moves through it until the
    // next SetCentre.
    JD = jd;
    UpdateSiderealTime();
}

void TAChart::GetCentre(double& ra, double& dec) const
{
    // The centre is worked back from the projection, not remembered, so it is right even after a
    // date change in the horizon mode.
    PixelToRaDec(CentreX, CentreY, ra, dec);
    ra *= kDegPerRad;
    dec *= kDegPerRad;
    if (ra >= 360.0)
        ra -= 360.0;
    else if (ra < 0.0)
        ra += 360.0;
}

void TAChart::SetCentre(double ra, double dec)
{
    // Rounding comes before the wrap, so 359.99999 rounds to 360 and then becomes 0. The wrap
    // moves by a single turn, so RA must lie from -360 to below 720 to end in range.
    ra = RoundClamped(ra * 36000.0) / 36000.0;
    dec = RoundClamped(ClampReal(dec, -kMaxCentreDec, kMaxCentreDec) * 36000.0) / 36000.0;
    if (ra >= 360.0)
        ra -= 360.0;
    else if (ra < 0.0)
        ra += 360.0;
    const double raRad = ra * kRadPerDeg;
    const double decRad = dec * kRadPerDeg;
    SinRA0 = std::sin(raRad);
    CosRA0 = std::cos(raRad);
    SinDec0 = std::sin(decRad);
    CosDec0 = std::cos(decRad);

    SiteLon = GlobalOptions.Observatory.Lon;
    SiteLat = GlobalOptions.Observatory.Lat;
    SinLat = std::sin(SiteLat * kRadPerDeg);
    CosLat = std::cos(SiteLat * kRadPerDeg);
    SinColat = std::sin((90.0 - SiteLat) * kRadPerDeg);
    CosColat = std::cos((90.0 - SiteLat) * kRadPerDeg);

    double az, alt;
    // Worked out in both modes, so AltAzMode can be switched without setting the centre again.
    EquatorialToHorizontal(raRad, decRad, SiteLon, SiteLat, JD, az, alt);
    SinAz0 = std::sin(az);
    CosAz0 = std::cos(az);
    SinAlt0 = std::sin(alt);
    CosAlt0 = std::cos(alt);
    UpdateSiderealTime();
}

void TAChart::SetCentreAltAz(double az, double alt)
{
    const double limit = 0.9999 * kChartHalfPi;
    // Stops at 89.991 degrees either way, because azimuth has no meaning at the zenith or nadir.
    alt = ClampReal(alt, -limit, limit);
    double ra, dec;
    HorizontalToEquatorial(az, alt, SiteLon, SiteLat, JD, ra, dec);
    SetCentre(ra * kDegPerRad, dec * kDegPerRad);
}

void TAChart::SetLabels(std::string_view text, int32_t first, int32_t count)
{
    for (int32_t i = first; i < first + count; ++i) {
        const size_t comma = text.find(',');
        // Without a comma the rest of the text is the piece, and after that the pieces are empty:
        // "N,NE" as compass labels clears Labels 2 to 7.
        const std::string_view piece = text.substr(0, comma);
        if (piece.size() >= 10) return;
        Labels[i] = std::string(piece);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
}

void TAChart::SetCompassLabels(std::string_view text)
{
    SetLabels(text, 0, 8);
}

void TAChart::SetPlanetLabels(std::string_view text)
{
    SetLabels(text, 8, 10);
}

void TAChart::UpdateSiderealTime()
{
    // The sum is left unwrapped, as it is used here only inside sines and cosines.
    LST = (SiderealTimeGMST(JD) + SiteLon) * kRadPerDeg;
    SinLST = std::sin(LST);
    CosLST = std::cos(LST);
}

void TAChart::SetRotation(double angle)
{
    if (angle >= kChartTwoPi)
        angle -= kChartTwoPi;
    else if (angle <= -kChartTwoPi)
        angle += kChartTwoPi;
    const double degrees = std::fabs(angle) * kDegPerRad;
    // Snapping to 0, for instance from 359.7 degrees, clears Rotated, which lets the projection
    // skip the rotation step.
    if (degrees <= 0.5 || degrees >= 359.5) angle = 0.0;
    Rotation = angle;
    Rotated = Rotation != 0.0;
    SinRot = std::sin(Rotation);
    CosRot = std::cos(Rotation);
}

void TAChart::SetField(double field)
{
    // Written as a negation so that NaN also becomes 0.05.
    if (!(field >= 0.05)) field = 0.05;
    if (field > 60.0) field = 60.0;
    Field = field;
    // The constant is 0 up to 30 degrees and then rises evenly: 0.45 at 45 degrees and 0.9 at 60.
    // PixelToRaDec relies on it staying below 1.
    ProjectionConstant = field <= 30.0 ? 0.0 : std::min((field - 30.0) / 30.0 * 0.9, 0.9);
    // A field of 10 degrees gives magnitude 9.5. Below about 0.18 degrees the formula passes 20
    // and the limit jumps to 30.
    LimitMag = static_cast<float>(15.5 - 2.6 * std::log(field));
    if (LimitMag > 20.0f) LimitMag = 30.0f;
    StarMagOffset = static_cast<float>(1.76 * std::log(field) + 0.47);
    SetScale();
}

double TAChart::TrueFieldWidth() const
{
    const double a = Field / 2.0 * kRadPerDeg;
    // Up to a field of 30 degrees the projection constant is 0 and this returns Field itself. At
    // 60 degrees the divisor is 1.7767 and the result is about 100.
    return Field * a / std::atan(std::tan(a) / (0.863 * ProjectionConstant + 1.0));
}

void TAChart::SetSize(int32_t w, int32_t h)
{
    // A size of at least 1 keeps Scale above zero and its inverse finite.
    Width = std::clamp(w, 1, 8000);
    Height = std::clamp(h, 1, 8000);
    CentreX = (Width - 1) / 2.0;
    CentreY = (Height - 1) / 2.0;
    SetScale();
}

void TAChart::SetScale()
{
    // Height 300 and field 50 give 360 pixels per unit of the projection plane; PixelsPerDegree
    // divides the 60 out again and gives 6.
    Scale = 60.0 * Height / Field;
    InvScale = 1.0 / Scale;
}

void TAChart::BeginDrag(int32_t x, int32_t y)
{
    if (Mirror) x = Width - x - 1;
    DragStartX = DragX = x;
    DragStartY = DragY = y;
    double ra, dec;
    PixelToRaDec(x, y, ra, dec);
    DragCosDec = ClampReal(std::cos(std::fabs(dec)), 0.001, 1.0);
    const double s = AltitudeAtPixel(x, y);
    // The sine of the altitude may round to slightly above 1, so the small excess keeps the root
    // real. The lower clamp bounds the later division.
    DragCosAlt = ClampReal(std::sqrt(1.00001 - s * s), 0.001, 1.0);
    // DragTo always measures from the centre stored here, so the rounding in SetCentre does not
    // add up over a drag.
    GetCentre(DragRA, DragDec);
    CentreAltAz(DragAz, DragAlt);
    const double w = TrueFieldWidth();
    // Degrees of sky per pixel, slightly reduced: field 10 and height 300 give 0.0333 * 0.95 *
    // cos(4 degrees) = 0.0316.
    DragStep = w / Height * 0.95 * std::cos(ClampReal(w / 2.5 * kRadPerDeg, 0.0, 0.5));
    Dragging = true;
}

void TAChart::DragTo(int32_t x, int32_t y)
{
    if (Mirror) x = Width - x - 1;
    DragX = x;
    DragY = y;
    if (Rotated) {
        const double dx = DragX - DragStartX;
        const double dy = DragY - DragStartY;
        // The pointer's travel is turned back by the chart's rotation, as in UnrotatePoint, so
        // that it runs along the axes of the unrotated view.
        DragX = DragStartX + RoundClamped(dx * CosRot + dy * SinRot);
        DragY = DragStartY + RoundClamped(-dx * SinRot + dy * CosRot);
    }
    if (!Dragging) return;
    if (AltAzMode) {
        const double step = DragStep * kRadPerDeg;
        SetCentreAltAz(DragAz + (DragStartX - DragX) * step / DragCosAlt,
                       DragAlt + (DragStartY - DragY) * step);
    } else {
        // RA grows to the left, hence the sign opposite to the azimuth's. With a step of 0.0316
        // and DragCosDec 0.5, 100 pixels to the right add 6.32 degrees of RA.
        SetCentre(DragRA - (DragStartX - DragX) * DragStep / DragCosDec,
                  DragDec + (DragStartY - DragY) * DragStep);
    }
}

void TAChart::RotatePoint(double& u, double& w) const
{
    const double r = u * CosRot - w * SinRot;
    w = u * SinRot + w * CosRot;
    u = r;
}

void TAChart::UnrotatePoint(double& u, double& w) const
{
    const double r = u * CosRot + w * SinRot;
    w = -u * SinRot + w * CosRot;
    u = r;
}

bool TAChart::ProjectVector(const TD3Vector& v, double& x, double& y) const
{
    TD3Vector p = v;
    if (AltAzMode) {
        // The first two turns bring the vector from the equator to the horizon system, the last
        // two bring the view centre onto the X axis.
        p.RotateZ(SinLST, -CosLST);
        p.RotateY(SinColat, CosColat);
        p.RotateZ(SinAz0, CosAz0);
        p.RotateY(SinAlt0, CosAlt0);
    } else {
        p.RotateZ(-SinRA0, CosRA0);
        p.RotateY(SinDec0, CosDec0);
    }
    // X is the cosine of the distance from the centre. With constant 0, points more than about
    // 75.5 degrees away are hidden; with 0.9 the limit is about 130.5 degrees.
    const double d = p.X + ProjectionConstant;
    // Written so that a NaN direction is hidden too.
    if (!(d >= kChartHiddenLimit)) {
        x = 99.0;
        y = 99.0;
        return false;
    }
    const double inv = 1.0 / d;
    double u = p.Y * inv;
    double w = p.Z * inv;
    if (Rotated) RotatePoint(u, w);
    x = u * Scale + CentreX;
    y = w * Scale + CentreY;
    // The mirror is applied after the rotation, so PixelToRaDec has to undo it first.
    if (Mirror) x = Width - 1 - x;
    return true;
}

bool TAChart::RaDecToPixel(double ra, double dec, double& x, double& y) const
{
    return ProjectVector(SphericalToD3Vector(ra, dec), x, y);
}

void TAChart::PixelToRaDec(double x, double y, double& ra, double& dec) const
{
    if (Mirror) x = Width - 1 - x;
    double u = (x - CentreX) * InvScale;
    double w = (y - CentreY) * InvScale;
    if (Rotated) UnrotatePoint(u, w);
    const double k = ProjectionConstant;
    const double s = u * u + w * w;
    // The unit vector satisfies X^2 + s (X + k)^2 = 1, and this is the larger root: s = 0 gives X
    // = 1. The root's content reduces to 4 (1 + s (1 - k^2)), positive for k below 1, so a
    // solution exists for any finite pixel.
    double px;
    if (k == 0.0)
        px = 1.0 / std::sqrt(s + 1.0);
    else
        px = (-2.0 * k * s + std::sqrt(4.0 * k * k * s * s - 4.0 * (s + 1.0) * (k * k * s - 1.0))) /
             (2.0 * (s + 1.0));
    TD3Vector p;
    p.SetXYZ(px, u * (px + k), w * (px + k));
    if (AltAzMode) {
        p.RotateY(-SinAlt0, CosAlt0);
        p.RotateZ(-SinAz0, CosAz0);
        p.RotateY(-SinColat, CosColat);
        p.RotateZ(-SinLST, -CosLST);
    } else {
        p.RotateY(-SinDec0, CosDec0);
        p.RotateZ(SinRA0, CosRA0);
    }
    p.ToSpherical(ra, dec);
    // A tiny negative RA plus a full turn can round to exactly 2 pi, which BelowFullTurn brings to
    // 0.
    if (ra < 0.0) ra = BelowFullTurn(ra + kChartTwoPi);
}

bool TAChart::AltAzToPixel(double az, double alt, double& x, double& y) const
{
    double ra, dec;
    HorizontalToEquatorial(az, alt, SiteLon, SiteLat, JD, ra, dec);
    return RaDecToPixel(ra, dec, x, y);
}

double TAChart::AltitudeAtPixel(double x, double y) const
{
    double ra, dec;
    PixelToRaDec(x, y, ra, dec);
    return SinLat * std::sin(dec) + CosLat * std::cos(dec) * std::cos(LST - ra);
}

void TAChart::CentreAltAz(double& az, double& alt) const
{
    double ra, dec;
    GetCentre(ra, dec);
    EquatorialToHorizontal(ra * kRadPerDeg, dec * kRadPerDeg, SiteLon, SiteLat, JD, az, alt);
}

double TAChart::NorthAngleAt(double x, double y) const
{
    if (!AltAzMode) return Rotation;
    double ra, dec;
    PixelToRaDec(x, y, ra, dec);
    if (!(dec < kChartHalfPi)) return Rotation;
    double x2, y2;
    // Looks a short step to the north, 0.05 degrees for a field of 10, and measures the direction
    // between the two pixels.
    if (!RaDecToPixel(ra, dec + Field / 200.0 * kRadPerDeg, x2, y2)) return Rotation;
    double dx = x2 - x;
    if (Mirror) dx = -dx;
    // The minus sign matches RotatePoint, where a positive angle tips north to the left.
    return -std::atan2(dx, y2 - y);
}

double TAChart::EclipticAngleAt(double ra, double dec) const
{
    double x0, y0, x1, y1;
    RaDecToPixel(ra, dec, x0, y0);
    const double eps = MeanObliquity(JD);
    double lon, lat;
    EquatorialToEcliptic(eps, ra, dec, lon, lat);
    // The second point lies 0.001 radian back along the ecliptic, so the angle is that of
    // decreasing longitude, counted from the chart's x axis with any mirroring included.
    EclipticToEquatorial(eps, lon - 0.001, lat, ra, dec);
    RaDecToPixel(ra, dec, x1, y1);
    return std::atan2(y1 - y0, x1 - x0);
}

bool TAChart::DecLabelPosition(double dec, int32_t& x, int32_t& y) const
{
    TDecLabelScan scan;
    return DecLabelPosition(dec, x, y, scan);
}

bool TAChart::DecLabelPosition(double dec, int32_t& x, int32_t& y, TDecLabelScan& scan) const
{
    const double d = dec * kRadPerDeg;
    const int32_t cx = RoundClamped(0.99 * Width) - 30;
    const auto alongColumn = [&](int32_t k) {
        double ra, c;
        PixelToRaDec(cx, 2 * k, ra, c);
        return c;
    };
    for (int32_t k = 1; 2 * k < Height; ++k) {
        const auto i = static_cast<size_t>(k);
        if (ChartDecHit(d, ChartScanSample(scan.Column, i - 1, alongColumn),
                        ChartScanSample(scan.Column, i, alongColumn))) {
            x = cx;
            // The pixel between samples 2k - 2 and 2k.
            y = 2 * k - 1;
            return true;
        }
    }
    // The row depends on the declination as well as the view, so each row has its own samples and
    // one label cannot reuse those of the other row.
    const bool low = PoleDistanceFromView() > 40.0 || d < 0.0;
    const int32_t ry = low ? 30 : Height - 10;
    std::vector<double>& row = low ? scan.LowRow : scan.HighRow;
    const auto alongRow = [&](int32_t k) {
        double ra, c;
        PixelToRaDec(Width - 1 - 2 * k, ry, ra, c);
        return c;
    };
    for (int32_t k = 1; k <= (Width - 1) / 2; ++k) {
        const auto i = static_cast<size_t>(k);
        if (ChartDecHit(d, ChartScanSample(row, i - 1, alongRow), ChartScanSample(row, i, alongRow))) {
            x = Width - 2 * k;
            y = ry;
            return true;
        }
    }
    return false;
}

bool TAChart::RALabelPosition(double ra, int32_t& x, int32_t& y) const
{
    TRALabelScan scan;
    return RALabelPosition(ra, x, y, scan);
}

bool TAChart::RALabelPosition(double ra, int32_t& x, int32_t& y, TRALabelScan& scan) const
{
    double ra0, dec0;
    GetCentre(ra0, dec0);
    const double w = TrueFieldWidth();
    const double poleDistance = PoleDistanceFromView();
    if (poleDistance < 40.0) {
        // Near a pole the labels go on a circle of declination above the centre, kept off the
        // north pole: centre 80 and width 50 would give 100, and the cap makes it 80.
        const double dec = ClampReal(dec0 + 0.4 * w, -90.0, 90.0 - 0.2 * w);
        double px, py;
        if (RaDecToPixel(ra * kRadPerDeg, dec * kRadPerDeg, px, py) && px > 30.0 && py > 30.0 &&
            px < Width - 30.0 && py < Height - 30.0) {
            x = RoundClamped(px);
            y = RoundClamped(py);
            return true;
        }
    }
    // With a pole more than 20 pixels inside the chart the edges are not searched. Between -20 and
    // 40 a label that failed above still gets the edge search.
    if (poleDistance < -20.0) return false;
    if (ra >= 360.0)
        ra -= 360.0;
    else if (ra < 0.0)
        ra += 360.0;
    double a = ra * kRadPerDeg;
    const bool atZero = std::fabs(ra) < 1e-6;
    const int32_t ry = Height - 25;
    const auto alongRow = [&](int32_t k) {
        double c, dec;
        PixelToRaDec(Width - 1 - 2 * k, ry, c, dec);
        return c;
    };
    for (int32_t k = 1; k <= (Width - 1) / 2; ++k) {
        const auto i = static_cast<size_t>(k);
        if (ChartRAHit(a, ChartScanSample(scan.Row, i - 1, alongRow), ChartScanSample(scan.Row, i, alongRow),
                       atZero)) {
            x = Width - 2 * k;
            y = ry;
            return true;
        }
    }
    // The second try runs down a column near the left edge, at x = 35 for a width of 500. The
    // angle goes on from the turn the row scan left it in.
    const int32_t cx = RoundClamped(0.01 * Width) + 30;
    const auto alongColumn = [&](int32_t k) {
        double c, dec;
        PixelToRaDec(cx, Height - 1 - 2 * k, c, dec);
        return c;
    };
    for (int32_t k = 1; k <= (Height - 1) / 2; ++k) {
        const auto i = static_cast<size_t>(k);
        if (ChartRAHit(a, ChartScanSample(scan.Column, i - 1, alongColumn),
                       ChartScanSample(scan.Column, i, alongColumn), atZero)) {
            x = cx;
            y = Height - 2 * k;
            return true;
        }
    }
    return false;
}

double TAChart::PoleDistanceFromView() const
{
    double best = 1000000.0;
    for (const double dec : {kChartHalfPi, -kChartHalfPi}) {
        double px, py;
        if (!RaDecToPixel(0.0, dec, px, py)) continue;
        // The larger of the horizontal and vertical overshoot: at width 500 a pole at x = 550,
        // level with the middle, is 50 pixels out, while one in the middle of a 500 x 300 chart
        // gives -150.
        const double d =
            std::max(std::fabs(px - Width / 2.0) - Width / 2.0, std::fabs(py - Height / 2.0) - Height / 2.0);
        best = std::min(best, d);
    }
    return best;
}

} // namespace ov
