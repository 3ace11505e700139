#pragma once

namespace ov {

// The gnomonic projection between the sky and the standard coordinates
// (xi, eta) of a tangent point. All angles are radians.

// Standard coordinates of (RA, Dec) about (RA0, Dec0). Points more than 90
// degrees from the tangent point are projected through the opposite point
// rather than refused; a point exactly 90 degrees away gives (0, 0).
void EquatorialToStandard(double ra, double dec, double ra0, double dec0, double& xi, double& eta);

// The sky position of (Xi, Eta) about (RA0, Dec0); RA is brought into
// [0, 2 pi] by at most one turn each way.
void StandardToEquatorial(double xi, double eta, double ra0, double dec0, double& ra, double& dec);

} // namespace ov
