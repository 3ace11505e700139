/*
 * Draws the guide errors of a TGuideHistory into a surface, as a scatter graph and as bar graphs
 * over time. Positions are worked out with y downward and pass through TScreenSurface, which turns
 * them into the surface's bottom-up rows, while labels go to the optional text target. In the
 * scatter graph the grid, tolerance marks and samples share GuideScatterOffset and so one scale.
 * DrawGuideScale clears the surface, draws levels and labels, then calls DrawGuideTimeGraph, which
 * adds bars without clearing. The frame goes over the finished drawing in both kinds of graph. The
 * history is only read.
 */
#include "devices/GuideGraphs.h"

#include "base/Colors.h"
#include "base/NumericHelpers.h"
#include "devices/GuideHistory.h"
#include "documents/drawing/TImg32.h"
#include "ui/ScreenScale.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ov {

namespace {

// Screen rows (y downward) onto the surface's rows (row 0 at the bottom).
struct TScreenSurface
{
    TImg32& Surface;

    // With Height 100, y = 0 becomes row 99 and y = 99 becomes row 0.
    int32_t Row(int32_t y) const { return Surface.Height - 1 - y; }
    void HLine(int32_t x1, int32_t x2, int32_t y, uint32_t color) { Surface.HLine(x1, x2, Row(y), color); }
    void VLine(int32_t x, int32_t y1, int32_t y2, uint32_t color)
    {
        // The flip reverses the order of the ends: with Height 100, y 10 and 30 become rows 89 and
        // 69. Taking the larger y first hands over the lower row first, whichever way round the
        // caller gives the ends.
        Surface.VLine(x, Row(std::max(y1, y2)), Row(std::min(y1, y2)), color);
    }
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
    {
        Surface.FillRect(x1, Row(y1), x2, Row(y2), color);
    }
    void FrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
    {
        HLine(x1, x2, y1, color);
        HLine(x1, x2, y2, color);
        VLine(x1, y1, y2, color);
        VLine(x2, y1, y2, color);
    }
    // The light edge left and top, the white one right and bottom.
    void Frame()
    {
        const int32_t w = Surface.Width, h = Surface.Height;
        // Later lines win at shared corners, so only the top-left corner keeps the light edge's
        // colour.
        VLine(0, 0, h - 1, 0xD0D0D0);
        HLine(0, w - 1, 0, 0xD0D0D0);
        VLine(w - 1, 0, h - 1, 0xFFFFFF);
        HLine(0, w - 1, h - 1, 0xFFFFFF);
    }
};

// A canvas colour ($00BBGGRR) as a pixel value.
uint32_t GuideCanvasColor(uint32_t color)
{
    // 0x343490 becomes 0x903434; a grey such as 0x404040 stays as it is.
    return static_cast<uint32_t>(SwapRB(static_cast<TColor>(color)));
}

void GuideTextOut(IGuideGraphText* text, int32_t x, int32_t y, const std::string& s, uint32_t canvasColor)
{
    if (text != nullptr) text->TextOut(x, y, s, GuideCanvasColor(canvasColor));
}

} // namespace

// Height 200, width 300 and scale 1 give e = 111.1, reduced by 320/240 to 83.3, so k = 20.8 and an
// error of 1 lands at 21 * 4 = 84. Both size corrections equal 1 at their thresholds (120 and
// 400), so the graph does not jump while its window is resized. A larger scale shrinks the
// drawing.
int32_t GuideScatterOffset(double v, int32_t width, int32_t height, double scale)
{
    double e = height / 1.8;
    if (height > 120) e /= (height + 120) / 240.0;
    if (width > 400) e *= (width + 400) / 800.0;
    const double k = e / scale / 4.0;
    // Rounding before the multiplication puts samples on a grid of 4, where neighbouring 3 x 3
    // markers keep a one-pixel gap. The clamp keeps the result within 4e8, so adding the centre
    // cannot overflow.
    return RoundClamped(ClampReal(v * k, -1e8, 1e8)) * 4;
}

void DrawGuideErrors(const TGuideHistory& history, TImg32& surface, double raTolerance, double decTolerance,
                     IGuideGraphText* text)
{
    const int32_t w = surface.Width, h = surface.Height;
    if (w <= 0 || h <= 0) return;
    const int32_t cx = w / 2, cy = h / 2;
    const auto X = [&](double v) { return cx + GuideScatterOffset(v, w, h, history.Scale); };
    const auto Y = [&](double v) { return cy + GuideScatterOffset(v, w, h, history.Scale); };
    TScreenSurface screen{surface};

    surface.Fill(0);
    screen.FillRect(X(-5), Y(-decTolerance), X(5), Y(decTolerance), 0x242424);
    screen.FillRect(X(-raTolerance), Y(-5), X(raTolerance), Y(5), 0x242424);
    screen.HLine(X(-5), X(5), Y(0), 0x343434);
    screen.VLine(X(0), Y(-5), Y(5), 0x343434);
    screen.FrameRect(X(-raTolerance), Y(-decTolerance), X(raTolerance), Y(decTolerance), 0xB04848);
    for (int32_t n = 1; n <= 10; ++n) {
        // Drawn after the tolerance rectangle, so where both fall on the same pixels the unit
        // square shows.
        screen.FrameRect(X(-n), Y(-n), X(n), Y(n), 0x505050);
        GuideTextOut(text, X(n) + 2, Y(0) - 7, std::to_string(n), 0x505050);
        GuideTextOut(text, X(0) - 3, Y(-n) - 14, std::to_string(n), 0x505050);
    }
    GuideTextOut(text, X(raTolerance) + 2, Y(0) - 7, vcl::FormatFloat("0.00", raTolerance), 0x585CCC);
    GuideTextOut(text, X(0) - 2, Y(-decTolerance) - 14, vcl::FormatFloat("0.00", decTolerance), 0x585CCC);

    if (history.Count > 0) {
        // Count is a number of samples, so the last valid index is one less, at most 9999.
        const int32_t newest = std::min(history.Count, TGuideHistory::MaxSamples) - 1;
        const double lastRA = history.RA[static_cast<size_t>(newest)];
        const double lastDec = history.Dec[static_cast<size_t>(newest)];
        // Judged from the newest sample alone, an error equal to its tolerance counting as within;
        // the colour goes into every marker call.
        const uint32_t marker =
            std::fabs(lastRA) <= raTolerance && std::fabs(lastDec) <= decTolerance ? 0x3090FF : 0xFF9030;
        // Oldest first, so the newest marker ends up on top where samples coincide.
        for (int32_t i = 0; i <= newest; ++i) {
            const auto at = static_cast<size_t>(i);
            const int32_t x = X(history.RA[at]), y = Y(history.Dec[at]);
            // The marker's 3 x 3 block from screen (x - 1, y - 1), given by its bottom row.
            surface.DrawCursorMarker(x - 1, screen.Row(y + 1), 3, i == newest, marker);
        }
    }
    screen.Frame();

    if (history.Count > 0 && h >= ScaleByDpi(54)) {
        double ra = 0.0, dec = 0.0;
        GuideHistoryAverages(history, ra, dec);
        GuideTextOut(text, 6, h - ScaleByDpi(36), "Avg RA = " + vcl::FormatFloat("0.00", ra), 0x8898A8);
        GuideTextOut(text, 6, h - ScaleByDpi(19), "Avg DE = " + vcl::FormatFloat("0.00", dec), 0xAC9888);
    }
}

void DrawGuideScale(const TGuideHistory& history, TImg32& surface, double tolerance, bool ra,
                    int32_t graphZoom, IGuideGraphText* text)
{
    const int32_t w = surface.Width, h = surface.Height;
    if (w <= 0 || h <= 0) return;
    TScreenSurface screen{surface};
    const int32_t mid = h / 2;
    surface.Fill(0);
    // One error unit in pixels, a pixel more than the bar of DrawGuideTimeGraph: height 99 at
    // scale 1 gives 34 here and 33 there, so the level line lies just past the end of such a bar.
    const int32_t b = TruncSafe((h + 3) / 3.0 / history.Scale);
    const uint32_t level = GuideCanvasColor(0x404040);
    screen.HLine(0, w - 1, mid, level);
    screen.HLine(0, w - 1, mid - b, level);
    screen.HLine(0, w - 1, mid + b, level);
    const int32_t c = RoundClamped(b * tolerance);
    // At 0 or 1 the tolerance lines would merge with the middle line.
    if (c > 1) {
        screen.HLine(0, w - 1, mid - c, GuideCanvasColor(0x343490));
        screen.HLine(0, w - 1, mid + c, GuideCanvasColor(0x343490));
    }
    // Labels appear only in the live view, where DrawGuideTimeGraph leaves its 23-pixel margin;
    // scrolled back, the bars move into that space.
    if (history.ScrollBack < 1) {
        const uint32_t color = ra ? 0x8094A4 : 0xA49480;
        GuideTextOut(text, 2, mid - b - 7, "+1", color);
        GuideTextOut(text, 6, mid + b - 7, "-1", color);
        GuideTextOut(text, 6, mid - 7, ra ? "RA" : "DE", color);
        if (b >= ScaleByDpi(29)) {
            // Only the decimals are shown: 0.35 gives ".35", 0.05 gives ".05" and 1.25 gives
            // ".25".
            const double fraction = tolerance - std::trunc(tolerance);
            std::string digits = vcl::Format("%.2d", {RoundClamped(fraction * 100.0)});
            if (digits.size() < 3) digits = "." + digits;
            // The lower limit keeps the digits clear of the axis name in the middle, even when the
            // tolerance line itself is closer.
            const int32_t shown = std::clamp(c, ScaleByDpi(15), 999);
            GuideTextOut(text, 2, mid - shown - 7, digits, color);
            GuideTextOut(text, 2, mid + shown - 7, digits, color);
        }
    }
    DrawGuideTimeGraph(history, surface, ra, graphZoom);
}

// Called directly, it needs a surface the caller has cleared, or earlier bars remain visible.
void DrawGuideTimeGraph(const TGuideHistory& history, TImg32& surface, bool ra, int32_t graphZoom)
{
    const int32_t w = surface.Width, h = surface.Height;
    if (w <= 0 || h <= 0) return;
    TScreenSurface screen{surface};
    const int32_t mid = h / 2;
    const double d = h / 1.5 / history.Scale / 2.0;
    const int32_t zoom = std::clamp(graphZoom, 1, 3);
    const int32_t s = std::clamp(history.ScrollBack, -1, TGuideHistory::MaxSamples);
    // Each sample scrolled back frees graphZoom columns of the margin: 5 samples at zoom 2 leave
    // 13.
    const int32_t margin = s < 1 ? 23 : std::clamp(23 - s * graphZoom, 1, 23);
    const auto& values = ra ? history.RA : history.Dec;
    // 100 samples scrolled back by 10 start at index 89. A negative result, from an empty history
    // or too much scrolling, draws no bars.
    const int32_t newest = std::min(history.Count - std::max(s, 0) - 1, TGuideHistory::MaxSamples);
    // Every pass draws all bars again one column further right, so a sample is zoom columns wide:
    // at zoom 3 in the live view the newest fills columns 24 to 26. The last pass uses a changed
    // shade, which sets neighbouring bars apart.
    for (int32_t pass = 1; pass <= zoom; ++pass) {
        uint32_t color = GuideCanvasColor(ra ? 0x6080A0 : 0xA08060);
        if (pass == zoom && zoom > 1) SubColorSat(color, 0x181818);
        int32_t index = newest;
        for (int32_t x = margin + pass; x < w - 1 && index >= 0; x += zoom, --index) {
            double v = values[static_cast<size_t>(index)];
            // An error of 3 is drawn as 2 and -3 as -2; at exactly 1 both formulas agree, so there
            // is no step.
            if (v > 1.0)
                v = 0.5 * v + 0.5;
            else if (v < -1.0)
                v = 0.5 * v - 0.5;
            // Positive errors rise above the middle. The clamp keeps mid - length within range for
            // extreme errors or small scales.
            const int32_t length = RoundClamped(ClampReal(v * d, -1e6, 1e6));
            uint32_t barColor = color;
            if (index == newest) AddColorSat(barColor, 0x203020);
            // From the middle to the bar's end, both included.
            screen.VLine(x, mid, mid - length, barColor);
        }
    }
    screen.Frame();
}

} // namespace ov
