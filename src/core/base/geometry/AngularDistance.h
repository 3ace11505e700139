#pragma once

namespace ov {

// Distances on the sphere, all angles in radians.

// (1 - cos X) / 2.
double HaversineRad(double x);

// The great-circle distance between (RA1, Dec1) and (RA2, Dec2), in 0..pi,
// by the haversine formula. Note the order: both right ascensions first.
double AngularDistanceRad(double ra1, double ra2, double dec1, double dec2);

} // namespace ov
