/*
 * Keeps one computed place per solar system body and recomputes it only when a different date is
 * asked for. Position does all the computing and fills the cache; ComputeAll empties the cache and
 * runs it for every body, while PositionAt runs it for another date and then puts the state back.
 * GetCached and MoonPhase only read, so they depend on an earlier ComputeAll or Position.
 */
#include "atlas/TSolarSystem.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/DeltaT.h"
#include "atlas/MoonTheory.h"
#include "atlas/PlanetaryTheory.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "vcl/EOrvetica.h"
#include "vcl/TextHelpers.h"

namespace ov {

TSolarSystem GlobalSolarSystem;

void TSolarSystem::ResetCache()
{
    Bodies.fill(TSolarBodyPosition());
    // The Earth vector keeps its old value; this date alone marks it as stale.
    EarthDate = TSolarBodyPosition::kNoDate;
}

void TSolarSystem::Position(int32_t body, double jd, double& ra, double& dec, double& mag)
{
    if (body < 0 || body >= static_cast<int32_t>(Bodies.size())) throw EOrvetica("PlanetRADEC index");
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    Site = ObserverPositionVector(site.Lon, site.Lat, !site.UseCoordinatesParallax, jd);
    // The series take dynamical time, but the cache is keyed by the caller's jd, compared exactly.
    const double dynamical = jd + DeltaT(jd);
    TSolarBodyPosition& cached = Bodies[static_cast<size_t>(body)];
    if (body == kBodyMoon) {
        if (jd != cached.Date) {
            const TBodyPosition p = MoonTopocentricRaDec(dynamical, Site);
            cached = {p.RA, p.Dec, p.Distance, p.Mag, jd};
        }
    } else {
        // The dates are set once the values are in: a failure leaves the
        // cache as it was.
        if (jd != EarthDate) {
            // Shared by all bodies but the Moon: in ComputeAll body 1 computes it and bodies 2 to
            // 9 reuse it.
            Earth = EarthHeliocentricEcliptic(dynamical);
            EarthDate = jd;
        }
        if (jd != cached.Date) {
            const TBodyPosition p = PlanetRaDec(body, dynamical, Earth, Site);
            cached = {p.RA, p.Dec, p.Distance, p.Mag, jd};
        }
    }
    ra = cached.RA;
    dec = cached.Dec;
    mag = cached.Mag;
}

// Does not check the date; a body not yet computed reads as RA -1, Dec -1, magnitude 99, distance
// 999.
void TSolarSystem::GetCached(int32_t body, double& ra, double& dec, double& mag, double& distance) const
{
    const TSolarBodyPosition p = body >= 0 && body < static_cast<int32_t>(Bodies.size())
                                     ? Bodies[static_cast<size_t>(body)]
                                     : TSolarBodyPosition();
    ra = p.RA;
    dec = p.Dec;
    mag = p.Mag;
    distance = p.Distance;
}

void TSolarSystem::ComputeAll(double jd)
{
    // The cache compares dates, not sites, so emptying it first makes a changed observatory count
    // even at the same jd.
    ResetCache();
    double ra, dec, mag;
    for (int32_t body = 0; body < static_cast<int32_t>(Bodies.size()); ++body)
        Position(body, jd, ra, dec, mag);
}

void TSolarSystem::PositionAt(int32_t body, double jd, double& ra, double& dec, double& mag)
{
    // Checked before Position does so, because the saved copy below already indexes Bodies.
    if (body < 0 || body >= static_cast<int32_t>(Bodies.size())) throw EOrvetica("PlanetRADEC index");
    // Restored on every way out, an exception's too.
    struct TSavedState
    {
        TSolarSystem& Owner;
        size_t Body;
        TD3Vector Site, Earth;
        double EarthDate;
        TSolarBodyPosition Cached;
        ~TSavedState()
        {
            Owner.Site = Site;
            Owner.Earth = Earth;
            Owner.EarthDate = EarthDate;
            Owner.Bodies[Body] = Cached;
        }
    } saved{*this, static_cast<size_t>(body), Site, Earth, EarthDate, Bodies[static_cast<size_t>(body)]};
    // Position writes only Site, Earth, EarthDate and this body's slot, which is why saving those
    // is enough; anything more it comes to write must be saved too.
    Position(body, jd, ra, dec, mag);
}

// Both cached places must belong to the same date for the phase to mean anything.
double TSolarSystem::MoonPhase() const
{
    const TSolarBodyPosition& sun = Bodies[kBodySun];
    const TSolarBodyPosition& moon = Bodies[kBodyMoon];
    return LunationPhase(sun.RA * kRadPerDeg, sun.Dec * kRadPerDeg, moon.RA * kRadPerDeg,
                         moon.Dec * kRadPerDeg);
}

int32_t FindPlanetByName(std::string_view name, bool sunAllowed)
{
    int32_t found = -1;
    for (int32_t i = 0; i < kSolarSystemBodies; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (SameTextIgnoringCase(name, SolarSystemNames[k]) ||
            SameTextIgnoringCase(name, SolarSystemNamesEnglish[k]))
            found = i;
    }
    // The Sun is refused after the loop, so no earlier match takes its place.
    return found == kBodySun && !sunAllowed ? -1 : found;
}

} // namespace ov
