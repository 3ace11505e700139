/*
 * Draws the overlays of a chart: grids, horizon, ground, ecliptic, constellation figures, and
 * curves or frames handed in by callers. Most lines are cut into short straight pieces, since a
 * circle on the sky is generally curved on the chart; each piece is projected into a
 * TOverlaySegment and dropped if it misses the chart rectangle. The horizon line is one running
 * pen path instead, and the ground is shaded pixel by pixel or in blocks. Grid windows and steps
 * are in degrees, the projection calls take radians.
 */
#include "atlas/ChartOverlays.h"

#include "atlas/Constellations.h"
#include "atlas/IAtlasCanvas.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "base/NumericHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/PositionalAstronomy.h"
#include "documents/drawing/TImg32.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace ov {

namespace {

constexpr uint32_t kGridFontColour = 0x909090;
constexpr uint32_t kGridLineColour = 0x545454;
constexpr uint32_t kAltAzFontColour = 0x8080A0;
constexpr uint32_t kAltAzLineColour = 0x944848;
constexpr uint32_t kCompassFontColour = 0xA0B0C0;
constexpr uint32_t kEclipticColour = 0x207050;
constexpr uint32_t kFigureColour = 0x205080;
constexpr uint32_t kBoundaryColour = 0x304860;
constexpr uint32_t kConstellationNameColour = 0x845C34;
// A pass of the horizon line ends after this many pen lines.
constexpr int32_t kHorizonMaxLines = 1000;
// Side in pixels of the squares the ground is shaded in. Four samples can settle a whole square,
// which would otherwise take 400 pixel tests.
constexpr int32_t kGroundBlock = 20;

// A segment in chart pixels, set when both ends project.
struct TOverlaySegment
{
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Draws the segment by the common rules: both ends project and it meets the
// chart rectangle. True when drawn.
bool DrawProjectedSegment(const TAtlasTarget& target, const TAChart& chart, const TOverlaySegment& s,
                          uint32_t colour, bool dotted)
{
    if (!SegmentIntersectsRect(s.X1, s.Y1, s.X2, s.Y2, 0.0, 0.0, chart.Width - 1.0, chart.Height - 1.0))
        return false;
    if (dotted)
        target.DottedLine(s.X1, s.Y1, s.X2, s.Y2, colour);
    else
        target.Line(s.X1, s.Y1, s.X2, s.Y2, colour);
    return true;
}

// False means either that an end does not project or that the segment misses the chart. The
// segment is copied to drawn only on true, so callers must not use it otherwise.
bool DrawSkySegment(const TAtlasTarget& target, const TAChart& chart, double ra1, double dec1, double ra2,
                    double dec2, uint32_t colour, bool dotted = false, TOverlaySegment* drawn = nullptr)
{
    TOverlaySegment s;
    if (!chart.RaDecToPixel(ra1, dec1, s.X1, s.Y1) || !chart.RaDecToPixel(ra2, dec2, s.X2, s.Y2))
        return false;
    if (!DrawProjectedSegment(target, chart, s, colour, dotted)) return false;
    if (drawn) *drawn = s;
    return true;
}

bool DrawAltAzSegment(const TAtlasTarget& target, const TAChart& chart, double az1, double alt1, double az2,
                      double alt2, uint32_t colour)
{
    TOverlaySegment s;
    if (!chart.AltAzToPixel(az1, alt1, s.X1, s.Y1) || !chart.AltAzToPixel(az2, alt2, s.X2, s.Y2))
        return false;
    return DrawProjectedSegment(target, chart, s, colour, false);
}

// The part of the sky the grid covers around the chart's centre, degrees.
struct TGridWindow
{
    // Cosine of the centre's declination. It falls towards 0 at the poles, where a field of the
    // same size spans far more RA.
    double CosDec0 = 1.0;
    double DecMin = 0.0, DecMax = 0.0;
    double RAStart = 0.0, RAWidth = 0.0;
};

TGridWindow GridWindow(const TAChart& chart, double w)
{
    TGridWindow g;
    double ra0, dec0;
    chart.GetCentre(ra0, dec0);
    g.CosDec0 = std::cos(dec0 * kRadPerDeg);
    DecWindowForField(w, dec0, g.DecMin, g.DecMax);
    RAWindowForField(w, ra0, g.CosDec0, g.RAStart, g.RAWidth);
    return g;
}

void DrawMeridians(const TAtlasTarget& target, const TAChart& chart, double w)
{
    const TGridWindow g = GridWindow(chart, w);
    const double decMin = g.DecMin;
    // Pieces per meridian grow with the field: 10 degrees give 14, and the clamp keeps the count
    // within 4..30.
    const int32_t n = std::clamp(RoundClamped(w) + 4, 4, 30);
    const double segment = (g.DecMax - decMin) / n;
    const double step = RAGridStep(w, g.CosDec0);
    // Starting on a multiple of the step keeps the meridians on the same RA values while the chart
    // moves, rather than tying them to the window's edge.
    const double start = RoundToMultiple(g.RAStart, step);
    TRALabelScan labels;
    for (double ra = start; ra < start + g.RAWidth; ra += step) {
        const double a = ra * kRadPerDeg;
        int32_t drawn = 0;
        for (int32_t j = 0; j < n; ++j) {
            const double d1 = decMin + j * segment;
            if (DrawSkySegment(target, chart, a, d1 * kRadPerDeg, a, (d1 + segment) * kRadPerDeg,
                               kGridLineColour))
                ++drawn;
        }
        int32_t x, y;
        // With fewer than two pieces drawn, the meridian barely touches the chart and goes
        // unlabelled. The position is used only when RALabelPosition succeeds.
        if (drawn >= 2 && chart.RALabelPosition(ra, x, y, labels))
            target.Text(x, y, RAToTextCompact(ra, false, false), true, 0.7);
    }
}

void DrawDeclinationCircles(const TAtlasTarget& target, const TAChart& chart, double w)
{
    const TGridWindow g = GridWindow(chart, w);
    const double start = g.RAStart;
    // A circle near a pole bends more and spans more RA, so it gets more pieces. A 10 degree field
    // at Dec 60 gives 11 / 0.51, rounded to 22, plus 5 = 27. The 0.01 prevents a division by zero
    // at the pole, where the clamp then holds the count at 60.
    const int32_t m = std::clamp(RoundClamped((w + 1.0) / (std::fabs(g.CosDec0) + 0.01)) + 5, 6, 60);
    const double segment = g.RAWidth / m;
    const double step = DecGridStep(w);
    TDecLabelScan labels;
    for (double dec = RoundToMultiple(g.DecMin, step); dec <= g.DecMax; dec += step) {
        const double d = dec * kRadPerDeg;
        int32_t drawn = 0;
        for (int32_t j = 0; j < m; ++j) {
            const double r1 = start + j * segment;
            if (DrawSkySegment(target, chart, r1 * kRadPerDeg, d, (r1 + segment) * kRadPerDeg, d,
                               kGridLineColour))
                ++drawn;
        }
        int32_t x, y;
        if (drawn >= 2 && chart.DecLabelPosition(dec, x, y, labels))
            target.Text(x, y, DecToTextCompact(dec, false, false), true, 0.7);
    }
}

// The sine of the altitude of a pixel, shifted so that the horizon line is 0.
double GroundHeight(const TAChart& chart, double x, double y)
{
    return chart.AltitudeAtPixel(x, y) - kChartHorizonAltitude;
}

void ShadeGroundBlock(TImg32& surface, const TAChart& chart, int32_t bx, int32_t by, double band)
{
    // The samples lie two pixels outside the block, at bx - 2 and bx + 21 for pixels bx to bx +
    // 19, so a horizon passing just beside the block still sends it to the pixel loop. A sample of
    // exactly 0 fits neither shortcut and does the same.
    const double s00 = GroundHeight(chart, bx - 2, by - 2);
    const double s10 = GroundHeight(chart, bx + kGroundBlock + 1, by - 2);
    const double s01 = GroundHeight(chart, bx - 2, by + kGroundBlock + 1);
    const double s11 = GroundHeight(chart, bx + kGroundBlock + 1, by + kGroundBlock + 1);
    if (s00 > 0 && s10 > 0 && s01 > 0 && s11 > 0) return;
    if (s00 < 0 && s10 < 0 && s01 < 0 && s11 < 0) {
        surface.FillRect(bx, by, bx + kGroundBlock - 1, by + kGroundBlock - 1, kChartGroundColour);
        return;
    }
    // Blocks at the right and bottom edges can reach past the surface, so the pixel loop is cut to
    // its size.
    const int32_t xEnd = std::min(bx + kGroundBlock, surface.Width);
    const int32_t yEnd = std::min(by + kGroundBlock, surface.Height);
    for (int32_t y = by; y < yEnd; ++y)
        for (int32_t x = bx; x < xEnd; ++x) {
            const double s = GroundHeight(chart, x, y);
            if (s > 0) continue;
            // Both s and band are negative here. Below the band the ground is solid; inside it the
            // opacity rises from 0 at the horizon to 1 at the band's lower edge, which smooths the
            // border. With band -0.0005, s = -0.00025 blends at 0.5.
            if (band > s)
                surface.SetPixel(x, y, kChartGroundColour);
            else
                surface.BlendPixel(x, y, kChartGroundColour, static_cast<float>(s / band));
        }
}

} // namespace

void DrawHorizonLine(const TAtlasTarget& target, const TAChart& chart)
{
    if (!target.IsCanvasOnly()) return;
    double az0, alt0;
    chart.CentreAltAz(az0, alt0);
    const double step = chart.Field / 100.0 * kRadPerDeg;
    // Two passes run from the centre's azimuth, one each way, and each ends where the line leaves
    // the chart or stops projecting. The cap is needed when the whole horizon ring is on screen
    // and neither happens: a field of 50 degrees steps by 0.5 degree, so a full turn is 720 lines.
    for (const double dir : {step, -step}) {
        double az = az0, x, y;
        // Both passes start at this same point, so if it does not project there is nothing to
        // begin either from.
        if (!chart.AltAzToPixel(az, kChartHorizonAltitude, x, y)) return;
        target.MoveTo(x, y);
        for (int32_t i = 0; i < kHorizonMaxLines; ++i) {
            az += dir;
            if (!chart.AltAzToPixel(az, kChartHorizonAltitude, x, y) || !chart.IsOnScreen(x, y, 20)) break;
            target.LineTo(x, y);
        }
    }
}

void DrawCompassLabels(const TAtlasTarget& target, const TAChart& chart)
{
    target.Canvas->SetTransparentBackground();
    if (!target.IsCanvasOnly()) target.Canvas->SetFontColor(kCompassFontColour);
    // Labels are indexed in steps of 45 degrees of azimuth, so 2 belongs to 90 degrees and 6 to
    // 270; DrawAltAzGrid relies on the same order.
    for (int32_t i = 0; i < 8; ++i) {
        double x, y;
        if (chart.AltAzToPixel(i * 45.0 * kRadPerDeg, kChartHorizonAltitude, x, y) &&
            chart.IsOnScreen(x, y, 20))
            target.Text(x, y, chart.Labels[i], true, -0.4);
    }
}

void DrawEquatorialGrid(const TAtlasTarget& target, const TAChart& chart)
{
    target.Canvas->SetTransparentBackground();
    target.Canvas->SetFontColor(kGridFontColour);
    const double w = chart.TrueFieldWidth();
    DrawMeridians(target, chart, w);
    DrawDeclinationCircles(target, chart, w);
}

void DrawAltAzGrid(const TAtlasTarget& target, const TAChart& chart)
{
    target.Canvas->SetTransparentBackground();
    target.Canvas->SetFontColor(kAltAzFontColour);
    // Two half circles, at azimuth 0 and 180 degrees, climb in pieces of 5 degrees and meet at the
    // zenith, where k = 17 ends at 90. The first piece starts at -0.5 degree instead of 0.
    for (const double az : {0.0, std::numbers::pi}) {
        for (int32_t k = 0; k <= 17; ++k) {
            const double alt1 = (k == 0 ? -0.5 : k * 5.0) * kRadPerDeg;
            const double alt2 = (k + 1) * 5.0 * kRadPerDeg;
            DrawAltAzSegment(target, chart, az, alt1, az, alt2, kAltAzLineColour);
            if (k % 2 != 0) continue;
            // Half the tick's length as an azimuth difference. Dividing by the cosine keeps ticks
            // equally long on the sky: 0.016 at low altitude becomes 0.032 at 60 degrees. The tick
            // at the horizon is three times as long. Odd k are skipped above, so the highest tick
            // is at 80 degrees and the cosine stays clear of 0.
            const double t = 0.016 / std::cos(alt1) * (k == 0 ? 3.0 : 1.0);
            TOverlaySegment tick;
            if (!chart.AltAzToPixel(az - t, alt1, tick.X1, tick.Y1) ||
                !chart.AltAzToPixel(az + t, alt1, tick.X2, tick.Y2))
                continue;
            DrawProjectedSegment(target, chart, tick, kAltAzLineColour, false);
            // Text appears only at k = 4, 8, 12 and 16, that is at 20, 40, 60 and 80 degrees.
            if (k > 0 && k % 4 == 0)
                target.Text(tick.X2, (tick.Y1 + tick.Y2) / 2.0, std::to_string(k * 5), false, 0.5);
        }
    }
    // The cross line at the zenith reaches a quarter of the field to either side, at most 8
    // degrees. A field of 20 gives c = 5, so its ends lie at altitude 85.
    const double c = ClampReal(chart.Field, 0.0, 32.0) * 0.25;
    const double alt = (90.0 - c) * kRadPerDeg;
    TOverlaySegment mark;
    if (!chart.AltAzToPixel(std::numbers::pi / 2, alt, mark.X1, mark.Y1) ||
        !chart.AltAzToPixel(3 * std::numbers::pi / 2, alt, mark.X2, mark.Y2) ||
        !DrawProjectedSegment(target, chart, mark, kAltAzLineColour, false))
        return;
    const double d = std::hypot(mark.X1 - mark.X2, mark.Y1 - mark.Y2);
    // Ends that fall on one pixel position give no direction for the labels and would divide by
    // zero below.
    if (!(d > 0)) return;
    // A vector 8 pixels long along the line, which moves each label outward past its own end.
    const double dx = (mark.X1 - mark.X2) * 8.0 / d;
    const double dy = (mark.Y1 - mark.Y2) * 8.0 / d;
    target.Text(mark.X1 + dx, mark.Y1 + dy, chart.Labels[2], true, 0.5);
    target.Text(mark.X2 - dx, mark.Y2 - dy, chart.Labels[6], true, 0.5);
}

void ShadeBelowHorizon(TImg32& surface, const TAChart& chart)
{
    if (!surface.HasPixels()) return;
    // Negative, because ground heights are below 0. It scales with the sky covered by a pixel, so
    // the soft edge keeps about the same width in pixels at each zoom.
    const double band = -chart.TrueFieldWidth() / surface.Height * 0.03;
    // Start of the last block that still holds a pixel: a height of 600 gives 580, a height of 601
    // gives 600.
    const int32_t lastY = (surface.Height - 1) / kGroundBlock * kGroundBlock;
    const int32_t lastX = (surface.Width - 1) / kGroundBlock * kGroundBlock;
    for (int32_t by = 0; by <= lastY; by += kGroundBlock)
        for (int32_t bx = 0; bx <= lastX; bx += kGroundBlock)
            ShadeGroundBlock(surface, chart, bx, by, band);
}

void DrawEcliptic(const TAtlasTarget& target, const TAChart& chart)
{
    const double eps = MeanObliquity(chart.JD);
    const double se = std::sin(eps), ce = std::cos(eps);
    // Pieces of 2 degrees are used on wide charts and of 1 degree on narrow ones, where each piece
    // appears longer.
    const int32_t n = chart.Field > 15.0 ? 180 : 360;
    double ra1, dec1;
    EclipticPointToEquatorial(se, ce, 0.0, ra1, dec1);
    for (int32_t i = 0; i < n; ++i) {
        double ra2, dec2;
        // The end of one piece becomes the start of the next, and the last one lies at a full
        // turn, which closes the circle.
        EclipticPointToEquatorial(se, ce, 2.0 * std::numbers::pi * (i + 1) / n, ra2, dec2);
        DrawSkySegment(target, chart, ra1, dec1, ra2, dec2, kEclipticColour);
        ra1 = ra2;
        dec1 = dec2;
    }
}

void DrawConstellationLines(const TAtlasTarget& target, const TAChart& chart)
{
    const int32_t count = ConstellationLineCount();
    for (int32_t i = 0; i < count; ++i) {
        double ra1, dec1, ra2, dec2;
        int32_t constellation;
        if (!ConstellationLineSegment(i, ra1, dec1, ra2, dec2, constellation)) break;
        DrawSkySegment(target, chart, ra1, dec1, ra2, dec2, kFigureColour);
    }
}

void DrawConstellationBoundaries(const TAtlasTarget& target, const TAChart& chart)
{
    int32_t cursor;
    ResetBoundaryCursor(cursor);
    TBoundaryPoints ra, dec;
    // The cursor carries the place in the boundary data from call to call, so it must be reset
    // before the loop; a count of 0 ends it. Successive polylines are not joined to each other.
    while (const int32_t n = ConstellationBoundaryPolyline(cursor, ra, dec))
        for (int32_t j = 0; j + 1 < n; ++j)
            DrawSkySegment(target, chart, ra[j], dec[j], ra[j + 1], dec[j + 1], kBoundaryColour);
}

void DrawConstellationNames(const TAtlasTarget& target, const TAChart& chart)
{
    target.Canvas->SetTransparentBackground();
    target.Canvas->SetFontColor(kConstellationNameColour);
    for (int32_t n = 1; n <= kConstellationCount; ++n) {
        double ra, dec, x, y;
        if (!ConstellationLabelPoint(n, ra, dec)) break;
        if (chart.RaDecToPixel(ra, dec, x, y)) target.Text(x, y, ConstellationAbbreviation(n), true, 0.5);
    }
}

void DrawClosedCurve(const TAtlasTarget& target, const TAChart& chart, uint32_t colour,
                     std::span<const TSkyRaDec> points, bool dotted)
{
    if (points.size() < kClosedCurvePoints) return;
    int32_t stride = 1;
    double x0, y0, x1, y1;
    // The distance between points 0 and 32 gauges the curve's size on the chart, so small curves
    // are drawn with fewer pieces: 15 pixels give a stride of 4. If either point does not project,
    // the finest stride stays.
    if (chart.RaDecToPixel(points[0].RA, points[0].Dec, x0, y0) &&
        chart.RaDecToPixel(points[32].RA, points[32].Dec, x1, y1)) {
        const double d = std::hypot(x1 - x0, y1 - y0);
        stride = d < 10 ? 8 : d < 20 ? 4 : d < 40 ? 2 : 1;
    }
    // Nothing joins the last point to the first, so the points themselves must end where they
    // began for the curve to close.
    for (int32_t i = 0; i <= kClosedCurvePoints - 1 - stride; i += stride) {
        const TSkyRaDec& a = points[i];
        const TSkyRaDec& b = points[i + stride];
        DrawSkySegment(target, chart, a.RA, a.Dec, b.RA, b.Dec, colour, dotted);
    }
}

void DrawPolyline(const TAtlasTarget& target, const TAChart& chart, uint32_t colour, int32_t count,
                  std::span<const TSkyRaDec> points)
{
    // Count is a number of segments, not of points, and each needs a following point. An empty
    // span gives -1 and draws nothing.
    const int32_t n = std::min<int64_t>(count, static_cast<int64_t>(points.size()) - 1);
    for (int32_t i = 0; i < n; ++i)
        DrawSkySegment(target, chart, points[i].RA, points[i].Dec, points[i + 1].RA, points[i + 1].Dec,
                       colour);
}

void DrawQuadrilateral(const TAtlasTarget& target, const TAChart& chart, uint32_t colour,
                       std::span<const TSkyRaDec, 4> corners, bool dotted)
{
    double sx = 0, sy = 0;
    int32_t drawn = 0;
    bool small = false;
    for (int32_t i = 0; i < 4; ++i) {
        const TSkyRaDec& a = corners[i];
        const TSkyRaDec& b = corners[(i + 1) % 4];
        TOverlaySegment s;
        // Sides that are not drawn add nothing to the sums, so the centre found below is the mean
        // of the ends of the drawn sides only.
        if (!DrawSkySegment(target, chart, a.RA, a.Dec, b.RA, b.Dec, colour, dotted, &s)) continue;
        ++drawn;
        sx += s.X1 + s.X2;
        sy += s.Y1 + s.Y2;
        if (std::hypot(s.X2 - s.X1, s.Y2 - s.Y1) < 6.0) small = true;
    }
    // A frame with a drawn side under 6 pixels is easily overlooked, so four strokes point at it,
    // leaving 10 pixels free around its centre. As small is set only after a side was drawn, the
    // division by drawn cannot be by 0.
    if (dotted || !small) return;
    const double cx = sx / (2 * drawn), cy = sy / (2 * drawn);
    target.Line(cx - 10, cy, cx - 25, cy, colour);
    target.Line(cx + 10, cy, cx + 25, cy, colour);
    target.Line(cx, cy + 10, cx, cy + 25, colour);
    target.Line(cx, cy - 10, cx, cy - 25, colour);
}

} // namespace ov
