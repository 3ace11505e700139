/*
 * Turns a query's centre, radius and magnitude limits into integer ranges in a catalogue's own
 * units, and bounds the part of the caller's array its hits may fill. MakePlateQueryBox fills the
 * box, whose RAWindow then yields the RA ranges for a given record scale. Both depend on K, the
 * cosine that widens the RA window towards the poles.
 */
#include "atlas/PlateCacheQuery.h"

#include "base/NumericHelpers.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ov {

float BoxRAFactor(double dec, double field)
{
    const double edge = std::min(std::fabs(dec) + field, 90.0);
    return static_cast<float>(std::cos(edge * std::numbers::pi / 180.0));
}

TPlateQueryBox MakePlateQueryBox(const TSkyProvider& provider, double ra, double dec, double field,
                                 double magBright, double magFaint, double decUnit, double magUnit)
{
    TPlateQueryBox box;
    box.RA = FloorModReal(ra, 360.0);
    box.Field = field;
    // The small term keeps the divisor in RAWindow clear of zero when the field reaches a pole.
    box.K = BoxRAFactor(dec, field) + 0.000001f;
    box.DecLo = RoundClamped((dec - field) * decUnit);
    box.DecHi = RoundClamped((dec + field) * decUnit);
    box.MagLo = TruncSafe(std::max(magBright, provider.MinMag) * magUnit);
    box.MagHi = TruncSafe(std::min(magFaint, provider.MaxMag) * magUnit);
    return box;
}

TUnitRange::TUnitRange(int64_t lo, int64_t hi)
{
    lo = std::max<int64_t>(lo, std::numeric_limits<int32_t>::min() + int64_t{1});
    hi = std::min<int64_t>(hi, std::numeric_limits<int32_t>::max());
    // An empty range keeps the default members, which match only INT32_MIN, a value no record
    // holds.
    if (hi < lo) return;
    lo_ = static_cast<uint32_t>(lo);
    span_ = static_cast<uint32_t>(hi - lo);
}

TRAWindow TPlateQueryBox::RAWindow(double unitsPerDegree, double origin) const
{
    TRAWindow window;
    const double halfWidth = Field / K;
    // Negated so that a NaN width also takes the whole circle.
    if (!(halfWidth < 180.0)) {
        window.First = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
        return window;
    }
    if (!std::isfinite(RA) || !std::isfinite(origin)) return window;
    // The ends in units, held within 64 bits whatever the unit.
    const auto units = [&](double degrees, bool up) {
        const double v = std::clamp((degrees - origin) * unitsPerDegree, -4e18, 4e18);
        return static_cast<int64_t>(up ? std::ceil(v) : std::floor(v));
    };
    const double from = RA - halfWidth, to = RA + halfWidth;
    window.First = {units(from, true), units(to, false)};
    // The part beyond RA 0 or 360 counts from the other side.
    if (from < 0.0) window.Second = {units(from + 360.0, true), units(to + 360.0, false)};
    // RA 359 with a half-width of 2 spans 357 to 361, so the second range covers -3 to 1 degrees.
    // As the half-width is below 180, only one side can wrap.
    if (to >= 360.0) window.Second = {units(from - 360.0, true), units(to - 360.0, false)};
    return window;
}

TRefWriter::TRefWriter(TSkyProvider* provider, std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                       int32_t maxCount)
    : provider_(provider), refs_(refs), start_(start)
{
    // With 100 references, LastIndex 49, Start 40 and MaxCount 20, the end is 50 and the limit 10.
    // The sum is taken in 64 bits, so a LastIndex of INT32_MAX does not overflow.
    const int64_t end =
        std::min<int64_t>(static_cast<int64_t>(refs.size()), static_cast<int64_t>(lastIndex) + 1);
    if (start < 0 || maxCount <= 0 || start >= end) return;
    limit_ = static_cast<int32_t>(std::min<int64_t>(maxCount, end - start));
}

} // namespace ov
