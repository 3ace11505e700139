#pragma once

#include "atlas/PlateCacheQuery.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace ov {

// The field of an object provider's query: centre RA and Dec and half-size
// Field in degrees. An item is inside in RA when its distance from the
// centre in RA, folded into 0..180 degrees, times C is within Field; inside
// in Dec when its coded Dec lies between the codes of Dec -+ Field.
struct TObjectField
{
    // The centre's RA folded into [0, 360).
    double RA = 0.0;
    double Dec = 0.0;
    double Field = 0.0;
    // cos(min(|Dec| + Field, 89.9999 degrees)).
    double C = 1.0;

    TObjectField(double ra, double dec, double field)
        : RA(std::fmod(std::fmod(ra, 360.0) + 360.0, 360.0)), Dec(dec), Field(field),
          C(std::cos(std::min(std::fabs(dec) + field, 89.9999) * std::numbers::pi / 180.0))
    {
    }

    bool InsideRA(double itemRA) const
    {
        double d = std::fabs(RA - itemRA);
        if (d > 180.0) d = 360.0 - d;
        return d * C <= Field;
    }
    // The codes of a column holding (Dec + Offset) x UnitsPerDegree, rounded.
    // One unsigned comparison a record: the records of a table ordered by
    // magnitude lie at random declinations, so two branches would mostly
    // be mispredicted.
    TUnitRange DecCodes(double unitsPerDegree, double offset) const
    {
        return {RoundClamped((Dec - Field + offset) * unitsPerDegree),
                RoundClamped((Dec + Field + offset) * unitsPerDegree)};
    }
};

} // namespace ov
