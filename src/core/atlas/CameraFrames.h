#pragma once

#include "atlas/ChartOverlays.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov {

class TAChart;
struct TAtlasTarget;

// The corners of a camera frame Width x Height arcminutes, turned by Angle
// degrees, displaced by OffsetX frame widths and OffsetY frame heights and
// centred on RA, Dec (degrees). At Angle 0 the width runs along RA: corner 0
// lies west and north of the centre, 1 east and north, 2 east and south, 3
// west and south. Radians out, RA not reduced.
std::array<TSkyRaDec, 4> FrameCorners(double width, double height, double angle, double offsetX,
                                      double offsetY, double ra, double dec);
// The mean direction of the four corners, radians.
TSkyRaDec FrameCentre(const std::array<TSkyRaDec, 4>& corners);
// The camera's frame on the chart's centre, with "W' x H'" at corner 1 when
// ShowLabel.
void DrawCameraFrame(const TAtlasTarget& target, const TAChart& chart, uint32_t colour, double width,
                     double height, double angle, bool showLabel);
// Columns x Rows frames about the chart's centre, overlapping by Overlap
// (a fraction of the frame) at the same angle on both axes, numbered
// column by column while the chart is narrower than 10 degrees. With
// Centres the tiles' centres are appended to it instead, in the same order,
// and nothing is drawn.
void DrawMosaicTiles(const TAtlasTarget& target, const TAChart& chart, uint32_t colour, double width,
                     double height, double angle, double overlap, int32_t columns, int32_t rows,
                     std::vector<TSkyRaDec>* centres);

} // namespace ov
