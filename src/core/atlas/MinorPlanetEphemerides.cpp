/*
 * Turns stored orbital elements into sky positions, magnitudes and motions for one date at a time.
 * SetDate fixes the Earth, the observer's site and the time scale, and ComputeItem reads that
 * shared state for each body, so a date must be set before positions are asked for. CalculateAll
 * stores results in the entries from several threads, while PositionAt visits another date and
 * then puts the state back. Results travel as whole microdegrees and tenths of a magnitude.
 */
#include "atlas/DeltaT.h"
#include "atlas/KeplerOrbits.h"
#include "atlas/PlanetaryTheory.h"
#include "atlas/TMinorPlanets.h"
#include "base/ParallelFor.h"
#include "base/TimeUTC.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ov {

namespace {

constexpr double kMicroDegPerRad = 57295779.51308232;
constexpr double kRadPerMicroDeg = 1.7453292519943295e-8;
constexpr int32_t kEntriesPerBlock = 100;

int32_t MicroDegrees(double radians)
{
    // A full circle is 360,000,000 units, well inside 32 bits.
    return RoundClamped(radians * kMicroDegPerRad);
}

int16_t StoredMagnitude(int32_t tenths)
{
    // The entry keeps its magnitude in 16 bits; without the clamp an extreme value would wrap
    // round to a false brightness.
    return static_cast<int16_t>(std::clamp<int32_t>(tenths, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// A point on the plane tangent to the sky at (Ra0, Dec0), radians; 99 for a
// point 60 degrees or more away.
void TangentPlanePoint(double ra, double dec, double ra0, double dec0, double& x, double& y)
{
    const double cosGamma =
        std::sin(dec) * std::sin(dec0) + std::cos(dec) * std::cos(dec0) * std::cos(ra - ra0);
    if (cosGamma <= 0.5) {
        x = y = 99.0;
        return;
    }
    x = std::cos(dec) * std::sin(ra - ra0) / cosGamma;
    y = (std::sin(dec) * std::cos(dec0) - std::cos(dec) * std::sin(dec0) * std::cos(ra - ra0)) / cosGamma;
}

} // namespace

void TMinorPlanets::SetDate(double jd)
{
    // An exact match keeps the whole state, Site included, and saves computing the Earth again.
    if (jd == Date) return;
    // The Earth first: without the planetary series the date stays as it
    // was, rather than a new date with the old Earth.
    const double dynamical = jd + DeltaT(jd);
    const TD3Vector earth = EarthHeliocentricEcliptic(dynamical);
    Date = jd;
    DynamicalDate = dynamical;
    Earth = earth;
    EarthSunDistance = std::sqrt(Earth.X * Earth.X + Earth.Y * Earth.Y + Earth.Z * Earth.Z);
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    // The site follows the Earth's rotation and so takes jd itself, not the dynamical date used
    // for the orbits.
    Site = ObserverPositionVector(site.Lon, site.Lat, !site.UseCoordinatesParallax, jd);
}

void TMinorPlanets::SetDateYMD(int32_t year, int32_t month, double day)
{
    SetDate(JulianDate(year, month, day));
}

void TMinorPlanets::SetDateToday()
{
    const TCalendarDate today = JulianToCalendar(DateTimeToJulian(NowLocal()));
    // Dropping the fraction of the day sets 0h of the local calendar date: day 5.73 becomes 5.
    SetDateYMD(today.Year, today.Month, std::floor(today.Day));
    // Must come after SetDateYMD, which may fill Site from the observatory options.
    Site = TD3Vector();
}

// Changes no member, which lets the threads of CalculateAll share the object. The orbit is solved
// twice, the second time for the moment the light left the body.
TMPPosition TMinorPlanets::ComputeItem(const TMPItem& item, bool tail, double& delta) const
{
    double e = item.Eccentricity * 1e-7;
    const double axis = item.Axis * 1e-7;
    // Near-parabolic orbits are moved off the narrow band around 1: 0.99995 becomes 0.9999 and
    // 1.00005 becomes exactly 1, which the test for the parabola below relies on.
    if (e > 0.9999) {
        if (e < 1.0)
            e = 0.9999;
        else if (e < 1.0001)
            e = 1.0;
    }
    const bool comet = item.IsComet();
    double m0 = 0.0, size = axis;
    if (comet) {
        // A comet's Axis field holds its perihelion distance q, and the ellipse needs a = q / (1 -
        // e). Using the adjusted e keeps q as it was: q = 1 with e = 0.9999 gives a = 10,000. The
        // mean anomaly stays 0 because a comet's epoch is its perihelion passage.
        if (e < 1.0) size = axis / (1.0 - e);
    } else {
        m0 = item.MeanAnomaly * 1e-5 * kRadPerDeg;
    }
    const double peri = item.Perihelion * 1e-5 * kRadPerDeg;
    const double node = item.Node * 1e-5 * kRadPerDeg;
    const double sinI = item.SinI, cosI = item.CosI;

    THelioPosition p;
    double tau = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        const double dt = DynamicalDate - item.Epoch - tau;
        if (e < 1.0)
            p = EllipticOrbitPosition(dt, m0, size, e, sinI, cosI, node, peri);
        else if (e != 1.0)
            p = HyperbolicOrbitPosition(dt, size, e, sinI, cosI, node, peri);
        else
            p = ParabolicOrbitPosition(dt, size, e, sinI, cosI, node, peri);
        // The first pass, with no delay, gives the distance from which the light time follows; the
        // second pass sets the body back by that much.
        if (pass == 0) tau = GeocentricDistance(p, Earth) * kLightTimePerAU + 1e-9;
    }
    // The tail's direction: a point a little farther out on the radius vector.
    if (tail && comet) p.R *= 1.0001;

    double ra, dec;
    HeliocentricToGeocentric(p, Earth, Site, ra, dec, delta);
    TMPPosition result;
    result.RA = MicroDegrees(ra);
    result.Dec = MicroDegrees(dec);
    // The low half holds H in hundredths plus 16384, so a negative H needs no sign bit: 10.38 is
    // stored as 17422. The high half holds G, or a comet's slope, in hundredths.
    const float h = static_cast<float>(static_cast<int32_t>(item.MagParams & 0xFFFF) - 16384) * 0.01f;
    const float g = static_cast<float>(item.MagParams >> 16) * 0.01f;
    result.Mag = BodyMagnitude(h, g, EarthSunDistance, p.R, delta, comet);
    return result;
}

bool TMinorPlanets::ComputeEntry(int32_t index, bool tail, TMPPosition& position)
{
    if (index < 0 || index >= Count) return false;
    double delta = 0.0;
    position = ComputeItem(Entries[static_cast<size_t>(index)], tail, delta);
    // The tail point is shifted outward, so its distance must not replace that of the body.
    if (!tail) LastDistance = delta;
    return true;
}

void TMinorPlanets::CalculateAll()
{
    CalculateAll(ThreadCount());
}

void TMinorPlanets::CalculateAll(int32_t threads)
{
    if (IsEmpty()) return;
    // The workers only read the tables: they are complete before any starts.
    PrepareOrbitTables();
    TSyncCounter counter(std::max(threads, 1));
    TSyncCounter::ParCall(counter, [&] {
        for (;;) {
            // Each index claims its own block, so no two threads write the same entry. With 250
            // entries, index 2 covers 200 to 249 and index 3 starts at 300, which ends the worker.
            // The product is taken in 64 bits so that it cannot overflow.
            const int64_t start = static_cast<int64_t>(counter.NextIndex()) * kEntriesPerBlock;
            if (start >= Count) return;
            const int32_t end = static_cast<int32_t>(std::min<int64_t>(start + kEntriesPerBlock, Count));
            for (int32_t i = static_cast<int32_t>(start); i < end; ++i) {
                TMPItem& item = Entries[static_cast<size_t>(i)];
                double delta;
                const TMPPosition p = ComputeItem(item, false, delta);
                item.RA = p.RA;
                item.Dec = p.Dec;
                item.Mag = StoredMagnitude(p.Mag);
            }
        }
    });
}

bool TMinorPlanets::PositionAt(int32_t index, double jd, double& ra, double& dec, double& mag)
{
    if (index < 0 || index >= Count) return false;
    // The object is put back exactly, even when the other date fails; the
    // distance of this position stays for the caller.
    struct TSavedDate
    {
        TMinorPlanets& Owner;
        double Date, DynamicalDate, EarthSunDistance;
        TD3Vector Earth, Site;
        ~TSavedDate()
        {
            // Fields are written back directly, as SetDate would compute Site afresh and lose one
            // that SetDateToday had cleared.
            Owner.Date = Date;
            Owner.DynamicalDate = DynamicalDate;
            Owner.EarthSunDistance = EarthSunDistance;
            Owner.Earth = Earth;
            Owner.Site = Site;
        }
    } saved{*this, Date, DynamicalDate, EarthSunDistance, Earth, Site};
    SetDate(jd);
    TMPPosition p;
    ComputeEntry(index, false, p);
    ra = p.RA * 1e-6;
    dec = p.Dec * 1e-6;
    mag = p.Mag * 0.1;
    return true;
}

// The angle is in radians, from the direction of decreasing right ascension towards north: a tail
// due north of the head gives pi / 2. The head is computed last and leaves its distance in
// LastDistance. An index out of range gives 0.
double TMinorPlanets::TailPositionAngle(int32_t index)
{
    TMPPosition tail, head;
    if (!ComputeEntry(index, true, tail) || !ComputeEntry(index, false, head)) return 0.0;
    const double ra1 = tail.RA * kRadPerMicroDeg, dec1 = tail.Dec * kRadPerMicroDeg;
    const double ra2 = head.RA * kRadPerMicroDeg, dec2 = head.Dec * kRadPerMicroDeg;
    // The two points lie a hair apart: a difference across RA 0 is the short way round.
    double dRA = ra2 - ra1;
    if (dRA > std::numbers::pi) dRA -= 2.0 * std::numbers::pi;
    if (dRA < -std::numbers::pi) dRA += 2.0 * std::numbers::pi;
    // The cosine of the mean declination shrinks the step in right ascension to its true length on
    // the sky.
    return std::atan2(dec1 - dec2, dRA * std::cos((dec1 + dec2) / 2.0));
}

void ApparentMotion(double ra1, double dec1, double ra2, double dec2, double minutes, double& rate,
                    double& angle)
{
    const double ra0 = ra1 * kRadPerDeg, dec0 = dec1 * kRadPerDeg;
    double x1, y1, x2, y2;
    TangentPlanePoint(ra0, dec0, ra0, dec0, x1, y1);
    TangentPlanePoint(ra2 * kRadPerDeg, dec2 * kRadPerDeg, ra0, dec0, x2, y2);
    // With x before y the angle runs from north through increasing right ascension, in degrees
    // from 0 to 360.
    angle = std::atan2(x2 - x1, y2 - y1) * kDegPerRad;
    if (angle < 0.0) angle += 360.0;
    // Radians on the tangent plane become arcseconds per minute: 30 arcseconds in 10 minutes give
    // 3.
    rate = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) * 57.29577951308232 * 3600.0 / minutes;
}

bool TMinorPlanets::MotionAt(int32_t index, double jd, double minutes, double& rate, double& angle)
{
    double ra1, dec1, ra2, dec2, mag;
    if (!PositionAt(index, jd, ra1, dec1, mag)) return false;
    // The result needs no check, since only a bad index returns false and the first call has ruled
    // that out. Minutes become days here: 60 add 1/24.
    PositionAt(index, jd + minutes / 1440.0, ra2, dec2, mag);
    ApparentMotion(ra1, dec1, ra2, dec2, minutes, rate, angle);
    return true;
}

} // namespace ov
