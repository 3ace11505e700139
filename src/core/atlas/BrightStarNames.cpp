/*
 * Answers two questions by scanning one table of named stars: where a star of a given name lies,
 * and which named star lies at a given place. The name search stops at the first row with the same
 * lower-case text, while the position search goes through the whole table and keeps the nearest
 * row inside its windows. Rows hold RA in hours and both functions work in degrees, hence the
 * factor 15.
 */
#include "atlas/BrightStarNames.h"

#include "atlas/ConstellationTables.h"
#include "vcl/TextHelpers.h"

#include <cmath>
#include <numbers>

namespace ov {

namespace {

// The longest name a record holds.
constexpr size_t kBrightStarNameMax = 19;
constexpr double kNameDecWindow = 0.1;
constexpr double kNameMagWindow = 1.5;
constexpr double kNameDistanceMax = 0.005;

} // namespace

bool FindBrightStarByName(std::string_view name, double& ra, double& dec, double& mag)
{
    if (name.find_first_of("01") != std::string_view::npos || name.size() > kBrightStarNameMax) return false;
    const std::string lower = LowerCaseAscii(name);
    for (const TBrightStarName& star : BrightStarNameRows) {
        if (star.Name != lower) continue;
        ra = star.RAHours * 15.0;
        dec = star.Dec;
        mag = star.Mag;
        return true;
    }
    return false;
}

std::string BrightStarNameAt(double ra, double dec, double mag)
{
    // Turns an RA difference into true angle on the sky: at Dec 60 an RA difference of 0.008
    // degree counts as 0.004 and still passes the 0.005 limit.
    const double cosDec = std::cos(dec * std::numbers::pi / 180.0);
    const TBrightStarName* best = nullptr;
    double bestDistance = 0.0;
    for (const TBrightStarName& star : BrightStarNameRows) {
        if (std::fabs(star.Dec - dec) > kNameDecWindow || std::fabs(star.Mag - mag) > kNameMagWindow)
            continue;
        const double dx = (15.0 * star.RAHours - ra) * cosDec;
        const double dy = star.Dec - dec;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < kNameDistanceMax && (best == nullptr || d < bestDistance)) {
            best = &star;
            bestDistance = d;
        }
    }
    return best == nullptr ? std::string() : std::string(best->Name);
}

} // namespace ov
