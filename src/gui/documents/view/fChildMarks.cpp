// The compass, scale bar and equatorial grid the image window draws over a
// solved image.

#include "base/Colors.h"
#include "base/SexagesimalTexts.h"
#include "base/image/SkyMarks.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildOverlays.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "ui/ScreenScale.h"
#include "vcl/TCanvas.h"
#include "vcl/TPaintBox.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ov {

namespace {

constexpr vcl::TColor kSunDot = 0x10B0D0;
constexpr double kDegreesPerRadian = 57.29577951308232;

int32_t RoundMarks(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

struct TDirection
{
    double Cos = 0.0;
    double Sin = 0.0;
};

TDirection DirectionOf(double angle, double length = 1.0)
{
    return {std::cos(angle) * length, std::sin(angle) * length};
}

void LineOn(vcl::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

} // namespace

void TMainChild::DrawMarksOnPanel()
{
    if (Document == nullptr || !Document->UseAstrometry() || GlobalOptions.BlinkPartner == this) return;
    const TAImage& image = *Document->Image;
    const TImageOptions& options = GlobalOptions.Image;
    vcl::TCanvas& canvas = ImPanel->PBox->Canvas();
    const int32_t height = ImPanel->PBoxHeight;
    const int32_t width = ImPanel->PBoxWidth;
    const vcl::TColor brush = canvas.Brush.Color;

    // Directions.
    double north = 0.0, east = 0.0;
    image.NorthEastAngles(north, east);
    const TDirection n = DirectionOf(north);
    const TDirection e = DirectionOf(east);
    double jd = 0.0;
    const bool sun = options.SunMarker && image.ObservationJD(jd);
    const TDirection s = DirectionOf(sun ? image.AngleOfSkyDirection(jd) : -north, 0.7);

    // Sizes and origin.
    const int32_t ms = options.MarkerSize;
    const int32_t fs = options.MarkerFontSize;
    const double l = std::min((ScaleByDpi(fs + 6) + 14) * ms / 90.0, height * 0.25);
    const int32_t g = CompassInset(height);
    const double mx = std::min({n.Cos, e.Cos, s.Cos, 0.0});
    const double my = std::min({n.Sin, e.Sin, -s.Sin, 0.0});
    const int32_t ox = g - RoundMarks(l * mx);
    const int32_t oy = g - RoundMarks(l * my);
    const double r = (l - ScaleByDpi(6)) * 0.97;

    // Arms.
    const vcl::TColor colour = SwapRB(static_cast<vcl::TColor>(options.MarkerColor));
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Color = colour;
    LineOn(canvas, ox, oy, ox + RoundMarks(r * n.Cos), oy + RoundMarks(r * n.Sin));
    LineOn(canvas, ox, oy, ox + RoundMarks(r * e.Cos), oy + RoundMarks(r * e.Sin));
    if (sun) {
        const int32_t sx = ox + RoundMarks((l - 2) * s.Cos);
        const int32_t sy = oy - RoundMarks((l - 2) * s.Sin);
        canvas.Pen.Color = ColorSub(colour, 0x102010);
        LineOn(canvas, ox, oy, sx, sy);
        canvas.Pen.Color = kSunDot;
        CanvasSmallDisk(canvas, sx, sy);
        canvas.Pen.Color = colour;
    }
    if (image.Wcs.HasSip) {
        canvas.Brush.Style = vcl::bsClear;
        for (int32_t d : {1, 2})
            canvas.Rectangle(ox - d, oy - d, ox + d + 1, oy + d + 1);
        canvas.Brush.Style = vcl::bsSolid;
    }

    // Letters.
    canvas.Font.Name = QString::fromStdString(options.MarkerFontName);
    canvas.Font.Size = fs;
    canvas.Font.Color = ColorAdd(colour, 0x0C0C0C);
    canvas.Font.Bold = options.MarkerBold;
    canvas.Font.Italic = options.MarkerItalic;
    canvas.Brush.Style = vcl::bsClear;
    const int32_t u = ScaleByDpi(RoundMarks(fs * 0.37));
    const int32_t v = ScaleByDpi(RoundMarks(fs * 0.69));
    CanvasTextOutHalo(canvas, ox + RoundMarks(l * n.Cos) - u, oy + RoundMarks(l * n.Sin) - v, "N", true);
    CanvasTextOutHalo(canvas, ox + RoundMarks(l * e.Cos) - u, oy + RoundMarks(l * e.Sin) - v, "E", true);

    // Scale bar.
    if (options.ScaleMarker) {
        const int32_t x0 = ScaleByDpi(6) + std::min(6, RoundMarks(height * 0.02));
        const int32_t y = height - x0;
        std::string label;
        const int32_t f =
            RoundMarks(ScaleBarLength(image, ImPanel->ZoomPercent(), height * 0.4, ms, 0.0, label));
        const int32_t len = (f + ScaleByDpi(f)) / 2;
        CanvasTextOutHalo(canvas, (f + ScaleByDpi(f)) / 4 + x0 - u - ScaleByDpi(1),
                          y - RoundMarks(v * 1.7) - ScaleByDpi(6), QString::fromStdString(label), true);
        canvas.Pen.Color = ColorAdd(colour, 0x040404);
        canvas.Polyline({{x0, y - 5}, {x0, y}, {x0 + len, y}, {x0 + len, y - 6}});
        canvas.Pen.Color = ColorBlend(colour, 0x000000, 80);
        canvas.Polyline({{x0 - 1, y - 6},
                         {x0 + 1, y - 6},
                         {x0 + 1, y - 1},
                         {x0 + len - 1, y - 1},
                         {x0 + len - 1, y - 6},
                         {x0 + len + 1, y - 6},
                         {x0 + len + 1, y + 1},
                         {x0 - 1, y + 1},
                         {x0 - 1, y - 6}});
    }

    // Equatorial grid.
    if (options.GridMarker || options.GridCoordinates) {
        const TPoint bottomLeft = ImPanel->ScreenToImage(0, height - 1);
        const TPoint topRight = ImPanel->ScreenToImage(width - 1, 0);
        const double areaW = topRight.x - bottomLeft.x + 1;
        const double areaH = topRight.y - bottomLeft.y + 1;
        const double field = std::max(image.FieldWidth() * areaW / image.Width(),
                                      image.FieldHeight() * areaH / image.Height()) *
                             kDegreesPerRadian;
        double ra0 = 0.0, dec0 = 0.0;
        image.PixelToSkyDeg((bottomLeft.x + topRight.x) / 2.0, (bottomLeft.y + topRight.y) / 2.0, ra0, dec0);
        auto grid = std::make_unique<TGridLines>();
        EquatorialGrid(*grid, image, ra0, dec0, field, bottomLeft.x - 1, bottomLeft.y - 1, topRight.x + 1,
                       topRight.y + 1);
        if (options.GridMarker) {
            canvas.Pen.Color = ColorSub(colour, 0x202020);
            for (int32_t i = 0; i < grid->SegmentCount; ++i) {
                const TGridSegment& segment = grid->Segments[static_cast<size_t>(i)];
                const TPoint a = ImPanel->ImageToScreenF(segment.X1, segment.Y1);
                const TPoint b = ImPanel->ImageToScreenF(segment.X2, segment.Y2);
                LineOn(canvas, a.x, a.y, b.x, b.y);
            }
        }
        const int32_t margin = ScaleByDpi(5);
        for (int32_t i = 0; i < grid->LabelCount; ++i) {
            const TGridLabel& label = grid->Labels[static_cast<size_t>(i)];
            const QString text =
                QString::fromStdString(label.IsRA ? RAToTextCompact(label.Value, false, false)
                                                  : DecToTextCompact(label.Value, false, false));
            const TPoint p = ImPanel->ImageToScreenF(label.X, label.Y);
            int32_t x = p.x;
            int32_t y = p.y;
            FitTextInRect(canvas, text, margin, margin, width, height, x, y);
            // Clear of the compass's corner, and of the scale bar's.
            const bool clear = (x > 49 || y > 49) && (!options.ScaleMarker || x > 49 || y < height - 50);
            if (clear) CanvasTextOutHalo(canvas, x, y, text, true);
        }
    }
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = brush;
}

} // namespace ov
