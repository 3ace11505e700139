#pragma once

#include "base/geometry/AngularDistance.h"

namespace ov {

// The everyday geometry of the sky for observation planning, charts and the
// image marks. All functions are pure. Unless a name ends in Rad, angles are
// degrees (right ascension too, except NormalizeRADec), longitudes count
// east-positive and times are Julian dates; J2000.0 is JD 2451545.0.
// HaversineRad and AngularDistanceRad are in AngularDistance.h.

inline constexpr double kJ2000 = 2451545.0;

// IAU 1976 precession (Lieske) of RA, Dec from the epoch JdFrom to JdTo, in
// place; RA comes back in [0, 360).
void PrecessCoords(double jdFrom, double jdTo, double& ra, double& dec);
void PrecessToJ2000(double jd, double& ra, double& dec);
void PrecessFromJ2000(double jd, double& ra, double& dec);

// Greenwich mean sidereal time in [0, 360).
double SiderealTimeGMST(double jd);
// GMST + Longitude, wrapped once into [0, 360).
double SiderealTimeLocal(double jd, double longitude);
// Hour angle in [-180, 180].
double HourAngleDeg(double ra, double longitude, double jd);

// Azimuth (0 north, 90 east) and altitude.
void EquToHor(double ra, double dec, double longitude, double latitude, double jd, double& az, double& alt);
void HorToEqu(double az, double alt, double longitude, double latitude, double jd, double& ra, double& dec);
// EquToHor with the altitude lifted by RefractAltitude.
void EquToHorRefracted(double ra, double dec, double longitude, double latitude, double jd, double& az,
                       double& alt);
// H + 12 / (H^4 + 20) for |H| < 75 (0.6 at the horizon), else H.
double RefractAltitude(double h);
// Pickering's airmass; altitudes below 0.0001 count as 0.0001.
double AirmassPickering(double h);

// The JD of the highest altitude within about half a day of JD.
double FindTransitTime(double ra, double dec, double longitude, double latitude, double jd);
// The JD at which the object, descending in the west, reaches the horizon
// (refracted), to 0.00005 day; JD + 0.25 for an object still rising.
double FindSettingTime(double ra, double dec, double longitude, double latitude, double jd);
// With a margin of 0.58 degree.
bool NeverRises(double dec, double latitude);
bool IsCircumpolar(double dec, double latitude);
// RA in hours into [0, 24), Dec clamped into [-90, 90].
void NormalizeRADec(double& raHours, double& dec);

double AngularDistanceDeg(double ra1, double ra2, double dec1, double dec2);
// The distance on a flat sky: RA differences (the shorter way round) shrunk
// by the cosine of the mean Dec; for small fields.
double FlatSkyDistanceDeg(double ra1, double ra2, double dec1, double dec2);
// The direction of point 2 from point 1 on a flat sky, from west towards
// north, in (-pi, pi]; radians in and out.
double PositionAngleRad(double ra1, double ra2, double dec1, double dec2);
// The usual position angle, from north towards east.
double PositionAngleNorthRad(double ra1, double ra2, double dec1, double dec2);
// The Sun's RA in [0, 2 pi) and Dec, radians, referred to J2000 (about 0.01
// degree).
void SunPositionLow(double jd, double& ra, double& dec);

// The segment (X1, Y1)-(X2, Y2) meets the rectangle.
bool SegmentIntersectsRect(double x1, double y1, double x2, double y2, double left, double top, double right,
                           double bottom);
// The RA range a chart of radius R about RA0 must cover at a Dec whose
// cosine is CosDec: width 3 R / (|CosDec| + 0.0001), at most 359.999.
void RAWindowForField(double r, double ra0, double cosDec, double& raStart, double& raWidth);
// Dec0 -+ R, kept 5 % of R off the poles.
void DecWindowForField(double r, double dec0, double& decLo, double& decHi);
// The grid steps nearest (by ratio) to 65 G / (|CosDec| + 0.0001) seconds
// of time and 905 G arcseconds, in degrees.
double RAGridStep(double g, double cosDec);
double DecGridStep(double g);
// Round(A / B) * B, halves to even.
double RoundToMultiple(double a, double b);

} // namespace ov
