#pragma once

// The constellation and bright-star tables compiled into the program
// (ConstellationTables.cpp, made by scripts/make-sky-tables). Read them
// through Constellations.h and BrightStarNames.h.

#include <cstdint>
#include <span>
#include <string_view>

namespace ov {

// One stick-figure line: its start in arcseconds of arc, the differences to
// its end in arcseconds, and the constellation number 1 to 88.
struct TConstellationSegment
{
    int32_t RA;
    int32_t Dec;
    int32_t DRA;
    int32_t DDec;
    int32_t Constellation;
};

// Where a constellation's name is written: RA in hours, Dec in degrees.
struct TConstellationLabel
{
    float RAHours;
    float Dec;
};

// A named bright star: the name in lower case (at most 19 characters), its
// magnitude, RA in hours and Dec in degrees.
struct TBrightStarName
{
    std::string_view Name;
    float Mag;
    float RAHours;
    float Dec;
};

// The figures, grouped by constellation, every constellation at least once.
extern const std::span<const TConstellationSegment> ConstellationFigureRows;
// One label point per constellation, in constellation order.
extern const std::span<const TConstellationLabel> ConstellationLabelRows;
// The boundaries, J2000: polylines one after the other, each a header word
// (bits 14 and up the point count, at most 99; bits 0 to 13 the two
// constellations it separates as 128 x one + the other) and its points as RA
// in 1e-5 hour and Dec in 1e-4 degree.
extern const std::span<const int32_t> ConstellationBoundaryWords;
extern const int32_t ConstellationBoundaryPolylineCount;
// The named stars in alphabetical order.
extern const std::span<const TBrightStarName> BrightStarNameRows;

} // namespace ov
