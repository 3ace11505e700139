#pragma once

#include "base/geometry/TD3Vector.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ov {

// The planetary series: the terms of the eight planets' heliocentric
// rectangular coordinates (ecliptic and equinox J2000.0, dynamical time),
// read once per run from "orvetic7.dat" beside the program.
//
// The file is a sequence of little-endian doubles, scrambled, grouped in
// triples (A, B, C) once unscrambled:
//   header  B rounds to 98: A is the coordinate (1 X, 2 Y, 3 Z) and C the power
//           of t (0 to 5) of the terms that follow;
//   term    A cos(B + C t) is added to the current coordinate and power;
//   end     B rounds to 99: the planet ends, the next one's header follows.
// The planets follow one another from Mercury to Neptune; t counts Julian
// millennia from J2000.0.

inline constexpr char kPlanetSeriesFileName[] = "orvetic7.dat";
inline constexpr int32_t kPlanetSeriesMaxValues = 100000;
inline constexpr int32_t kPlanetSeriesPlanets = 8;
inline constexpr double kPlanetSeriesHeaderMark = 98.0;
inline constexpr double kPlanetSeriesEndMark = 99.0;

struct TPlanetSeriesTable
{
    // Set by the first load attempt and never cleared: a failed load is not
    // tried again during the run.
    bool Loaded = false;
    std::vector<double> Values;
    // The index of each planet's first triple.
    std::array<int32_t, kPlanetSeriesPlanets> PlanetStarts{};
};

// The process-wide table. Filled by the first load, read afterwards: the
// first load belongs on the GUI thread, before any worker needs a planet.
const TPlanetSeriesTable& PlanetSeriesTable();

// Loads the table once. False only when this call tried to read the file and
// failed; true when the table was read now or an attempt was made before.
bool LoadPlanetSeries();

// Forgets the table, so that the next load reads the file "orvetic7.dat" of
// Folder (empty: the program's folder). For tests.
void ResetPlanetSeries(const std::string& folder = {});

// Heliocentric rectangular coordinates of planet 1 (Mercury) to 8 (Neptune),
// 3 being the Earth, in AU, VSOP87 frame, at the dynamical date JD. Loads the
// table first when needed. Raises "Wrong planet index", "Data file not
// initialized" or "Wrong planets format".
TD3Vector PlanetPosition(int32_t index, double jd);

// Writes Values, scrambled, as the series file Name (through a temporary
// file, so a failure leaves any old file as it was); false when it cannot be
// written. At most kPlanetSeriesMaxValues values are read back.
bool WritePlanetSeriesFile(std::span<const double> values, const std::string& name);

// The scrambling of the file's values, done in place on their bit patterns.
// The writer of the file scrambles, the reader unscrambles; each undoes the
// other.
void ScramblePlanetValues(std::span<double> values);
void UnscramblePlanetValues(std::span<double> values);

} // namespace ov
