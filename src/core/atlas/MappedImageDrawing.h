#pragma once

#include <cstdint>

namespace ov {

class TAChart;
class TChartMappedImage;
class TImg8;
struct TAtlasTarget;

// The pictures laid onto the chart's surface (nothing on a canvas-only
// target such as a printer page). Each picture is cut into cells whose
// corners are carried to the sky and projected; every cell is filled as two
// texture-mapped triangles (MappedTriangles.h).

// The cells a side of an image of FieldDeg on a chart of ChartField
// (degrees): 3.4 a chart field, 5 to 100.
int32_t MappedImageCells(double fieldDeg, double chartField);
// One image from its sky solution, in more cells the larger it is on the
// chart (5 to 100 a side). A grey texture takes Colour (0xRRGGBB) weighted
// by OpacityPercent as its tint, the default bluish grey when that is black;
// a colour texture is scaled by OpacityPercent. Sse chooses the colour
// sampling routine. Nothing when the image's FieldDeg is 0 or less.
void DrawMappedImage(const TAtlasTarget& target, const TAChart& chart, uint32_t colour, double opacityPercent,
                     const TChartMappedImage& image, bool sse);
// The faint glow of the Milky Way from the 8-bit picture Sky: its columns run
// along the band (120 cells of 3 degrees), its rows across it (15 cells), 255
// marking places without data. Absent at fields up to 5 degrees, growing to
// full strength at 10.
void DrawMilkyWay(const TAtlasTarget& target, const TAChart& chart, const TImg8& sky);

} // namespace ov
