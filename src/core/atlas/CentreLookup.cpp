/*
 * Turns typed text into a position on the sky. ResolveCentreText normalises the text and lets its
 * beginning decide between coordinates and a name; a name then goes through the catalogues one
 * after another until one knows it. The finders write straight into the result, which is reset if
 * none succeeds.
 */
#include "atlas/CentreLookup.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/BrightStarNames.h"
#include "atlas/Constellations.h"
#include "atlas/DeepSkyLookup.h"
#include "atlas/StarDesignations.h"
#include "atlas/TGCVSCatalog.h"
#include "atlas/THDStarCatalog.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "ui/Translate.h"
#include "vcl/TextHelpers.h"

#include <cstdint>

namespace ov {

namespace {

bool CentreTextIsCoordinates(std::string_view s)
{
    // Compared as a string because the degree sign takes more than one byte in UTF-8. The front()
    // below needs text that is not empty, which the caller's length test provides.
    if (s.starts_with("°")) return true;
    const char c = s.front();
    return c == '+' || c == '-' || (c >= '0' && c <= '9');
}

// The named objects in the dialog's order of lookup.
bool ResolveCentreName(const std::string& s, TCentreLookup& found)
{
    double mag = 0.0;
    int32_t item = 0;
    int32_t kind = -1;
    // The order of the finders settles names known to more than one: the first match wins. A kind
    // outside the table still counts as found but leaves Kind empty.
    if (FindDeepSkyObject(s, found.RA, found.Dec, mag, item, kind)) {
        if (kind >= 0 && kind < kSkyKindCount) found.Kind = SkyItemKindNames[static_cast<size_t>(kind)];
        return true;
    }
    if (FindBrightStarByName(s, found.RA, found.Dec, mag)) {
        found.Kind = Translate("Star");
        return true;
    }
    if (ConstellationLabelPosition(s, found.RA, found.Dec)) {
        found.Kind = Translate("Constellation");
        return true;
    }
    if (FindStarByConstellationDesignation(s, found.RA, found.Dec, mag) ||
        FindHDStar(s, found.RA, found.Dec, mag)) {
        found.Kind = Translate("Star");
        return true;
    }
    int32_t variable = -1;
    if (FindVariableStarByName(s, found.RA, found.Dec, mag, variable)) {
        found.Kind = Translate("Variable star");
        return true;
    }
    return false;
}

} // namespace

TCentreLookup ResolveCentreText(std::string_view text)
{
    const std::string s = UpperCaseAscii(TrimText(text));
    TCentreLookup found;
    if (s.size() < 2) return found;
    if (CentreTextIsCoordinates(s))
        found.Found = ParseRADecText(s, found.RA, found.Dec, true);
    else
        found.Found = ResolveCentreName(s, found);
    // A finder or the parser may have written part of a position before failing, so callers get
    // the defaults instead.
    if (!found.Found) found = TCentreLookup();
    return found;
}

std::string CentreLabelText(const TCentreLookup& lookup)
{
    return RAToTextS1(lookup.RA) + "  " + DecToTextS0(lookup.Dec) + "   " + lookup.Kind;
}

} // namespace ov
