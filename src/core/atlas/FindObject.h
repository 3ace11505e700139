#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class TMinorPlanets;

// What a typed text resolves to in the find dialog: a place on the sky, the
// kind of object shown with it, and the numbers by which the atlas marks the
// object in its providers.
struct TFindResult
{
    bool Found = false;
    // Degrees; 0 when nothing was found.
    double RA = 0.0;
    double Dec = 0.0;
    // "Star", "Planet", "Comet,  m = 9.4", ... (translated); empty for an
    // empty text.
    std::string Kind;
    // The full name of a comet or asteroid; empty otherwise.
    std::string LongName;
    int32_t DeepSkyIndex = -1;
    int32_t MinorPlanetIndex = -1;
    int32_t VariableStarIndex = -1;
    // A solar-system body (Sun, Moon, planet, Pluto) was found; it is Pluto.
    bool SolarSystemFound = false;
    bool PlutoFound = false;
    // The text was taken as coordinates.
    bool CoordinatesTyped = false;
    // The designation of the comet or asteroid found, for the report dialog.
    std::string MinorPlanetDesignation;
};

// Resolves a text at a universal Julian date, in this order: "LUNA" is the
// Moon; "HIP" and a number; the Sun, Moon, planets and Pluto; a bright
// star's name; a constellation's abbreviation; a Bayer or Flamsteed
// designation; an HD number; a variable star; a comet ("C " or "COMET "
// before its name) or asteroid of Planets; coordinates; and, when the text
// begins with A, I, L, M, N, P, S or U, a deep-sky designation. The text may
// be in any case. Planets is used for its single positions only; its date is
// left as it was.
//
//   const TFindResult r = FindObject("m 42", jd, GlobalMinorPlanets);
//   if (r.Found) Centre(r.RA, r.Dec);
TFindResult FindObject(std::string_view text, double jd, TMinorPlanets& planets);

// The six result texts of the dialog: RA as hours, minutes and seconds, in
// hours and in degrees; Dec in degrees, minutes and seconds and twice in
// degrees. "-" each when nothing was found.
std::array<std::string, 6> FindResultTexts(const TFindResult& result);

// The orbit entry of the comet or asteroid found last, -1 before any; the
// preprocessing window reads it.
int32_t& LastMinorPlanetIndex();
// Remembers a minor body found: its entry as LastMinorPlanetIndex and its
// designation as the report dialog's object. Nothing for other results.
void RememberMinorPlanet(const TFindResult& result);

} // namespace ov
