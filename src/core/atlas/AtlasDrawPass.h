#pragma once

#include "atlas/ChartOverlays.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;
class TAtlasOptions;

// The sizes and looks the star atlas's drawing pass gives catalogue items
// (the pass itself is TAtlasEngine::DrawChart).

// The radius of a star's disc in chart pixels: 0.06 (a faint point) to 8.
// LumStars (0..20) shrinks the difference between bright and faint stars.
double StarDiscRadius(float mag, float starMagOffset, int32_t lumStars);

// One body: semi-diameter at 1 AU (arcseconds), the smallest disc radius on
// the chart (pixels) and the disc colour ($00RRGGBB; the Moon and the Sun
// have drawings of their own).
struct TChartBody
{
    double SemiDiameter;
    int32_t SmallestRadius;
    uint32_t Colour;
};
// The body of an item number 0..9 (kBodyMoon .. kBodyPluto, TSolarSystem.h); Pluto's entry for any other
// number.
const TChartBody& ChartBody(int32_t body);
// The apparent radius in chart pixels of a body DistanceAU away, at
// PixelsPerDegree.
double BodyRadiusPixels(double pixelsPerDegree, int32_t body, double distanceAU);

// The corners of a document's image (angle radians) as sky points; false
// without a calibration.
bool DocumentCorners(const TAstroDocument& document, double angle, std::array<TSkyRaDec, 4>& corners);

// Whether the screen and the printout show a catalogue object of Kind
// (kSkyKind…) that is no solar-system body: galaxy groups never, minor
// planets and comets, named and variable stars by their switches, the rest
// by ShowAllDeepsky.
bool ObjectKindShown(int32_t kind, const TAtlasOptions& options);

// The text of the box a failing catalogue item raises: "Internal catalog
// error: " and the item's index as 8 upper-case hexadecimal digits (a
// negative index as its 32-bit pattern).
std::string CatalogErrorText(int32_t index);

// "UT = yyyy-mm-dd  hh:nn      LT = yyyy-mm-dd  hh:nn" of a Julian date,
// the local time UTCOffset days later.
std::string ChartTimeText(double jd, double utcOffset);

} // namespace ov
