#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TImg32;

// The world map of the site picker: an equirectangular picture, x from 0 at
// longitude -180 to its width at +180, rows from the bottom, row 0 at
// latitude -90 and the top edge at +90.
inline constexpr int32_t kWorldMapWidth = 1200;
inline constexpr int32_t kWorldMapHeight = 600;
// The map file in the program folder.
inline constexpr const char* kWorldMapFile = "WorldMap.ubp";

// Angle by whole turns into -180 .. 180: 180 or more is lowered until below
// 180, -180 or less is raised until above -180. So the two ends trade
// places: 180 -> -180 and -180 -> +180 (the map's first column reads +180).
double NormalizeLongitude(double angle);

// The position of a map pixel (X, Row from the bottom), in degrees.
void PixelToLonLat(int32_t x, int32_t row, double& longitude, double& latitude);
// The map pixel of a position, rounded halves to even.
void LonLatToPixel(double longitude, double latitude, int32_t& x, int32_t& row);

// Each value with one decimal, "+" before a positive one, joined by two
// blanks: (7.5, -33.25) -> "+7.5  -33.3".
std::string PositionText(double longitude, double latitude);

// The closed rectangle between two corners given in any order: its first and
// last columns and rows in Edge, the inside in Fill; clipped to the surface.
void FillRectBordered(TImg32& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill,
                      uint32_t edge);

// The site marker at the position: four bars 3 x 15 pixels around a 7 x 7 gap
// (orange, red edge), then two outlines of the whole surface. Clipped.
void DrawMarker(TImg32& surface, double longitude, double latitude);

} // namespace ov
