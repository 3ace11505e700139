#pragma once

#include "atlas/PlanetaryTheory.h"
#include "base/geometry/AngularDistance.h"

#include <cstdint>

namespace ov {

// The Moon by the truncated ELP-2000/82 series of Meeus (the first 52 rows of
// his tables 47.A and 47.B), precessed from the ecliptic of date to J2000.0
// and then treated like the planets: FK5 equator, site correction, no
// nutation or aberration.

// Geocentric ecliptic longitude in [0, 2 pi) and latitude (radians, equinox
// of date) and distance in km at the dynamical date JD.
void MoonPosition(double jd, double& lambda, double& beta, double& distance);

// Ecliptic coordinates (radians) from the equinox of date JD to J2000.0, in
// place; the longitude is not brought into a range.
void PrecessEclipticToJ2000(double jd, double& lambda, double& beta);

// The Moon at the dynamical date JD seen from the site vector Site (AU): as
// PlanetRaDec gives a planet, the magnitude from the phase.
TBodyPosition MoonTopocentricRaDec(double jd, const TD3Vector& site);

// The Moon's right ascension and declination (degrees) for the observatory of
// the options at the universal date JD, DeltaT days being added for the
// theory.
void MoonRaDecForObserver(double jd, double deltaT, double& ra, double& dec);

// The fraction of the mean synodic month since the new moon of JD
// 2451550.09765, in [0, 1).
double MeanLunationPhase(double jd);

// Round(-8.9 sin(pi phase) - 3.9): -4 at new moon, -13 at full moon.
int32_t MoonPhaseMagnitude(double jd);

// The angular distance of two points (longitudes first), radians, 0 to pi.
inline double AngularSeparation(double lambda1, double lambda2, double beta1, double beta2)
{
    return AngularDistanceRad(lambda1, lambda2, beta1, beta2);
}

// Where the Moon stands in its cycle of phases from the Sun's and the Moon's
// equatorial coordinates (radians): 0 new, 0.25 first quarter, 0.5 full,
// 0.75 last quarter.
double LunationPhase(double sunRA, double sunDec, double moonRA, double moonDec);

} // namespace ov
