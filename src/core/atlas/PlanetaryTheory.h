#pragma once

#include "base/geometry/PositionalAstronomy.h"
#include "base/geometry/TD3Vector.h"

#include <cstdint>

namespace ov {

// Positions of the Sun, the planets and Pluto as astrometric J2000
// coordinates (FK5 equator): light time applied, no precession, nutation or
// aberration. Bodies are computed at dynamical dates (the caller adds DeltaT
// to the universal date); the sidereal time and the site vector take the
// universal date. Rectangular coordinates are in AU.
//
// Body numbers of PlanetRaDec: 1 Mercury, 2 Venus, 3 the Sun (from the
// Earth's series), 4 Mars, 5 Jupiter, 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto.

// The J2000 obliquity of the ecliptic of the FK5 frame, degrees.
inline constexpr double kObliquityJ2000Deg = 23.4392911;
// Light time for one AU, days.
inline constexpr double kLightTimePerAU = 0.0057755183;
// The Earth's equatorial radius, AU.
inline constexpr double kEarthRadiusAU = 4.263519565769596e-5;

// A body's place as PlanetRaDec and the Moon's routine give it: right
// ascension in [0, 360) and declination in degrees, the magnitude, and the
// distance in AU.
struct TBodyPosition
{
    double RA = 0.0;
    double Dec = 0.0;
    double Mag = 0.0;
    double Distance = 0.0;
};

// The VSOP87 frame to FK5 equatorial J2000.0 by the standard matrix.
TD3Vector EclipticToEquatorialJ2000(double x, double y, double z);
// The VSOP87 frame to the FK5 ecliptic of J2000.0 (the matrix, then the
// obliquity), in place.
void VSOPToEclipticJ2000(double& x, double& y, double& z);
// FK5 equatorial to ecliptic J2000 and back, by the obliquity.
TD3Vector EclipticFromEquatorial(double x, double y, double z);
TD3Vector EclipticToEquatorialRect(double x, double y, double z);

// Geocentric FK5 equatorial rectangular coordinates of the Sun (no light time).
TD3Vector SunEquatorialRect(double jd);
// The Sun's geocentric right ascension in [0, 2 pi) and declination, radians.
void SunRaDec(double jd, double& ra, double& dec);
// The Earth's heliocentric ecliptic J2000 position.
TD3Vector EarthHeliocentricEcliptic(double jd);

// Body 1 to 9 at the dynamical date JD, seen from the Earth at Earth (as
// EarthHeliocentricEcliptic gives it for the same date) and the site vector
// Observer (equatorial, subtracted after the rotation). The magnitude is
// rounded to 0.1; the distance is the body's from the Earth, the Sun's
// the Earth's from the Sun. Raises "PlanetRADEC index" for another number.
TBodyPosition PlanetRaDec(int32_t index, double jd, const TD3Vector& earth, const TD3Vector& observer);

// Pluto's heliocentric ecliptic J2000 position by Meeus' periodic terms
// (the 24 largest); needs no table file.
TD3Vector PlutoPosition(double jd);

// The swing of Saturn's brightness with the opening of its rings.
double PeriodicCorrection(double jd);

// Greenwich mean sidereal time in degrees, [0, 360), of a universal date.
inline double SiderealTimeDegObserver(double jd)
{
    return SiderealTimeGMST(jd);
}

// The geocentric equatorial vector of the site (longitude east-positive,
// geodetic latitude, degrees) at a universal date, in AU, turned from the
// equator of the date into that of J2000 like the bodies' vectors it is
// taken from; the zero vector when Geocentric is set.
TD3Vector ObserverPositionVector(double longitude, double latitude, bool geocentric, double jd);

} // namespace ov
