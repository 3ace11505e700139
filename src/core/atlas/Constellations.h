#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The 88 constellations, numbered 1 to 88 in the alphabetical order of their
// Latin names (1 AND ... 60 ORI ... 88 VUL): abbreviations, label points,
// stick figures and boundaries, as the chart overlays and the name lookups
// read them.
inline constexpr int32_t kConstellationCount = 88;
// The most points one boundary polyline has.
inline constexpr int32_t kBoundaryMaxPoints = 99;

// The upper-case abbreviation of constellation N, "???" outside 1 to 88.
std::string ConstellationAbbreviation(int32_t n);
// 1 to 88 by abbreviation, compared without regard to case; -1 when unknown.
int32_t ConstellationIndex(std::string_view text);
// The constellation a star designation ends with ("Alpha Ori" -> 60): the
// last three characters when the text is longer than three and they are
// ASCII letters; else -1.
int32_t ConstellationOfDesignation(std::string_view text);
// The label point of an abbreviation given exactly in upper case, degrees.
bool ConstellationLabelPosition(std::string_view abbreviation, double& ra, double& dec);
// The label point of constellation N (1 to 88), radians.
bool ConstellationLabelPoint(int32_t n, double& ra, double& dec);

// The number of figure lines.
int32_t ConstellationLineCount();
// Figure line I (0 to ConstellationLineCount() - 1): start and end in
// radians (the end RA is the start plus the difference, so it may lie just
// outside 0..2 pi) and its constellation.
bool ConstellationLineSegment(int32_t i, double& ra1, double& dec1, double& ra2, double& dec2,
                              int32_t& constellation);

// Reading the boundaries one polyline after the other:
//
//   int32_t cursor;
//   ResetBoundaryCursor(cursor);
//   TBoundaryPoints ra, dec;
//   while (const int32_t n = ConstellationBoundaryPolyline(cursor, ra, dec))
//       DrawPolyline(ra, dec, n);
using TBoundaryPoints = std::array<double, kBoundaryMaxPoints>;
void ResetBoundaryCursor(int32_t& cursor);
// The points of the polyline at Cursor in radians, the cursor moved past it;
// 0 at the end of the table (and for a header promising more than 99
// points, or points the table does not hold).
int32_t ConstellationBoundaryPolyline(int32_t& cursor, TBoundaryPoints& ra, TBoundaryPoints& dec);

} // namespace ov
