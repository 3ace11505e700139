#pragma once

#include <cstdint>
#include <span>

namespace ov {

class TAChart;
class TImg32;
struct TAtlasTarget;

// A direction on the sky, radians.
struct TSkyRaDec
{
    double RA = 0.0;
    double Dec = 0.0;
};

// The sky overlays of the star atlas, drawn through a target (dot lines on
// the screen's surface, pen lines on a printer page). A segment between two
// sky points is drawn only when both project and it meets the chart; the
// colours are fixed. Nothing here raises: what does not project is skipped.

// The altitude the horizon line, the compass labels and the ground take as
// the horizon (about -0.59 degree), radians.
inline constexpr double kChartHorizonAltitude = -0.0103;
// The ground below the horizon; the top byte marks it as a background layer
// for the images laid on the chart later.
inline constexpr uint32_t kChartGroundColour = 0x0114260C;
// An image outline has this many points, the last equal to the first.
inline constexpr int32_t kClosedCurvePoints = 65;

// The horizon as a pen line; printer pages only.
void DrawHorizonLine(const TAtlasTarget& target, const TAChart& chart);
// The chart's compass labels 0..7 at azimuths 0, 45, ... 315 on the horizon.
void DrawCompassLabels(const TAtlasTarget& target, const TAChart& chart);
// Meridians and declination circles at steps that follow the field, with
// their labels.
void DrawEquatorialGrid(const TAtlasTarget& target, const TAChart& chart);
// The north and south meridians of the horizon system with altitude ticks
// and labels, and an east-west mark at the zenith.
void DrawAltAzGrid(const TAtlasTarget& target, const TAChart& chart);
// Fills the sky below the horizon with kChartGroundColour, fading over
// about two pixels at the horizon. The surface is the chart's size.
void ShadeBelowHorizon(TImg32& surface, const TAChart& chart);
void DrawEcliptic(const TAtlasTarget& target, const TAChart& chart);
void DrawConstellationLines(const TAtlasTarget& target, const TAChart& chart);
void DrawConstellationBoundaries(const TAtlasTarget& target, const TAChart& chart);
void DrawConstellationNames(const TAtlasTarget& target, const TAChart& chart);

// The segments of a closed outline of kClosedCurvePoints points, fewer when
// it is small on the chart; nothing for fewer points.
void DrawClosedCurve(const TAtlasTarget& target, const TAChart& chart, uint32_t colour,
                     std::span<const TSkyRaDec> points, bool dotted);
// The Count segments between Count + 1 successive points (at most the
// points given).
void DrawPolyline(const TAtlasTarget& target, const TAChart& chart, uint32_t colour, int32_t count,
                  std::span<const TSkyRaDec> points);
// The four edges; not dotted, a frame with a drawn edge below 6 pixels also
// gets a cross 10 to 25 pixels around it, so that it stays visible.
void DrawQuadrilateral(const TAtlasTarget& target, const TAChart& chart, uint32_t colour,
                       std::span<const TSkyRaDec, 4> corners, bool dotted);

} // namespace ov
