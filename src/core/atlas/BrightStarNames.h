#pragma once

#include <string>
#include <string_view>

namespace ov {

// The proper names of 258 bright stars, with their positions, for the go-to
// dialog, the object information and the mount window.

// The star of a name given whole, in any letter case ("Sirius", "al
// rischa"): RA and Dec in degrees and its magnitude. A name with the
// character "0" or "1" is refused, so catalogue numbers never match.
bool FindBrightStarByName(std::string_view name, double& ra, double& dec, double& mag);
// The name (lower case) of the named star nearest to RA, Dec (degrees)
// within 0.005 degree, among those within 0.1 degree of Dec and 1.5 of Mag;
// the first of equally near ones. Empty when there is none.
std::string BrightStarNameAt(double ra, double dec, double mag);

} // namespace ov
