#pragma once

#include "atlas/ChartOverlays.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ov {

class TAChart;
class TAtlasEngine;

// The buttons of the atlas's mosaic panel.
enum class TMosaicButton : uint8_t
{
    XMinus,
    XPlus,
    YMinus,
    YPlus,
    // Turns the frames by minus the step, RotMinus by plus the step.
    RotPlus,
    RotMinus
};

// The three texts the mosaic planner copies to the clipboard.
enum class TMosaicCopy : uint8_t
{
    // "hh mm ss.s  +dd mm ss" a line.
    Plain,
    // RA in hours and Dec in degrees, tab-separated, with the user's decimal
    // separator.
    Spreadsheet,
    // The panel's name in quotes before the plain line.
    TelescopeList
};

inline constexpr int32_t kMosaicMinTiles = 1;
inline constexpr int32_t kMosaicMaxTiles = 99;

// The frame angle's step in degrees: 10, a fifth of it with Ctrl and again
// with Shift, never below 1.
double MosaicAngleStep(bool ctrl, bool shift);
// Columns and rows back into 1..99.
void ClampMosaicGrid(TAtlasEngine& engine);
// A press of a mosaic button on the engine's grid: columns and rows kept in
// 1..99, an angle of 360 or more brought back by one turn (negative angles
// stay negative). The caller redraws.
void PressMosaicButton(TAtlasEngine& engine, TMosaicButton button, bool ctrl, bool shift);
// The status line of the planner for the camera field FieldX x FieldY
// (arcminutes), its words translated.
std::string MosaicStatusText(const TAtlasEngine& engine, double fieldX, double fieldY);
// "\"M5_b_2\" " for panel K = 4 of a grid of 3 rows: the panel's number,
// its column as a letter and its row.
std::string MosaicPanelName(int32_t k, int32_t rows);
// The centres of the engine's mosaic on the chart's centre for the camera
// field FieldX x FieldY (arcminutes), column by column; radians.
std::vector<TSkyRaDec> MosaicCentres(const TAChart& chart, const TAtlasEngine& engine, double fieldX,
                                     double fieldY);
// The clipboard text of Centres for a grid of Rows rows. Raises "Mosaic
// Copy" unless there are exactly Expected centres, before any text is made.
// Separator is the user's decimal separator of the spreadsheet form; the
// other forms and every other number of the program keep ".". A failure
// while a line is made ends the text there.
std::string MosaicCopyText(TMosaicCopy kind, std::span<const TSkyRaDec> centres, int32_t expected,
                           int32_t rows, char separator);

} // namespace ov
