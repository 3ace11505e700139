#pragma once

#include "base/geometry/TD3Vector.h"

#include <cstdint>

namespace ov {

// Two-body positions of minor planets and comets from osculating elements
// (ecliptic and equinox J2000.0, as the Minor Planet Center gives them).
// Angles are radians, distances AU, times days. Every routine may run on
// several threads at once; the Kepler and phase tables they use are built
// once, on first use, before any caller gets them.

// Gauss' gravitational constant, AU^1.5 per day.
inline constexpr double kGaussK = 0.01720209895;

// A heliocentric place: ecliptic longitude (not brought into a range), the
// sine of the latitude and the distance from the Sun.
struct THelioPosition
{
    double Lambda = 0.0;
    double SinBeta = 0.0;
    double R = 0.0;
};

// Eccentric anomaly for 0 <= e < 0.6 from the precomputed table (61 rows of
// eccentricity 0.01 j, 129 columns of mean anomaly 2 pi k / 128), refined by
// two Newton steps. Any M folds onto the period.
double KeplerFromTable(double m, double e);
// Eccentric anomaly for any e below 1 by Newton's method, kicked at random
// (a generator per thread) when a step would run away.
double KeplerIterative(double m, double e);
double TrueAnomalyElliptic(double m, double e);

// Dt counts from the epoch of M0 for an ellipse, from perihelion otherwise.
THelioPosition EllipticOrbitPosition(double dt, double m0, double a, double e, double sinI, double cosI,
                                     double node, double peri);
THelioPosition ParabolicOrbitPosition(double dt, double q, double e, double sinI, double cosI, double node,
                                      double peri);
// True anomaly (negative before perihelion) and distance on a hyperbola.
void SolveHyperbolicAnomaly(double dt, double q, double e, double& nu, double& r);
THelioPosition HyperbolicOrbitPosition(double dt, double q, double e, double sinI, double cosI, double node,
                                       double peri);

// Right ascension in [0, 2 pi), declination and distance of a heliocentric
// place seen from the Earth (ecliptic, subtracted before the rotation to the
// equator) and the site (equatorial, subtracted after).
void HeliocentricToGeocentric(const THelioPosition& p, const TD3Vector& earth, const TD3Vector& site,
                              double& ra, double& dec, double& delta);
// The distance from the Earth's centre.
double GeocentricDistance(const THelioPosition& p, const TD3Vector& earth);

// The H, G phase functions at phase angle arccos(CosAlpha), the cosine held
// in [-0.5, 1].
void PhaseFunctionsHG(double cosAlpha, double& phi1, double& phi2);
// log10 X to about 0.005 from the exponent and top mantissa bits of X.
float FastLog10(float x);
// Ten times the magnitude, rounded: an asteroid's by H and G with the phase
// table, a comet's by g and k (then H and G hold them) without phase. R is
// the Earth's distance from the Sun, r the body's, Delta the body's from the
// Earth.
int32_t BodyMagnitude(float h, float g, double earthSun, double r, double delta, bool comet);

// Builds the Kepler and phase tables now, so that no worker waits for them.
void PrepareOrbitTables();

} // namespace ov
