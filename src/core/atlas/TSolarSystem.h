#pragma once

#include "base/geometry/TD3Vector.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace ov {

// Body numbers of the solar system: the provider's item numbers and the
// indices of SolarSystemNames. Bodies 1 to 9 are also PlanetRaDec's numbers.
inline constexpr int32_t kBodyMoon = 0;
inline constexpr int32_t kBodySun = 3;
inline constexpr int32_t kBodyPluto = 9;

// One body's cached place: right ascension and declination (degrees), the
// distance (AU), the magnitude and the universal date of the values.
struct TSolarBodyPosition
{
    static constexpr double kNoDate = -1e12;

    double RA = -1.0;
    double Dec = -1.0;
    double Distance = 999.0;
    double Mag = 99.0;
    double Date = kNoDate;
};

// The Moon, the Sun, the planets and Pluto for one date at a time, with the
// site correction of the options, cached per body and date. One instance
// lives for the whole run (GlobalSolarSystem); the atlas computes all bodies
// whenever its date changes, other windows ask for single bodies.
//
//   GlobalSolarSystem.ComputeAll(jd);
//   double ra, dec, mag, distance;
//   GlobalSolarSystem.GetCached(kBodySun, ra, dec, mag, distance);
class TSolarSystem
{
public:
    // The site vector of the last computation (AU).
    TD3Vector Site;
    // The Earth's heliocentric ecliptic J2000 position and the universal date
    // it was computed for.
    TD3Vector Earth;
    double EarthDate = TSolarBodyPosition::kNoDate;
    std::array<TSolarBodyPosition, 10> Bodies;

    // Every body back to the empty cache, the Earth's date too.
    void ResetCache();
    // Body 0 to 9 at the universal date JD, computed unless cached for
    // exactly this date. The site vector is taken from the options at every
    // call. Raises "PlanetRADEC index" for another body and "Data file not
    // initialized" for all but the Moon without the planetary series; the
    // cache is then left as it was.
    void Position(int32_t body, double jd, double& ra, double& dec, double& mag);
    // The cached values; the empty cache's for an unknown body.
    void GetCached(int32_t body, double& ra, double& dec, double& mag, double& distance) const;
    // Empties the cache and computes bodies 0 to 9 for JD.
    void ComputeAll(double jd);
    // Position at another date, the object left exactly as it was.
    void PositionAt(int32_t body, double jd, double& ra, double& dec, double& mag);
    // Where the cached Moon stands in its cycle: 0 new, 0.5 full.
    double MoonPhase() const;
};

extern TSolarSystem GlobalSolarSystem;

// The body whose display or English name is Name (case ignored), the last
// that matches; -1 when none, or when it is the Sun and the Sun is not
// allowed.
int32_t FindPlanetByName(std::string_view name, bool sunAllowed);

} // namespace ov
