/*
 * Prints the sky chart on one page. The layout fits the chart's aspect into a centred box of nine
 * tenths of the page, and the job then receives the frame, the line layers, the objects and the
 * caption, later ones over earlier ones. Objects come from the engine's reference list, shared
 * with the hit test, and their chart pixels are scaled to the page. An exception after the job has
 * begun aborts it and is passed on.
 */
#include "atlas/AtlasPrint.h"

#include "atlas/AtlasDrawPass.h"
#include "atlas/AtlasSymbols.h"
#include "atlas/CameraFrames.h"
#include "atlas/ChartOverlays.h"
#include "atlas/IAtlasCanvas.h"
#include "atlas/IAtlasPrintJob.h"
#include "atlas/IAtlasView.h"
#include "atlas/TAtlasEngine.h"
#include "atlas/TAtlasTarget.h"
#include "atlas/TSolarSystem.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ov {

namespace {

constexpr uint32_t kPageBlack = 0x000000;
constexpr uint32_t kPageWhite = 0xFFFFFF;
constexpr int32_t kCaptionPoints = 8;

bool InsideWidened(const TRect& r, int32_t margin, int32_t x, int32_t y)
{
    return x >= r.Left - margin && x <= r.Right + margin && y >= r.Top - margin && y <= r.Bottom + margin;
}

// The margin of a huge page could take a pixel beyond what a reference holds;
// such an item lies far off the page anyway.
bool FitsReference(int32_t x, int32_t y)
{
    constexpr int32_t limit = std::numeric_limits<int16_t>::max();
    // A real pixel equal to the marker would read as not projected, so it is refused as well.
    return x > -limit && x < limit && y > -limit && y < limit && x != TSkyItemRef::kNotProjected;
}

} // namespace

// A page of 5000 by 7000 with a chart of 1000 by 800 gives a box of 4500 by 6300 and a chart of
// 4500 by 3600 at left 250, top 1700. The scale is then 4.5 both ways, Unit is 7 and the pen is 2
// wide.
TChartPrintLayout ChartPrintLayout(int32_t pageWidth, int32_t pageHeight, int32_t chartWidth,
                                   int32_t chartHeight)
{
    TChartPrintLayout layout;
    // An empty chart would otherwise divide by zero in the quotients and scales below.
    chartWidth = std::max(chartWidth, 1);
    chartHeight = std::max(chartHeight, 1);
    layout.PenWidth = pageWidth > 4500 || pageHeight > 4500 ? 2 : 1;
    const int32_t boxW = static_cast<int32_t>(int64_t{pageWidth} * 90 / 100);
    const int32_t boxH = static_cast<int32_t>(int64_t{pageHeight} * 90 / 100);
    // Products before quotients, so that a page of the chart's own aspect
    // gets the whole box.
    int32_t rectW = boxW, rectH = boxH;
    // True when the box is taller in proportion than the chart, so the width is the limit and the
    // height follows from it.
    if (int64_t{boxH} * chartWidth > int64_t{chartHeight} * boxW)
        rectH = static_cast<int32_t>(std::trunc(static_cast<double>(chartHeight) * boxW / chartWidth));
    else
        rectW = static_cast<int32_t>(std::trunc(static_cast<double>(chartWidth) * boxH / chartHeight));
    layout.Box.Left = (pageWidth - boxW) / 2;
    layout.Box.Top = (pageHeight - boxH) / 2;
    layout.Box.Right = layout.Box.Left + boxW;
    layout.Box.Bottom = layout.Box.Top + boxH;
    layout.Chart.Left = layout.Box.Left + (boxW - rectW) / 2;
    layout.Chart.Top = layout.Box.Top + (boxH - rectH) / 2;
    layout.Chart.Right = layout.Chart.Left + rectW;
    layout.Chart.Bottom = layout.Chart.Top + rectH;
    // The 1 added keeps the unit above zero on a page less than 750 wide in the box.
    layout.Unit = boxW / 750 + 1;
    layout.ScaleX = static_cast<float>(rectW) / static_cast<float>(chartWidth);
    layout.ScaleY = static_cast<float>(rectH) / static_cast<float>(chartHeight);
    return layout;
}

void TAtlasEngine::PrintChart(IAtlasPrintJob& job)
{
    if (!Chart) return;
    const TAtlasOptions& options = GlobalOptions.Atlas;
    const TObservatoryOptions& observatory = GlobalOptions.Observatory;
    TAChart& chart = *Chart;
    const TChartPrintLayout layout =
        ChartPrintLayout(job.PageWidth(), job.PageHeight(), chart.Width, chart.Height);
    const TRect& rect = layout.Chart;
    const int32_t rectW = rect.Right - rect.Left, rectH = rect.Bottom - rect.Top;
    const int32_t unit = layout.Unit;

    // Stands before the try block, so a job that fails to begin isn't aborted.
    job.BeginDoc();
    // An error on the way leaves no open job behind: the page is dropped,
    // not sent half drawn.
    try {
        IAtlasCanvas& canvas = job.Canvas();
        TAtlasTarget target;
        InitPrintTarget(target, &canvas, rect, layout.ScaleX, layout.ScaleY);
        job.SetFont(options.FontName, options.FontSize - 1);
        canvas.SetPenColor(kPageBlack);
        canvas.SetPenStyle(TAtlasPenStyle::Solid);
        job.SetPenWidth(layout.PenWidth);
        job.SetClipRect(rect);
        canvas.MoveTo(rect.Left, rect.Top);
        // Right and Bottom lie one past the chart's last pixel, so the frame is drawn one in to
        // stay within the clip.
        canvas.LineTo(rect.Right - 1, rect.Top);
        canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
        canvas.LineTo(rect.Left, rect.Bottom - 1);
        canvas.LineTo(rect.Left, rect.Top);
        // The line layers are drawn with a pen of 1; the layout's width returns for the object
        // symbols.
        job.SetPenWidth(1);

        // 3. The layers.
        if (options.ShowHorizon) {
            DrawHorizonLine(target, chart);
            DrawCompassLabels(target, chart);
        }
        if (options.ShowEquGrid) DrawEquatorialGrid(target, chart);
        if (options.ShowEcliptic) DrawEcliptic(target, chart);
        if (FieldDocument != nullptr && FieldDocument->HasAstrometry()) {
            std::array<TSkyRaDec, 4> corners{};
            if (DocumentCorners(*FieldDocument, 0.0, corners))
                DrawQuadrilateral(target, chart, kPageBlack, corners, false);
        }
        const double frameW = observatory.CCDFieldX, frameH = observatory.CCDFieldY;
        if (options.ShowCameraFrame)
            DrawCameraFrame(target, chart, kPageBlack, frameW, frameH, observatory.CCDAngle, true);
        if (MosaicVisible)
            DrawMosaicTiles(target, chart, kPageBlack, frameW, frameH, FrameAngle, MosaicOverlap, MosaicCols,
                            MosaicRows, nullptr);
        if (options.ShowConstellations) DrawConstellationLines(target, chart);
        if (options.ShowBounds) DrawConstellationBoundaries(target, chart);
        // The names belong to both layers and are drawn once if either is on.
        if (options.ShowConstellations || options.ShowBounds) DrawConstellationNames(target, chart);
        if (options.ShowMeridian) DrawAltAzGrid(target, chart);
        job.SetPenWidth(layout.PenWidth);
        canvas.SetPenStyle(TAtlasPenStyle::Solid);

        // 4. The items, with the printed symbols.
        const int32_t textHeight = canvas.TextHeight("dp");
        // Extended objects are let through some way outside the chart because their symbols can
        // still reach into it; stars get no margin. For a box of 4500 by 6300 the page margin is
        // 540.
        const int32_t objectMargin = rectW / 10;
        const int32_t pageMargin =
            (layout.Box.Right - layout.Box.Left + layout.Box.Bottom - layout.Box.Top) / 20;
        const double field = chart.Field;
        // Symbols shrink as the field widens and grow with the printed height: field 1 and height
        // 2999 give a divisor of 2.1 and an axis scale of about 0.75. The small term added keeps a
        // field of 0 from dividing by zero.
        const double symbolDivisor = (field * 20.0 + 1.0) * 300.0 / (rectH + 1);
        const double axisScale = (rectH + 1) / 4000.0 / (field + 0.000001);
        TSkyItem item;
        const int32_t refCount = static_cast<int32_t>(Refs.size());
        for (int32_t i = 0; i < refCount; ++i) {
            TSkyItemRef& ref = Refs[static_cast<size_t>(i)];
            // A reference without a provider marks the end of the list.
            if (ref.Provider == nullptr) break;
            if (!ref.Provider->GetItem(ref.Index, item, true)) {
                // The flag is cleared before the box is shown, so a catalogue that fails for many
                // items brings up one message, not one for each.
                if (ReportCatalogError) {
                    ReportCatalogError = false;
                    vcl::ShowErrorBox("Error", CatalogErrorText(ref.Index));
                }
                continue;
            }
            const int32_t kind = item.Kind;
            const bool star = kind == kSkyKindStar;
            int32_t x = 0, y = 0;
            // References without a pixel yet are projected here and the result is stored in the
            // shared list. The range check must come before the narrowing to 16 bits, which would
            // change a larger value.
            if (ref.X == TSkyItemRef::kNotProjected) {
                if (!RaDecToScreen(static_cast<float>(item.RA), static_cast<float>(item.Dec),
                                   star ? 0 : objectMargin, x, y) ||
                    !FitsReference(x, y))
                    continue;
                ref.X = static_cast<int16_t>(x);
                ref.Y = static_cast<int16_t>(y);
            } else {
                x = ref.X;
                y = ref.Y;
            }
            // With left 250 and scale 4.5, chart pixel 100 lands at 700 on the page.
            const int32_t px =
                rect.Left + static_cast<int32_t>(std::trunc(layout.ScaleX * static_cast<float>(x)));
            const int32_t py =
                rect.Top + static_cast<int32_t>(std::trunc(layout.ScaleY * static_cast<float>(y)));
            if (!InsideWidened(rect, star ? 0 : pageMargin, px, py)) continue;

            if (star) {
                canvas.SetPenColor(kPageWhite);
                canvas.SetBrushColor(kPageBlack);
                // One size index spans 0.55 magnitudes and each LumStars step takes off two: a sum
                // of 5.5 with LumStars 1 gives 10 - 2 = 8.
                const int32_t sizeIndex =
                    RoundClamped((item.Mag + chart.StarMagOffset) / 0.55) - 2 * options.LumStars;
                DrawPrintedStar(canvas, px, py, sizeIndex, unit);
                continue;
            }
            if (kind == kSkyKindSolarSystem) {
                if (!options.ShowSolarSystem) continue;
                const int32_t body = ref.Index;
                const bool large = body == kBodyMoon || body == kBodySun;
                canvas.SetPenColor(kPageBlack);
                canvas.SetBrushColor(kPageWhite);
                const double s = BodyRadiusPixels(chart.PixelsPerDegree(), body, item.Info1 / 1e6);
                DrawPrintedDisc(canvas, px, py, RoundClamped(s * layout.ScaleY), large ? unit * 6 : unit * 4);
                // Sun and Moon are drawn without a label. The range check keeps 8 + body within
                // the body labels.
                if (options.ShowLabel && !large && body >= 0 && body < kSolarSystemBodies) {
                    canvas.SetTransparentBackground();
                    canvas.TextOut(px + 4 * unit, py + 4 * unit, chart.Labels[static_cast<size_t>(8 + body)]);
                }
                continue;
            }
            if (!ObjectKindShown(kind, options)) continue;
            canvas.SetPenColor(kPageBlack);
            canvas.SetBrushColor(kPageWhite);
            const bool minorBody = kind == kSkyKindAsteroid || kind == kSkyKindComet;
            const int32_t size = RoundClamped(ObjectSymbolScale(item.Mag) * 14 / symbolDivisor);
            // Asteroids and comets get a fixed axis value of 2; other objects use their own two
            // axes.
            const double sx = minorBody ? 2.0 * axisScale : item.Info1 * axisScale;
            const double sy = minorBody ? 2.0 * axisScale : item.Info2 * axisScale;
            // North is taken at the item's chart pixel, not at the page point.
            const double angle = chart.NorthAngleAt(x, chart.Height - 1 - y) + item.Info3 * kRadPerDeg;
            DrawObjectSymbol(canvas, nullptr, px, py, size, 0.0f, static_cast<float>(sx),
                             static_cast<float>(sy), static_cast<float>(angle), chart.Mirror, kind, item.Name,
                             true, false, textHeight);
        }

        // 5. The caption over the chart.
        job.ClearClip();
        std::string caption;
        // The caption is the view's status text, so the chart's centre is put there first. Without
        // a view only the time label is printed.
        if (View != nullptr) {
            double ra = 0.0, dec = 0.0;
            chart.GetCentre(ra, dec);
            View->ShowPositionInfo(ra, dec);
            caption = View->StatusText();
        }
        if (!TimeLabelText.empty()) caption += "      " + TimeLabelText;
        job.SetFont(options.FontName, kCaptionPoints);
        canvas.SetFontColor(kPageBlack);
        canvas.SetBrushColor(kPageWhite);
        job.SetOpaqueBackground();
        // Two text heights above the chart, but at least 4 from the page's top: a chart top of
        // 1700 and a text height of 60 give 1580.
        const int32_t top = std::max(4, rect.Top - 2 * canvas.TextHeight(caption));
        canvas.TextOut((job.PageWidth() - canvas.TextWidth(caption)) / 2, top, caption);
        job.EndDoc();
    } catch (...) {
        // EndDoc is inside the try block, so its failure ends here too. The exception goes on to
        // the caller once the job is closed.
        job.ClearClip();
        job.Abort();
        throw;
    }
}

} // namespace ov
