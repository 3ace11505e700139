#pragma once

#include "base/geometry/TD3Vector.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The chart's free functions. Sky angles are radians, site longitude and
// latitude degrees (east-positive), dates Julian dates (UT). Greenwich mean
// sidereal time is SiderealTimeGMST and the horizontal conversions are
// EquToHor/HorToEqu (base/geometry/PositionalAstronomy.h); the chart calls
// them through the radian forms below.

// The Julian date rounded to the whole minute of civil time (days start at
// midnight): 29 s round down, 31 s up.
double RoundJulianDateToMinute(double jd);
// Azimuth (from north through east, 0..2 pi) and altitude of RA, Dec.
void EquatorialToHorizontal(double ra, double dec, double lon, double lat, double jd, double& az,
                            double& alt);
// RA in [0, 2 pi) and Dec of an azimuth and altitude; any longitude, however
// large, gives an answer.
void HorizontalToEquatorial(double az, double alt, double lon, double lat, double jd, double& ra,
                            double& dec);
// The mean obliquity of the ecliptic (Laskar's series, the date clamped to
// about +-10,000 years from J2000).
double MeanObliquity(double jd);
// RA results are not brought into [0, 2 pi).
void EquatorialToEcliptic(double eps, double ra, double dec, double& lon, double& lat);
void EclipticToEquatorial(double eps, double lon, double lat, double& ra, double& dec);
// The point of the ecliptic (latitude 0) at longitude Lon.
void EclipticPointToEquatorial(double sinEps, double cosEps, double lon, double& ra, double& dec);

// The star atlas's projection and observer model. Chart pixels are doubles,
// x to the right and y upward from the lower-left pixel (0, 0); a surface
// whose rows are stored bottom-up takes them directly, a window whose y grows
// downward converts with Height - 1 - y.
//
// The projection is a perspective from a point k behind the sphere's centre
// (k = 0 gnomonic, k = 1 would be stereographic), k growing with the field
// above 30 degrees. North is up and east left in the equatorial mode, the
// zenith up in the horizon mode (AltAzMode). The sines and cosines of the
// centre, site, sidereal time and rotation are cached so that ProjectVector,
// the per-star hot path, makes no trigonometric call.
//
//   TAChart chart;
//   chart.SetSize(800, 600);
//   chart.SetDate(jd);
//   chart.SetField(10.0);
//   chart.SetCentre(83.8, -5.4);   // degrees
//   double x, y;
//   if (chart.RaDecToPixel(ra, dec, x, y)) ...   // radians
// The right ascensions (radians) of every second pixel along the row and
// the column where RA labels are looked for, from the chart's edge inwards.
struct TRALabelScan
{
    std::vector<double> Row, Column;
};

// The declinations (radians) of every second pixel along the column and the
// two rows (near the bottom, near the top) where Dec labels are looked for.
struct TDecLabelScan
{
    std::vector<double> Column, LowRow, HighRow;
};

class TAChart
{
public:
    static constexpr int32_t kLabelCount = 18;
    // The limit of SetCentre's declination: one arcsecond from the pole.
    static constexpr double kMaxCentreDec = 89.99972222222222;

    double CentreX = 0.0;
    double CentreY = 0.0;
    double ProjectionConstant = 0.0;
    double SiteLon = 0.0;
    double SiteLat = 0.0;
    double JD = 0.0;
    double LST = 0.0;
    double SinRA0 = 0.0, CosRA0 = 1.0, SinDec0 = 0.0, CosDec0 = 1.0;
    double SinAz0 = 0.0, CosAz0 = 1.0, SinAlt0 = 0.0, CosAlt0 = 1.0;
    double SinLat = 0.0, CosLat = 1.0, SinColat = 1.0, CosColat = 0.0;
    double SinLST = 0.0, CosLST = 1.0;
    double SinRot = 0.0, CosRot = 1.0;
    double Scale = 1.0;
    double InvScale = 1.0;
    double DragRA = 0.0, DragDec = 0.0, DragCosDec = 1.0, DragCosAlt = 1.0, DragStep = 0.0;
    double DragAz = 0.0, DragAlt = 0.0;
    int32_t DragStartX = 0, DragStartY = 0, DragX = 0, DragY = 0;
    bool Dragging = false;
    int32_t Width = 500;
    int32_t Height = 300;
    double Rotation = 0.0;
    double Field = 50.0;
    float LimitMag = 0.0f;
    float StarMagOffset = 0.0f;
    float MagOffset = 0.0f;
    bool Mirror = false;
    bool Rotated = false;
    bool AltAzMode = false;
    // 0..7 the compass points N, NE, ... NW; 8..17 Moon, Mercury, Venus,
    // Sun, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto.
    std::array<std::string, kLabelCount> Labels;

    // 500 x 300 pixels centred on RA 90, Dec 0, field 50, the current
    // minute. The centre is set before the date, so the centre's azimuth and
    // altitude refer to JD 0 until the next SetCentre.
    TAChart();

    bool IsOnScreen(double x, double y, int32_t margin) const;
    double GetDate() const { return JD; }
    void SetDate(double jd);
    // The centre pixel's RA in [0, 360) and Dec, degrees.
    void GetCentre(double& ra, double& dec) const;
    // Degrees; rounded to 1/36000 degree, the declination kept a second off
    // the poles; the site is taken from the observatory options here only.
    void SetCentre(double ra, double dec);
    // Radians; the altitude kept just below the zenith and nadir.
    void SetCentreAltAz(double az, double alt);
    // Comma-separated labels into Labels 0..7 and 8..17; a piece of 10 or
    // more characters ends the parsing, leaving that label and the rest.
    void SetCompassLabels(std::string_view text);
    void SetPlanetLabels(std::string_view text);
    void UpdateSiderealTime();
    // Radians; within half a degree of a whole turn counts as 0.
    void SetRotation(double angle);
    // Degrees, 0.05..60; sets the projection constant, limiting magnitude,
    // star magnitude offset and scale.
    void SetField(double field);
    // The field as the grids, the drag and the label finders measure it.
    double TrueFieldWidth() const;
    void SetSize(int32_t w, int32_t h);

    void BeginDrag(int32_t x, int32_t y);
    void DragTo(int32_t x, int32_t y);
    void EndDrag() { Dragging = false; }

    void RotatePoint(double& u, double& w) const;
    void UnrotatePoint(double& u, double& w) const;

    // Projects an equatorial unit vector (SphericalToD3Vector); false, with
    // 99 in both outputs, when the point is hidden.
    bool ProjectVector(const TD3Vector& v, double& x, double& y) const;
    bool RaDecToPixel(double ra, double dec, double& x, double& y) const;
    // RA in [0, 2 pi); every pixel has a sky position.
    void PixelToRaDec(double x, double y, double& ra, double& dec) const;
    bool AltAzToPixel(double az, double alt, double& x, double& y) const;
    // The sine of the altitude of the pixel's sky point.
    double AltitudeAtPixel(double x, double y) const;
    // Radians, for the current JD.
    void CentreAltAz(double& az, double& alt) const;
    // The angle north points at the pixel (chart pixels, y up), measured as
    // Rotation is: before the mirror, so a symbol that mirrors itself turns
    // the right way on a mirrored chart.
    double NorthAngleAt(double x, double y) const;
    double EclipticAngleAt(double ra, double dec) const;
    double PixelsPerDegree() const { return Scale / 60.0; }
    // Where the label of a grid line goes (degrees in).
    bool DecLabelPosition(double dec, int32_t& x, int32_t& y) const;
    // The same for the labels of one drawing of the grid, the samples kept
    // in Scan (empty at first) for the next label of the same chart.
    bool DecLabelPosition(double dec, int32_t& x, int32_t& y, TDecLabelScan& scan) const;
    bool RALabelPosition(double ra, int32_t& x, int32_t& y) const;
    // The same for the labels of one drawing of the grid: the right
    // ascensions the search samples along the chart's edges are kept in
    // Scan (empty at first) for the next label of the same chart.
    bool RALabelPosition(double ra, int32_t& x, int32_t& y, TRALabelScan& scan) const;
    // Pixels from the nearer celestial pole to the chart's edge, negative
    // when a pole lies inside; 1,000,000 when neither projects.
    double PoleDistanceFromView() const;

private:
    void SetLabels(std::string_view text, int32_t first, int32_t count);
    void SetScale();
};

} // namespace ov
