/*
 * Resolves typed text by passing it, trimmed and in upper case, through a chain of finders that
 * stops at the first success. The finders share one TFindResult: each fills in position, kind and
 * the index of its own catalogue, and may leave values behind when it fails, so FindObject clears
 * the position at the end. The other functions turn a result into dialog texts and keep the last
 * minor body for other windows.
 */
#include "atlas/FindObject.h"

#include "astrometry/MpcDesignation.h"
#include "astrometry/TSkyProvider.h"
#include "atlas/BrightStarNames.h"
#include "atlas/Constellations.h"
#include "atlas/DeepSkyLookup.h"
#include "atlas/StarDesignations.h"
#include "atlas/TGCVSCatalog.h"
#include "atlas/THDStarCatalog.h"
#include "atlas/THipCatalog.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TSolarSystem.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <charconv>

namespace ov {

namespace {

// "HIP 27989": the Hipparcos number after the three letters, 0 when none.
int32_t HipparcosNumber(std::string_view text)
{
    // The caller must have checked for the three letters, as substr(3) throws on a shorter text.
    // "HIP27989" works as well as "HIP 27989". Trailing characters or a number too large for 32
    // bits give 0; a negative number comes through and is rejected by the caller's n > 0.
    const std::string_view digits = TrimText(text.substr(3));
    int32_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return n;
}

// A number the catalogue does not hold returns false, so the text goes on to the later finders.
bool FindHipparcosStar(const std::string& text, TFindResult& r)
{
    double mag = 0.0;
    if (text.starts_with("HIP")) {
        const int32_t n = HipparcosNumber(text);
        if (n > 0 && HipCatalog().FindStar(n, r.RA, r.Dec, mag)) {
            r.Kind = Translate("Star");
            return true;
        }
    }
    return false;
}

bool FindSolarSystemBody(const std::string& text, double jd, TFindResult& r)
{
    const int32_t body = FindPlanetByName(text, true);
    // Both ends are checked because the name lookup may give no body or one numbered beyond Pluto;
    // neither counts as found here.
    if (body < 0 || body > kBodyPluto) return false;
    double mag = 0.0;
    GlobalSolarSystem.PositionAt(body, jd, r.RA, r.Dec, mag);
    r.SolarSystemFound = true;
    r.PlutoFound = body == kBodyPluto;
    r.Kind = Translate(body == kBodyMoon ? "Moon" : body == kBodySun ? "Sun" : "Planet");
    return true;
}

// Tries proper names before constellations, then designations and HD numbers, and variable stars
// last. The order decides which object wins when a text fits several; VariableStarIndex is set
// just for the last kind.
bool FindNamedStar(const std::string& text, TFindResult& r)
{
    double mag = 0.0;
    if (FindBrightStarByName(text, r.RA, r.Dec, mag)) {
        r.Kind = Translate("Star");
        return true;
    }
    if (ConstellationLabelPosition(text, r.RA, r.Dec)) {
        r.Kind = Translate("Constellation");
        return true;
    }
    if (FindStarByConstellationDesignation(text, r.RA, r.Dec, mag) || FindHDStar(text, r.RA, r.Dec, mag)) {
        r.Kind = Translate("Star");
        return true;
    }
    int32_t index = -1;
    if (FindVariableStarByName(text, r.RA, r.Dec, mag, index)) {
        r.VariableStarIndex = index;
        r.Kind = Translate("Variable star");
        return true;
    }
    return false;
}

// A comet or asteroid of the orbits; else the text as coordinates.
bool FindMinorBodyOrCoordinates(std::string text, double jd, TMinorPlanets& planets, TFindResult& r)
{
    int32_t entry = -1;
    if (text.starts_with("C ") || text.starts_with("COMET ")) {
        // Drops the prefix through the first blank: "COMET HALLEY" becomes "HALLEY". The text is a
        // copy, so FindDeepSky later still sees what was typed, while the lookups and the
        // coordinate parser below get the shortened form.
        text.erase(0, text.find(' ') + 1);
        // "C 2020 F3" names a comet's designation without its "C/" or "P/",
        // which the lookup would read as an asteroid's.
        for (const char* kind : {"", "C/", "P/"})
            if (entry < 0) entry = planets.FindByName(kind + text, true);
    }
    if (entry < 0) entry = planets.FindByName(text, false);
    if (entry < 0) {
        // The kind is set before parsing, so a text that neither this parser nor FindDeepSky
        // accepts comes back with Found false and the kind "Coordinates".
        r.Kind = Translate("Coordinates");
        r.CoordinatesTyped = ParseRADecText(text, r.RA, r.Dec, true);
        if (!r.CoordinatesTyped) r.RA = r.Dec = 0.0;
        return r.CoordinatesTyped;
    }
    double mag = 0.0;
    // Without a position for the date the entry is not reported: MinorPlanetIndex stays -1 and the
    // search goes on to the deep-sky objects.
    if (!planets.PositionAt(entry, jd, r.RA, r.Dec, mag)) return false;
    r.MinorPlanetIndex = entry;
    r.Kind =
        Translate(planets.IsComet(entry) ? "Comet" : "Asteroid") + ",  m = " + vcl::FormatFloat("0.0", mag);
    r.MinorPlanetDesignation = planets.GetDesignation(entry);
    r.LongName = planets.GetFullName(entry);
    return true;
}

bool FindDeepSky(const std::string& text, TFindResult& r)
{
    // The result is 0 just when the first character is one of these letters; a match further on or
    // none at all skips the lookup.
    if (text.find_first_of("AILMNPSU") != 0) return false;
    // Locals keep the shared result untouched when the lookup fails.
    double ra = 0.0, dec = 0.0, mag = 0.0;
    int32_t item = -1, kind = -1;
    if (!FindDeepSkyObject(text, ra, dec, mag, item, kind)) return false;
    r.RA = ra;
    r.Dec = dec;
    r.DeepSkyIndex = item;
    // The range check guards the array index; a kind outside the names gets the general word.
    r.Kind = kind >= 0 && kind < kSkyKindCount ? SkyItemKindNames[static_cast<size_t>(kind)]
                                               : Translate("Deepsky");
    return true;
}

} // namespace

TFindResult FindObject(std::string_view typed, double jd, TMinorPlanets& planets)
{
    TFindResult r;
    std::string text = UpperCaseAscii(TrimText(typed));
    if (text == "LUNA") text = "MOON";
    if (text.empty()) return r;
    // The || chain stops at the first finder that succeeds, so reordering it changes what an
    // ambiguous text means.
    r.Found = FindHipparcosStar(text, r) || FindSolarSystemBody(text, jd, r) || FindNamedStar(text, r) ||
              FindMinorBodyOrCoordinates(text, jd, planets, r) || FindDeepSky(text, r);
    // Finders receive r.RA and r.Dec by reference and may have written to them before failing.
    if (!r.Found) r.RA = r.Dec = 0.0;
    return r;
}

std::array<std::string, 6> FindResultTexts(const TFindResult& r)
{
    if (!r.Found) return {"-", "-", "-", "-", "-", "-"};
    // The second section of the format serves negative values, so both signs are shown: -5.5 gives
    // "-05.50000". The same text fills the last two places.
    const std::string dec = vcl::FormatFloat("+00.00000;-00.00000", r.Dec);
    // 15 degrees make one hour of right ascension: 90 degrees reads "06.00000" in hours.
    return {RAToText(r.RA),
            vcl::FormatFloat("00.00000", r.RA / 15.0),
            vcl::FormatFloat("00.00000", r.RA) + "\u00B0",
            DecToText(r.Dec),
            dec,
            dec};
}

// Returns a reference to one process-wide value, so callers can assign through it as well as read
// it.
int32_t& LastMinorPlanetIndex()
{
    static int32_t index = -1;
    return index;
}

void RememberMinorPlanet(const TFindResult& result)
{
    // A star or planet found later leaves the last comet or asteroid remembered.
    if (result.MinorPlanetIndex < 0) return;
    LastMinorPlanetIndex() = result.MinorPlanetIndex;
    LastFoundMinorPlanet() = result.MinorPlanetDesignation;
}

} // namespace ov
